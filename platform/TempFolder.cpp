// Exclusive creation of temporary folders, their locks, and the removal of orphans.
#include "platform/TempFolder.h"

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <utility>
#include <vector>

#include "base/FileSystem.h"
#include "platform/TempFiles.h"

namespace {

constexpr int kLockAttempts = 100;  // folders taken away by a sweeping viewer before we lock

bool IsOurName(const std::string& name, const std::string& prefix) {
  if (name.size() <= prefix.size() || name.size() > prefix.size() + 4 || name.compare(0, prefix.size(), prefix) != 0)
    return false;
  return name.find_first_not_of("0123456789ABCDEF", prefix.size()) == std::string::npos;
}

constexpr int kMaxOrphanDepth = 40;  // deeper than any folder the archive writer packs

// Walks the folder fd: true when it holds nothing but regular files and folders that hold the
// same (links, FIFOs, devices are never ours and are never followed). With remove, it also
// removes them, each folder after its content.
bool WalkOurTree(int fd, int depth, bool remove) {
  int listFd = dup(fd);
  if (listFd < 0) return false;
  DIR* dir = fdopendir(listFd);
  if (!dir) {
    close(listFd);
    return false;
  }
  rewinddir(dir);  // the duplicate shares its offset with fd, read before
  std::vector<std::pair<std::string, bool>> entries;  // name, is a folder
  bool ours = true;
  while (dirent* e = readdir(dir)) {
    const std::string entry = e->d_name;
    if (entry == "." || entry == "..") continue;
    struct stat st;
    if (fstatat(fd, entry.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 ||
        !(S_ISREG(st.st_mode) || (S_ISDIR(st.st_mode) && depth < kMaxOrphanDepth))) {
      ours = false;
      break;
    }
    entries.emplace_back(entry, S_ISDIR(st.st_mode));
  }
  closedir(dir);
  for (const auto& [name, folder] : entries) {
    if (!ours) break;
    if (!folder) {
      if (remove && unlinkat(fd, name.c_str(), 0) != 0 && errno != ENOENT) ours = false;
      continue;
    }
    int sub = openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (sub < 0) return false;
    ours = WalkOurTree(sub, depth + 1, remove);
    close(sub);
    if (ours && remove && unlinkat(fd, name.c_str(), AT_REMOVEDIR) != 0) ours = false;
  }
  return ours;
}

// Removes the content of the locked folder fd (which must hold nothing but files and folders
// of files) and the folder name in parent. False when it holds anything else, or a removal
// fails.
bool RemoveFilesAndFolder(int parent, const std::string& name, int fd) {
  if (!WalkOurTree(fd, 0, false) || !WalkOurTree(fd, 0, true)) return false;
  return unlinkat(parent, name.c_str(), AT_REMOVEDIR) == 0;
}

}  // namespace

std::string CreateTempFolder(const std::string& prefix) {
  const std::string base = GetTempDir() + prefix;
  // Start from a number that differs between processes; walk all 65,536 names at most.
  unsigned start = unsigned(getpid()) * 2654435761u ^ unsigned(time(nullptr)) ^ unsigned(clock());
  auto nameOf = [&](unsigned i) {
    char hex[8];
    snprintf(hex, sizeof hex, "%X", (start + i) & 0xFFFF);
    return base + hex;
  };
  std::string path;
  return CreateFirstFreeFolder(nameOf, 0x10000, 0700, path) ? path : std::string();
}

std::string TLockedTempFolder::Create(const std::string& prefix) {
  Release();
  for (int attempt = 0; attempt < kLockAttempts; ++attempt) {
    const std::string path = CreateTempFolder(prefix);
    if (path.empty()) return "";
    int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) continue;
    // Between mkdir and flock another viewer may have taken the empty folder for an orphan
    // and removed it: then the path no longer names the folder locked, and another is made.
    struct stat held, named;
    if (flock(fd, LOCK_EX | LOCK_NB) == 0 && fstat(fd, &held) == 0 && lstat(path.c_str(), &named) == 0 &&
        held.st_dev == named.st_dev && held.st_ino == named.st_ino) {
      FPath = path;
      FHandle = fd;
      return FPath;
    }
    close(fd);
  }
  errno = EAGAIN;
  return "";
}

void TLockedTempFolder::Release() {
  if (FHandle >= 0) close(FHandle);  // closing the last descriptor ends the lock
  FHandle = -1;
  FPath.clear();
}

int RemoveOrphanTempFolders(const std::string& prefix) {
  const std::string temp = GetTempDir();
  int parent = open(temp.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (parent < 0) return 0;
  std::vector<std::string> names;
  if (int listFd = dup(parent); listFd >= 0) {
    if (DIR* dir = fdopendir(listFd)) {
      while (dirent* e = readdir(dir))
        if (IsOurName(e->d_name, prefix)) names.push_back(e->d_name);
      closedir(dir);
    } else {
      close(listFd);
    }
  }
  int removed = 0;
  for (const auto& name : names) {
    int fd = openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) continue;  // not a folder, or a link
    struct stat st;
    // Ours: this user's, closed to others, as a viewer makes it; and its owner gone.
    if (fstat(fd, &st) == 0 && st.st_uid == geteuid() && (st.st_mode & 077) == 0 &&
        flock(fd, LOCK_EX | LOCK_NB) == 0 && RemoveFilesAndFolder(parent, name, fd))
      ++removed;
    close(fd);
  }
  close(parent);
  return removed;
}
