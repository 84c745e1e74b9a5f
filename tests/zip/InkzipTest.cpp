// Protects the inkzip command line: exit statuses, one-line errors, create and list.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/support/TempDir.h"
#include "tests/zip/ZipFixtures.h"

namespace {

const std::string kInkzip = INK_BINARY_DIR "/tools/inkzip";

struct TResult {
  int status;
  std::string out, err;
};

// Runs inkzip with the arguments (already quoted for the shell).
TResult Inkzip(const TTempDir& dir, const std::string& args) {
  const std::string out = dir / ".out", err = dir / ".err";
  int rc = std::system(("cd '" + dir.Path() + "' && " + kInkzip + " " + args + " >'" + out + "' 2>'" + err + "'").c_str());
  TResult r{WIFEXITED(rc) ? WEXITSTATUS(rc) : -1, dir.Read(".out"), dir.Read(".err")};
  std::filesystem::remove(out);
  std::filesystem::remove(err);
  return r;
}

// test and extract come with the reader's extraction; a build without it says so in --help.
bool HasExtraction(const TTempDir& dir) {
  return Inkzip(dir, "--help").out.find("not available") == std::string::npos;
}

TEST(Inkzip, ExitStatusesAndErrors) {
  TTempDir dir;
  dir.Write("pages/a.htm", "<p>a</p>");
  dir.Write("pages/b.htm", "<p>b</p>");
  dir.Write("junk.zip", "not an archive");
  struct Case {
    const char* args;
    int status;
    const char* errPart;  // part of the one error line, "" for none
  };
  const Case cases[] = {
      {"--help", 0, ""},
      {"", 2, "no command given"},
      {"frobnicate x", 2, "unknown command frobnicate"},
      {"create -x out.zip pages", 2, "unknown option -x"},
      {"create out.zip", 2, "needs an archive"},
      {"create -P", 2, "-P needs a value"},
      {"create -j 0 out.zip pages", 2, "-j needs a number from 1 to 256"},
      {"create -j x out.zip pages", 2, "-j needs a number from 1 to 256"},
      {"create out.zip pages/a.htm nothere.htm", 1, "nothere.htm"},
      {"list junk.zip", 1, "Incomplete Zip File"},
      {"list none.zip", 1, "none.zip"},
      {"test", 2, "test needs exactly one archive"},
      {"extract out.zip", 2, "extract needs an archive and a folder"},
  };
  const bool withExtraction = HasExtraction(dir);
  for (Case c : cases) {
    SCOPED_TRACE(c.args);
    if (!withExtraction && (std::string(c.args) == "test" || std::string(c.args) == "extract out.zip"))
      c = {c.args, 1, "not available"};
    TResult r = Inkzip(dir, c.args);
    EXPECT_EQ(r.status, c.status);
    EXPECT_NE(r.err.find(c.errPart), std::string::npos) << r.err;
    if (c.status != 0) {
      EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
  }
  EXPECT_NE(Inkzip(dir, "--help").out.find("inkzip create"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(dir / "out.zip"));  // a missing name writes nothing
}

TEST(Inkzip, CreateThenListAndReaders) {
  TTempDir dir;
  dir.Write("pages/a.htm", std::string(5000, 'a'));
  dir.Write("pages/b.htm", "<p>b</p>");
  dir.Write("pages/sub/c.htm", "<p>c</p>");
  TResult r = Inkzip(dir, "create -9 -P MQRV5T --root pages out.zip '*.*'");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(std::system(("unzip -tqq -P MQRV5T '" + (dir / "out.zip") + "' >/dev/null").c_str()), 0);
  r = Inkzip(dir, "list out.zip");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 2) << r.out;
  EXPECT_NE(r.out.find("      5000 "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find(" Deflate E "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find(" a.htm\n"), std::string::npos) << r.out;

  // A folder name with -r and --paths stores relative paths; --progress traces to 100%.
  r = Inkzip(dir, "create -r --paths --progress tree.zip pages");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("100%"), std::string::npos) << r.err;
  r = Inkzip(dir, "list tree.zip");
  EXPECT_NE(r.out.find(" pages/sub/c.htm\n"), std::string::npos) << r.out;
  EXPECT_EQ(std::system(("unzip -tqq '" + (dir / "tree.zip") + "' >/dev/null").c_str()), 0);

  if (!HasExtraction(dir)) return;
  EXPECT_EQ(Inkzip(dir, "test -P MQRV5T out.zip").status, 0);
  r = Inkzip(dir, "test -P WRONG out.zip");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  r = Inkzip(dir, "extract tree.zip dest");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(dir.Read("dest/pages/sub/c.htm"), "<p>c</p>");
}

// list and extract decode names as the reader does: Windows-1252, UTF-8 with or without flag.
TEST(Inkzip, ListAndExtractDecodeNamesAsTheReaderDoes) {
  TTempDir dir;
  dir.Write("names.zip", fixture::MixedNamesArchive());
  TResult r = Inkzip(dir, "list names.zip");
  ASSERT_EQ(r.status, 0) << r.err;
  for (const char* name : fixture::kMixedNamesDecoded)
    EXPECT_NE(r.out.find(std::string(" ") + name + "\n"), std::string::npos) << name << "\n" << r.out;
  if (!HasExtraction(dir)) return;
  r = Inkzip(dir, "extract names.zip dest");
  ASSERT_EQ(r.status, 0) << r.err;
  for (const char* name : fixture::kMixedNamesDecoded)
    EXPECT_TRUE(std::filesystem::exists(dir / ("dest/" + std::string(name)))) << name;
}

// An archive behind other bytes (an Inkfolio: 1,114,112 bytes of viewer in front, holding the
// local header signature as well) is listed, tested and extracted like any other; a file that
// holds no archive fails.
TEST(Inkzip, ArchiveWithAProgramInFrontIsReadLikeAnyOther) {
  TTempDir dir;
  dir.Write("pages/a.htm", std::string(5000, 'a'));
  dir.Write("pages/café.html", "<p>café</p>");
  ASSERT_EQ(Inkzip(dir, "create -9 -P MQRV5T --root pages out.zip '*.*'").status, 0);
  std::string front(1114112, '\0');
  for (size_t i = 0; i < front.size(); ++i) front[i] = char((i * 2654435761u) >> 13);
  front.replace(4096, 4, "PK\x03\x04");
  dir.Write("inkfolio", front + dir.Read("out.zip"));
  TResult r = Inkzip(dir, "list inkfolio");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 2) << r.out;
  EXPECT_NE(r.out.find(" a.htm\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find(" café.html\n"), std::string::npos) << r.out;
  r = Inkzip(dir, "list out.zip");
  EXPECT_NE(r.out.find(" café.html\n"), std::string::npos) << r.out;
  r = Inkzip(dir, "list '" + dir / "pages/a.htm" + "'");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  if (!HasExtraction(dir)) return;
  r = Inkzip(dir, "test -P MQRV5T inkfolio");
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(r.out, "OK  a.htm\nOK  café.html\n");
  r = Inkzip(dir, "extract -P MQRV5T inkfolio dest");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(dir.Read("dest/café.html"), "<p>café</p>");
}

// Every entry of the directory is tested or named as failed: one whose data runs past the end
// of the file fails the test (and the listing) instead of being left out.
TEST(Inkzip, EntriesCutOffByTheEndOfTheFileFail) {
  TTempDir dir;
  dir.Write("pages/a.htm", std::string(3000, 'a'));
  dir.Write("pages/b.htm", std::string(3000, 'b'));
  ASSERT_EQ(Inkzip(dir, "create -0 out.zip pages/a.htm pages/b.htm").status, 0);
  std::string zip = dir.Read("out.zip");
  // b.htm's data is said to be 100,000 bytes long, in its local and its central header.
  const size_t local = zip.find("PK\x03\x04", 1), central = zip.rfind("PK\x01\x02");
  ASSERT_NE(local, std::string::npos);
  for (size_t at : {local + 18, central + 20}) zip.replace(at, 4, std::string("\xA0\x86\x01\x00", 4));
  dir.Write("cut.zip", zip);
  TResult r = Inkzip(dir, "list cut.zip");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("b.htm: its data is missing from the archive"), std::string::npos) << r.err;
  if (!HasExtraction(dir)) return;
  r = Inkzip(dir, "test cut.zip");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "OK  a.htm\nFAILED  b.htm: its data is missing from the archive\n");
  EXPECT_NE(r.err.find("1 of 2 entries failed"), std::string::npos) << r.err;
}

// create names every file it passes over; a file that cannot be read fails the command.
TEST(Inkzip, CreateNamesSkippedFiles) {
  TTempDir dir;
  dir.Write("pages/a.htm", "a");
  ASSERT_EQ(mkfifo((dir / "pages/pipe").c_str(), 0600), 0);
  TResult r = Inkzip(dir, "create out.zip pages");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "inkzip: warning: pages/pipe was skipped: not a regular file, or a link that leads out of "
                   "its folder\n");
  if (geteuid() == 0) return;  // root reads any file
  chmod((dir / "pages/a.htm").c_str(), 0);
  r = Inkzip(dir, "create out2.zip pages");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("pages/a.htm was skipped: it cannot be read"), std::string::npos) << r.err;
}

}  // namespace

