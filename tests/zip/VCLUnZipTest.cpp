// Protects the reader's directory: the central directory path, the rebuild by scanning for an
// archive with bytes in front of it (the viewer's case), incomplete and damaged archives, the
// sorted views, re-reading a changed file, and cancelling a scan.
#include <gtest/gtest.h>

#include "ZipFixtures.h"
#include "base/FileSystem.h"
#include "tests/support/TempDir.h"
#include "zip/VCLUnZip.h"

using namespace fixture;

namespace {

const std::vector<Entry> kThree = {
    {"INKFORGE.IFX", "Inkfolio Script 1.0\r\nTitle\r\n", 0x5A8C6000},
    {"index.htm", std::string(700, 'h'), 0x5A8D6000, "the home page"},
    {"pics/logo.gif", std::string(40, '\x7f'), 0x5A8B6000},
};

// The local header at each entry's offset is really that entry's.
void ExpectEntriesMatchTheirLocalHeaders(TVCLUnZip& unzip, const std::string& bytes) {
  TMemoryStream s(std::vector<uint8_t>(bytes.begin(), bytes.end()));
  for (int i = 0; i < unzip.Files()->Count(); ++i) {
    const TZipHeaderInfo& e = unzip.Files()->Item(i);
    SCOPED_TRACE(e.StoredName());
    s.SetPosition(e.RelativeOffset);
    TZipHeaderInfo local;
    ASSERT_TRUE(local.ReadLocalHeader(s));
    EXPECT_EQ(local.StoredName(), e.StoredName());
    EXPECT_EQ(local.CRC32, e.CRC32);
    EXPECT_EQ(local.CompressedSize, e.CompressedSize);
  }
}

std::vector<std::string> Names(const TVCLUnZip& unzip) {
  std::vector<std::string> out;
  for (int i = 0; i < unzip.Count(); ++i) out.push_back(unzip.Entry(i).StoredName());
  return out;
}

// Writes an archive with python3 zipfile (deflated, fixed dates, an entry comment).
std::string PythonArchive(const TTempDir& dir) {
  std::string script = dir.Write("make.py",
                                 "import sys, zipfile\n"
                                 "z = zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED)\n"
                                 "for i, name in enumerate(['INKFORGE.IFX', 'index.htm', 'page2.htm', 'img/a.gif']):\n"
                                 "    zi = zipfile.ZipInfo(name, (2024, 5, 6, 7, 8, 10 + 2 * i))\n"
                                 "    zi.compress_type = zipfile.ZIP_DEFLATED\n"
                                 "    zi.external_attr = 0x20\n"
                                 "    if name == 'index.htm': zi.comment = b'home'\n"
                                 "    z.writestr(zi, (name * 50).encode())\n"
                                 "z.close()\n");
  std::string path = dir / "py.zip";
  if (RunQuiet("python3 " + script + " " + path) != 0) return "";
  return ReadFileBytes(path).empty() ? "" : path;
}

}  // namespace

TEST(TVCLUnZip, ReadsTheCentralDirectory) {
  TTempDir dir;
  Layout l;
  std::string bytes = MakeArchive(kThree, &l);
  TVCLUnZip unzip;
  unzip.SetZipName(dir.Write("a.zip", bytes));
  unzip.ReadZip();
  EXPECT_FALSE(unzip.Rebuilt());
  EXPECT_FALSE(unzip.ZipIsOpen());  // closed again: KeepZipOpen is off
  ASSERT_EQ(unzip.Count(), 3);
  EXPECT_EQ(Names(unzip), (std::vector<std::string>{"INKFORGE.IFX", "index.htm", "pics/logo.gif"}));
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(unzip.Entry(i).RelativeOffset, l.local[size_t(i)]);
    EXPECT_EQ(unzip.Entry(i).CentralOffset, l.central[size_t(i)]);
    EXPECT_EQ(unzip.Entry(i).ExternalAttributes, 0x20u);  // only the central header has it
  }
  EXPECT_EQ(unzip.Entry(1).FileCommentLength, 13);
  EXPECT_EQ(unzip.EndCentral().TotalEntries, 3);
  EXPECT_EQ(unzip.EndCentral().CentralOffset, l.centralOffset);
}

