// TExecFile: starts a program and, when asked, waits until it ends.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "platform/Process.h"

enum TPriorityClass { pcNormal, pcIdle, pcHigh, pcRealTime };
enum TWaitStyle { wRegular, wSuspend };
enum TWindowStyle { wsNorm, wsMinimize, wsMaximize, wsHide, wsMinNoActivate, wsShowNoActivate };

// The show command asked for the program's first window (kept for the record: X11 has no
// way to hand it to a new process, so it is not applied).
int ShowCommandOf(TWindowStyle style);
// The priority class flag of the original process creation, and the niceness that stands
// for it here.
unsigned PriorityFlagOf(TPriorityClass priority);
int NicenessOf(TPriorityClass priority);

class TExecFile {
public:
  bool Associate = false;          // retry through xdg-open when starting fails
  std::string CommandLine;         // the program to start
  std::vector<std::string> Parameters;  // its arguments, one word each (never re-split)
  TPriorityClass Priority = pcNormal;
  bool Wait = false;
  TWaitStyle WaitStyle = wRegular;
  TWindowStyle WindowStyle = wsNorm;
  std::function<void(TExecFile& sender)> OnFail;
  // Called while waiting with wRegular, between polls: lets the interface process its events.
  std::function<void()> OnProcessMessages;

  // True when the program was started (and, when waiting, has ended). On failure ErrorCode
  // holds the errno value and OnFail is called.
  bool Execute();

  int ErrorCode = 0;
  bool Running = false;
  std::string AssociatedProgram;
  TProcessExit Exit;              // how the waited-for program ended
  double SecondsRun = 0;          // how long the waited-for program ran
};
