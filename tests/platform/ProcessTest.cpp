// Protects starting and waiting for programs, the own-path lookup, exclusive temporary
// folders and the clean-up that runs when the program is ended by a signal.
#include "platform/Process.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "base/FileSystem.h"
#include "base/Paths.h"
#include "tests/support/TempDir.h"

namespace {

TEST(Process, StartsWaitsAndReportsTheExit) {
  pid_t pid = StartProcess("sh", {"-c", "exit 3"});
  ASSERT_GT(pid, 0);
  TProcessExit e = WaitProcess(pid);
  EXPECT_TRUE(e.Ended);
  EXPECT_TRUE(e.Normal);
  EXPECT_EQ(e.Status, 3);

  // The shell kills itself, so the exit is by signal and Status holds the signal number.
  pid = StartProcess("sh", {"-c", "kill -KILL $$"});
  e = WaitProcess(pid);
  EXPECT_FALSE(e.Normal);
  EXPECT_EQ(e.Status, SIGKILL);
}

TEST(Process, ArgumentsArriveUnchanged) {
  TTempDir tmp;
  const std::string out = tmp / "args";
  const std::string odd = "file:///tmp/a b/\"q\" $HOME *";
  // sh -c takes "sh" as $0, then odd as $1 and the output path as $2; printf '%s' adds no newline,
  // so the file equals odd only if no argument was split, quoted or expanded on the way.
  pid_t pid = StartProcess("sh", {"-c", "printf '%s' \"$1\" > \"$2\"", "sh", odd, out});
  ASSERT_TRUE(WaitProcess(pid).Normal);
  EXPECT_EQ(tmp.Read("args"), odd);
}

TEST(Process, PollingSeesARunningThenEndedProcess) {
  pid_t pid = StartProcess("sleep", {"0.3"});
  ASSERT_GT(pid, 0);
  // Polled right after the start, well inside the 0.3 seconds the child sleeps.
  EXPECT_FALSE(PollProcess(pid).Ended);
  TProcessExit e;
  // At most 200 polls 20 ms apart, about four seconds, before giving up.
  for (int i = 0; i < 200 && !e.Ended; ++i) {
    usleep(20000);
    e = PollProcess(pid);
  }
  EXPECT_TRUE(e.Ended);
  EXPECT_EQ(e.Status, 0);
}

TEST(Process, MissingProgramIsReported) {
  int err = 0;
  // The start fails with -1 and hands the reason back through err.
  EXPECT_EQ(StartProcess("/nonexistent/browser", {}, &err), -1);
  EXPECT_EQ(err, ENOENT);
  EXPECT_EQ(FindProgramInPath("no-such-program-ink"), "");
  // Only the file name is compared, since where sh lies depends on PATH.
  EXPECT_EQ(ExtractFileName(FindProgramInPath("sh")), "sh");
}

TEST(Process, OwnExecutablePathIsThisProgram) {
  std::string self = OwnExecutablePath();
  EXPECT_EQ(ExtractFileName(self), "platform_ProcessTest");
  EXPECT_TRUE(FileExists(self));
}

TEST(TerminationCleanup, SignalRemovesTheFolderAndEndsTheProgram) {
  for (int sig : {SIGTERM, SIGHUP, SIGINT}) {
    SCOPED_TRACE(sig);
    TTempDir tmp;
    const std::string folder = tmp / "ifxABCD";
    ASSERT_TRUE(CreateDir(folder, 0700));
    tmp.Write("ifxABCD/page.htm", "<html>");
    tmp.Write("ifxABCD/INKFORGE.ZIP", "PK");
    pid_t child = fork();
    if (child == 0) {
      // The handler goes in before the folder is named, so a signal arriving at any point finds a
      // handler in place.
      InstallTerminationCleanup();
      SetTerminationCleanupFolder(folder);
      raise(sig);
      // _exit skips the atexit handlers and stdio buffers the child inherited from the test
      // process.
      _exit(0);  // not reached
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // The child must end by the very signal raised, not by a normal exit.
    EXPECT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), sig);
    EXPECT_FALSE(DirectoryExists(folder));
  }
}

TEST(TerminationCleanup, RemoveFolderAndFilesLeavesOutsideFilesAlone) {
  TTempDir tmp;
  tmp.Write("keep.txt", "k");
  tmp.Write("dir/a", "1");
  tmp.Write("dir/b", "2");
  // The link inside dir points at a file outside it; removing dir must remove the link, not its
  // target.
  ASSERT_EQ(symlink((tmp / "keep.txt").c_str(), (tmp / "dir/link").c_str()), 0);
  EXPECT_TRUE(RemoveFolderAndFiles(tmp / "dir"));
  EXPECT_EQ(tmp.List(), std::vector<std::string>{"keep.txt"});
}

TEST(TerminationCleanup, RemoveFolderAndFilesTakesSubFoldersButFollowsNoLink) {
  TTempDir tmp;
  tmp.Write("outside/keep.txt", "k");
  for (int i = 0; i < 300; ++i)  // more names than one directory read returns
    tmp.Write("dir/images/icons/i" + std::to_string(i) + ".png", "p");
  tmp.Write("dir/css/main.css", "c");
  tmp.Write("dir/a/b/c/d/e/page.htm", "h");
  // A link to a folder outside dir must be removed as a link, leaving outside and its file intact.
  ASSERT_EQ(symlink((tmp / "outside").c_str(), (tmp / "dir/css/linked").c_str()), 0);
  EXPECT_TRUE(RemoveFolderAndFiles(tmp / "dir"));
  EXPECT_EQ(tmp.List(), (std::vector<std::string>{"outside", "outside/keep.txt"}));
}

}  // namespace