TEST(TVCLUnZip, ArchiveWithBytesInFrontIsReadThroughItsOwnEndRecord) {
  TTempDir dir;
  struct Case {
    std::string name;
    std::string archive;
  };
  std::vector<Case> cases;
  cases.push_back({"our records", MakeArchive(kThree)});
  // The second entry begins exactly 512 bytes after the first: its central header's recorded
  // offset equals the first entry's real offset in the copy.
  const std::string first = "INKFORGE.IFX";
  cases.push_back({"entry 512 bytes after another",
                   MakeArchive({{first, std::string(512 - 30 - first.size(), 's')}, {"index.htm", "x"}})});
  if (HaveTool("python3")) {
    std::string py = PythonArchive(dir);
    ASSERT_FALSE(py.empty());
    cases.push_back({"python zipfile, deflated", [&] {
                       auto b = ReadFileBytes(py);
                       return std::string(b.begin(), b.end());
                     }()});
  }
  if (HaveTool("zip")) {
    dir.Write("src/index.htm", std::string(3000, 'i'));
    dir.Write("src/notes.txt", "some notes\n");
    dir.Write("src/INKFORGE.IFX", "script\r\n");
    ASSERT_EQ(RunQuiet("cd " + dir / "src" + " && zip -q -9 ../info.zip INKFORGE.IFX index.htm notes.txt"), 0);
    auto b = ReadFileBytes(dir / "info.zip");
    cases.push_back({"Info-ZIP zip, with extra fields", std::string(b.begin(), b.end())});
  }
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TVCLUnZip direct;
    direct.SetZipName(dir.Write("direct.zip", c.archive));
    direct.ReadZip();
    ASSERT_FALSE(direct.Rebuilt());

    const std::string copy = Junk(512) + c.archive;
    TVCLUnZip unzip;
    unzip.SetZipName(dir.Write("copy.zip", copy));
    unzip.ReadZip();
    EXPECT_FALSE(unzip.Rebuilt()) << "the offsets count from the archive's own start";
    ASSERT_EQ(unzip.Count(), direct.Count());
    ExpectEntriesMatchTheirLocalHeaders(unzip, copy);
    for (int i = 0; i < unzip.Count(); ++i) {
      const TZipHeaderInfo& got = unzip.Entry(i);
      const TZipHeaderInfo& want = direct.Entry(i);
      SCOPED_TRACE(want.StoredName());
      EXPECT_EQ(got.RelativeOffset, want.RelativeOffset + 512);
      // Each central header completed its own entry, and only its own.
      EXPECT_EQ(got.StoredName(), want.StoredName());
      EXPECT_EQ(got.CRC32, want.CRC32);
      EXPECT_EQ(got.FileDateTime, want.FileDateTime);
      EXPECT_EQ(got.VersionMadeBy, want.VersionMadeBy);
      EXPECT_EQ(got.ExternalAttributes, want.ExternalAttributes);
      EXPECT_EQ(got.FileCommentLength, want.FileCommentLength);
      EXPECT_EQ(got.CentralOffset, want.CentralOffset + 512);
    }
    EXPECT_EQ(unzip.EndCentral().CentralOffset, direct.EndCentral().CentralOffset + 512);
    EXPECT_EQ(unzip.EndCentral().TotalEntries, direct.EndCentral().TotalEntries);
  }
}

TEST(TVCLUnZip, CommentsOfARebuiltDirectoryLoadFromWhereTheyAre) {
  TTempDir dir;
  TVCLUnZip unzip;
  unzip.KeepZipOpen = true;
  unzip.SetZipName(dir.Write("copy.zip", Junk(512) + MakeArchive(kThree)));
  unzip.ReadZip();
  ASSERT_TRUE(unzip.ZipIsOpen());
  TZipHeaderInfo& home = unzip.Entry(1);
  ASSERT_TRUE(home.LoadComment(unzip.ZipStream()));
  EXPECT_EQ(*home.FileComment, "the home page");
}

