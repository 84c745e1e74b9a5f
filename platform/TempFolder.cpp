// Exclusive creation of temporary folders.
#include "platform/TempFolder.h"

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/TempFiles.h"

std::string CreateTempFolder(const std::string& prefix) {
  const std::string base = GetTempDir() + prefix;
  // Start from a number that differs between processes; walk all 65,536 names at most.
  unsigned start = unsigned(getpid()) * 2654435761u ^ unsigned(time(nullptr)) ^ unsigned(clock());
  for (unsigned i = 0; i < 0x10000; ++i) {
    char hex[8];
    snprintf(hex, sizeof hex, "%X", (start + i) & 0xFFFF);
    std::string path = base + hex;
    if (mkdir(path.c_str(), 0700) == 0) return path;  // mkdir never follows a final link
    if (errno != EEXIST) return "";
  }
  errno = EEXIST;
  return "";
}
