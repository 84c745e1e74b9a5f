// Moving a user's file aside for the length of a build, and back.
#include "wizard/KeptFile.h"

#include <cerrno>
#include <chrono>

#include "base/Exceptions.h"
#include "base/FileSystem.h"
#include "base/Paths.h"

void TKeptFile::Keep(const std::string& path) {
  Restore();
  if (DirectoryExists(path)) return;
  const std::string dir = ExtractFilePath(path);
  unsigned seed = unsigned(std::chrono::steady_clock::now().time_since_epoch().count());
  std::string folder;
  if (!CreateFirstFreeFolder(
          [&](unsigned i) { return dir + ".inkforge-kept-" + IntToStr((seed + i * 7919u) % 1000000u); },
          1000, 0700, folder)) {
    // Nothing to keep means nothing to protect; otherwise the entry must not be written over.
    int err = LastError();
    if (!FileExists(path)) return;
    throw EInOutError(err, "cannot move " + path + " aside (" + SysErrorMessage(err) + ")");
  }
  const std::string aside = folder + PathDelim + ExtractFileName(path);
  if (RenameFile(path, aside)) {
    FPath = path;
    FFolder = folder;
    FAside = aside;
    return;
  }
  int err = LastError();
  RemoveDir(folder);
  if (err == ENOENT) return;  // nothing there
  throw EInOutError(err, "cannot move " + path + " aside (" + SysErrorMessage(err) + ")");
}

bool TKeptFile::Restore() {
  if (FAside.empty()) return true;
  if (!RenameFile(FAside, FPath)) return false;
  RemoveDir(FFolder);
  FPath.clear();
  FFolder.clear();
  FAside.clear();
  return true;
}
