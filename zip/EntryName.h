// How the name bytes of an archive entry become a name in UTF-8, the file system's encoding:
// the one decision every reading path (extraction, entry list, inkzip) takes.
#pragma once
#include <cstdint>
#include <string>

class TZipHeaderInfo;

// Flag bit 11 set: the bytes are UTF-8. Unset: Windows-1252, unless the bytes are valid UTF-8
// and hold a non-ASCII sequence; then they are taken as UTF-8 (earlier builds of ours stored
// UTF-8 without the flag, and Windows-1252 text is practically never valid UTF-8).
std::string DecodeEntryName(uint16_t bitFlag, const std::string& stored);

// An entry's decoded name split like TZipHeaderInfo: Directory up to and including the last
// "/" (or empty), FileName after it.
struct TEntryName {
  std::string Directory;
  std::string FileName;
};
TEntryName DecodedNameOf(const TZipHeaderInfo& entry);
