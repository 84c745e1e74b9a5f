// Moving a user's file aside for the length of a build, and back.
#include "wizard/KeptFile.h"

#include <cerrno>
#include <algorithm>
#include <chrono>
#include <cstring>

#include "base/Exceptions.h"
#include "base/FileSystem.h"
#include "base/Paths.h"

namespace {
constexpr const char* kFolderPrefix = ".inkforge-kept-";
constexpr const char* kOwnMarker = ".inkforge-own";
}  // namespace

void TKeptFile::Keep(const std::string& path, bool markIfFree) {
  Restore();
  if (DirectoryExists(path)) return;
  const bool free = FileKindOf(path, false) == TFileKind::Missing;
  if (free && !markIfFree) return;
  const std::string dir = ExtractFilePath(path);
  unsigned seed = unsigned(std::chrono::steady_clock::now().time_since_epoch().count());
  std::string folder;
  if (!CreateFirstFreeFolder(
          [&](unsigned i) { return dir + kFolderPrefix + IntToStr((seed + i * 7919u) % 1000000u); },
          1000, 0700, folder)) {
    // Nothing to keep means nothing to protect; otherwise the entry must not be written over.
    int err = LastError();
    if (!FileExists(path)) return;
    throw EInOutError(err, "cannot move " + path + " aside (" + SysErrorMessage(err) + ")");
  }
  if (free) {
    const std::string marker = folder + PathDelim + ExtractFileName(path) + kOwnMarker;
    const THandle h = FileCreateExclusive(marker);
    if (h == INVALID_HANDLE_VALUE) {
      RemoveDir(folder);
      return;  // without a marker the build still works; only a kill would leave its file
    }
    FileClose(h);
    FPath = path;
    FFolder = folder;
    FAside = marker;
    FMarker = true;
    return;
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
  if (FMarker) {
    DeleteFile(FAside);
  } else if (!RenameFile(FAside, FPath)) {
    return false;
  }
  RemoveDir(FFolder);
  FPath.clear();
  FFolder.clear();
  FAside.clear();
  FMarker = false;
  return true;
}

std::vector<std::string> TKeptFile::RecoverKilledBuild(const std::string& folder) {
  std::vector<std::string> problems;
  const std::string base = IncludeTrailingPathDelimiter(folder);
  std::vector<TDirEntry> entries, kept;
  if (!ListDirectory(folder, entries)) return problems;
  for (const TDirEntry& e : entries) {
    if (!e.IsDirectory || e.Name.compare(0, std::strlen(kFolderPrefix), kFolderPrefix) != 0) continue;
    const std::string hidden = base + e.Name + PathDelim;
    if (!ListDirectory(hidden, kept)) continue;
    for (const TDirEntry& k : kept) {
      const size_t suffix = k.Name.size() - std::min(k.Name.size(), std::strlen(kOwnMarker));
      const bool marker = k.Name.compare(suffix, std::string::npos, kOwnMarker) == 0;
      const std::string place = base + (marker ? k.Name.substr(0, suffix) : k.Name);
      bool ok;
      if (marker) {
        ok = (FileKindOf(place, false) == TFileKind::Missing || DeleteFile(place)) && DeleteFile(hidden + k.Name);
      } else {
        ok = RenameFile(hidden + k.Name, place);
      }
      if (!ok) problems.push_back(marker ? place : hidden + k.Name);
    }
    RemoveDir(hidden);
  }
  return problems;
}
