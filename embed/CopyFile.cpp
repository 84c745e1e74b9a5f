// File copier.
#include "embed/CopyFile.h"

#include <cerrno>
#include <memory>
#include <vector>

#include "base/Dialogs.h"
#include "base/DosTime.h"
#include "base/FileSystem.h"
#include "base/Paths.h"

namespace {
constexpr size_t kChunk = 8192;

// Closes a handle when the copy ends, however it ends.
struct THandleGuard {
  THandle H = INVALID_HANDLE_VALUE;
  ~THandleGuard() { Close(); }
  void Close() {
    FileClose(H);
    H = INVALID_HANDLE_VALUE;
  }
};

// Hides the progress form when the copy ends, however it ends.
struct TProgressGuard {
  TCopyProgressView* View = nullptr;
  ~TProgressGuard() {
    if (View) View->Hide();
  }
};

const TComponentClassRegistration<TCopyFile> kRegistration;
}  // namespace

TCopyFile::TCopyFile(TComponent* AOwner) : TComponent(AOwner) {}

void TCopyFile::GetPropertyInfo(TPropList& props) const {
  TComponent::GetPropertyInfo(props);
  using C = TCopyFile;
  auto str = [](const char* name, std::string C::*field) {
    return StringProperty<C>(
               name, [field](const C& c) { return c.*field; },
               [field](C& c, const std::string& v) { c.*field = v; })
        .NotEmpty();
  };
  auto flag = [](const char* name, bool C::*field) {
    return BooleanProperty<C>(
        name, [field](const C& c) { return c.*field; }, [field](C& c, bool v) { c.*field = v; });
  };
  props.push_back(str("CopyFrom", &C::CopyFrom));
  props.push_back(str("CopyTo", &C::CopyTo));
  props.push_back(flag("Progress", &C::Progress));
  props.push_back(str("OnNotExists", &C::OnNotExists));
  props.push_back(flag("ShowFileNames", &C::ShowFileNames));
  props.push_back(str("Caption", &C::Caption));
  props.push_back(flag("Movefile", &C::Movefile));
  props.push_back(flag("TransferTimeDate", &C::TransferTimeDate));
}

void TCopyFile::Execute() {
  // A path without a folder part names a file in the current folder, which exists.
  std::string dir = ExtractFilePath(CopyTo);
  if (FileExists(CopyFrom) && !dir.empty() && !DirectoryExists(dir)) {
    std::string missing = "Destination Directory " + dir + " doesn't exists...";
    if (!Dialogs) throw Exception(missing);
    if (Dialogs->AskYesNo(MessageCaption, missing + "\n\nDo you want to create the directory ?",
                          TMsgIcon::Question) == TAnswer::Yes) {
      ForceDirectories(dir);
    } else {
      Dialogs->MessageBox(MessageCaption, "Process Aborted", TMsgIcon::Warning);
      return;
    }
  }
  if (!FileExists(CopyFrom) || CopyTo.empty()) {
    if (!OnNotExists.empty() && Dialogs) Dialogs->MessageBox(MessageCaption, OnNotExists, TMsgIcon::None);
    return;
  }

  long long Total;
  {
    THandleGuard probe;
    probe.H = FileOpen(CopyFrom, fmOpenRead);
    if (probe.H < 0) {
      int err = errno;
      throw EInOutError(err, SysErrorMessage(err) + " (" + CopyFrom + ")");
    }
    Total = FileSeek(probe.H, 0, soFromEnd);
  }
  long long Done = 0;

  TProgressGuard progress;
  if (Progress && ProgressView) {
    ProgressView->Show(Caption, ShowFileNames ? ExtractFileName(CopyFrom) + " -> " + ExtractFileName(CopyTo)
                                              : std::string());
    progress.View = ProgressView;
  }

  std::vector<uint8_t> buffer(kChunk);
  THandleGuard src, dst;
  src.H = FileOpen(CopyFrom, fmOpenRead | fmShareDenyWrite);
  if (src.H < 0) throw EFOpenError(CopyFrom);
  dst.H = FileCreate(CopyTo, 0600);  // the source's permission bits are given at the end
  if (dst.H < 0) throw EFCreateError(CopyTo);

  // A read or write that fails midway leaves a short copy: remove it and say so.
  auto fail = [&](int err, const std::string& verb, const std::string& path) {
    dst.Close();
    DeleteFile(CopyTo);
    throw EInOutError(err, "cannot " + verb + " " + path + " (" + SysErrorMessage(err) + ")");
  };
  long long n;
  do {
    n = FileRead(src.H, buffer.data(), kChunk);
    if (n < 0) fail(errno, "read", CopyFrom);
    if (n > 0) {
      errno = 0;
      if (FileWrite(dst.H, buffer.data(), size_t(n)) != n) fail(errno ? errno : EIO, "write", CopyTo);
      Done += n;
      FProcessed = PercentOf(Done, Total);
      if (progress.View) progress.View->SetPosition(FProcessed);
    }
  } while (n == static_cast<long long>(kChunk));

  int mode = FileGetMode(CopyFrom);
  if (mode >= 0) FileSetMode(CopyTo, unsigned(mode) & 0777);
  if (TransferTimeDate) FileSetAge(CopyTo, FileGetDateByHandle(src.H));

  // Only a copy that got here is complete: every failure above has left by an exception.
  dst.Close();
  src.Close();
  if (Movefile) DeleteFile(CopyFrom);
}
