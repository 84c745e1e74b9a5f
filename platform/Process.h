// Starting programs and waiting for them, the program's own executable path, and the
// clean-up hook run when the program is ended by a signal.
#pragma once
#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

// Starts program (searched in $PATH when it holds no "/") with the given arguments, in the
// caller's environment and current folder. Returns the process id, or -1 with the errno value
// in *error when the program could not be started.
pid_t StartProcess(const std::string& program, const std::vector<std::string>& arguments,
                   int* error = nullptr);
// Asks for a scheduling niceness for a started process (-20 .. 19); raising the priority
// needs privileges, so a refusal is silently accepted.
void SetProcessNiceness(pid_t pid, int niceness);

// Result of waiting for a process.
struct TProcessExit {
  bool Ended = false;     // false while still running (polling only)
  bool Normal = false;    // ended through exit()
  int Status = 0;         // exit status, or the signal number when not Normal
};
// Blocks until the process ends. Returns early (Ended false) when a termination signal was
// received (see TerminationRequested).
TProcessExit WaitProcess(pid_t pid);
// Tests once without blocking.
TProcessExit PollProcess(pid_t pid);

// The full path of a program found through $PATH ("" when none is executable).
std::string FindProgramInPath(const std::string& name);
// The running program's own file (/proc/self/exe), "" when unknown.
std::string OwnExecutablePath();

// Termination signals (SIGTERM, SIGHUP, SIGINT): after InstallTerminationCleanup, such a signal
// removes every entry of the folder set by SetTerminationCleanupFolder (not descending into
// sub-folders) and the folder itself, then ends the program with the signal's default action.
// Only async-signal-safe calls are made in the handler.
void InstallTerminationCleanup();
// Path of the folder to remove (at most 4095 bytes); "" disables the removal.
void SetTerminationCleanupFolder(const std::string& folder);
// True once a termination signal arrived.
bool TerminationRequested();
// Removes the entries of a folder (not sub-folders' content) and the folder, with the same
// code the signal handler uses; true when the folder is gone.
bool RemoveFolderAndFiles(const std::string& folder);
