// Termination signals (SIGINT, SIGTERM, SIGHUP) noted instead of ending the program at once,
// so that long work can stop at its next check and run its clean-up first.
#pragma once
#include <string>

// Installs the handlers. Later signals do not end the program either: the work must check
// the flag wherever it may wait or run long, and ends with its clean-up.
void InstallInterruptFlag();
// The first termination signal received since InstallInterruptFlag, 0 when none came.
int InterruptSignal();
// "SIGINT", "SIGTERM", "SIGHUP", or "signal N".
std::string SignalName(int sig);
// Ends the program with the signal's default action, as if the signal had not been caught.
[[noreturn]] void RaiseDefaultSignal(int sig);
