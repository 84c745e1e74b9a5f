// Protects inkforge-build as a program: its exit statuses, its one-line messages, its output
// (the embedded viewer followed by the archive) and that it leaves no temporary file, also
// when the build fails. (Built by a rule of its own in CMakeLists.txt, hence not *Test.cpp.)
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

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
  // Starts the program in dir in the background, its stderr into errFile; returns its id.
  pid_t Start(const std::string& args, const std::string& errFile) {
    pid_t pid = fork();
    if (pid == 0) {
      if (chdir(dir.Path().c_str()) != 0) _exit(127);
      setenv("TMPDIR", (dir / "tmp").c_str(), 1);
      FILE* e = freopen(errFile.c_str(), "w", stderr);
      (void)e;
      execl("/bin/sh", "sh", "-c", ("exec " + kProgram + " " + args).c_str(), (char*)nullptr);
      _exit(127);
    }
    return pid;
  }
  // Waits for pid; its exit status, or 128 + the signal that ended it.
  static int Wait(pid_t pid) {
    int rc = 0;
    waitpid(pid, &rc, 0);
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : 128 + WTERMSIG(rc);
  }
  // Waits until file holds text (at most 20 s).
  bool Eventually(const std::string& file, const std::string& text) {
    for (int i = 0; i < 400; ++i) {
      if (FileExists(dir / file) && dir.Read(file).find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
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
  // One thread or several: the same length again.
  for (const char* jobs : {"1", "3"}) {
    ASSERT_EQ(Run(std::string("-j ") + jobs + " -o other p.ifp"), 0) << err;
    EXPECT_EQ(FileSizeOf(dir / "other"), FileSizeOf(dir / "out")) << "-j " << jobs;
  }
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
      {"-j without number", [](InkforgeBuildProgram&) {}, "p.ifp -j", 2, "inkforge-build: -j needs a number from 1 to 256"},
      {"-j 0", [](InkforgeBuildProgram&) {}, "-j 0 p.ifp", 2, "inkforge-build: -j needs a number from 1 to 256"},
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
  EXPECT_EQ(out.rfind("Usage: inkforge-build [-o FILE] [-j N] PROJECT.ifp", 0), 0u) << out;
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

  // A list of problems that cannot be written is a failure, not a finding.
  const int rc = std::system(("cd '" + dir.Path() + "' && " + kProgram + " --check p.ifp >/dev/full 2>'" +
                              dir / "full.err" + "'").c_str());
  EXPECT_TRUE(WIFEXITED(rc) && WEXITSTATUS(rc) == 1) << rc;
  EXPECT_NE(dir.Read("full.err").find("inkforge-build: cannot write the findings to standard output: "
                                      "No space left on device\n"),
            std::string::npos)
      << dir.Read("full.err");
  DeleteFile(dir / "full.err");

  // One thread checks before it builds; with more, the check runs beside the build and its
  // findings come before the last line. Either way the same lines, and the Inkfolio.
  for (const char* args : {"-j 1 p.ifp", "-j 3 p.ifp"}) {
    SCOPED_TRACE(args);
    ASSERT_EQ(Run(args), 0) << err;
    EXPECT_EQ(out, "");
    EXPECT_NE(err.find("inkforge-build: warning: site/index.htm:2: gone.png: missing\n"
                       "inkforge-build: warning: site/index.htm:3: Style.CSS: exists only in another letter case "
                       "(style.css)\n"
                       "inkforge-build: warning: site/style.css:1: /bg.png: absolute path\n"
                       "inkforge-build: checked 2 files: 3 problems\n"),
              std::string::npos)
        << err;
    EXPECT_EQ(err.rfind("inkforge-build: checking the pages of ", 0), 0u) << err;
    EXPECT_EQ(LastLine().rfind("inkforge-build: wrote ", 0), 0u) << err;
    EXPECT_TRUE(FileExists(dir / "out"));
    DeleteFile(dir / "out");
  }

  EXPECT_EQ(Run("--strict p.ifp"), 1) << err;
  EXPECT_EQ(LastLine(), "inkforge-build: nothing built: the pages have problems (--strict)");
  EXPECT_FALSE(FileExists(dir / "out"));
  EXPECT_EQ(Temporaries(), std::vector<std::string>{});
}

// Special files in the page folder end in seconds and are named; a link leaving the folder
// ships nothing and is named; the Inkfolio is still whole.
TEST_F(InkforgeBuildProgram, SpecialFilesAndLinksOutAreNamedNotPacked) {
  Project("site", "out");
  ASSERT_EQ(mkfifo((dir / "site/pipe.htm").c_str(), 0600), 0);
  ASSERT_EQ(symlink("/dev/zero", (dir / "site/zero.htm").c_str()), 0);
  ASSERT_EQ(symlink((dir / "p.ifp").c_str(), (dir / "site/notes.txt").c_str()), 0);
  const auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(Run("p.ifp"), 0) << err;
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
  for (const char* name : {"pipe.htm", "zero.htm", "notes.txt"})
    EXPECT_NE(err.find("inkforge-build: site/" + std::string(name) + " is not packed: "), std::string::npos) << err;
  EXPECT_EQ(LastLine().rfind("inkforge-build: wrote out (", 0), 0u) << err;
}

// A target that is a page or the project file is refused with status 1, the file untouched.
TEST_F(InkforgeBuildProgram, TargetThatIsAnInputIsRefused) {
  for (const char* target : {"site/index.htm", "p.ifp"}) {
    SCOPED_TRACE(target);
    Project("site", target);
    const std::string before = dir.Read(target);
    EXPECT_EQ(Run("p.ifp"), 1);
    EXPECT_EQ(LastLine(), "inkforge-build: The Inkfolio cannot be written to " + std::string(target) +
                              ": it would replace " + target + ", which the build reads.");
    EXPECT_EQ(dir.Read(target), before);
  }
}

// A page that cannot be read fails the build with one line naming it; the earlier Inkfolio
// stays. (Root reads any file: there the page is packed, as it always was.)
TEST_F(InkforgeBuildProgram, UnreadablePageFailsTheBuild) {
  Project("site", "out");
  dir.Write("out", "the earlier Inkfolio");
  chmod((dir / "site/index.htm").c_str(), 0);
  if (geteuid() == 0) {
    EXPECT_EQ(Run("p.ifp"), 0) << err;
    return;
  }
  EXPECT_EQ(Run("p.ifp"), 1);
  EXPECT_EQ(LastLine(), "inkforge-build: The file site/index.htm could not be packed: it cannot be read.");
  EXPECT_EQ(dir.Read("out"), "the earlier Inkfolio");
}

// Two builds of one page folder into one folder at once: both end whole, one after the other.
TEST_F(InkforgeBuildProgram, ConcurrentBuildsTakeTurns) {
  Project("site", "out");
  dir.Write("site/big.bin", std::string(4 << 20, 'x'));
  pid_t a = Start("-o out1 p.ifp", dir / "a.err"), b = Start("-o out2 p.ifp", dir / "b.err");
  EXPECT_EQ(Wait(a), 0) << dir.Read("a.err");
  EXPECT_EQ(Wait(b), 0) << dir.Read("b.err");
  for (const char* out : {"out1", "out2"}) {
    SCOPED_TRACE(out);
    const std::string zip = dir / (std::string(out) + ".zip");
    std::string bytes = dir.Read(out);
    dir.Write(std::string(out) + ".zip", bytes.substr(size_t(FileSizeOf(kViewer))));
    EXPECT_EQ(std::system(("unzip -tqq -P MQRV5T '" + zip + "' >/dev/null 2>&1").c_str()), 0);
  }
  EXPECT_EQ(Temporaries(), std::vector<std::string>{});
}

// Signals: a build waiting for another one's lock ends at once on SIGTERM; a build stopped by
// two quick SIGINTs still cleans up; neither leaves a target or a temporary file.
TEST_F(InkforgeBuildProgram, SignalsEndTheBuildWithItsCleanUp) {
  Project("site", "out");
  dir.Write("site/INKFORGE.IFX", "mine");
  {
    SCOPED_TRACE("SIGTERM while waiting for the lock");
    int fd = open((dir / "site").c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_EQ(flock(fd, LOCK_EX), 0);
    pid_t pid = Start("p.ifp", dir / "w.err");
    ASSERT_TRUE(Eventually("w.err", "waiting for another build")) << dir.Read("w.err");
    kill(pid, SIGTERM);
    EXPECT_EQ(Wait(pid), 128 + SIGTERM);
    close(fd);
  }
  {
    SCOPED_TRACE("two SIGINTs while packing");
    dir.Write("site/big.bin", std::string(64 << 20, 'x'));
    pid_t pid = Start("p.ifp", dir / "i.err");
    ASSERT_TRUE(Eventually("i.err", "compressing the data files")) << dir.Read("i.err");
    kill(pid, SIGINT);
    kill(pid, SIGINT);
    EXPECT_EQ(Wait(pid), 128 + SIGINT);
  }
  EXPECT_FALSE(FileExists(dir / "out"));
  EXPECT_EQ(dir.Read("site/INKFORGE.IFX"), "mine");
  DeleteFile(dir / "site/INKFORGE.IFX");
  EXPECT_EQ(Temporaries(), std::vector<std::string>{});
}

// After SIGKILL the next build puts the user's file back and removes the killed build's own.
TEST_F(InkforgeBuildProgram, TheBuildAfterAKillRecovers) {
  Project("site", "out");
  dir.Write("site/INKFORGE.IFX", "mine");
  dir.Write("site/big.bin", std::string(64 << 20, 'x'));
  pid_t pid = Start("p.ifp", dir / "k.err");
  ASSERT_TRUE(Eventually("k.err", "compressing the data files")) << dir.Read("k.err");
  kill(pid, SIGKILL);
  EXPECT_EQ(Wait(pid), 128 + SIGKILL);
  EXPECT_NE(dir.Read("site/INKFORGE.IFX"), "mine") << "the killed build had not written its script yet";
  DeleteFile(dir / "site/big.bin");
  ASSERT_EQ(Run("p.ifp"), 0) << err;
  EXPECT_EQ(dir.Read("site/INKFORGE.IFX"), "mine");
  DeleteFile(dir / "site/INKFORGE.IFX");
  // The viewer restored for the killed build stays in TMPDIR (nothing could remove it).
  for (const auto& name : dir.List())
    if (name.rfind("tmp/~fs", 0) == 0) DeleteFile(dir / name);
  EXPECT_EQ(Temporaries(), std::vector<std::string>{});
}

}  // namespace
