// Protects the one decoding of entry names: UTF-8 by flag bit 11 or by valid content,
// Windows-1252 otherwise, the same on every path that reads names (extraction, selection,
// the entry list).
#include "zip/EntryName.h"

#include <gtest/gtest.h>

#include "base/Streams.h"
#include "tests/support/TempDir.h"
#include "tests/zip/ZipFixtures.h"
#include "zip/VCLUnZip.h"
#include "zip/VCLUnZipExtract.h"

namespace {

// Bit 11 is 0x0800; with it set, the stored bytes are kept as they are even when they are not
// valid UTF-8. Without it, only content that is valid UTF-8 is kept, and anything else, overlong
// or cut sequences included, is converted byte by byte from Windows-1252.
TEST(EntryName, DecodingTable) {
  struct Case {
    const char* name;
    uint16_t flags;
    std::string stored, expected;
  };
  const Case cases[] = {
      {"ASCII", 0, "index.htm", "index.htm"},
      {"Windows-1252", 0, "caf\xE9.htm", "caf\xC3\xA9.htm"},
      {"Windows-1252 euro and quotes", 0, "\x80\x93q\x94", "\xE2\x82\xAC\xE2\x80\x9Cq\xE2\x80\x9D"},
      {"UTF-8 without the flag", 0, "caf\xC3\xA9.htm", "caf\xC3\xA9.htm"},
      {"UTF-8 with the flag", 0x0800, "caf\xC3\xA9.htm", "caf\xC3\xA9.htm"},
      {"flag set, kept byte for byte", 0x0809, "caf\xE9.htm", "caf\xE9.htm"},
      {"overlong UTF-8 is not UTF-8", 0, "a\xC0\xAF", "a\xC3\x80\xC2\xAF"},
      {"cut UTF-8 sequence", 0, "caf\xC3", "caf\xC3\x83"},
      {"other flags do not count", 0x0009, "caf\xE9", "caf\xC3\xA9"},
  };
  for (const auto& c : cases) {
    // The case name marks which row failed.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(DecodeEntryName(c.flags, c.stored), c.expected);
  }
}

TEST(EntryName, DecodedNameSplitsFolderAndName) {
  TZipHeaderInfo e;
  e.SetStoredName("d\xE9/sub/p\xE9.png");
  // Both parts come out decoded, and Directory keeps its trailing slash.
  TEntryName n = DecodedNameOf(e);
  EXPECT_EQ(n.Directory, "d\xC3\xA9/sub/");
  EXPECT_EQ(n.FileName, "p\xC3\xA9.png");
  e.SetStoredName("top.htm");
  n = DecodedNameOf(e);
  // A name without a slash gives an empty Directory and the whole name as FileName.
  EXPECT_EQ(n.Directory, "");
  EXPECT_EQ(n.FileName, "top.htm");
}

TEST(EntryName, ExtractionSelectionAndListAgree) {
  TTempDir work, flat, tree;
  const std::string zip = work.Write("names.zip", fixture::MixedNamesArchive());
  const auto& d = fixture::kMixedNamesDecoded;
  TVCLUnZip unzip;
  unzip.SetZipName(zip);
  unzip.DoAll = true;
  unzip.DestDir = flat.Path();
  // DoAll extracts every entry; the result is the number of files written.
  EXPECT_EQ(unzip.UnZip(), 4);
  EXPECT_EQ(flat.List(), (std::vector<std::string>{d[0], d[3], d[1], "\xC3\xBC b.txt"}));
  EXPECT_EQ(ExtractArchive(zip, tree.Path(), "", {}, true), 4);
  EXPECT_EQ(tree.Read(d[2]), "u");

  TStringList lines;
  unzip.FillList(lines);
  // Each line holds the name in its first tab-separated field and the folder in its last; together
  // they must give the decoded full name, in archive order.
  ASSERT_EQ(lines.Count(), 4);
  for (int i = 0; i < 4; ++i) {
    const std::string& line = lines.Lines()[size_t(i)];
    const std::string name = line.substr(0, line.find('\t'));
    const std::string folder = line.substr(line.rfind('\t') + 1);
    EXPECT_EQ(folder + name, d[i]);
  }

  TTempDir picked;
  // The patterns are written in decoded UTF-8, so selection matches against decoded names; exactly
  // two entries qualify.
  EXPECT_EQ(ExtractArchive(zip, picked.Path(), "", {"p\xC3\xA9.png", "CAF\xC3\xA9.*"}), 2);
  EXPECT_EQ(picked.List(), (std::vector<std::string>{d[0], d[1]}));
}

}  // namespace
