// Protects TExecFile: waiting in both styles, failure reporting and the retry through the
// associated program.
#include "viewer/ExecFile.h"

#include <gtest/gtest.h>

#include "tests/support/TempDir.h"

#include <cerrno>
#include <sys/stat.h>

namespace {

TEST(TExecFile, WaitsInBothStylesAndReportsHowTheProgramEnded) {
  // Both styles must wait for the exit and report status 4 from the shell; they differ only in
  // whether OnProcessMessages is called during the wait.
  for (TWaitStyle style : {wSuspend, wRegular}) {
    SCOPED_TRACE(style);
    TExecFile exec;
    exec.CommandLine = "sh";
    exec.Parameters = {"-c", "sleep 0.2; exit 4"};
    exec.Wait = true;
    exec.WaitStyle = style;
    int pumps = 0;
    exec.OnProcessMessages = [&] { ++pumps; };
    ASSERT_TRUE(exec.Execute());
    EXPECT_TRUE(exec.Exit.Ended);
    EXPECT_EQ(exec.Exit.Status, 4);
    // The child sleeps 0.2 s before exiting, so SecondsRun is at least that.
    EXPECT_GE(exec.SecondsRun, 0.2);
    EXPECT_FALSE(exec.Running);
    // More than one call over the 0.2 s wait shows the regular style calls the callback
    // repeatedly; the suspend style must not call it at all.
    if (style == wRegular) EXPECT_GT(pumps, 1);
    else EXPECT_EQ(pumps, 0);
  }
}

TEST(TExecFile, WithoutWaitReturnsAtOnce) {
  TExecFile exec;
  exec.CommandLine = "sleep";
  exec.Parameters = {"1"};
  ASSERT_TRUE(exec.Execute());
  EXPECT_FALSE(exec.Exit.Ended);
  // Without Wait, Execute returns while "sleep 1" still runs, so the exit is not yet recorded and
  // less than a second has been counted.
  EXPECT_LT(exec.SecondsRun, 1);
}

TEST(TExecFile, FailureCallsOnFailWithTheErrorCode) {
  TExecFile exec;
  exec.CommandLine = "/nonexistent/program";
  int failures = 0;
  // OnFail must run exactly once and receive the very object that failed.
  exec.OnFail = [&](TExecFile& sender) {
    ++failures;
    EXPECT_EQ(&sender, &exec);
  };
  EXPECT_FALSE(exec.Execute());
  EXPECT_EQ(failures, 1);
  // A program that does not exist reports ENOENT in ErrorCode.
  EXPECT_EQ(exec.ErrorCode, ENOENT);
}

TEST(TExecFile, AssociateRetriesThroughTheOpenerWithTheCommandAsArgument) {
  TTempDir tmp;
  // The script writes each argument it receives on its own line, so the expected file content
  // shows the opener got the page path first and "x y" as one argument.
  tmp.Write("bin/xdg-open", "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + (tmp / "args") + "'\n");
  chmod((tmp / "bin/xdg-open").c_str(), 0755);
  std::string oldPath = getenv("PATH");
  // The temporary bin folder goes first in PATH so the opener found is the script above; PATH is
  // restored before any assertion so a failing ASSERT cannot leave it changed.
  setenv("PATH", (tmp.Path() + "/bin:" + oldPath).c_str(), 1);
  TExecFile exec;
  exec.Associate = true;
  exec.CommandLine = tmp / "page.htm";
  exec.Parameters = {"x y"};
  exec.Wait = true;
  bool ok = exec.Execute();
  setenv("PATH", oldPath.c_str(), 1);
  ASSERT_TRUE(ok);
  EXPECT_EQ(exec.AssociatedProgram, tmp / "bin/xdg-open");
  EXPECT_EQ(tmp.Read("args"), tmp / "page.htm" + "\nx y\n");
}

}  // namespace
