// Loading and checking a project for the headless build.
#include "wizard/HeadlessProject.h"

#include "base/Dialogs.h"
#include "base/FileSystem.h"
#include "base/Paths.h"
#include "wizard/ProjectFile.h"

namespace {
// Dialogs that keep the first message shown instead of showing it.
class TFirstMessage : public TDialogs {
public:
  std::string Text;
  bool Shown = false;
  void MessageBox(const std::string&, const std::string& text, TMsgIcon) override { Keep(text); }
  TAnswer AskYesNo(const std::string&, const std::string& text, TMsgIcon) override {
    Keep(text);
    return TAnswer::No;
  }
  bool InputBox(const std::string&, const std::string&, std::string&) override { return false; }
  bool OpenFile(TFileDialogOptions&) override { return false; }
  bool SaveFile(TFileDialogOptions&) override { return false; }

private:
  void Keep(const std::string& text) {
    if (!Shown) Text = text;
    Shown = true;
  }
};

// An optional value chosen with an empty text is passed as absent.
void DropEmpty(TOptionalChoice& choice) {
  if (choice.Present() && choice.Edit.Text().empty()) choice.SelectNo();
}
}  // namespace

ProjectSettings PrepareProject(const std::string& path, const std::string& targetOverride) {
  if (!FileExists(path)) throw EProjectRefused(Format(pagetext::FileNotFound, {path}));
  TWizardModel model;
  TWizardFields& f = model.Fields;
  TFirstMessage dialogs;
  bool loaded = false;
  try {
    loaded = LoadProject(f, path, dialogs);
  } catch (const Exception&) {
    // A folder that is gone is told first; the page list's error that follows says less.
    if (!dialogs.Shown) throw;
  }
  if (dialogs.Shown || !loaded) throw EProjectRefused(dialogs.Text);
  if (!targetOverride.empty()) f.fichier.SetText(targetOverride);

  if (f.Titre.Text().empty()) throw EProjectRefused(pagetext::NoTitle);
  DropEmpty(f.Prompt);
  DropEmpty(f.InitText);

  std::string folder = f.rep.Text();
  if (folder.empty()) throw EProjectRefused(pagetext::NoDirectory);
  if (folder.size() > 1 && folder.back() == PathDelim) folder.pop_back();
  f.rep.SetText(folder);
  if (!DirectoryExists(folder) && !CreateDir(folder))
    throw EProjectRefused(Format(pagetext::CannotCreateDirectory, {folder}));
  TFileListModel ff;
  ff.SetDirectory(folder);
  if (ff.Items().empty()) throw EProjectRefused(Format(pagetext::NoPageFiles, {folder}));

  // The page list follows the folder; a loaded selection survives a folder written with a
  // trailing "/".
  std::string page = f.fichiers.FileName();
  f.fichiers.SetDirectory(folder);
  if (f.fichiers.ItemIndex() < 0 && !page.empty()) f.fichiers.SetFileName(page);
  if (f.fichiers.ItemIndex() < 0) throw EProjectRefused(pagetext::NoPage);

  DropEmpty(f.AccessPassword);
  DropEmpty(f.FinishedMessage);
  if (f.fichier.Text().empty()) throw EProjectRefused(pagetext::NoTarget);
  return ReadSettings(f);
}
