// Temporary folder lookup.
#include "platform/TempFiles.h"

#include <cstdlib>

#include "base/FileSystem.h"
#include "base/Paths.h"

std::string GetTempDir() {
  const char* env = std::getenv("TMPDIR");
  std::string dir = env && *env && DirectoryExists(env) ? env : "/tmp";
  // A relative $TMPDIR is taken from the current folder now: a path kept for later must not
  // depend on where the program is then.
  if (dir[0] != PathDelim) dir = IncludeTrailingPathDelimiter(GetCurrentDir()) + dir;
  return IncludeTrailingPathDelimiter(dir);
}
