// Protects inkforge-build as a program: its exit statuses, its one-line messages, its output
// (the embedded viewer followed by the archive) and that it leaves no temporary file, also
// when the build fails. (Built by a rule of its own in CMakeLists.txt, hence not *Test.cpp.)
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>

#include "base/FileSystem.h"
#include "base/Streams.h"
#include "tests/support/TempDir.h"

namespace {

const std::string kProgram = std::string(INK_BINARY_DIR) + "/wizard/inkforge-build";
const std::string kViewer = INK_VIEWER_PADDED;

class InkforgeBuildProgram : public ::testing::Test {
public:  // the failure cases arrange through the fixture
  void SetUp() override {
    dir.Write("site/index.htm", "<html>Hello</html>");
    dir.Write("site/style.css", "body {}");
    dir.Write("tmp/.keep", "");
  }
  std::string Project(const std::string& folder, const std::string& target,
                      const std::string& header = "Inkforge Wizard project") {
    return dir.Write("p.ifp", header + "\r\nTitle\r\n#\r\n#\r\n" + folder + "\r\nindex.htm\r\n#\r\n#\r\n" +
                                  target + "\r\n");
  }
  // Runs the program in dir with TMPDIR inside dir; returns the exit status.
  int Run(const std::string& args) {
    std::string cmd = "cd '" + dir.Path() + "' && TMPDIR='" + dir / "tmp" + "' " + kProgram + " " + args +
                      " >'" + dir / "stdout" + "' 2>'" + dir / "stderr" + "'";
    int rc = std::system(cmd.c_str());
    err = dir.Read("stderr");
    out = dir.Read("stdout");
    DeleteFile(dir / "stderr");
    DeleteFile(dir / "stdout");
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  }
  std::string LastLine() const {
    std::string e = err;
    if (!e.empty() && e.back() == '\n') e.pop_back();
    return e.substr(e.find_last_of('\n') + 1);
  }
  std::vector<std::string> Temporaries() {
    std::vector<std::string> left;
    for (const auto& n : dir.List())
      if (n.find("INKFORGE.IFX") != std::string::npos || n.find("KTEMP.ZIP") != std::string::npos ||
          n.find(".inkforge-kept") != std::string::npos || n.find("~fs") != std::string::npos)
        left.push_back(n);
    return left;
  }
  TTempDir dir;
  std::string err, out;
};

TEST_F(InkforgeBuildProgram, BuildsTheInkfolio) {
  Project("site", "out");
  ASSERT_EQ(Run("p.ifp"), 0) << err;
  long long viewer = FileSizeOf(kViewer);
  ASSERT_GT(FileSizeOf(dir / "out"), viewer);
  std::vector<uint8_t> v = ReadFileBytes(kViewer), o = ReadFileBytes(dir / "out");
  EXPECT_TRUE(std::equal(v.begin(), v.end(), o.begin())) << "the Inkfolio does not start with the viewer";
  EXPECT_EQ(FileGetMode(dir / "out"), 0755);
  EXPECT_EQ(LastLine().rfind("inkforge-build: wrote out (", 0), 0u) << err;
  EXPECT_EQ(Temporaries(), std::vector<std::string>{});
  // -o puts it elsewhere (same length: the random encryption headers differ, not the sizes).
  ASSERT_EQ(Run("-o other p.ifp"), 0) << err;
  EXPECT_EQ(FileSizeOf(dir / "other"), FileSizeOf(dir / "out"));
}

TEST_F(InkforgeBuildProgram, FailuresGiveOneLineAndAStatus) {
  struct Case {
    const char* name;
    std::function<void(InkforgeBuildProgram&)> arrange;
    std::string args;
    int status;
    std::string line;
  } cases[] = {
      {"no project", [](InkforgeBuildProgram&) {}, "", 2, "inkforge-build: no project file given (see --help)"},
      {"two projects", [](InkforgeBuildProgram&) {}, "a.ifp b.ifp", 2, "inkforge-build: give one project file (see --help)"},
      {"unknown option", [](InkforgeBuildProgram&) {}, "-x p.ifp", 2, "inkforge-build: unknown option -x (see --help)"},
      {"-o without file", [](InkforgeBuildProgram&) {}, "p.ifp -o", 2, "inkforge-build: -o needs a file name"},
      {"missing project", [](InkforgeBuildProgram&) {}, "none.ifp", 1,
       "inkforge-build: none.ifp: The file none.ifp was not found."},
      {"not a project", [](InkforgeBuildProgram& t) { t.Project("site", "out", "Some other file"); }, "p.ifp", 1,
       "inkforge-build: p.ifp: This file is not an Inkforge Wizard project !"},
      {"folder gone", [](InkforgeBuildProgram& t) { t.Project("gone", "out"); }, "p.ifp", 1,
       "inkforge-build: p.ifp: The directory gone does not exist. You will be going to select another path"},
      {"no target", [](InkforgeBuildProgram& t) { t.Project("site", ""); }, "p.ifp", 1,
       "inkforge-build: p.ifp: Select an executable file to create."},
      {"target folder missing", [](InkforgeBuildProgram& t) { t.Project("site", "none/out"); }, "p.ifp", 1,
       "inkforge-build: Destination Directory none/ doesn't exists..."},
      {"page folder cannot take the script",
       [](InkforgeBuildProgram& t) {
         t.Project("site", "out");
         t.dir.Write("site/INKFORGE.IFX/x", "");
       },
       "p.ifp", 1, "inkforge-build: Ne peut créer le fichier site/INKFORGE.IFX"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.arrange(*this);
    EXPECT_EQ(Run(c.args), c.status);
    EXPECT_EQ(LastLine(), c.line) << err;
    // Refusals before the build say one line only; a failed build follows its stage lines.
    if (c.line.find(".ifp: ") != std::string::npos || c.status == 2) {
      EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    }
    EXPECT_FALSE(FileExists(dir / "out")) << "an incomplete Inkfolio stayed";
    RemoveTree(dir / "site/INKFORGE.IFX");
    EXPECT_EQ(Temporaries(), std::vector<std::string>{});
  }
  EXPECT_EQ(Run("--help"), 0);
  EXPECT_EQ(out.rfind("Usage: inkforge-build [-o FILE] PROJECT.ifp", 0), 0u) << out;
}

// --check prints the problems on stdout and builds nothing; a build warns of them and goes on;
// --strict refuses to build.
TEST_F(InkforgeBuildProgram, ChecksThePagesFirst) {
  Project("site", "out");
  ASSERT_EQ(Run("--check p.ifp"), 0) << err;
  EXPECT_EQ(out, "");
  EXPECT_EQ(LastLine(), "inkforge-build: checked 2 files: 0 problems");
  EXPECT_FALSE(FileExists(dir / "out"));

  dir.Write("site/index.htm", "<html>\n<img src=\"gone.png\"><a href=\"http://example.com/\">x</a>\n"
                              "<a href=\"Style.CSS\">s</a>\n");
  dir.Write("site/style.css", "body { background: url(/bg.png) }");
  const std::string problems =
      "site/index.htm:2: gone.png: missing\n"
      "site/index.htm:3: Style.CSS: exists only in another letter case (style.css)\n"
      "site/style.css:1: /bg.png: absolute path\n";
  for (const char* args : {"--check p.ifp", "--check --strict -o other p.ifp"}) {
    SCOPED_TRACE(args);
    EXPECT_EQ(Run(args), 3) << err;
    EXPECT_EQ(out, problems);
    EXPECT_EQ(LastLine(), "inkforge-build: checked 2 files: 3 problems");
    EXPECT_FALSE(FileExists(dir / "out"));
    EXPECT_FALSE(FileExists(dir / "other"));
    EXPECT_EQ(Temporaries(), std::vector<std::string>{});
  }

  ASSERT_EQ(Run("p.ifp"), 0) << err;
  EXPECT_EQ(out, "");
  EXPECT_NE(err.find("inkforge-build: warning: site/index.htm:2: gone.png: missing\n"
                     "inkforge-build: warning: site/index.htm:3: Style.CSS: exists only in another letter case "
                     "(style.css)\n"
                     "inkforge-build: warning: site/style.css:1: /bg.png: absolute path\n"
                     "inkforge-build: checked 2 files: 3 problems\n"),
            std::string::npos)
      << err;
  EXPECT_TRUE(FileExists(dir / "out"));
  DeleteFile(dir / "out");

  EXPECT_EQ(Run("--strict p.ifp"), 1) << err;
  EXPECT_EQ(LastLine(), "inkforge-build: nothing built: the pages have problems (--strict)");
  EXPECT_FALSE(FileExists(dir / "out"));
  EXPECT_EQ(Temporaries(), std::vector<std::string>{});
}

}  // namespace
