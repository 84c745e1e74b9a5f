// The viewer's reader: TVCLUnZip set as the viewer's form sets it.
#include "viewer/ViewerUnZip.h"

#include "base/Dialogs.h"
#include "zip/VCLUnZip.h"
#include "zip/VCLUnZipExtract.h"

namespace {
// Holds a TVCLUnZip and copies the interface's public settings into it before each UnZip or
// FillList, so callers may change them freely between calls.
class TVCLUnZipReader : public TViewerUnZip {
public:
  explicit TVCLUnZipReader(TDialogs& dialogs) {
    FReader.OverwriteMode = Always;
    FReader.RetainAttributes = false;
    // Pages packed with their sub-folders get them back, never outside DestDir.
    FReader.RecreateDirs = true;
    // The reader's events are passed on only when the interface's matching handler is set; an
    // unset handler drops them.
    FReader.OnTotalPercentDone = [this](TObject&, int percent) {
      if (OnTotalPercentDone) OnTotalPercentDone(percent);
    };
    FReader.ProcessMessages = [this] {
      if (OnProcessMessages) OnProcessMessages();
    };
    // dialogs is captured by reference, which is why it must outlive the reader.
    FReader.OnMessage = [&dialogs](const std::string& caption, const std::string& text) {
      dialogs.MessageBox(caption, text, TMsgIcon::Error);
    };
  }
  int UnZip() override {
    Sync();
    return FReader.UnZip();
  }
  void FillList(TStringList& lines) override {
    Sync();
    FReader.FillList(lines);
  }

private:
  void Sync() {
    FReader.DestDir = DestDir;
    FReader.SetZipName(ZipName);
    FReader.FilesList = FilesList;
    FReader.Password = Password;
    FReader.DoAll = DoAll;
  }
  TVCLUnZip FReader;
};
}  // namespace

std::unique_ptr<TViewerUnZip> CreateViewerUnZip(TDialogs& dialogs) {
  return std::make_unique<TVCLUnZipReader>(dialogs);
}