TEST(TVCLUnZip, ArchiveWithoutEndRecord) {
  TTempDir dir;
  Layout l;
  std::string whole = MakeArchive(kThree, &l);
  std::string noEnd = whole.substr(0, l.endOffset);  // central headers kept, end record gone
  std::string path = dir.Write("cut.zip", noEnd);

  TVCLUnZip unzip;
  unzip.SetZipName(path);
  int raised = 0;
  unzip.OnInCompleteZip = [&](TObject& sender, TIncompleteZipMode& mode) {
    EXPECT_EQ(&sender, &unzip);
    EXPECT_EQ(mode, izAssumeMulti);
    ++raised;
  };
  try {
    unzip.ReadZip();
    FAIL() << "no error";
  } catch (const EIncompleteZip& e) {
    EXPECT_STREQ(e.what(), "Incomplete Zip File");
  }
  EXPECT_EQ(raised, 1);
  EXPECT_EQ(unzip.Files(), nullptr);

  // The handler may choose the rebuild; the central headers still complete the entries.
  unzip.OnInCompleteZip = [&](TObject&, TIncompleteZipMode& mode) { mode = izAssumeBad; };
  unzip.ReadZip();
  EXPECT_EQ(unzip.IncompleteZipMode, izAssumeBad);
  ASSERT_EQ(unzip.Count(), 3);
  EXPECT_TRUE(unzip.Rebuilt());
  EXPECT_EQ(unzip.Entry(1).FileCommentLength, 13);
  EXPECT_EQ(unzip.Entry(2).ExternalAttributes, 0x20u);

  // A file without any archive in it: an empty directory, not an error.
  TVCLUnZip other;
  other.IncompleteZipMode = izAssumeBad;
  other.SetZipName(dir.Write("junk.bin", Junk(3000)));
  other.ReadZip();
  EXPECT_EQ(other.Count(), 0);

  TVCLUnZip missing;
  missing.SetZipName(dir / "none.zip");
  EXPECT_THROW(missing.ReadZip(), EFOpenError);
}

TEST(TVCLUnZip, DamagedArchivesGiveWhatTheirHeadersHoldAndNeverMore) {
  TTempDir dir;
  Layout l;
  const std::string good = MakeArchive(kThree, &l);
  const size_t end = l.endOffset;
  const size_t lastCentral = l.central[2];
  struct Case {
    const char* name;
    std::function<std::string()> make;
    TIncompleteZipMode mode;
    int entries;
    bool rebuilt;
    uint32_t front = 0;  // bytes in front of the archive
  } cases[] = {
      {"end record counts more entries than exist",
       [&] { auto s = good; PatchU16(s, end + 10, 9); PatchU16(s, end + 8, 9); return s; }, izAssumeMulti, 3, true},
      {"central directory offset past the end",
       [&] { auto s = good; PatchU32(s, end + 16, 0xFFFFFF00); return s; }, izAssumeMulti, 3, true},
      {"central directory size past the end",
       [&] { auto s = good; PatchU32(s, end + 12, 0xFFFFFFFF); return s; }, izAssumeMulti, 3, false},
      {"name length of a central header past the end",
       [&] { auto s = good; PatchU16(s, lastCentral + 28, 0xFFFF); return s; }, izAssumeMulti, 3, true},
      {"comment length of a central header past the end",
       [&] { auto s = good; PatchU16(s, lastCentral + 32, 0xFFF0); return s; }, izAssumeMulti, 3, true},
      {"compressed size of a central header past the end",
       [&] { auto s = good; PatchU32(s, l.central[1] + 20, 0x7FFFFFFF); return s; }, izAssumeMulti, 3, true},
      {"local header offset of a central header past the end",
       [&] { auto s = good; PatchU32(s, l.central[0] + 42, 0x00FFFFFF); return s; }, izAssumeMulti, 3, true},
      {"archive cut inside the last entry's data",
       [&] { return good.substr(0, l.local[2] + 30 + 13 + 20); }, izAssumeBad, 2, true},
      {"archive cut inside a local header",
       [&] { return good.substr(0, l.local[1] + 20); }, izAssumeBad, 1, true},
      // With bytes in front and the central directory lost, the scan gives what it finds.
      {"compressed size past the end",
       [&] { auto s = Junk(512) + good; PatchU32(s, 512 + l.local[1] + 18, 0x7FFFFFFF); PatchU32(s, 512 + end + 16, 0xFFFFFF00); return s; }, izAssumeMulti, 1, true, 512},
      {"local signature broken in a shifted archive",
       [&] { auto s = Junk(512) + good; s[512 + l.local[1] + 2] = 9; PatchU32(s, 512 + end + 16, 0xFFFFFF00); return s; }, izAssumeMulti, 1, true, 512},
      {"name length past the end in a local header",
       [&] { auto s = Junk(512) + good; PatchU16(s, 512 + l.local[2] + 26, 0xFFFF); PatchU32(s, 512 + end + 16, 0xFFFFFF00); return s; }, izAssumeMulti, 2, true, 512},
      {"local header damaged but the shifted central directory whole",
       [&] { auto s = Junk(512) + good; PatchU32(s, 512 + l.local[1] + 18, 0x7FFFFFFF); return s; }, izAssumeMulti, 3, false, 512},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TVCLUnZip unzip;
    unzip.IncompleteZipMode = c.mode;
    unzip.SetZipName(dir.Write("damaged.zip", c.make()));
    unzip.ReadZip();
    EXPECT_EQ(unzip.Count(), c.entries);
    EXPECT_EQ(unzip.Rebuilt(), c.rebuilt);
    for (int i = 0; i < unzip.Count(); ++i) {
      EXPECT_EQ(unzip.Entry(i).StoredName(), kThree[size_t(i)].name);
      EXPECT_EQ(unzip.Entry(i).CompressedSize, kThree[size_t(i)].data.size());
      EXPECT_EQ(unzip.Entry(i).RelativeOffset, l.local[size_t(i)] + c.front);
    }
  }
}

