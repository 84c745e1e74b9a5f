// Fresh temporary folders named like the system's temporary files: prefix + hex number.
#pragma once
#include <string>

// Creates GetTempDir() + prefix + up to four hexadecimal digits as a new folder readable only
// by its owner (mode 0700). An existing entry of that name is never reused, nor followed when
// it is a link: another number is tried. Returns the path without trailing "/", or "" (with
// errno set) when no folder could be created.
std::string CreateTempFolder(const std::string& prefix);
