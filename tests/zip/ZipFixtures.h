// Small archives for the zip tests: built with our own record writers (stored entries), byte
// patching helpers, and access to the oracle tools (python3 zipfile, Info-ZIP zip/unzip).
#pragma once
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "base/Streams.h"
#include "zip/Crc32.h"
#include "zip/kpZipObj.h"

namespace fixture {

struct Entry {
  Entry(std::string n, std::string d, uint32_t s = 0x5A8C6000, std::string c = "")
      : name(std::move(n)), data(std::move(d)), stamp(s), comment(std::move(c)) {}
  std::string name;
  std::string data;
  uint32_t stamp = 0x5A8C6000;  // 2025-04-12 12:00:00
  std::string comment;
};

// Where each record of a built archive lies.
struct Layout {
  std::vector<uint32_t> local;    // offset of each local header
  std::vector<uint32_t> central;  // offset of each central header
  uint32_t centralOffset = 0;
  uint32_t centralSize = 0;
  uint32_t endOffset = 0;
};

// An archive of stored entries, written with TZipHeaderInfo and TEndCentral.
inline std::string MakeArchive(const std::vector<Entry>& entries, Layout* layout = nullptr,
                               const std::string& archiveComment = "") {
  TMemoryStream out;
  std::vector<TZipHeaderInfo> headers(entries.size());
  Layout l;
  for (size_t i = 0; i < entries.size(); ++i) {
    TZipHeaderInfo& h = headers[i];
    const Entry& e = entries[i];
    h.CompressionMethod = kMethodStored;
    h.SetStoredName(e.name);
    h.FileDateTime = e.stamp;
    h.CRC32 = Crc32Of(e.data.data(), e.data.size());
    h.CompressedSize = h.UncompressedSize = uint32_t(e.data.size());
    h.RelativeOffset = uint32_t(out.GetPosition());
    if (!e.comment.empty()) {
      h.FileCommentLength = uint16_t(e.comment.size());
      h.FileComment = e.comment;
    }
    l.local.push_back(h.RelativeOffset);
    h.WriteLocalHeader(out);
    out.WriteBuffer(e.data.data(), long(e.data.size()));
  }
  TEndCentral end;
  end.CentralOffset = l.centralOffset = uint32_t(out.GetPosition());
  for (const auto& h : headers) {
    l.central.push_back(uint32_t(out.GetPosition()));
    h.WriteCentralHeader(out);
  }
  end.CentralSize = l.centralSize = uint32_t(out.GetPosition()) - end.CentralOffset;
  end.EntriesThisDisk = end.TotalEntries = uint16_t(entries.size());
  end.SetComment(archiveComment);
  l.endOffset = uint32_t(out.GetPosition());
  end.WriteEnd(out);
  if (layout) *layout = l;
  return std::string(out.Bytes().begin(), out.Bytes().end());
}

inline uint16_t U16At(const std::string& s, size_t at) {
  return uint16_t(uint8_t(s.at(at)) | uint8_t(s.at(at + 1)) << 8);
}
inline uint32_t U32At(const std::string& s, size_t at) {
  return uint32_t(U16At(s, at)) | uint32_t(U16At(s, at + 2)) << 16;
}
inline void PatchU16(std::string& s, size_t at, uint16_t v) {
  s.at(at) = char(v);
  s.at(at + 1) = char(v >> 8);
}
inline void PatchU32(std::string& s, size_t at, uint32_t v) {
  PatchU16(s, at, uint16_t(v));
  PatchU16(s, at + 2, uint16_t(v >> 16));
}

// Sets general-purpose flag bit 11 (names are UTF-8) on entry i of an archive from MakeArchive,
// in its local and its central header.
inline void SetUtf8Flag(std::string& archive, const Layout& layout, size_t i) {
  PatchU16(archive, layout.local.at(i) + 6, U16At(archive, layout.local.at(i) + 6) | 0x0800);
  PatchU16(archive, layout.central.at(i) + 8, U16At(archive, layout.central.at(i) + 8) | 0x0800);
}

// Entries of every kind of name: Windows-1252 bytes, UTF-8 without the flag (our earlier
// builds), UTF-8 with the flag (in a folder), and Windows-1252 text that looks like UTF-8
// nowhere. All decode to the names of kMixedNamesDecoded.
inline std::string MixedNamesArchive() {
  Layout l;
  std::string a = MakeArchive({{"caf\xE9.htm", "cafe"}, {"p\xC3\xA9.png", "png"},
                               {"d/\xC3\xBC b.txt", "u"}, {"na\xEFve \x80.txt", "euro"}},
                              &l);
  SetUtf8Flag(a, l, 2);
  return a;
}
inline const char* const kMixedNamesDecoded[] = {"caf\xC3\xA9.htm", "p\xC3\xA9.png", "d/\xC3\xBC b.txt",
                                                 "na\xC3\xAFve \xE2\x82\xAC.txt"};

inline bool HaveTool(const std::string& name) {
  return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0;
}
inline int RunQuiet(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()); }

// Bytes that hold no local header signature, as the viewer's last 512 bytes do.
inline std::string Junk(size_t n) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; i += 7) s[i] = char('P');
  for (size_t i = 1; i < n; i += 7) s[i] = char('K');
  return s;
}

}  // namespace fixture
