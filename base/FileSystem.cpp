// POSIX implementation of the file and folder services.
#include "base/FileSystem.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/Exceptions.h"
#include "base/FileOps.h"

#include <atomic>

namespace {
int PosixOpen(const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); }
// ::open is variadic, so PosixOpen gives it the fixed signature the table needs; the other calls
// fit as they are.
const TFileOps kPosixFileOps = {PosixOpen, ::read, ::write, ::close, ::rename, ::unlink};
// Atomic: the archive writer's workers read through it.
std::atomic<const TFileOps*> gFileOps{&kPosixFileOps};
}  // namespace

const TFileOps& FileOps() { return *gFileOps; }
const TFileOps& PosixFileOps() { return kPosixFileOps; }
// Each override remembers the table it replaced and puts it back when destroyed, so nested
// overrides unwind in reverse order.
TFileOpsOverride::TFileOpsOverride(const TFileOps& ops) : FPrevious(gFileOps) { gFileOps = &ops; }
TFileOpsOverride::~TFileOpsOverride() { gFileOps = FPrevious; }

THandle FileOpen(const std::string& path, uint16_t mode) {
  if (mode == fmCreate) return FileCreate(path);
  int flags = O_CLOEXEC;
  // A FIFO without a writer would block the open; it is refused below anyway.
  if (mode & fmRegularOnly) flags |= O_NONBLOCK;
  // The low two bits choose the access; any value other than write or read-write opens read-only.
  switch (mode & 3) {
    case fmOpenWrite: flags |= O_WRONLY; break;
    case fmOpenReadWrite: flags |= O_RDWR; break;
    default: flags |= O_RDONLY; break;
  }
  int fd = FileOps().Open(path.c_str(), flags, 0);
  if (fd < 0) return INVALID_HANDLE_VALUE;
  struct stat st;
  // The descriptor is closed before errno is set, since Close may change errno.
  if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {  // a folder is not a file to read
    FileOps().Close(fd);
    errno = EISDIR;
    return INVALID_HANDLE_VALUE;
  }
  if (mode & fmRegularOnly) {
    const bool known = fstat(fd, &st) == 0;
    if (!known || !S_ISREG(st.st_mode)) {
      // A file that is not regular is refused with ENODEV; when fstat itself failed, its errno is
      // kept.
      const int err = known ? ENODEV : errno;
      FileOps().Close(fd);
      errno = err;
      return INVALID_HANDLE_VALUE;
    }
    // O_NONBLOCK served only the open; clearing it makes later reads and writes block as usual.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  }
  return fd;
}

THandle FileCreate(const std::string& path, unsigned permissions) {
  int fd = FileOps().Open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, permissions);
  return fd < 0 ? INVALID_HANDLE_VALUE : fd;
}

THandle FileCreateExclusive(const std::string& path, unsigned permissions) {
  // O_EXCL with O_NOFOLLOW fails with EEXIST when any entry, a symbolic link included, already has
  // the name.
  int fd = FileOps().Open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, permissions);
  return fd < 0 ? INVALID_HANDLE_VALUE : fd;
}

long long FileRead(THandle h, void* buf, size_t count) {
  size_t done = 0;
  // Loops until count bytes are read; a short count is returned only at end of file, and EINTR is
  // retried.
  while (done < count) {
    ssize_t n = FileOps().Read(h, static_cast<char*>(buf) + done, count - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      // An error after a partial read returns -1, so the count of bytes already read is lost.
      return -1;
    }
    if (n == 0) break;
    done += size_t(n);
  }
  return (long long)done;
}

long long FileWrite(THandle h, const void* buf, size_t count) {
  size_t done = 0;
  while (done < count) {
    ssize_t n = FileOps().Write(h, static_cast<const char*>(buf) + done, count - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      // EINTR is retried; any other error returns -1, even after a partial write.
      return -1;
    }
    if (n == 0) {  // nothing taken and no error given: the device is full
      errno = ENOSPC;
      return -1;
    }
    done += size_t(n);
  }
  return (long long)done;
}

