// Loading and walking compiled-in string tables.
#include "zip/StringResource.h"

#include <map>
#include <memory>
#include <mutex>

#include "base/LittleEndian.h"
#include "platform/Resources.h"

namespace {
constexpr const char* kNoSuchStringResource = "No such string resource: %s";
constexpr const char* kNoSuchString = "No string %d in string resource %s";
}  // namespace

TS_StringResource::TS_StringResource(const std::string& name) : FName(name) {
  TResourceData res = FindResource(name);
  if (!res) throw EStringResourceError(Format(kNoSuchStringResource, {name}));
  FData = res.Data;
  FSize = res.Size;
}

std::string TS_StringResource::GetString(uint16_t key) const {
  // Walk the entries; a table cut short ends the walk like the end key does.
  size_t pos = 0;
  while (pos + 2 <= FSize) {
    uint16_t k = GetU16(FData + pos);
    // Key 0 ends the table, and so does a key with no length byte after it.
    if (k == 0 || pos + 3 > FSize) break;
    size_t len = FData[pos + 2];
    // For example, key 1 with length 5 at pos 0 has its text in bytes 3 to 7, and the next entry
    // starts at 8.
    pos += 3;
    if (pos + len > FSize) break;
    // The first entry with the key wins.
    if (k == key) return std::string(reinterpret_cast<const char*>(FData + pos), len);
    pos += len;
  }
  throw EStringResourceError(Format(kNoSuchString, {IntToStr(key), FName}));
}

std::string LoadResString(const std::string& resourceName, uint16_t key) {
  static std::mutex lock;
  static std::map<std::string, std::unique_ptr<TS_StringResource>> loaded;
  const TS_StringResource* table;
  {
    std::lock_guard<std::mutex> guard(lock);
    auto& slot = loaded[resourceName];
    if (!slot) {
      try {
        slot = std::make_unique<TS_StringResource>(resourceName);
      } catch (...) {
        // The empty slot left by operator[] is removed, so a table that failed to load is tried
        // again on a later call.
        loaded.erase(resourceName);
        throw;
      }
    }
    table = slot.get();
  }
  // The lookup runs outside the lock because a loaded table is never erased, so the pointer stays
  // valid.
  return table->GetString(key);
}