// A file whose end record announces entries of which none is found holds no archive: that is
// an error, never an empty directory.
TEST(TVCLUnZip, EndRecordWithoutAnyEntryIsAnError) {
  TTempDir dir;
  std::string s = Junk(300) + MakeArchive({});
  PatchU16(s, 300 + 10, 4);
  PatchU32(s, 300 + 16, 1000);
  TVCLUnZip unzip;
  unzip.SetZipName(dir.Write("nothing.zip", s));
  try {
    unzip.ReadZip();
    FAIL() << "an empty directory was taken for the archive";
  } catch (const EZipError& e) {
    EXPECT_EQ(std::string(e.what()),
              dir / "nothing.zip" + " is not a Zip archive, or a damaged one: none of its 4 entries was found");
  }
  EXPECT_EQ(unzip.Files(), nullptr);
}

// Entries that the central directory lists but whose data is cut off are named as missing;
// the others are read as usual.
TEST(TVCLUnZip, EntriesListedButCutOffAreNamedAsMissing) {
  TTempDir dir;
  Layout l;
  std::string s = MakeArchive(kThree, &l);
  // The last entry's data runs past the end of the file, in both of its headers.
  PatchU32(s, l.local[2] + 18, 100000);
  PatchU32(s, l.central[2] + 20, 100000);
  TVCLUnZip unzip;
  unzip.SetZipName(dir.Write("cut.zip", s));
  unzip.ReadZip();
  EXPECT_TRUE(unzip.Rebuilt());
  EXPECT_EQ(Names(unzip), (std::vector<std::string>{"INKFORGE.IFX", "index.htm"}));
  EXPECT_EQ(unzip.MissingEntries(), std::vector<std::string>{"pics/logo.gif"});
  // A whole archive misses nothing.
  unzip.SetZipName(dir.Write("whole.zip", MakeArchive(kThree)));
  unzip.ReadZip();
  EXPECT_TRUE(unzip.MissingEntries().empty());
}