long long FileSeek(THandle h, long long offset, int origin) {
  static const int whence[] = {SEEK_SET, SEEK_CUR, SEEK_END};
  // origin 0, 1 and 2 map to SEEK_SET, SEEK_CUR and SEEK_END; any other value gives -1 without a
  // call.
  if (origin < 0 || origin > 2) return -1;
  return ::lseek(h, offset, whence[origin]);
}

bool FileTruncate(THandle h, long long size) { return ::ftruncate(h, size) == 0; }
// A negative handle counts as already closed and succeeds.
bool FileClose(THandle h) {
  // The descriptor is released even when close reports an error (EIO, ENOSPC on a network
  // file system): the error says the written bytes may not all have reached the file.
  return h < 0 || FileOps().Close(h) == 0;
}

namespace {
// The loop behind CreateFirstFree*: create(path) makes the entry or fails with errno.
bool CreateFirstFree(const std::function<std::string(unsigned)>& nameOf, unsigned tries,
                     std::string& path, const std::function<bool(const std::string&)>& create) {
  // Names are tried in index order, and only EEXIST moves on to the next; with tries 3 and all
  // three names taken, the result is false, errno is EEXIST and path holds nameOf(2).
  for (unsigned i = 0; i < tries; ++i) {
    path = nameOf(i);
    if (create(path)) return true;
    if (errno != EEXIST) return false;
  }
  errno = EEXIST;
  return false;
}
}  // namespace

THandle CreateFirstFreeFile(const std::function<std::string(unsigned)>& nameOf, unsigned tries,
                            unsigned permissions, std::string& path) {
  // h stays invalid when no name could be created; path then holds the last name tried.
  THandle h = INVALID_HANDLE_VALUE;
  CreateFirstFree(nameOf, tries, path, [&](const std::string& p) {
    h = FileCreateExclusive(p, permissions);
    return h != INVALID_HANDLE_VALUE;
  });
  return h;
}

bool CreateFirstFreeFolder(const std::function<std::string(unsigned)>& nameOf, unsigned tries,
                           unsigned permissions, std::string& path) {
  // mkdir never follows a final link and never reuses an existing entry.
  return CreateFirstFree(nameOf, tries, path,
                         [&](const std::string& p) { return CreateDir(p, permissions); });
}

