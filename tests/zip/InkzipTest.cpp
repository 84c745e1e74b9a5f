// Protects the inkzip command line: exit statuses, one-line errors, create and list.
#include <gtest/gtest.h>
#include <sys/wait.h>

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

}  // namespace
