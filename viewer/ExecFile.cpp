// TExecFile over posix_spawn and waitpid.
#include "viewer/ExecFile.h"

#include <chrono>
#include <thread>

namespace {
struct TWindowStyleInfo {
  TWindowStyle Style;
  int ShowCommand;
};
// Unlisted styles fall back to 1, the wsNorm value.
const TWindowStyleInfo kWindowStyles[] = {
    {wsNorm, 1}, {wsMinimize, 2}, {wsMaximize, 3}, {wsHide, 0}, {wsMinNoActivate, 7}, {wsShowNoActivate, 8}};

struct TPriorityInfo {
  TPriorityClass Priority;
  unsigned Flag;
  int Niceness;
};
// Niceness runs from 19 (idle, lowest) to -20 (real-time); normal keeps the inherited niceness.
const TPriorityInfo kPriorities[] = {
    {pcNormal, 0x20, 0}, {pcIdle, 0x40, 19}, {pcHigh, 0x80, -10}, {pcRealTime, 0x100, -20}};
}  // namespace

int ShowCommandOf(TWindowStyle style) {
  for (const auto& w : kWindowStyles)
    if (w.Style == style) return w.ShowCommand;
  return 1;
}

unsigned PriorityFlagOf(TPriorityClass priority) {
  for (const auto& p : kPriorities)
    if (p.Priority == priority) return p.Flag;
  return 0x20;
}

int NicenessOf(TPriorityClass priority) {
  for (const auto& p : kPriorities)
    if (p.Priority == priority) return p.Niceness;
  return 0;
}

bool TExecFile::Execute() {
  using Clock = std::chrono::steady_clock;
  // Results of an earlier run are cleared first.
  Exit = TProcessExit{};
  SecondsRun = 0;
  int err = 0;
  auto started = Clock::now();
  pid_t pid = StartProcess(CommandLine, Parameters, &err);
  // Falls back to xdg-open with the command line as its first argument: "notes.txt" with no
  // parameters starts "xdg-open notes.txt".
  if (pid < 0 && Associate) {
    AssociatedProgram = FindProgramInPath("xdg-open");
    if (AssociatedProgram.empty()) {
      // Without xdg-open, the error of the first attempt is reported.
      ErrorCode = err;
      if (OnFail) OnFail(*this);
      return false;
    }
    std::vector<std::string> args{CommandLine};
    args.insert(args.end(), Parameters.begin(), Parameters.end());
    pid = StartProcess(AssociatedProgram, args, &err);
  }
  if (pid < 0) {
    ErrorCode = err;
    if (OnFail) OnFail(*this);
    return false;
  }
  if (Priority != pcNormal) SetProcessNiceness(pid, NicenessOf(Priority));
  if (Wait) {
    Running = true;
    if (WaitStyle == wSuspend) {
      // wSuspend blocks here, and the interface handles no events until the program ends.
      Exit = WaitProcess(pid);
    } else {
      for (;;) {
        if (OnProcessMessages) OnProcessMessages();
        Exit = PollProcess(pid);
        // A termination request ends the wait while the program still runs; Exit then holds the
        // last poll.
        if (Exit.Ended || TerminationRequested()) break;
        // Sleeps only without a message callback, keeping the loop from spinning.
        if (!OnProcessMessages) std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
      // One last event pass after the program ended.
      if (OnProcessMessages) OnProcessMessages();
    }
    Running = false;
    // Counts from before the start, so start-up time is included; it stays 0 without Wait.
    SecondsRun = std::chrono::duration<double>(Clock::now() - started).count();
  }
  return true;
}
