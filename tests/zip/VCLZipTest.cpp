// Protects the archive writer: archives that real readers accept (unzip, 7z, Python zipfile),
// its events and their arguments, skipping, cancellation and clean-up, updating and volumes.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <tuple>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "base/FileSystem.h"
#include "base/Streams.h"
#include "tests/support/FaultInjector.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TempDir.h"
#include "zip/VCLZip.h"

namespace {

const std::string kPassword = "MQRV5T";

// Runs a command through the shell with its output and errors thrown away, and reports success
// only when the command's exit status is zero.
bool Shell(const std::string& cmd) { return std::system((cmd + " >/dev/null 2>&1").c_str()) == 0; }
// Wraps a value in single quotes so that the shell passes paths and passwords containing spaces or
// accented letters as one argument.
std::string Quote(const std::string& s) { return "'" + s + "'"; }

// Seeding the generator makes each seed give the same bytes on every run, so file sizes and
// expected archives repeat; such bytes do not compress, which the tests use to get stored entries.
std::string RandomBytes(size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  std::string s(n, '\0');
  for (auto& c : s) c = char(rng());
  return s;
}
// Builds highly repetitive markup with CRLF line endings that deflates well; because the numbers
// cycle through i % 37, the content depends only on the line count.
std::string Text(size_t lines) {
  std::string s;
  for (size_t i = 0; i < lines; ++i) s += "<p>Line " + std::to_string(i % 37) + " of the page</p>\r\n";
  return s;
}

// unzip -t, 7z t and Python zipfile (bytes equal to the sources) all accept the archive.
// expected: stored name -> source path.
void ExpectReadersAccept(const std::string& archive, const std::string& password,
                         const std::vector<std::pair<std::string, std::string>>& expected) {
  // Each reader gets the password quoted, and with an empty password the option is still passed
  // with an empty value; a failure names the reader and the archive.
  EXPECT_TRUE(Shell("unzip -tqq -P " + Quote(password) + " " + Quote(archive))) << "unzip -t " << archive;
  EXPECT_TRUE(Shell("7z t -p" + Quote(password) + " " + Quote(archive))) << "7z t " << archive;
  // The script is given the archive, the password and one "stored=source" argument per entry, and
  // it must exit with zero for the contents to count as equal to the sources.
  std::string cmd = "python3 " INK_SOURCE_DIR "/tests/zip/check_zip.py " + Quote(archive) + " " + Quote(password);
  for (const auto& [name, path] : expected) cmd += " " + Quote(name + "=" + path);
  EXPECT_EQ(std::system(cmd.c_str()), 0) << "python zipfile " << archive;
}

// Sorting makes the comparison independent of the order in which entries were written.
std::vector<std::string> EntryNames(TVCLUnZip& zip) {
  std::vector<std::string> names;
  for (int i = 0; i < zip.Count(); ++i) names.push_back(zip.Entry(i).StoredName());
  std::sort(names.begin(), names.end());
  return names;
}

// A page folder: text, a binary file without extension, a hidden file, an empty file and a
// subfolder.
struct TPageFolder {
  // The temporary folder owns every file below, so each fixture starts from a fresh tree.
  TTempDir dir;
  std::string pages = dir / "pages";
  // Only the four top files are reached without recursion; sub/inner.htm is there for the
  // recursing cases.
  TPageFolder() {
    dir.Write("pages/index.htm", Text(400));
    dir.Write("pages/README", RandomBytes(3000, 1));
    dir.Write("pages/.hidden", "secret\n");
    dir.Write("pages/empty.css", "");
    dir.Write("pages/sub/inner.htm", Text(10));
  }
  // Pairs of stored name and source path for the top files, in the order index, README, .hidden,
  // empty; tests that drop README erase the second element.
  std::vector<std::pair<std::string, std::string>> TopFiles() const {
    return {{"index.htm", pages + "/index.htm"}, {"README", pages + "/README"},
            {".hidden", pages + "/.hidden"}, {"empty.css", pages + "/empty.css"}};
  }
};

// Records the events of one zip.
struct TRecorder {
  // Every percentage reported, in arrival order, kept so that the total's rise can be checked.
  std::vector<int> total, file;
  // The value -1 marks that OnStartZipInfo never fired, which differs from a report of zero files.
  int startInfoFiles = -1;
  int64_t startInfoBytes = -1;
  std::vector<std::string> started, ended;
  std::vector<std::pair<TSkipReason, int>> skipped;
  std::vector<std::string> missing;
  // Each handler is a separate property, so a test that assigns one of them after Attach replaces
  // only that recorder entry.
  void Attach(TVCLZip& zip) {
    zip.OnTotalPercentDone = [this](TObject&, int p) { total.push_back(p); };
    zip.OnFilePercentDone = [this](TObject&, int p) { file.push_back(p); };
    zip.OnStartZipInfo = [this](TObject&, int n, int64_t bytes, bool&) {
      startInfoFiles = n;
      startInfoBytes = bytes;
    };
    zip.OnStartZip = [this](TObject&, const std::string& f, bool&) { started.push_back(f); };
    zip.OnEndZip = [this](TObject&, const std::string& f, int64_t, int64_t, int64_t) { ended.push_back(f); };
    zip.OnSkippingFile = [this](TObject&, TSkipReason r, int i) { skipped.push_back({r, i}); };
    zip.OnNoSuchFile = [this](TObject&, const std::string& f) { missing.push_back(f); };
  }
  // Progress may repeat a value but must never go back, and its last report must be exactly 100,
  // even when files were skipped or vanished.
  void ExpectTotalRisesTo100() const {
    ASSERT_FALSE(total.empty());
    EXPECT_TRUE(std::is_sorted(total.begin(), total.end()));
    EXPECT_EQ(total.back(), 100);
  }
};

// Highest pack level, every file of the root folder without recursion, overwriting, no kept
// attributes and the shared password; the archive name is set last.
void SetUpAsWizard(TVCLZip& zip, const std::string& root, const std::string& archive) {
  zip.PackLevel = 9;
  zip.FilesList.Add("*.*");
  zip.OverwriteMode = Always;
  zip.RetainAttributes = false;
  zip.RootDir = root;
  zip.Password = kPassword;
  zip.SetZipName(archive);
}

// Entries of the temporary folder whose name starts like ours.
std::vector<std::string> LeftoverTemps(const std::string& folder) {
  std::vector<std::string> out;
  for (auto& e : std::filesystem::directory_iterator(folder)) {
    std::string n = e.path().filename().string();
    // rfind with position 0 is a starts-with test: it only looks for the prefix at the beginning
    // of the name.
    if (n.rfind("KPy76p09", 0) == 0 || n.find(".~upd") != std::string::npos) out.push_back(n);
  }
  return out;
}

TEST(VCLZip, WizardSettingsGiveAnEncryptedArchiveOfTheTopFolder) {
  TPageFolder f;
  TVCLZip zip;
  TRecorder rec;
  rec.Attach(zip);
  std::vector<std::tuple<std::string, int64_t, int64_t>> ends;
  // Assigned after Attach, so this handler replaces the recorder's OnEndZip and keeps each file's
  // uncompressed and compressed sizes instead.
  zip.OnEndZip = [&](TObject&, const std::string& n, int64_t u, int64_t c, int64_t) { ends.emplace_back(n, u, c); };
  const std::string archive = f.dir / "KTEMP.ZIP";
  SetUpAsWizard(zip, f.pages, archive);

  // The four top files are packed; sub/inner.htm is not, since Recurse is left off.
  EXPECT_EQ(zip.Zip(), 4);
  EXPECT_EQ(rec.startInfoFiles, 4);
  // The byte total covers the top files only: the text, 3000 random bytes, the 7 bytes of
  // "secret\n" and 0 for the empty file.
  EXPECT_EQ(rec.startInfoBytes, int64_t(Text(400).size() + 3000 + 7));
  rec.ExpectTotalRisesTo100();
  EXPECT_EQ(rec.started.size(), 4u);
  // The gathered list now holds full paths in place of the pattern.
  ASSERT_EQ(zip.FilesList.Count(), 4);
  // The first gathered name must begin with the root folder followed by a slash, so the pattern
  // was expanded against RootDir.
  EXPECT_EQ(zip.FilesList[0].rfind(f.pages + "/", 0), 0u);

  EXPECT_EQ(zip.ZipName(), archive);  // the case is kept
  EXPECT_EQ(EntryNames(zip), (std::vector<std::string>{".hidden", "README", "empty.css", "index.htm"}));
  for (int i = 0; i < zip.Count(); ++i) {
    const TZipHeaderInfo& e = zip.Entry(i);
    SCOPED_TRACE(e.StoredName());
    // Bit 0 marks encryption and a value of 2 in bits 1 and 2 marks the highest deflate level, so
    // 1 + 2 gives 3.
    EXPECT_EQ(e.BitFlag, 3);  // encrypted, level 9
    EXPECT_EQ(e.FileName, e.StoredName());
    if (e.FileName == "empty.css") {
      // An encrypted entry always carries a 12-byte encryption header, so an empty file takes
      // exactly those 12 bytes and has a CRC of 0.
      EXPECT_EQ(e.CompressedSize, 12u);
      EXPECT_EQ(e.CRC32, 0u);
    }
    if (e.FileName == "README") {  // random bytes are stored whole
      // Random bytes do not shrink, so method 0 (stored) is expected, and the size is the 3000
      // source bytes plus the 12-byte header.
      EXPECT_EQ(e.CompressionMethod, 0);
      EXPECT_EQ(e.CompressedSize, 3000u + 12);
      // Internal attribute 1 marks text; the random README must be flagged binary and the markup
      // page text.
      EXPECT_EQ(e.InternalAttributes, 0);
    }
    if (e.FileName == "index.htm") {
      EXPECT_EQ(e.InternalAttributes, 1);
    }
  }
  for (const auto& [name, u, c] : ends) {
    if (name == f.pages + "/README") {
      // The OnEndZip sizes must agree with the central directory: the stored README grows only by
      // the encryption header.
      EXPECT_EQ(c, u + 12);
    }
  }
  ExpectReadersAccept(archive, kPassword, f.TopFiles());
  // A clean zip must leave no temporary or update file next to the archive.
  EXPECT_TRUE(LeftoverTemps(f.dir.Path()).empty());
}

TEST(VCLZip, SettingsTableReadersAccept) {
  struct Case {
    const char* name;
    int level;
    std::string password;
    bool recurse, paths;
  };
  // The level and password are varied, and the last case recurses and stores folder names.
  const Case cases[] = {
      {"no password", 6, "", false, false},
      {"level 0", 0, kPassword, false, false},
      {"level 1 without password", 1, "", false, false},
      {"recurse with paths", 9, kPassword, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TPageFolder f;
    TVCLZip zip;
    TRecorder rec;
    rec.Attach(zip);
    zip.PackLevel = c.level;
    zip.Password = c.password;
    zip.Recurse = c.recurse;
    zip.StorePaths = c.paths;
    // A relative folder: stored paths stay relative to it.
    ASSERT_EQ(chdir(f.dir.Path().c_str()), 0);
    zip.FilesList.Add("pages/*");
    const std::string archive = f.dir / "out.zip";
    zip.SetZipName(archive);
    auto expected = f.TopFiles();
    // Recursion reaches the subfolder, and its entry is named relative to the pattern's folder.
    if (c.recurse) expected.push_back({"sub/inner.htm", f.pages + "/sub/inner.htm"});
    EXPECT_EQ(zip.Zip(), int(expected.size()));
    if (c.paths) {
      // With StorePaths the pattern's relative folder "pages/" is kept in every stored name; the
      // change comes after the count check, which only needs the number of entries.
      for (auto& e : expected) e.first = "pages/" + e.first;
    }
    rec.ExpectTotalRisesTo100();
    for (int i = 0; i < zip.Count(); ++i) {
      EXPECT_EQ(zip.Entry(i).Encrypted(), !c.password.empty());
      // Levels 8 and 9 set the maximum-compression bit pattern (2), levels 0 to 2 the fast one
      // (4), and 3 to 7 neither, so level 6 gives 0 and level 1 gives 4.
      EXPECT_EQ((zip.Entry(i).BitFlag & 6), c.level >= 8 ? 2 : c.level <= 2 ? 4 : 0);
    }
    ExpectReadersAccept(archive, c.password, expected);
    ASSERT_EQ(chdir("/"), 0);
  }
}

TEST(VCLZip, EmptyFolderAndEmptyListGiveThe22ByteArchive) {
  TTempDir dir;
  std::filesystem::create_directory(dir / "empty");
  // The first case matches a pattern against an empty folder, the second names no files at all;
  // both must still give an archive.
  for (bool withPattern : {true, false}) {
    SCOPED_TRACE(withPattern ? "empty folder" : "empty list");
    TVCLZip zip;
    TRecorder rec;
    rec.Attach(zip);
    zip.RootDir = dir / "empty";
    zip.Password = kPassword;
    if (withPattern) zip.FilesList.Add("*.*");
    const std::string archive = dir / (withPattern ? "a.zip" : "b.zip");
    zip.SetZipName(archive);
    EXPECT_EQ(zip.Zip(), 0);
    // Only the pattern case reaches the information event, with zero files and bytes; with nothing
    // listed it never fires and the -1 sentinels stay.
    EXPECT_EQ(rec.startInfoFiles, withPattern ? 0 : -1);
    EXPECT_EQ(rec.startInfoBytes, withPattern ? 0 : -1);
    const auto bytes = ReadFileBytes(archive);
    std::vector<uint8_t> end(22, 0);
    // An empty archive is just the end-of-central-directory record: its signature "PK" 5 6
    // followed by eighteen zero bytes.
    end[0] = 'P', end[1] = 'K', end[2] = 5, end[3] = 6;
    EXPECT_EQ(bytes, end);
    // The script exits with the number of entries, so the shell reports success only when Python
    // reads the archive and finds none.
    EXPECT_TRUE(Shell("python3 -c \"import zipfile,sys; sys.exit(len(zipfile.ZipFile('" + archive + "').namelist()))\""));
  }
}

TEST(VCLZip, NameCollisionIsSkippedAndProgressStillEndsAt100) {
  TTempDir dir;
  const std::string a = dir.Write("one/page.htm", Text(100));
  // PAGE.htm differs from one/page.htm only by the case of its name, so without stored paths the
  // two collide.
  const std::string b = dir.Write("two/PAGE.htm", Text(200));
  const std::string c = dir.Write("one/other.htm", Text(50));
  TVCLZip zip;
  TRecorder rec;
  rec.Attach(zip);
  std::string seenInHandler;
  zip.OnSkippingFile = [&](TObject&, TSkipReason r, int i) {
    rec.skipped.push_back({r, i});
    // The index passed to OnSkippingFile is read through Entry, so it must point at the entry
    // already written under the colliding name.
    seenInHandler = zip.Entry(i).StoredName();  // the index refers to the names being written
  };
  zip.FilesList.Add(a);
  zip.FilesList.Add(b);
  zip.FilesList.Add(c);
  // A missing file is reported through OnNoSuchFile and is not counted among the gathered files.
  zip.FilesList.Add(dir / "missing.htm");
  zip.SetZipName(dir / "out.zip");
  // Two files are packed: page.htm from folder one and other.htm; the second page and the missing
  // file are left out.
  EXPECT_EQ(zip.Zip(), 2);
  ASSERT_EQ(rec.skipped.size(), 1u);
  EXPECT_EQ(rec.skipped[0].first, srNoOverwrite);
  // The numeric value is pinned because other tests log reasons as numbers.
  EXPECT_EQ(int(rec.skipped[0].first), 1);
  EXPECT_EQ(seenInHandler, "page.htm");
  EXPECT_EQ(rec.missing, (std::vector<std::string>{dir / "missing.htm"}));
  // The three existing files are counted even though one of them is later skipped, yet progress
  // must still reach 100.
  EXPECT_EQ(rec.startInfoFiles, 3);
  rec.ExpectTotalRisesTo100();
  ExpectReadersAccept(dir / "out.zip", "", {{"page.htm", a}, {"other.htm", c}});
}

TEST(VCLZip, SkippedFileLeavesNoOrphanHeader) {
  TPageFolder f;
  TVCLZip zip;
  TRecorder rec;
  rec.Attach(zip);
  // Setting skip in OnStartZip drops README after its name was handed out, which must not leave a
  // half-written entry behind.
  zip.OnStartZip = [](TObject&, const std::string& name, bool& skip) { skip = name.find("README") != std::string::npos; };
  SetUpAsWizard(zip, f.pages, f.dir / "out.zip");
  EXPECT_EQ(zip.Zip(), 3);
  rec.ExpectTotalRisesTo100();
  auto expected = f.TopFiles();
  expected.erase(expected.begin() + 1);
  ExpectReadersAccept(f.dir / "out.zip", kPassword, expected);
  // Entries follow one another with nothing in between: no local header is left unlisted.
  uint32_t end = 0;
  // Each entry takes its local header plus its compressed data; summed from offset zero, they must
  // end exactly where the central directory begins.
  for (int i = 0; i < zip.Count(); ++i) end += zip.Entry(i).LocalHeaderSize() + zip.Entry(i).CompressedSize;
  EXPECT_EQ(zip.EndCentral().CentralOffset, end);
}

TEST(VCLZip, CancellationLeavesNoArchive) {
  struct Case {
    const char* name;
    std::function<void(TVCLZip&)> arm;
    const char* message;
  };
  const Case cases[] = {
      {"before any data",
       [](TVCLZip& z) { z.OnStartZipInfo = [](TObject&, int, int64_t, bool& stop) { stop = true; }; },
       "User canceled Zip operation."},
      {"during data",
       [](TVCLZip& z) {
         // The callback is polled while data is copied, so the cancel arrives once some bytes are
         // done, that is, in the middle of an entry.
         z.ProcessMessages = [&z] {
           if (z.BytesDone() > 0) z.CancelRequest = true;
         };
       },
       "User Aborted Operation"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TPageFolder f;
    TTempDir tmp;
    // Pointing TMPDIR at a fresh folder lets the test see whether the writer leaves any temporary
    // file in the system's temporary folder; the last argument replaces an earlier value.
    setenv("TMPDIR", tmp.Path().c_str(), 1);
    TVCLZip zip;
    SetUpAsWizard(zip, f.pages, f.dir / "out.zip");
    // Volumes are turned off so that only the single archive and its temporary files have to be
    // checked.
    zip.MultiZipInfo().MultiMode = mmNone;
    c.arm(zip);
    try {
      zip.Zip();
      ADD_FAILURE() << "no exception";
    } catch (const EUserCanceled& e) {
      // The two cancel paths raise the same exception type but with different texts, one per path.
      EXPECT_STREQ(e.what(), c.message);
    }
    // The cancel request must be cleared after the cancel, so the same writer can be used again.
    EXPECT_FALSE(zip.CancelRequest);
    EXPECT_FALSE(std::filesystem::exists(f.dir / "out.zip"));
    EXPECT_TRUE(LeftoverTemps(f.dir.Path()).empty());
    EXPECT_TRUE(tmp.List().empty());
    unsetenv("TMPDIR");
  }
}

TEST(VCLZip, VanishedSourceIsSkippedWithoutEvent) {
  TPageFolder f;
  TVCLZip zip;
  TRecorder rec;
  rec.Attach(zip);
  zip.OnStartZipInfo = [&](TObject&, int n, int64_t, bool&) {
    rec.startInfoFiles = n;
    // Deleting README after the files were gathered and counted makes it vanish between counting
    // and opening.
    DeleteFile(f.pages + "/README");  // gone between gathering and zipping
  };
  SetUpAsWizard(zip, f.pages, f.dir / "out.zip");
  // The vanished file is dropped without an OnSkippingFile event: four were counted, three
  // started.
  EXPECT_EQ(zip.Zip(), 3);
  EXPECT_EQ(rec.startInfoFiles, 4);
  EXPECT_EQ(rec.started.size(), 3u);
  EXPECT_TRUE(rec.skipped.empty());
  rec.ExpectTotalRisesTo100();
}

// Only regular files are opened: a FIFO (which would block), a device (which never ends), a
// broken link and a link leaving the folder are named through OnSkippingFile with their line
// of FilesList, as is a file that cannot be opened; a link to a file of the folder is packed.
TEST(VCLZip, FilesThatAreNotRegularOrCannotBeOpenedAreNamed) {
  TPageFolder f;
  const std::string secret = f.dir.Write("secret.txt", "not for the archive");
  // A FIFO would block on open and /dev/zero never ends, so both have to be refused before any
  // read.
  ASSERT_EQ(mkfifo((f.pages + "/pipe.htm").c_str(), 0600), 0);
  ASSERT_EQ(symlink("/dev/zero", (f.pages + "/zero.htm").c_str()), 0);
  // An absolute and a relative link both point at secret.txt outside the packed folder; a broken
  // link and a link to index.htm inside it complete the set.
  ASSERT_EQ(symlink(secret.c_str(), (f.pages + "/notes.txt").c_str()), 0);
  ASSERT_EQ(symlink("../secret.txt", (f.pages + "/relative.txt").c_str()), 0);
  ASSERT_EQ(symlink("nowhere", (f.pages + "/broken.htm").c_str()), 0);
  ASSERT_EQ(symlink("index.htm", (f.pages + "/home.htm").c_str()), 0);
  TVCLZip zip;
  TRecorder rec;
  rec.Attach(zip);
  std::vector<std::pair<TSkipReason, std::string>> named;
  // The handler looks up the FilesList line by the index it is given, so the index must refer to
  // the gathered list.
  zip.OnSkippingFile = [&](TObject&, TSkipReason r, int i) { named.push_back({r, zip.FilesList[i]}); };
  SetUpAsWizard(zip, f.pages, f.dir / "out.zip");
  {
    TFaultInjector faults;
    // The first open of a path containing "/README" fails with EACCES; the injector's scope ends
    // before the permission check below.
    faults.FailNth(TFileOp::Open, 1, EACCES, "/README");
    // Four entries survive: the hidden and empty files, index.htm, and home.htm through its link.
    EXPECT_EQ(zip.Zip(), 4);
  }
  // Sorting removes the dependence on the gathering order before the comparison.
  std::sort(named.begin(), named.end());
  const std::vector<std::pair<TSkipReason, std::string>> expected = {
      {srBadPath, f.pages + "/broken.htm"},   {srBadPath, f.pages + "/notes.txt"},
      {srBadPath, f.pages + "/pipe.htm"},     {srBadPath, f.pages + "/relative.txt"},
      {srBadPath, f.pages + "/zero.htm"},     {srFileOpenError, f.pages + "/README"}};
  EXPECT_EQ(named, expected);
  EXPECT_EQ(EntryNames(zip), (std::vector<std::string>{".hidden", "empty.css", "home.htm", "index.htm"}));
  rec.ExpectTotalRisesTo100();

  // The real permission check, where it applies.
  if (geteuid() != 0) {
    chmod((f.pages + "/index.htm").c_str(), 0);
    TVCLZip again;
    std::vector<TSkipReason> reasons;
    again.OnSkippingFile = [&](TObject&, TSkipReason r, int) { reasons.push_back(r); };
    again.FilesList.Add(f.pages + "/index.htm");
    again.SetZipName(f.dir / "again.zip");
    // An unreadable file named on its own gives an archive with no entries and an open-error
    // reason.
    EXPECT_EQ(again.Zip(), 0);
    EXPECT_EQ(reasons, std::vector<TSkipReason>{srFileOpenError});
  }
}

// A named folder stays in the list and is passed over; a named file that is missing is told.
TEST(VCLZip, NamedFolderIsPassedOverAndMissingFileTold) {
  TPageFolder f;
  TVCLZip zip;
  TRecorder rec;
  rec.Attach(zip);
  zip.FilesList.Add(f.pages + "/sub");
  zip.FilesList.Add(f.pages + "/index.htm");
  zip.FilesList.Add(f.pages + "/none.htm");
  zip.SetZipName(f.dir / "out.zip");
  EXPECT_EQ(zip.Zip(), 1);
  // Two are counted, the folder and index.htm; the missing file is told through OnNoSuchFile and
  // is not counted.
  EXPECT_EQ(rec.startInfoFiles, 2);
  EXPECT_EQ(rec.missing, std::vector<std::string>{f.pages + "/none.htm"});
  // The folder is passed over without a skip event.
  EXPECT_TRUE(rec.skipped.empty());
}

// A read, write or close that fails half-way fails the zip with the error's own text; no
// archive is left, so a truncated entry can never pass for a whole one.
TEST(VCLZip, FileSystemFaultsFailTheZipAndLeaveNoArchive) {
  struct Case {
    const char* name;
    TFault fault;
    std::string message;
  } cases[] = {
      {"a read fails after 16 KB of 100 KB", {TFileOp::Read, 3, EIO, "big.bin"},
       "Erreur de lecture du flux: "},
      {"a write of the archive fails half-way", {TFileOp::Write, 3, ENOSPC, "out.zip"},
       "Erreur d'écriture du flux: "},
      {"the archive's close fails", {TFileOp::Close, 1, EIO, "out.zip"}, "Erreur d'écriture du flux"},
  };
  // The whole table is run twice, without and with encryption, since encryption changes how the
  // data passes through the writer.
  for (const std::string& password : {std::string(), kPassword}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (password.empty() ? "" : ", encrypted"));
      TTempDir dir;
      const std::string big = dir.Write("big.bin", RandomBytes(100000, 4));
      TVCLZip zip;
      // A stored entry of 100,000 random bytes needs several reads and writes, so the third read
      // or write falls in the middle of the data.
      zip.PackLevel = 0;  // stored: the archive is written in many pieces
      zip.Password = password;
      zip.FilesList.Add(big);
      zip.SetZipName(dir / "out.zip");
      TFaultInjector faults;
      faults.Add(c.fault);
      try {
        zip.Zip();
        ADD_FAILURE() << "the zip succeeded";
      } catch (const EStreamError& e) {
        // rfind at position 0 checks that the message starts with the expected text, with the
        // errno text allowed to follow.
        EXPECT_EQ(std::string(e.what()).rfind(c.message, 0), 0u) << e.what();
      }
      // Exactly one injected fault must fire, so the zip stops at the first error and does not
      // retry.
      EXPECT_EQ(faults.Fired(), 1);
      EXPECT_FALSE(FileExists(dir / "out.zip"));
    }
  }
}

// Names with a non-ASCII byte carry the UTF-8 flag (bit 11) and are marked as made on Unix (with
// the file's mode), so other readers show them; ASCII names keep the flags and the MS-DOS
// origin the format of the system requires (flags 3 with the wizard's settings).
TEST(VCLZip, NonAsciiNamesCarryTheUtf8Flag) {
  TTempDir dir;
  dir.Write("pages/café.html", "<p>café</p>");
  // Setting the mode leaves the umask out of it, so the expected mode 100644 is fixed.
  chmod((dir / "pages/café.html").c_str(), 0644);
  dir.Write("pages/plain.htm", "<p>plain</p>");
  TVCLZip zip;
  SetUpAsWizard(zip, dir / "pages", dir / "out.zip");
  ASSERT_EQ(zip.Zip(), 2);
  // For each entry, sorted by name, Python prints the flag bits, the creating system and the Unix
  // mode from the high half of the external attributes, in octal.
  const std::string flags =
      "python3 -c \"import zipfile,sys; z=zipfile.ZipFile(sys.argv[1]); "
      "print(' '.join('%s=%d,%d,%o' % (i.filename, i.flag_bits, i.create_system, i.external_attr >> 16) for i in sorted(z.infolist(), key=lambda i: i.filename)))\" ";
  std::string out;
  {
    FILE* p = popen((flags + Quote(dir / "out.zip")).c_str(), "r");
    char buf[256];
    while (fgets(buf, sizeof buf, p)) out += buf;
    pclose(p);
  }
  // 2051 is 2048 for the UTF-8 bit plus 3, with system 3 (Unix) and mode 100644; the ASCII name
  // keeps flags 3, system 0 (MS-DOS) and no mode.
  EXPECT_EQ(out, "café.html=2051,3,100644 plain.htm=3,0,0\n");
  ExpectReadersAccept(dir / "out.zip", kPassword,
                      {{"café.html", dir / "pages/café.html"}, {"plain.htm", dir / "pages/plain.htm"}});
  // The listings must show the decoded name, so both readers have to honour the UTF-8 flag.
  EXPECT_TRUE(Shell("unzip -l " + Quote(dir / "out.zip") + " | grep -q ' café.html$'"));
  EXPECT_TRUE(Shell("7z l " + Quote(dir / "out.zip") + " | grep -q ' café.html$'"));
}

// An archive holds at most 65,534 entries: more files are refused before anything is packed.
TEST(VCLZip, MoreThan65534FilesAreRefusedUpFront) {
  TTempDir dir;
  std::filesystem::create_directory(dir / "many");
  // 65,535 empty files is one more than the limit, so the count alone has to cause the refusal.
  for (int i = 0; i < 65535; ++i) {
    FILE* f = fopen((dir / ("many/" + std::to_string(i))).c_str(), "w");
    ASSERT_NE(f, nullptr);
    fclose(f);
  }
  TVCLZip zip;
  bool started = false;
  zip.OnStartZipInfo = [&](TObject&, int, int64_t, bool&) { started = true; };
  zip.FilesList.Add("*");
  zip.RootDir = dir / "many";
  zip.SetZipName(dir / "out.zip");
  try {
    zip.Zip();
    ADD_FAILURE() << "65,535 files were accepted";
  } catch (const EZipError& e) {
    EXPECT_EQ(std::string(e.what()), "The archive " + (dir / "out.zip") +
                                         " cannot hold 65535 files: a Zip archive holds at most 65,534 files");
  }
  // The refusal comes before OnStartZipInfo, so no event fires and no archive file is created.
  EXPECT_FALSE(started);
  EXPECT_FALSE(FileExists(dir / "out.zip"));
}

TEST(VCLZip, MissingPatternFolderFailsWithoutArchive) {
  TTempDir dir;
  TVCLZip zip;
  zip.FilesList.Add(dir / "nowhere/*.htm");
  zip.SetZipName(dir / "out.zip");
  // A pattern whose folder does not exist fails with an input/output error before any archive is
  // created.
  EXPECT_THROW(zip.Zip(), EInOutError);
  EXPECT_FALSE(std::filesystem::exists(dir / "out.zip"));
}

TEST(VCLZip, ArchiveInsideTheZippedFolderIsNotAddedToItself) {
  TPageFolder f;
  TVCLZip zip;
  // The archive is created inside the folder that "*.*" gathers, yet it must not appear among its
  // own entries.
  SetUpAsWizard(zip, f.pages, f.pages + "/KTEMP.ZIP");
  EXPECT_EQ(zip.Zip(), 4);
  EXPECT_EQ(EntryNames(zip), (std::vector<std::string>{".hidden", "README", "empty.css", "index.htm"}));
}

TEST(VCLZip, UpdateKeepsNewerEntriesReplacesOlderAndAddsNew) {
  TTempDir dir;
  const std::string a = dir.Write("a.htm", Text(50)), b = dir.Write("b.htm", Text(60));
  const std::string archive = dir / "up.zip";
  {
    TVCLZip zip;
    zip.Password = kPassword;
    zip.FilesList.Add(a);
    zip.FilesList.Add(b);
    zip.SetZipName(archive);
    ASSERT_EQ(zip.Zip(), 2);
  }
  // An archive comment, added by another tool, must survive the update.
  ASSERT_TRUE(Shell("python3 -c \"import zipfile; z=zipfile.ZipFile('" + archive + "','a'); z.comment=b'kept'; z.close()\""));
  dir.Write("b.htm", Text(70));
  // Rewriting b and moving its date an hour ahead makes it newer than its entry whatever the time
  // resolution of the file system.
  FileSetAge(b, FileAge(b) + 3600);
  const std::string c = dir.Write("c.htm", Text(80));

  TVCLZip zip;
  TRecorder rec;
  rec.Attach(zip);
  zip.Password = kPassword;
  for (auto* p : {&a, &b, &c}) zip.FilesList.Add(*p);
  zip.SetZipName(archive);
  // a is unchanged and its entry is kept as it was; b is replaced and c added, so only those two
  // are counted and started.
  EXPECT_EQ(zip.Zip(), 2);  // b (newer) and c; a kept as it was
  EXPECT_EQ(rec.started, (std::vector<std::string>{b, c}));
  rec.ExpectTotalRisesTo100();
  // The central directory still lists all three entries and keeps the comment written by Python.
  EXPECT_EQ(zip.EndCentral().TotalEntries, 3);
  EXPECT_EQ(zip.EndCentral().Comment.value_or(""), "kept");
  ExpectReadersAccept(archive, kPassword, {{"a.htm", a}, {"b.htm", b}, {"c.htm", c}});
  EXPECT_TRUE(Shell("unzip -z " + Quote(archive) + " | grep -q kept"));
  EXPECT_TRUE(LeftoverTemps(dir.Path()).empty());
}

TEST(VCLZip, UpdateWithPatternKeepsEntriesAndAddsOnlyNewNames) {
  TTempDir dir;
  dir.Write("pages/a.htm", Text(50));
  const std::string archive = dir / "up.zip";
  {
    TVCLZip zip;
    zip.RootDir = dir / "pages";
    zip.FilesList.Add("*.*");
    zip.SetZipName(archive);
    ASSERT_EQ(zip.Zip(), 1);
  }
  dir.Write("pages/b.htm", Text(20));
  TVCLZip zip;
  TRecorder rec;
  rec.Attach(zip);
  zip.RootDir = dir / "pages";
  zip.FilesList.Add("*.*");
  zip.SetZipName(archive);
  EXPECT_EQ(zip.Zip(), 1);
  // a.htm is already in the archive under the same name, so it is skipped with one event and only
  // b.htm is added.
  EXPECT_EQ(rec.skipped.size(), 1u);
  rec.ExpectTotalRisesTo100();
  ExpectReadersAccept(archive, "", {{"a.htm", dir / "pages/a.htm"}, {"b.htm", dir / "pages/b.htm"}});
}

TEST(VCLZip, UpdateOfAnInfoZipArchiveWithExtraFields) {
  TTempDir dir;
  const std::string a = dir.Write("a.htm", Text(50)), b = dir.Write("b.htm", Text(30));
  const std::string archive = dir / "info.zip";
  // The -X- option makes Info-ZIP keep its extra fields, so the update has to copy an entry whose
  // headers are longer than those the writer makes.
  ASSERT_TRUE(Shell("cd " + Quote(dir.Path()) + " && zip -q -X- info.zip a.htm"));  // UT/ux extra fields
  TVCLZip zip;
  zip.FilesList.Add(b);
  zip.SetZipName(archive);
  EXPECT_EQ(zip.Zip(), 1);
  ExpectReadersAccept(archive, "", {{"a.htm", a}, {"b.htm", b}});
}

TEST(VCLZip, FailedUpdateLeavesTheArchiveUntouched) {
  TTempDir dir;
  const std::string a = dir.Write("a.htm", Text(50)), b = dir.Write("b.htm", RandomBytes(100000, 3));
  const std::string archive = dir / "up.zip";
  {
    TVCLZip zip;
    zip.FilesList.Add(a);
    zip.SetZipName(archive);
    ASSERT_EQ(zip.Zip(), 1);
  }
  const auto before = ReadFileBytes(archive);
  TVCLZip zip;
  zip.FilesList.Add(b);
  // The cancel is asked for at the first poll, so the update stops after it has begun and must
  // leave the old archive byte for byte as before.
  zip.ProcessMessages = [&zip] { zip.CancelRequest = true; };
  zip.SetZipName(archive);
  EXPECT_THROW(zip.Zip(), EUserCanceled);
  EXPECT_EQ(ReadFileBytes(archive), before);
  EXPECT_TRUE(LeftoverTemps(dir.Path()).empty());
  // A file that is no archive is not overwritten either.
  const std::string notZip = dir.Write("not.zip", "plain text, no end record");
  TVCLZip other;
  other.FilesList.Add(a);
  other.SetZipName(notZip);
  // Updating a file with no end record fails as an incomplete archive, and the file's text must
  // stay as it was.
  EXPECT_THROW(other.Zip(), EIncompleteZip);
  EXPECT_EQ(dir.Read("not.zip"), "plain text, no end record");
  // Nor is an empty file: it holds no end record either.
  const std::string empty = dir.Write("empty.zip", "");
  TVCLZip third;
  third.FilesList.Add(a);
  third.SetZipName(empty);
  EXPECT_THROW(third.Zip(), EIncompleteZip);
  EXPECT_EQ(FileSizeOf(empty), 0);
}

TEST(VCLZip, BlockVolumesJoinToAValidArchive) {
  TTempDir dir;
  TTempDir tmp;
  // TMPDIR is redirected so that temporary files of the volume writer can be seen afterwards.
  setenv("TMPDIR", tmp.Path().c_str(), 1);
  std::vector<std::pair<std::string, std::string>> expected;
  TVCLZip zip;
  for (int i = 0; i < 4; ++i) {
    std::string name = "f" + std::to_string(i) + ".bin";
    // Four stored entries of 7000 random bytes make far more than the 5000-byte first block plus
    // one 10000-byte block, so at least three volumes are needed.
    expected.push_back({name, dir.Write("src/" + name, RandomBytes(7000, 10 + i))});
    zip.FilesList.Add(expected.back().second);
  }
  zip.Password = kPassword;
  zip.MultiZipInfo().MultiMode = mmBlocks;
  zip.MultiZipInfo().FirstBlockSize = 5000;
  zip.MultiZipInfo().BlockSize = 10000;
  zip.SetZipName(dir / "KTEMP.ZIP");
  EXPECT_EQ(zip.Zip(), 4);
  const int volumes = zip.NumberOfVolumes();
  ASSERT_GE(volumes, 3);
  // After the zip the name points at the last volume, numbered like the others.
  EXPECT_EQ(zip.ZipName(), dir / ("KTEMP.00" + std::to_string(volumes)));
  std::string join = "cd " + Quote(dir.Path()) + " && mkdir j";
  for (int v = 1; v <= volumes; ++v) {
    const std::string vol = dir / ("KTEMP.00" + std::to_string(v));
    // Each volume must stay within its block size, the first within FirstBlockSize and the rest
    // within BlockSize.
    EXPECT_LE(FileSizeOf(vol), v == 1 ? 5000 : 10000) << vol;
    // The copies are renamed to the split naming that Info-ZIP reads, x.z01, x.z02 and so on, with
    // the last volume as x.zip, so that "zip -s 0" can join them.
    join += " && cp KTEMP.00" + std::to_string(v) + " " +
            (v == volumes ? std::string("j/x.zip") : "j/x.z0" + std::to_string(v));
  }
  // With volumes the archive's own name is never created.
  EXPECT_FALSE(std::filesystem::exists(dir / "KTEMP.ZIP"));
  ASSERT_TRUE(Shell(join + " && zip -q -s 0 j/x.zip --out j/joined.zip"));
  ExpectReadersAccept(dir / "j/joined.zip", kPassword, expected);
  EXPECT_TRUE(tmp.List().empty());

  // A set that fits in one block ends up under the archive's own name.
  TVCLZip single;
  single.FilesList.Add(expected[0].second);
  single.MultiZipInfo().MultiMode = mmBlocks;
  // With the default block sizes one small file fits in the first block, so no numbered volume is
  // created.
  single.SetZipName(dir / "ONE.ZIP");
  EXPECT_EQ(single.Zip(), 1);
  EXPECT_EQ(single.ZipName(), dir / "ONE.ZIP");
  EXPECT_FALSE(std::filesystem::exists(dir / "ONE.001"));
  ExpectReadersAccept(dir / "ONE.ZIP", "", {expected[0]});
  unsetenv("TMPDIR");
}

TEST(VCLZip, SpanningWithRoomOnTheFileSystemWritesOneVolume) {
  TTempDir dir;
  TVCLZip zip;
  zip.FilesList.Add(dir.Write("big.bin", RandomBytes(20000, 5)));
  // Spanning writes one volume as long as the file system has room for the whole archive.
  zip.MultiZipInfo().MultiMode = mmSpan;
  zip.SetZipName(dir / "span.zip");
  EXPECT_EQ(zip.Zip(), 1);
  EXPECT_EQ(zip.NumberOfVolumes(), 1);
  ExpectReadersAccept(dir / "span.zip", "", {{"big.bin", dir / "big.bin"}});

  // An existing file of the archive's name is replaced only by a whole set; a failed one
  // leaves it as it was.
  const std::string before = dir.Read("span.zip");
  TVCLZip failing;
  failing.FilesList.Add(dir / "big.bin");
  failing.MultiZipInfo().MultiMode = mmSpan;
  // The cancel comes at the first poll, so the new set is abandoned before it is complete.
  failing.ProcessMessages = [&failing] { failing.CancelRequest = true; };
  failing.SetZipName(dir / "span.zip");
  EXPECT_THROW(failing.Zip(), EUserCanceled);
  EXPECT_EQ(dir.Read("span.zip"), before);
  // The listing must show no leftover volume or temporary file besides the previous archive.
  EXPECT_EQ(dir.List(), (std::vector<std::string>{"big.bin", "span.zip"}));
  TVCLZip again;
  again.FilesList.Add(dir.Write("small.bin", "small"));
  again.MultiZipInfo().MultiMode = mmSpan;
  again.SetZipName(dir / "span.zip");
  // A complete set does replace the existing archive, and again no extra file is left in the
  // folder.
  EXPECT_EQ(again.Zip(), 1);
  ExpectReadersAccept(dir / "span.zip", "", {{"small.bin", dir / "small.bin"}});
  EXPECT_EQ(dir.List(), (std::vector<std::string>{"big.bin", "small.bin", "span.zip"}));
}

TEST(VCLZip, DisposeDeletesSourcesUnlessSkipped) {
  TTempDir dir;
  const std::string a = dir.Write("a.htm", "a"), b = dir.Write("b.htm", "b");
  TVCLZip zip;
  // With Dispose each source is deleted once zipped, unless OnDisposeFile sets skip for it.
  zip.Dispose = true;
  std::vector<std::string> asked;
  zip.OnDisposeFile = [&](TObject&, const std::string& n, bool& skip) {
    asked.push_back(n);
    skip = n == b;
  };
  zip.FilesList.Add(a);
  zip.FilesList.Add(b);
  zip.SetZipName(dir / "d.zip");
  EXPECT_EQ(zip.Zip(), 2);
  // The handler is asked about each packed file in list order, whatever it answers.
  EXPECT_EQ(asked, (std::vector<std::string>{a, b}));
  EXPECT_FALSE(FileExists(a));
  EXPECT_TRUE(FileExists(b));
}

TEST(VCLZip, ZipNameAndStoreVolumesProperties) {
  TScriptedDialogs dialogs;
  TVCLZip zip;
  zip.FileDialogs = &dialogs;
  dialogs.Answers.push_back(TScriptedDialogs::Ok("/data/Chosen.zip"));
  // A name with "?" makes the writer ask the file dialog, and the name the dialog returns is taken
  // as it stands.
  zip.SetZipName("/nonexistent/?");
  EXPECT_EQ(zip.ZipName(), "/data/Chosen.zip");
  dialogs.Answers.push_back(TScriptedDialogs::Cancel());
  try {
    // A cancelled dialog raises EUserCanceled and keeps the name set before.
    zip.SetZipName("/tmp/x?");
    ADD_FAILURE() << "no exception";
  } catch (const EUserCanceled& e) {
    EXPECT_STREQ(e.what(), "User canceled setting zip file name.");
  }
  EXPECT_EQ(zip.ZipName(), "/data/Chosen.zip");
  zip.SetZipName("/tmp/MixedCase.Zip");
  EXPECT_EQ(zip.ZipName(), "/tmp/MixedCase.Zip");

  EXPECT_FALSE(zip.StorePaths);
  // Turning StoreVolumes on also turns StorePaths on, but turning it off again leaves StorePaths
  // set.
  zip.SetStoreVolumes(true);
  EXPECT_TRUE(zip.StorePaths);
  zip.SetStoreVolumes(false);
  EXPECT_TRUE(zip.StorePaths);

  // Levels run from 0 to 9, so 10 is refused when Zip is called.
  zip.PackLevel = 10;
  EXPECT_THROW(zip.Zip(), EInvalidPackLevel);
}

}  // namespace

