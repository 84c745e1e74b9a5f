// The table of compiled-in resources.
#include "platform/Resources.h"

#include <map>

namespace {
// Filled by static initialisers before main; read-only afterwards.
std::map<std::string, TResourceData>& Table() {
  static std::map<std::string, TResourceData> table;
  return table;
}
}  // namespace

ResourceRegistration::ResourceRegistration(const char* name, const unsigned char* data, size_t size) {
  Table()[name] = TResourceData{data, size};
}

TResourceData FindResource(const std::string& name) {
  auto it = Table().find(name);
  return it == Table().end() ? TResourceData{} : it->second;
}
