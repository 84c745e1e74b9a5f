// Protects the archive records: header and end record bytes field by field, reading them back
// (also damaged), Assign, FindEnd, and the eight orders of the sorted entry list.
#include <gtest/gtest.h>

#include <functional>

#include "ZipFixtures.h"
#include "tests/support/TempDir.h"
#include "zip/kpZipObj.h"

using namespace fixture;

namespace {

// Runs the writer against an empty memory stream and returns everything it wrote as a string, so
// byte layouts can be checked with substr, size and equality against other written records.
std::string Written(const std::function<void(TStream&)>& write) {
  TMemoryStream s;
  write(s);
  return std::string(s.Bytes().begin(), s.Bytes().end());
}

// Wraps raw bytes in a memory stream for the read tests; tests that put junk in front of a record
// move past it themselves with SetPosition before reading.
TMemoryStream StreamOf(const std::string& bytes) {
  return TMemoryStream(std::vector<uint8_t>(bytes.begin(), bytes.end()));
}

// A record with a distinct value in every field.
TZipHeaderInfo Sample() {
  // Multi-byte values use a different byte in each position (0x01020304, 0x11223344 and so on), so
  // a field written at the wrong offset, with the wrong width or in the wrong byte order reads
  // back as a different number in ExpectFields.
  TZipHeaderInfo h;
  h.VersionMadeBy = 0x0314;
  h.VersionNeeded = 0x0015;
  h.BitFlag = 0x0003;
  h.CompressionMethod = 8;
  h.FileDateTime = 0x5A8C6123;
  h.CRC32 = 0xCBF43926;
  h.CompressedSize = 0x01020304;
  h.UncompressedSize = 0x0A0B0C0D;
  // The stored name is 15 bytes long and splits into Directory "pages/" and FileName "index.htm";
  // the size checks below count on those 15 bytes (30 + 15 for a local header, 46 + 15 for a
  // central one).
  h.SetStoredName("pages/index.htm");
  h.DiskNumberStart = 0x0102;
  h.InternalAttributes = 1;
  h.ExternalAttributes = 0x81A40020;
  h.RelativeOffset = 0x11223344;
  return h;
}

// One expected value in a written record: its byte offset, its width in bytes and the number U16At
// or U32At must read there.
struct Field {
  size_t offset;
  int width;
  uint32_t value;
};

void ExpectFields(const std::string& bytes, const std::vector<Field>& fields) {
  for (const auto& f : fields) {
    SCOPED_TRACE("offset " + std::to_string(f.offset));
    // Any width other than 2 is read as four bytes, so the tables below use only 2 and 4.
    EXPECT_EQ(f.width == 2 ? U16At(bytes, f.offset) : U32At(bytes, f.offset), f.value);
  }
}

}  // namespace

// A fresh record starts with CRC32 all ones, version 20 in both version fields, method 8, internal
// attributes 1 and external attributes 0x20; several fields expected to be zero are checked
// together through their sum.
TEST(TZipHeaderInfo, NewRecordDefaults) {
  TZipHeaderInfo h;
  EXPECT_EQ(h.VersionMadeBy, 20);
  EXPECT_EQ(h.VersionNeeded, 20);
  EXPECT_EQ(h.BitFlag, 0);
  EXPECT_EQ(h.CompressionMethod, 8);
  EXPECT_EQ(h.FileDateTime, 0u);
  EXPECT_EQ(h.CRC32, 0xFFFFFFFFu);
  EXPECT_EQ(h.CompressedSize + h.UncompressedSize, 0u);
  EXPECT_EQ(h.FileNameLength + h.ExtraFieldLength + h.FileCommentLength + h.DiskNumberStart, 0);
  EXPECT_EQ(h.InternalAttributes, 1);
  EXPECT_EQ(h.ExternalAttributes, 0x20u);
  EXPECT_EQ(h.RelativeOffset + h.CentralOffset, 0u);
  EXPECT_FALSE(h.FileComment.has_value());
}

