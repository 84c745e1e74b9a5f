// Temporary folder lookup.
#include "platform/TempFiles.h"

#include <cstdlib>

#include "base/FileSystem.h"
#include "base/Paths.h"

std::string GetTempDir() {
  const char* env = std::getenv("TMPDIR");
  std::string dir = env && *env && DirectoryExists(env) ? env : "/tmp";
  return IncludeTrailingPathDelimiter(dir);
}