// However many threads compress, the archive is the same to the byte: a folder of small pages,
// a file larger than a worker takes, an empty file, random bytes and a FIFO passed over.
TEST(Inkzip, CreateGivesTheSameBytesOnAnyNumberOfThreads) {
  TTempDir dir;
  std::string big;
  for (int i = 0; big.size() < 5u * 1024 * 1024; ++i) big += "<p>Row " + std::to_string(i * 7919 % 100003) + "</p>\n";
  dir.Write("site/big.htm", big);
  dir.Write("site/empty.css", "");
  std::string noise(200000, '\0');
  for (size_t i = 0; i < noise.size(); ++i) noise[i] = char((i * 2654435761u) >> 13);
  dir.Write("site/noise.bin", noise);
  for (int i = 0; i < 30; ++i) dir.Write("site/page" + std::to_string(i) + ".htm", std::string(size_t(i) * 997, char('a' + i % 26)) + big.substr(size_t(i) * 5000, 40000));
  ASSERT_EQ(mkfifo((dir / "site/pipe.htm").c_str(), 0600), 0);
  std::string first;
  for (const char* jobs : {"1", "2", "4"}) {
    SCOPED_TRACE(std::string("-j ") + jobs);
    const std::string name = std::string("out") + jobs + ".zip";
    const TResult r = Inkzip(dir, std::string("create -9 -j ") + jobs + " " + name + " 'site/*'");
    EXPECT_EQ(r.status, 0) << r.err;
    const std::string bytes = dir.Read(name);
    if (first.empty()) first = bytes;
    EXPECT_TRUE(bytes == first) << "differs from -j 1";
  }
  EXPECT_GT(first.size(), 100000u);
}
