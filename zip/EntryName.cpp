// Decoding of entry names: UTF-8 by flag or by content, Windows-1252 otherwise.
#include "zip/EntryName.h"

#include "base/Cp1252.h"
#include "zip/ZipFormat.h"
#include "zip/kpZipObj.h"

std::string DecodeEntryName(uint16_t bitFlag, const std::string& stored) {
  // ASCII reads the same either way, so only names with a non-ASCII byte are decided here.
  if ((bitFlag & kFlagUtf8Names) || IsValidUtf8(stored)) return stored;
  return Cp1252ToUtf8(stored);
}

TEntryName DecodedNameOf(const TZipHeaderInfo& entry) {
  // Decoded whole, so that folder and name are read the same way; "/" is the same byte in
  // both encodings.
  const std::string name = DecodeEntryName(entry.BitFlag, entry.StoredName());
  const size_t slash = name.rfind('/');
  if (slash == std::string::npos) return {"", name};
  return {name.substr(0, slash + 1), name.substr(slash + 1)};
}