TEST(TVCLUnZip, TwoCentralHeadersForOneLocalHeaderAreRefused) {
  TTempDir dir;
  Layout l;
  std::string s = MakeArchive(kThree, &l);
  PatchU32(s, l.central[2] + 42, l.local[1]);
  TVCLUnZip unzip;
  unzip.SetZipName(dir.Write("dup.zip", s));
  try {
    unzip.ReadZip();
    FAIL() << "no error";
  } catch (const EListError& e) {
    EXPECT_STREQ(e.what(), "Duplicate Object index");
  }
  EXPECT_EQ(unzip.Files(), nullptr);
  EXPECT_FALSE(unzip.ZipIsOpen());
}

TEST(TVCLUnZip, SortedViewsOverTheSameRecords) {
  TTempDir dir;
  TVCLUnZip unzip;
  unzip.SetSortMode(ByName);
  unzip.SetZipName(dir.Write("a.zip", MakeArchive({{"b.htm", "12345"}, {"A.htm", "1"}, {"c.htm", "123"}})));
  unzip.ReadZip();
  EXPECT_EQ(Names(unzip), (std::vector<std::string>{"A.htm", "b.htm", "c.htm"}));
  EXPECT_NE(unzip.SortedFiles(), unzip.Files());
  EXPECT_EQ(&unzip.Entry(0), &unzip.Files()->Item(1));  // the same record, not a copy

  unzip.SetSortMode(ByUnCompressedSize);
  EXPECT_EQ(Names(unzip), (std::vector<std::string>{"b.htm", "c.htm", "A.htm"}));
  unzip.SetSortMode(ByNone);
  EXPECT_EQ(unzip.SortedFiles(), unzip.Files());
  EXPECT_EQ(Names(unzip), (std::vector<std::string>{"b.htm", "A.htm", "c.htm"}));
}

TEST(TVCLUnZip, DirectoryIsKeptUntilTheFileChanges) {
  TTempDir dir;
  std::string path = dir.Write("a.zip", MakeArchive(kThree));
  FileSetAge(path, 1700000000);
  TVCLUnZip unzip;
  unzip.SetZipName(path);
  unzip.ReadZip();
  TSortedZip* held = unzip.Files();
  unzip.ReadZip();
  EXPECT_EQ(unzip.Files(), held);

  WriteFileBytes(path, MakeArchive({{"only.htm", "x"}}));
  FileSetAge(path, 1700000100);
  unzip.ReadZip();
  EXPECT_EQ(Names(unzip), std::vector<std::string>{"only.htm"});

  // A new name drops everything held for the old one.
  unzip.SetZipName(dir / "other.zip");
  EXPECT_EQ(unzip.Files(), nullptr);
  EXPECT_EQ(unzip.Count(), 0);
}

TEST(TVCLUnZip, ScanLetsMessagesRunAndHonoursCancel) {
  TTempDir dir;
  Layout l;
  std::string archive = MakeArchive(kThree, &l);
  PatchU32(archive, l.endOffset + 16, 0xFFFFFF00);  // no central directory: the scan must run
  std::string path = dir.Write("big.zip", Junk(100000) + archive);
  std::vector<bool> cursor;
  int pumped = 0;
  TVCLUnZip unzip;
  unzip.SetZipName(path);
  unzip.BusyCursor = [&](bool busy) { cursor.push_back(busy); };
  unzip.ProcessMessages = [&] {
    if (++pumped == 3) unzip.CancelRequest = true;
  };
  try {
    unzip.ReadZip();
    FAIL() << "no error";
  } catch (const EUserCanceled& e) {
    EXPECT_STREQ(e.what(), "User Aborted Operation");
  }
  EXPECT_EQ(pumped, 3);
  EXPECT_FALSE(unzip.CancelRequest);
  EXPECT_EQ(cursor, (std::vector<bool>{true, false}));
  EXPECT_EQ(unzip.Files(), nullptr);

  pumped = 0;
  unzip.DoProcessMessages = false;
  unzip.ReadZip();
  EXPECT_EQ(pumped, 0);
  EXPECT_EQ(unzip.Count(), 3);
}