namespace {
// What a zip did, events and bytes, to compare one thread with several.
struct TZipRun {
  // Events are logged as text in arrival order, so runs with different worker counts compare as
  // plain vectors.
  std::vector<std::string> events;
  // The archive's bytes, empty when the run left no archive.
  std::string archive;
  // The exception text, empty when the zip succeeded.
  std::string error;
};

// A varied folder: a file larger than a worker takes, an empty one, text, random bytes.
struct TVariedFolder {
  TTempDir dir;
  std::string pages = dir / "pages";
  TVariedFolder() {
    dir.Write("pages/big.htm", Text(90000));  // about 5 MiB
    dir.Write("pages/empty.css", "");
    dir.Write("pages/noise.bin", RandomBytes(150000, 9));
    // Twelve pages of 1 to 3301 lines give entries of many sizes; seventeen files in all with the
    // others.
    for (int i = 0; i < 12; ++i) dir.Write("pages/p" + std::to_string(i) + ".htm", Text(size_t(i) * 300 + 1));
    // gone.htm is deleted once gathered and locked.htm is the target of open faults.
    dir.Write("pages/gone.htm", Text(20));
    dir.Write("pages/locked.htm", Text(30));
  }
};

TZipRun RunZip(TVariedFolder& f, int workers, const std::string& password, const std::vector<TFault>& faults) {
  TZipRun run;
  auto log = [&run](const std::string& e) { run.events.push_back(e); };
  // Each worker count has its own archive name, so the runs never update one another's output.
  const std::string name = "out" + std::to_string(workers) + ".zip", out = f.dir / name;
  TVCLZip zip;
  zip.Workers = workers;
  zip.PackLevel = 9;
  zip.Password = password;
  zip.FilesList.Add(f.pages + "/*");
  zip.SetZipName(out);
  zip.OnStartZipInfo = [&](TObject&, int n, int64_t bytes, bool&) {
    log("info " + std::to_string(n) + " " + std::to_string(bytes));
    // Deleting the file from OnStartZipInfo makes it vanish after counting in every run alike.
    DeleteFile(f.pages + "/gone.htm");  // vanishes once gathered
  };
  zip.OnTotalPercentDone = [&](TObject&, int p) { log("total " + std::to_string(p)); };
  zip.OnFilePercentDone = [&](TObject&, int p) { log("file " + std::to_string(p)); };
  zip.OnStartZip = [&](TObject&, const std::string& name, bool&) { log("start " + name); };
  zip.OnEndZip = [&](TObject&, const std::string& name, int64_t u, int64_t c, int64_t) {
    log("end " + name + " " + std::to_string(u) + " " + std::to_string(c));
  };
  // The reason is logged as a number, along with the FilesList line the index points to.
  zip.OnSkippingFile = [&](TObject&, TSkipReason r, int i) { log("skip " + std::to_string(r) + " " + zip.FilesList[i]); };
  {
    // The injector's scope ends before the archive is read back, so the faults apply only to the
    // zip.
    TFaultInjector injector;
    for (const TFault& fault : faults) injector.Add(fault);
    try {
      zip.Zip();
    } catch (const Exception& e) {
      run.error = e.what();
    }
  }
  if (FileExists(out)) {
    run.archive = f.dir.Read(name);
    // The archive is deleted so that the next run with the same worker count makes a new one
    // instead of updating it.
    DeleteFile(out);
  }
  // The vanished file is written again so that every run starts from the same folder.
  f.dir.Write("pages/gone.htm", Text(20));
  return run;
}
}  // namespace

