// Exclusive creation of temporary folders.
#include "platform/TempFolder.h"

#include <unistd.h>

#include <cstdio>
#include <ctime>

#include "base/FileSystem.h"
#include "platform/TempFiles.h"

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