TEST(TVCLUnZip, CentralDirectoryOnAnEarlierBlockVolume) {
  TTempDir dir;
  Layout l;
  std::string whole = MakeArchive(kThree, &l);
  // Volume 1 holds the entries and the central directory, volume 2 only the end record.
  std::string end = whole.substr(l.endOffset);
  PatchU16(end, 4, 1);  // this disk
  dir.Write("PAGES.001", whole.substr(0, l.endOffset));
  std::string last = dir.Write("PAGES.002", end);
  TVCLUnZip unzip;
  unzip.SetZipName(last);
  unzip.ReadZip();
  EXPECT_FALSE(unzip.Rebuilt());
  EXPECT_EQ(unzip.Count(), 3);

  DeleteFile(dir / "PAGES.001");
  TVCLUnZip lost;
  int asked = 0;
  lost.OnGetNextDisk = [&](TObject&, int disk, std::string& name) {
    EXPECT_EQ(disk, 1);
    EXPECT_EQ(name, dir / "PAGES.001");
    ++asked;
  };
  lost.SetZipName(last);
  EXPECT_THROW(lost.ReadZip(), EIncompleteZip);
  EXPECT_EQ(asked, 1);
}

TEST(TVCLUnZip, ACentralHeaderNeverCompletesAnotherEntry) {
  // Bytes in front and an end record whose directory offset is damaged too: the difference
  // between recorded and real positions comes out as 1024, which carries the first entry's
  // recorded offset onto the second entry. The names tell them apart.
  TTempDir dir;
  const std::string first = "INKFORGE.IFX";
  Layout l;
  std::string archive = MakeArchive({{first, std::string(512 - 30 - first.size(), 's')}, {"index.htm", "x"}}, &l);
  PatchU32(archive, l.endOffset + 16, l.centralOffset - 512);
  const std::string copy = Junk(512) + archive;
  TVCLUnZip unzip;
  unzip.SetZipName(dir.Write("copy.zip", copy));
  unzip.ReadZip();
  ASSERT_EQ(unzip.Count(), 2);
  ExpectEntriesMatchTheirLocalHeaders(unzip, copy);
  EXPECT_EQ(unzip.Entry(0).StoredName(), first);
  EXPECT_EQ(unzip.Entry(1).StoredName(), "index.htm");
}

TEST(TVCLUnZip, EveryDamagedByteAndEveryCutIsSurvived) {
  // Each byte of a shifted archive flipped in turn, and the archive cut at every length: the
  // reader either gives a directory of entries that lie inside the file or raises one of its
  // errors. Run under the sanitizers this also proves no read goes out of bounds.
  TTempDir dir;
  const std::string good = Junk(40) + MakeArchive({{"a.htm", "alpha"}, {"dir/b.htm", "bravo!", 0x5A8C6000, "c"}});
  std::vector<std::string> inputs;
  for (size_t i = 0; i < good.size(); ++i) {
    std::string s = good;
    s[i] = char(s[i] ^ 0xFF);
    inputs.push_back(s);
  }
  for (size_t n = 0; n < good.size(); ++n) inputs.push_back(good.substr(0, n));
  const std::string path = dir / "d.zip";
  int read = 0, refused = 0;
  for (size_t k = 0; k < inputs.size(); ++k) {
    WriteFileBytes(path, inputs[k]);
    TVCLUnZip unzip;
    unzip.IncompleteZipMode = k % 2 ? izAssumeBad : izAssumeMulti;
    unzip.SetZipName(path);
    try {
      unzip.ReadZip();
      ++read;
    } catch (const EIncompleteZip&) {
      ++refused;
      continue;
    } catch (const EListError&) {
      ++refused;
      continue;
    }
    for (int i = 0; i < unzip.Count(); ++i) {
      const TZipHeaderInfo& e = unzip.Entry(i);
      EXPECT_EQ(e.StoredName().size(), e.FileNameLength) << k;
      EXPECT_TRUE(InBounds(e.RelativeOffset, 30 + e.FileNameLength + int64_t(e.CompressedSize),
                           int64_t(inputs[k].size())))
          << k;
    }
  }
  EXPECT_GT(read, 0);
  EXPECT_GT(refused, 0);
}