TEST(TZipHeaderInfo, LocalHeaderBytes) {
  TZipHeaderInfo h = Sample();
  h.ExtraFieldLength = 9;  // written as held; the extra bytes themselves never are
  std::string b = Written([&](TStream& s) { h.WriteLocalHeader(s); });
  // 30 bytes of fixed header plus the 15 name bytes; no extra field bytes follow even though
  // ExtraFieldLength is 9.
  ASSERT_EQ(b.size(), 30u + 15u);
  // LocalHeaderSize still counts the declared extra field, so it is 9 larger than what was
  // written: 30 + 15 + 9 = 54.
  EXPECT_EQ(h.LocalHeaderSize(), 30u + 15u + 9u);
  // The local header has no VersionMadeBy, so offset 4 holds VersionNeeded (0x0015); the name
  // length 15 sits at 26 and the extra length 9 is written as held at 28.
  ExpectFields(b, {{0, 4, 0x04034B50}, {4, 2, 0x0015}, {6, 2, 3}, {8, 2, 8}, {10, 4, 0x5A8C6123},
                   {14, 4, 0xCBF43926}, {18, 4, 0x01020304}, {22, 4, 0x0A0B0C0D}, {26, 2, 15},
                   {28, 2, 9}});
  EXPECT_EQ(b.substr(30), "pages/index.htm");
}

TEST(TZipHeaderInfo, CentralHeaderBytes) {
  TZipHeaderInfo h = Sample();
  h.ExtraFieldLength = 5;  // not held, so the header must not claim it
  h.FileCommentLength = 3;
  h.FileComment = "abc";
  std::string b = Written([&](TStream& s) { h.WriteCentralHeader(s); });
  // 46 fixed bytes, 15 name bytes and 3 comment bytes; unlike the local case, CentralHeaderSize
  // equals the written count because the extra length is written as 0 (offset 30 below).
  ASSERT_EQ(b.size(), 46u + 15u + 3u);
  EXPECT_EQ(h.CentralHeaderSize(), b.size());
  ExpectFields(b, {{0, 4, 0x02014B50}, {4, 2, 0x0314}, {6, 2, 0x0015}, {8, 2, 3}, {10, 2, 8},
                   {12, 4, 0x5A8C6123}, {16, 4, 0xCBF43926}, {20, 4, 0x01020304},
                   {24, 4, 0x0A0B0C0D}, {28, 2, 15}, {30, 2, 0}, {32, 2, 3}, {34, 2, 0x0102},
                   {36, 2, 1}, {38, 4, 0x81A40020}, {42, 4, 0x11223344}});
  EXPECT_EQ(b.substr(46), "pages/index.htmabc");
}

