// Folder locks through flock on the folder itself.
#include "platform/FolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

bool TFolderLock::TryLock(const std::string& folder) {
  Release();
  int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int err = errno;
    ::close(fd);
    errno = err;
    return false;
  }
  FHandle = fd;
  return true;
}

void TFolderLock::Release() {
  if (FHandle >= 0) ::close(FHandle);  // the lock goes with the descriptor
  FHandle = -1;
}
