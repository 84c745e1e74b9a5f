// The test behind CheckFolderEnterable: stat for existence and kind, then search permission
// for the effective user, as chdir would check them.
#include "platform/FolderAccess.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "base/Exceptions.h"
#include "base/FileSystem.h"

void CheckFolderEnterable(const std::string& path) {
  int err = 0;
  struct stat st;
  if (::stat(path.c_str(), &st) != 0)
    err = errno;
  else if (!S_ISDIR(st.st_mode))
    err = ENOTDIR;
  else if (::faccessat(AT_FDCWD, path.c_str(), X_OK, AT_EACCESS) != 0)
    err = errno;
  if (err != 0) throw EInOutError(err, SysErrorMessage(err) + " (" + path + ")");
}