// Workers compress the next entries while the calling thread writes: the archive's bytes
// (without a password), every event and its order, and every failure are those of one thread.
// Faults name one file each: read faults on the large file (left to the calling thread), on a
// small one (read by a worker), in the first reading of an encrypted entry, and an open fault.
TEST(VCLZip, WorkersGiveTheBytesEventsAndErrorsOfOneThread) {
  TVariedFolder f;
  struct Case {
    const char* name;
    std::string password;
    std::vector<TFault> faults;
    bool fails;
  };
  const Case cases[] = {
      {"no fault", "", {}, false},
      {"no fault, encrypted", kPassword, {}, false},
      {"a file cannot be opened", "", {TFault(TFileOp::Open, 1, EACCES, "/locked.htm")}, false},
      {"a read of the large file fails", "", {TFault(TFileOp::Read, 5, EIO, "/big.htm")}, true},
      {"a read of a small file fails", "", {TFault(TFileOp::Read, 2, EIO, "/p11.htm")}, true},
      {"the first reading of an encrypted file fails", kPassword, {TFault(TFileOp::Read, 1, EIO, "/noise.bin")}, true},
      {"the second reading of an encrypted file fails", kPassword, {TFault(TFileOp::Read, 2, EIO, "/p11.htm")}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TZipRun one = RunZip(f, 1, c.password, c.faults);
    // A run with an error leaves no archive and one without leaves an archive, so the open fault,
    // which only skips a file, must succeed.
    EXPECT_EQ(one.error.empty(), !c.fails) << one.error;
    EXPECT_EQ(one.archive.empty(), c.fails);
    for (int workers : {2, 4}) {
      SCOPED_TRACE(std::to_string(workers) + " workers");
      const TZipRun many = RunZip(f, workers, c.password, c.faults);
      // The same failure text is expected from one, two or four workers.
      EXPECT_EQ(many.error, one.error);
      EXPECT_EQ(many.events, one.events);
      // Without a password the archives must match byte for byte; with one only their sizes are
      // compared.
      if (c.password.empty()) EXPECT_TRUE(many.archive == one.archive) << "the archives differ";
      else EXPECT_EQ(many.archive.size(), one.archive.size());
    }
  }
}

// A cancel while workers are busy ends the zip at once, leaves no archive, and the workers go.
TEST(VCLZip, CancelStopsTheWorkers) {
  TVariedFolder f;
  TVCLZip zip;
  zip.Workers = 4;
  zip.PackLevel = 9;
  zip.FilesList.Add(f.pages + "/*");
  zip.SetZipName(f.dir / "out.zip");
  int started = 0;
  zip.OnStartZip = [&](TObject&, const std::string&, bool&) {
    // The cancel is asked for in the second OnStartZip, and the count of two proves that no later
    // entry was started.
    if (++started == 2) zip.CancelRequest = true;
  };
  EXPECT_THROW(zip.Zip(), EUserCanceled);
  EXPECT_EQ(started, 2);
  EXPECT_FALSE(FileExists(f.dir / "out.zip"));
  // The same writer works again afterwards.
  zip.OnStartZip = nullptr;
  // All seventeen files are packed, since nothing deletes gone.htm in this test.
  EXPECT_EQ(zip.Zip(), 17);
  EXPECT_TRUE(Shell("unzip -tqq " + Quote(f.dir / "out.zip")));
}
