// Noting termination signals for a clean stop.
#include "platform/InterruptFlag.h"

#include <csignal>
#include <cstdlib>

namespace {
volatile std::sig_atomic_t gSignal = 0;
constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

// Only the first signal is kept; repeated ones change nothing, so that the clean-up of the
// work that notices the first one still runs.
extern "C" void NoteSignal(int sig) {
  if (gSignal == 0) gSignal = sig;
}
}  // namespace

void InstallInterruptFlag() {
  for (int sig : kSignals) {
    struct sigaction sa {};
    sa.sa_handler = NoteSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(sig, &sa, nullptr);
  }
}

int InterruptSignal() { return gSignal; }

std::string SignalName(int sig) {
  switch (sig) {
    case SIGINT: return "SIGINT";
    case SIGTERM: return "SIGTERM";
    case SIGHUP: return "SIGHUP";
    default: return "signal " + std::to_string(sig);
  }
}

void RaiseDefaultSignal(int sig) {
  std::signal(sig, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  std::raise(sig);
  std::_Exit(128 + sig);
}