TEST(TZipHeaderInfo, StoredNamesUseForwardSlashes) {
  struct Case {
    const char* stored;
    const char* directory;
    const char* file;
    const char* written;
  } cases[] = {
      {"a.htm", "", "a.htm", "a.htm"},
      {"dir/sub/x.htm", "dir/sub/", "x.htm", "dir/sub/x.htm"},
      {"dir\\sub\\x.htm", "dir/sub/", "x.htm", "dir/sub/x.htm"},
      {"folder/", "folder/", "", "folder/"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    TZipHeaderInfo h;
    // SetStoredName turns backslashes into slashes and splits after the last separator; a name
    // ending in a slash, like "folder/", gives an empty FileName, which is how a folder entry
    // looks.
    h.SetStoredName(c.stored);
    EXPECT_EQ(h.Directory, c.directory);
    EXPECT_EQ(h.FileName, c.file);
    EXPECT_EQ(h.StoredName(), c.written);
  }
  TZipHeaderInfo h;
  h.Directory = "a\\b\\";  // a directory given Windows-style is still written with slashes
  h.FileName = "c.htm";
  // Directory and FileName are set by hand here, so the length must be set to match "a/b/c.htm" (9
  // bytes); a mismatch makes the writer throw, as the next test shows.
  h.FileNameLength = 9;
  EXPECT_EQ(Written([&](TStream& s) { h.WriteLocalHeader(s); }).substr(30), "a/b/c.htm");
}

// Each refused write throws before any byte reaches the stream, which is why the stream is still
// empty after three attempts.
TEST(TZipHeaderInfo, WritingRefusesInconsistentNameOrComment) {
  TZipHeaderInfo h = Sample();
  h.FileNameLength = 3;
  TMemoryStream s;
  EXPECT_THROW(h.WriteLocalHeader(s), EZipError);
  EXPECT_THROW(h.WriteCentralHeader(s), EZipError);
  h = Sample();
  h.FileCommentLength = 4;  // comment not loaded
  EXPECT_THROW(h.WriteCentralHeader(s), EZipError);
  EXPECT_EQ(s.GetSize(), 0);
}

TEST(TZipHeaderInfo, LocalHeaderReadsBack) {
  TZipHeaderInfo h = Sample();
  std::string bytes = "xyz" + Written([&](TStream& s) { h.WriteLocalHeader(s); }) + "DATA";
  TMemoryStream s = StreamOf(bytes);
  // The header begins after the three junk bytes, so the reader must record offset 3 as the place
  // it found the header.
  s.SetPosition(3);
  TZipHeaderInfo r;
  r.FileComment = "old";
  ASSERT_TRUE(r.ReadLocalHeader(s));
  // Reading stops after 3 + 30 + 15 = 48 bytes and leaves the trailing "DATA" unread.
  EXPECT_EQ(s.GetPosition(), 3 + 30 + 15);  // just after the name
  EXPECT_EQ(r.VersionNeeded, h.VersionNeeded);
  EXPECT_EQ(r.BitFlag, h.BitFlag);
  EXPECT_EQ(r.CompressionMethod, h.CompressionMethod);
  EXPECT_EQ(r.FileDateTime, h.FileDateTime);
  EXPECT_EQ(r.CRC32, h.CRC32);
  EXPECT_EQ(r.CompressedSize, h.CompressedSize);
  EXPECT_EQ(r.UncompressedSize, h.UncompressedSize);
  EXPECT_EQ(r.Directory, "pages/");
  EXPECT_EQ(r.FileName, "index.htm");
  EXPECT_EQ(r.RelativeOffset, 3u);  // where it was found
  // What a local header does not carry is zero.
  EXPECT_EQ(r.VersionMadeBy + r.FileCommentLength + r.DiskNumberStart + r.InternalAttributes, 0);
  EXPECT_EQ(r.ExternalAttributes + r.CentralOffset, 0u);
  // The "old" comment set before reading is dropped, so a reused record carries nothing over from
  // its previous entry.
  EXPECT_FALSE(r.FileComment.has_value());
}

TEST(TZipHeaderInfo, CentralHeaderReadsBackAndSkipsExtraAndComment) {
  TZipHeaderInfo h = Sample();
  h.FileCommentLength = 2;
  h.FileComment = "hi";
  std::string rec = Written([&](TStream& s) { h.WriteCentralHeader(s); });
  // Insert a 4-byte extra field as other writers do.
  PatchU16(rec, 30, 4);
  // The four extra bytes go right after the 15-byte name at 46 + 15 = 61, before the comment "hi",
  // matching the extra length of 4 patched in at offset 30.
  rec.insert(46 + 15, "EXTR");
  TMemoryStream s = StreamOf("ab" + rec + "NEXT");
  s.SetPosition(2);
  TZipHeaderInfo r;
  // The record starts at offset 2, after "ab"; the reader must skip both the extra field and the
  // comment and stop just before "NEXT".
  ASSERT_TRUE(r.ReadCentralHeader(s));
  EXPECT_EQ(s.GetPosition(), 2 + long(rec.size()));
  EXPECT_EQ(r.VersionMadeBy, h.VersionMadeBy);
  EXPECT_EQ(r.ExternalAttributes, h.ExternalAttributes);
  EXPECT_EQ(r.RelativeOffset, h.RelativeOffset);
  EXPECT_EQ(r.DiskNumberStart, h.DiskNumberStart);
  EXPECT_EQ(r.ExtraFieldLength, 4);
  EXPECT_EQ(r.FileCommentLength, 2);
  EXPECT_EQ(r.CentralOffset, 2u);
  EXPECT_EQ(r.StoredName(), "pages/index.htm");
  EXPECT_FALSE(r.FileComment.has_value());  // read on demand
  // LoadComment reads the two comment bytes; afterwards the position is again the end of the
  // record, so reading can go on from there.
  ASSERT_TRUE(r.LoadComment(s));
  EXPECT_EQ(*r.FileComment, "hi");
  EXPECT_EQ(s.GetPosition(), 2 + long(rec.size()));
}

TEST(TZipHeaderInfo, DamagedHeadersAreNotReadAndTheStreamIsRestored) {
  const std::string local = Written([](TStream& s) { Sample().WriteLocalHeader(s); });
  const std::string central = Written([](TStream& s) { Sample().WriteCentralHeader(s); });
  auto patched = [](std::string s, size_t at, uint16_t v) {
    PatchU16(s, at, v);
    return s;
  };
  // Every damaged record is read from offset 2 behind a "--" prefix; a failed read must put the
  // position back to 2 and leave the name and the default CRC32 untouched. Fixed-part cuts are one
  // byte short (29 of 30, 45 of 46); the central name length 16 asks for one byte more than the 15
  // present; the last case pads a 45-byte local header to 61 bytes so that only its signature, not
  // its length, makes it fail.
  struct Case {
    const char* name;
    bool isLocal;
    std::string bytes;
  } cases[] = {
      {"local: empty", true, ""},
      {"local: fixed part cut", true, local.substr(0, 29)},
      {"local: name cut", true, local.substr(0, local.size() - 1)},
      {"local: bad signature", true, patched(local, 2, 0x0201)},
      {"local: name length past the end", true, patched(local, 26, 0xFFFF)},
      {"central: empty", false, ""},
      {"central: fixed part cut", false, central.substr(0, 45)},
      {"central: bad signature", false, patched(central, 0, 0x4B51)},
      {"central: name length past the end", false, patched(central, 28, 16)},
      {"central: extra field past the end", false, patched(central, 30, 1)},
      {"central: comment past the end", false, patched(central, 32, 0x8000)},
      {"central: a local header", false, local + "0123456789abcdef"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TMemoryStream s = StreamOf("--" + c.bytes);
    s.SetPosition(2);
    TZipHeaderInfo r;
    r.SetStoredName("untouched");
    bool ok = c.isLocal ? r.ReadLocalHeader(s) : r.ReadCentralHeader(s);
    EXPECT_FALSE(ok);
    EXPECT_EQ(s.GetPosition(), 2);
    EXPECT_EQ(r.FileName, "untouched");
    EXPECT_EQ(r.CRC32, 0xFFFFFFFFu);
  }
}

// The record is split at byte 20, inside its fixed part, so the reader must ask the callback for
// the next volume exactly once and take the remaining bytes from it.
TEST(TZipHeaderInfo, CentralHeaderContinuesOnTheNextVolume) {
  TZipHeaderInfo h = Sample();
  const std::string rec = Written([&](TStream& s) { h.WriteCentralHeader(s); });
  TMemoryStream first = StreamOf(rec.substr(0, 20));
  TMemoryStream second = StreamOf(rec.substr(20));
  int asked = 0;
  TZipHeaderInfo r;
  ASSERT_TRUE(r.ReadCentralHeader(first, [&]() -> TStream* { ++asked; return &second; }));
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(r.StoredName(), "pages/index.htm");
  EXPECT_EQ(r.RelativeOffset, h.RelativeOffset);

  // Bytes that are not the start of a central header do not ask for a volume.
  TMemoryStream other = StreamOf("PK\3\4 and so on");
  // The signature is checked before the callback is used, so a wrong signature fails without
  // asking for a volume.
  EXPECT_FALSE(r.ReadCentralHeader(other, [&]() -> TStream* { ++asked; return &second; }));
  EXPECT_EQ(asked, 1);
}

TEST(TZipHeaderInfo, AssignCopiesEveryFieldAndAFreshComment) {
  TZipHeaderInfo a = Sample();
  a.ExtraFieldLength = 7;
  a.FileCommentLength = 5;
  a.FileComment = "hello";
  a.CentralOffset = 99;
  TZipHeaderInfo b;
  b.Assign(a);
  // Both records are compared by what they write, covering every field the central header holds;
  // the extra length and CentralOffset are checked separately because the header writes the former
  // as 0 and never writes the latter.
  EXPECT_EQ(Written([&](TStream& s) { b.WriteCentralHeader(s); }),
            Written([&](TStream& s) { a.WriteCentralHeader(s); }));
  EXPECT_EQ(b.ExtraFieldLength, 7);
  EXPECT_EQ(b.CentralOffset, 99u);
  // Changing the source's comment after Assign leaves the copy's "hello", so the copy holds its
  // own comment.
  a.FileComment = "world";
  EXPECT_EQ(*b.FileComment, "hello");

  // A comment length without a held comment copies no comment.
  a.FileComment.reset();
  b.Assign(a);
  EXPECT_FALSE(b.FileComment.has_value());

  // Assigning an end record to a header is refused with an EConvertError whose exact message is
  // checked.
  TEndCentral end;
  try {
    b.Assign(end);
    FAIL() << "no error";
  } catch (const EConvertError& e) {
    EXPECT_STREQ(e.what(), "Impossible d'assigner un TEndCentral à un TZipHeaderInfo");
  }
}

TEST(TEndCentral, ZeroEntryArchiveIsExactly22Bytes) {
  TEndCentral end;
  std::string b = Written([&](TStream& s) { end.WriteEnd(s); });
  // Four signature bytes followed by 18 zero bytes: disks, counts, size, offset and comment length
  // are all zero.
  EXPECT_EQ(b, std::string("PK\5\6", 4) + std::string(18, '\0'));
  EXPECT_EQ(MakeArchive({}), b);
  EXPECT_EQ(end.EndSize(), 22u);

  TMemoryStream s = StreamOf(b);
  TEndCentral found;
  // FindEnd accepts a file that is nothing but the end record, placing it at position 0.
  ASSERT_TRUE(found.FindEnd(s));
  EXPECT_EQ(found.TotalEntries, 0);
  EXPECT_EQ(found.EndPos, 0);
}

TEST(TEndCentral, EndRecordBytesAndAssign) {
  TEndCentral end;
  end.ThisDisk = 2;
  end.CentralStartDisk = 1;
  end.EntriesThisDisk = 3;
  end.TotalEntries = 7;
  end.CentralSize = 0x1234;
  end.CentralOffset = 0xABCDEF;
  end.SetComment("note");
  std::string b = Written([&](TStream& s) { end.WriteEnd(s); });
  ASSERT_EQ(b.size(), 26u);
  // Offsets 4 to 10 hold the two disk numbers and the two entry counts, 12 the central size, 16
  // the central offset and 20 the comment length 4, so 22 + 4 = 26 bytes in all.
  ExpectFields(b, {{0, 4, 0x06054B50}, {4, 2, 2}, {6, 2, 1}, {8, 2, 3}, {10, 2, 7},
                   {12, 4, 0x1234}, {16, 4, 0xABCDEF}, {20, 2, 4}});
  EXPECT_EQ(b.substr(22), "note");

  TEndCentral copy;
  copy.Assign(end);
  EXPECT_EQ(Written([&](TStream& s) { copy.WriteEnd(s); }), b);
  // ResetEnd brings every field, the comment included, back to what an empty archive writes.
  copy.ResetEnd();
  EXPECT_EQ(Written([&](TStream& s) { copy.WriteEnd(s); }), MakeArchive({}));

  end.Comment.reset();  // length without the comment: refused rather than a broken archive
  TMemoryStream s;
  // The comment length 4 is still held while the comment text is gone, so WriteEnd throws.
  EXPECT_THROW(end.WriteEnd(s), EZipError);
}

TEST(TEndCentral, FindEndTakesTheRecordNearestTheEnd) {
  // An entry whose data holds an end record of its own, with other values.
  std::string fake = Written([](TStream& s) {
    TEndCentral e;
    e.TotalEntries = 99;
    e.CentralOffset = 5;
    e.WriteEnd(s);
  });
  Layout l;
  // The fake record inside a.txt's data claims 99 entries at offset 5; FindEnd must return the
  // real record, with 2 entries, nearer the end.
  std::string archive = MakeArchive({{"a.txt", "before " + fake + " after"}, {"b.txt", "x"}}, &l, "hi");
  TMemoryStream s = StreamOf(archive);
  TEndCentral end;
  ASSERT_TRUE(end.FindEnd(s));
  EXPECT_EQ(end.TotalEntries, 2);
  EXPECT_EQ(end.CentralOffset, l.centralOffset);
  EXPECT_EQ(end.EndPos, l.endOffset);
  EXPECT_EQ(end.CommentPos, l.endOffset + 22);
  // FindEnd only notes where the comment is (EndPos + 22); the text itself waits for LoadComment.
  EXPECT_FALSE(end.Comment.has_value());
  ASSERT_TRUE(end.LoadComment(s));
  EXPECT_EQ(*end.Comment, "hi");

  // The comment is taken as the file's last bytes, also with bytes behind the archive.
  TMemoryStream trailing = StreamOf(archive + "trailer");
  ASSERT_TRUE(end.FindEnd(trailing));
  // With 7 bytes appended the file has archive.size() + 7 bytes and the comment length is 2, so
  // CommentPos is the file size minus 2, inside "trailer", not where "hi" is.
  EXPECT_EQ(end.CommentPos, int64_t(archive.size() + 7 - 2));
}

// In the window cases the record starts 22 + 65513 = 65535 bytes before the file's end and is
// found; one more trailing byte puts it 65536 bytes back and it is not. Fewer than 22 bytes, or a
// signature whose record would run past the end, is not found either.
TEST(TEndCentral, FindEndFailures) {
  const std::string record = MakeArchive({});
  struct Case {
    const char* name;
    std::string bytes;
    bool found;
  } cases[] = {
      {"empty file", "", false},
      {"21 bytes", record.substr(0, 21), false},
      {"signature in the last 21 bytes", std::string(30, 'x') + record.substr(0, 21), false},
      {"no signature", std::string(100, 'P'), false},
      {"exactly 22 bytes", record, true},
      {"record just inside the 65,535-byte window", std::string(1000, 'z') + record + std::string(65513, 'z'), true},
      {"record beyond the window", std::string(1000, 'z') + record + std::string(65514, 'z'), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TMemoryStream s = StreamOf(c.bytes);
    TEndCentral end;
    end.TotalEntries = 42;
    EXPECT_EQ(end.FindEnd(s), c.found);
    if (!c.found) {
      EXPECT_EQ(end.TotalEntries, 42);  // untouched
    }
  }
}

TEST(TZipRecords, ArchiveFromOurRecordsPassesIndependentReaders) {
  // Python's zipfile module is the required independent reader; unzip's test mode runs as well
  // only where it is installed.
  if (!HaveTool("python3")) GTEST_SKIP() << "python3 not installed";
  TTempDir dir;
  std::string path = dir / "ours.zip";
  WriteFileBytes(path, MakeArchive({{"index.htm", "<html>hello</html>", 0x5A8C6000, "first page"},
                                    {"img/logo.gif", std::string(300, '\x01')},
                                    {"empty.txt", ""}},
                                   nullptr, "archive note"));
  std::string script = dir.Write("check.py",
                                 "import sys, zipfile\n"
                                 "z = zipfile.ZipFile(sys.argv[1])\n"
                                 "assert z.testzip() is None\n"
                                 "assert z.namelist() == ['index.htm', 'img/logo.gif', 'empty.txt'], z.namelist()\n"
                                 "assert z.read('index.htm') == b'<html>hello</html>'\n"
                                 "assert z.getinfo('index.htm').comment == b'first page'\n"
                                 "assert z.getinfo('index.htm').date_time == (2025, 4, 12, 12, 0, 0)\n"
                                 "assert z.comment == b'archive note'\n");
  EXPECT_EQ(RunQuiet("python3 " + script + " " + path), 0);
  if (HaveTool("unzip")) {
    EXPECT_EQ(RunQuiet("unzip -tq " + path), 0);
  }
}

// ---- Sort orders ----

namespace {
// Builds one record for the sort tests; the offset defaults to 0 for tests that do not sort by
// position.
std::unique_ptr<TZipHeaderInfo> Rec(int id, const std::string& name, uint32_t stamp, uint32_t packed,
                                    uint32_t size, uint32_t offset = 0) {
  auto r = std::make_unique<TZipHeaderInfo>();
  r->SetStoredName(name);
  r->FileDateTime = stamp;
  r->CompressedSize = packed;
  r->UncompressedSize = size;
  r->RelativeOffset = offset;
  r->CRC32 = uint32_t(id);  // the record's arrival number, to read the order back
  return r;
}
}  // namespace

// Traced orders: ByName compares whole stored names without case, so 0 "b/Z.htm" and 2 "B/z.htm"
// tie and keep arrival order; ByFileName puts "c.htm" first, then x, y, then the tied Z and z;
// ByDirectoryName puts 4's empty directory first and keeps 1 before 3 within "a/", so file names
// are no second key; ByNone follows offsets 100, 200, 300, 350, 400.
TEST(TSortedZip, EightOrdersWithEqualKeys) {
  const uint32_t older = 0x5A8C6000, newer = 0x5A8D6000, bad = 0x5A806000;  // bad: month 0
  struct Case {
    TZipSortMode mode;
    std::vector<uint32_t> order;  // arrival numbers in list order
  } cases[] = {
      // names: 0 "b/Z.htm", 1 "a/y.htm", 2 "B/z.htm" (equal to 0 ignoring case), 3 "a/x.htm", 4 "c.htm"
      {ByName, {3, 1, 0, 2, 4}},
      {ByFileName, {4, 3, 1, 0, 2}},
      {ByDirectoryName, {4, 1, 3, 0, 2}},
      // newest first; 0 and 3 share a stamp and keep their order; an invalid stamp is oldest
      {ByDate, {1, 4, 0, 3, 2}},
      // largest first; 1 and 2 share a size
      {ByCompressedSize, {4, 1, 2, 0, 3}},
      {ByUnCompressedSize, {3, 1, 2, 0, 4}},
      // rates: 0 -> 50%, 1 -> 30%, 2 -> 50%, 3 -> 25%, 4 -> 0 (empty); equal rates keep order
      {ByRate, {0, 2, 1, 3, 4}},
      {ByNone, {2, 0, 1, 3, 4}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.mode));
    // dupAccept lets records with equal keys all stay in the list; each case fills a fresh list in
    // the same arrival order 0 to 4.
    TSortedZip list(c.mode, dupAccept, true);
    list.Add(Rec(0, "b/Z.htm", older, 50, 100, 200));
    list.Add(Rec(1, "a/y.htm", newer, 60, 200, 300));
    list.Add(Rec(2, "B/z.htm", bad, 60, 120, 100));
    list.Add(Rec(3, "a/x.htm", older, 10, 400, 350));
    list.Add(Rec(4, "c.htm", older + 2, 70, 0, 400));
    std::vector<uint32_t> got;
    for (int i = 0; i < list.Count(); ++i) got.push_back(list.Item(i).CRC32);
    EXPECT_EQ(got, c.order);
  }
}

// ByNone orders by DiskNumberStart first and RelativeOffset second, so offset 100 on disk 1 comes
// after offset 900 on disk 0; with dupError a second record at the same disk and offset is
// refused.
TEST(TSortedZip, ByNoneFindsByDiskAndOffsetAndRefusesDuplicates) {
  TSortedZip list(ByNone, dupError, true);
  list.Add(Rec(0, "a", 0, 0, 0, 500));
  auto second = Rec(1, "b", 0, 0, 0, 100);
  second->DiskNumberStart = 1;
  list.Add(std::move(second));
  list.Add(Rec(2, "c", 0, 0, 0, 900));
  EXPECT_EQ(list.Item(0).CRC32, 0u);
  EXPECT_EQ(list.Item(1).CRC32, 2u);
  EXPECT_EQ(list.Item(2).CRC32, 1u);  // a later disk comes after every offset of disk 0
  TZipHeaderInfo key;
  key.RelativeOffset = 900;
  int index;
  // The key has only an offset set (900, disk 0 by default), and Find reports index 1, its place
  // in the sorted list.
  EXPECT_TRUE(list.Find(&key, index));
  EXPECT_EQ(index, 1);
  // The refused record is not added: the count stays at 3.
  EXPECT_THROW(list.Add(Rec(3, "d", 0, 0, 0, 900)), EListError);
  EXPECT_EQ(list.Count(), 3);

  TSortedZip odd(TZipSortMode(9), dupAccept, true);  // an unknown mode sorts nothing before
  EXPECT_EQ(odd.Compare(&key, &key), -1);
}