bool FileExists(const std::string& path) {
  struct stat st;
  // stat follows links, and any entry that is not a folder counts, FIFOs and devices included.
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

TFileKind FileKindOf(const std::string& path, bool followLinks) {
  struct stat st;
  // With followLinks, stat resolves links, so Link can only come from the lstat path.
  if (path.empty() || (followLinks ? ::stat(path.c_str(), &st) : ::lstat(path.c_str(), &st)) != 0)
    return TFileKind::Missing;
  if (S_ISREG(st.st_mode)) return TFileKind::Regular;
  if (S_ISDIR(st.st_mode)) return TFileKind::Directory;
  if (S_ISLNK(st.st_mode)) return TFileKind::Link;
  return TFileKind::Other;
}

bool SameFile(const std::string& a, const std::string& b) {
  struct stat sa, sb;
  // Equal device and inode numbers mean one file, however the two paths are spelled.
  return !a.empty() && !b.empty() && ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 &&
         sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

std::string RealPath(const std::string& path) {
  // With a null buffer realpath allocates the result, which free releases; a path that cannot be
  // resolved gives an empty string.
  char* real = ::realpath(path.c_str(), nullptr);
  if (!real) return std::string();
  std::string out = real;
  std::free(real);
  return out;
}

bool DirectoryExists(const std::string& path) {
  struct stat st;
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool DeleteFile(const std::string& path) { return !path.empty() && FileOps().Unlink(path.c_str()) == 0; }
bool RemoveDir(const std::string& path) { return ::rmdir(path.c_str()) == 0; }
bool RenameFile(const std::string& from, const std::string& to) {
  return FileOps().Rename(from.c_str(), to.c_str()) == 0;
}
bool CreateDir(const std::string& path, unsigned permissions) {
  return ::mkdir(path.c_str(), permissions) == 0;
}

bool ForceDirectories(const std::string& path) {
  if (path.empty()) return false;
  if (DirectoryExists(path)) return true;
  std::string p = path;
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  size_t slash = p.find_last_of('/');
  // Parents are created first, by recursion; slash > 0 keeps /x from recursing into an empty path.
  if (slash != std::string::npos && slash > 0 && !ForceDirectories(p.substr(0, slash))) return false;
  // The DirectoryExists check accepts a folder that appeared between the first check and mkdir.
  return CreateDir(p) || DirectoryExists(p);
}

long long FileSizeOf(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return -1;
  return st.st_size;
}

time_t FileAge(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return -1;
  return st.st_mtime;
}

bool FileSetAge(const std::string& path, time_t mtime) {
  struct timespec times[2];
  times[0].tv_sec = 0;
  // UTIME_OMIT leaves the access time unchanged; only the modification time is set, in whole
  // seconds.
  times[0].tv_nsec = UTIME_OMIT;
  times[1].tv_sec = mtime;
  times[1].tv_nsec = 0;
  return ::utimensat(AT_FDCWD, path.c_str(), times, 0) == 0;
}

time_t FileGetDateByHandle(THandle h) {
  struct stat st;
  if (::fstat(h, &st) != 0) return -1;
  return st.st_mtime;
}

int FileGetMode(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return -1;
  // 07777 keeps the permission bits with set-user-ID, set-group-ID and sticky, and drops the file
  // type.
  return int(st.st_mode & 07777);
}

bool FileSetMode(const std::string& path, unsigned mode) {
  return ::chmod(path.c_str(), mode) == 0;
}

std::string GetCurrentDir() {
  // A working folder longer than the 4096-byte buffer makes getcwd fail, giving an empty string.
  std::string buf(4096, '\0');
  if (!::getcwd(buf.data(), buf.size())) return std::string();
  buf.resize(std::strlen(buf.c_str()));
  return buf;
}

void ChDir(const std::string& path) {
  if (::chdir(path.c_str()) != 0) {
    // errno is saved first, since building the message may change it.
    int err = errno;
    throw EInOutError(err, SysErrorMessage(err) + " (" + path + ")");
  }
}

bool ListDirectory(const std::string& folder, std::vector<TDirEntry>& out) {
  out.clear();
  // An empty folder means the current one; entry paths are then the bare names.
  DIR* d = ::opendir(folder.empty() ? "." : folder.c_str());
  if (!d) return false;
  std::string base = folder.empty() ? std::string() : folder;
  if (!base.empty() && base.back() != '/') base += '/';
  while (struct dirent* e = ::readdir(d)) {
    if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
    TDirEntry entry;
    entry.Name = e->d_name;
    struct stat st;
    // stat follows links, so a link to a folder is listed as a folder; when stat fails, only
    // d_type is used, and Size and Time keep their defaults.
    if (::stat((base + entry.Name).c_str(), &st) == 0) {
      entry.IsDirectory = S_ISDIR(st.st_mode);
      entry.Size = st.st_size;
      entry.Time = st.st_mtime;
    } else {
      entry.IsDirectory = e->d_type == DT_DIR;
    }
    out.push_back(std::move(entry));
  }
  ::closedir(d);
  return true;
}

std::string SysErrorMessage(int err) { return std::strerror(err); }
int LastError() { return errno; }

long long DiskFree(const std::string& path) {
  struct statvfs vfs;
  if (::statvfs(path.empty() ? "." : path.c_str(), &vfs) != 0) return -1;
  // f_bavail counts the blocks free to unprivileged users, in units of f_frsize.
  return (long long)vfs.f_bavail * (long long)vfs.f_frsize;
}
