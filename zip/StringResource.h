// String tables compiled into the program: entries of a 16-bit little-endian key, an 8-bit
// length and the characters, ended by the key 0. "S_STREAM" holds the buffered streams'
// messages.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "base/Exceptions.h"

// The resource that holds the buffered streams' messages, and its keys.
constexpr const char* kStreamStringTable = "S_STREAM";
enum TStreamMessage : uint16_t {
  sSeekError = 1,            // "Seek error"
  sInvalidSeekOrigin = 2,    // "Invalid seek origin (%d)"
  sPutbackOverflow = 3,      // "Putback overflow"
  sCannotFindResource = 4,   // "Cannot find resource"
  sCannotAccessResource = 5, // "Cannot access resource"
  sSeekPastEnd = 6,          // "Seek past end of resource stream"
  sCannotWriteResource = 7,  // "Cannot write to a resource stream"
};

// A missing string table ("No such string resource: %s") or key.
class EStringResourceError : public Exception { using Exception::Exception; };

// One loaded table of type "S_StringTable".
class TS_StringResource {
public:
  // Raises EStringResourceError "No such string resource: %s" when the program carries no
  // resource of that name.
  explicit TS_StringResource(const std::string& name);
  const std::string& Name() const { return FName; }
  // The text of key; raises EStringResourceError when the table has no such key.
  std::string GetString(uint16_t key) const;

private:
  std::string FName;
  const uint8_t* FData = nullptr;
  size_t FSize = 0;
};

// Message lookup: the text of key in the named table. Tables are loaded on first use and
// kept in a process-wide list for the rest of the run. Errors as TS_StringResource.
std::string LoadResString(const std::string& resourceName, uint16_t key);
// The message of the buffered streams with that key.
inline std::string StreamMessage(TStreamMessage key) { return LoadResString(kStreamStringTable, key); }
