// inkforge-build: builds the Inkfolio of a project file without the wizard's window, with the
// wizard's own build pipeline; progress and stages on stderr, exit status 0 only when the
// Inkfolio was written whole.
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "base/Exceptions.h"
#include "base/FileSystem.h"
#include "base/Paths.h"
#include "platform/InterruptFlag.h"
#include "wizard/HeadlessProject.h"
#include "wizard/InkfolioBuilder.h"
#include "wizard/PageCheck.h"
#include "wizard/StartFormStore.h"

namespace {
const char* const kUsage =
    "Usage: inkforge-build [-o FILE] [-j N] PROJECT.ifp\n"
    "       inkforge-build --strict [-o FILE] PROJECT.ifp\n"
    "       inkforge-build --check PROJECT.ifp\n"
    "       (each also with --subfolders)\n"
    "Builds the Inkfolio described by the Inkforge Wizard project file PROJECT.ifp: the viewer\n"
    "program followed by an encrypted ZIP archive of the files that lie directly in the\n"
    "project's page folder (with sub-folders: also those below it). Paths in the project\n"
    "are taken from the current folder.\n"
    "Before it builds, it checks the pages and style sheets that will be packed and warns of\n"
    "each local reference that will not work inside the Inkfolio (page:line: reference: reason).\n"
    "  -o FILE   write the Inkfolio to FILE instead of the project's target\n"
    "  -j N      check and compress on N threads (default: one per core; 1: one thread); same bytes\n"
    "  --check   only check the pages: print each problem on stdout, build nothing\n"
    "  --strict  do not build when the check finds a problem\n"
    "  --subfolders  pack the files of the sub-folders too (hidden ones excepted)\n"
    "  --help    show this text\n"
    "Exit status: 0 when the Inkfolio was written whole (--check: no problem), 1 when the build\n"
    "or the check failed (also when a file of the page folder could not be packed; --strict:\n"
    "also when the check found problems), 2 on wrong usage, 3 when --check found problems;\n"
    "ended by SIGINT, SIGTERM or SIGHUP after removing its temporary files, the previous\n"
    "Inkfolio left as it was.\n";

constexpr const char* kProgram = "inkforge-build";

// One line of ours for stderr: the program's name and the text; the wizard's two-line
// messages (CR inside) become one line.
std::string SayLine(const std::string& text) {
  std::string line = std::string(kProgram) + ": " + text + "\n";
  std::replace_if(line.begin(), line.end() - 1, [](char c) { return c == '\r' || c == '\n'; }, ' ');
  return line;
}

void Say(const std::string& text) {
  const std::string line = SayLine(text);
  std::fwrite(line.data(), 1, line.size(), stderr);
}

// The progress page as lines on stderr: each stage, and the percentage of the compression
// (rewritten in place on a terminal, every tenth otherwise).
class TConsoleBuildView : public TBuildView {
public:
  explicit TConsoleBuildView(std::string target) : FTarget(std::move(target)), FTerminal(isatty(2)) {}

  void SetCreateEnabled(bool) override {}
  void SetCancelEnabled(bool) override {}
  void SetCancelCaption(const std::string&) override {}
  void SetBackVisible(bool) override {}
  void ShowPage(int) override {}
  void SetTimer(TBuildTimer timer, bool enabled) override {
    if (timer == TBuildTimer::tic && !enabled) Say("copying the viewer program to " + FTarget);
  }
  void SetAnimationPlaying(bool) override {}
  void ToggleLamp(TBuildLamp lamp) override {
    switch (lamp) {
      case TBuildLamp::LED1: Say("compressing the data files"); break;
      case TBuildLamp::LED2: EndPercent(); Say("compiling the Inkfolio"); break;
      case TBuildLamp::LED3: EndPercent(); break;
    }
  }
  void SetGauge(int percent) override {
    if (percent == FPercent) return;
    if (FTerminal) {
      std::fprintf(stderr, "\r%s: %3d%%", kProgram, percent);
      FOpenLine = true;
    } else if (percent / 10 != FPercent / 10 || FPercent < 0) {
      std::fprintf(stderr, "%s: %3d%%\n", kProgram, percent);
    }
    FPercent = percent;
  }
  void SetJauge(int) override {}
  void StartProgram(const std::string&) override {}
  void Terminate() override {}
  void ReleaseWizard() override {}
  void Warn(const std::string& text) override {
    EndPercent();
    Say(text);
  }

private:
  void EndPercent() {
    if (FOpenLine) std::fputc('\n', stderr);
    FOpenLine = false;
  }
  std::string FTarget;
  bool FTerminal;
  bool FOpenLine = false;
  int FPercent = -1;
};

struct TOptions {
  std::string Project;
  std::string Target;
  bool Check = false;   // check the pages only
  bool Strict = false;  // problems of the pages stop the build
  bool SubFolders = false;  // pack the sub-folders, whatever the project says
  int Workers = 0;      // checking and compressing threads; 0: one per core
};

constexpr int kExitProblems = 3;  // --check found problems

// 0 to go on; otherwise the exit status.
int ParseArguments(int argc, char** argv, TOptions& o) {
  std::vector<std::string> rest;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--help" || a == "-h") {
      std::fputs(kUsage, stdout);
      return -1;
    } else if (a == "-o") {
      if (i + 1 >= argc || !*argv[i + 1]) {
        Say("-o needs a file name");
        return 2;
      }
      o.Target = argv[++i];
    } else if (a == "-j") {
      if (i + 1 >= argc || !TEntryPrefetch::ParseWorkers(argv[i + 1], o.Workers)) {
        Say("-j needs a number from 1 to 256");
        return 2;
      }
      ++i;
    } else if (a == "--check") {
      o.Check = true;
    } else if (a == "--strict") {
      o.Strict = true;
    } else if (a == "--subfolders") {
      o.SubFolders = true;
    } else if (a.size() > 1 && a[0] == '-') {
      Say("unknown option " + a + " (see --help)");
      return 2;
    } else {
      rest.push_back(a);
    }
  }
  if (rest.size() != 1) {
    Say(rest.empty() ? "no project file given (see --help)" : "give one project file (see --help)");
    return 2;
  }
  o.Project = rest[0];
  return 0;
}

constexpr size_t kPrintBlock = 64 * 1024;

// The check of the pages, run on its own or beside the build.
struct TCheckResult {
  std::vector<TPageProblem> Problems;
  size_t PagesRead = 0;
};

// Raises when a page cannot be read, on a signal, or when stop becomes true.
TCheckResult CheckPages(const ProjectSettings& settings, int workers, const std::atomic<bool>& stop) {
  TPageCheck check(settings.PageFolder, settings.SubFolders);
  check.Workers = workers;
  check.OnProgress = [&stop](size_t, size_t) {
    if (int sig = InterruptSignal()) throw EUserCanceled("interrupted by " + SignalName(sig));
    if (stop) throw EUserCanceled("stopped");
  };
  TCheckResult result;
  result.Problems = check.Run();
  result.PagesRead = check.PagesRead();
  return result;
}

// Each problem on stdout (--check) or as a warning on stderr, and a count. Raises when the
// problems cannot be written to stdout (a full disk, a closed pipe): a list cut short is no
// list.
void PrintCheck(const ProjectSettings& settings, const TOptions& o, TCheckResult& r) {
  std::string folder = IncludeTrailingPathDelimiter(settings.PageFolder);
  FILE* to = o.Check ? stdout : stderr;
  // Written in blocks: stderr is unbuffered, and a large site has a hundred thousand lines.
  std::string lines;
  auto flush = [&] {
    std::fwrite(lines.data(), 1, lines.size(), to);
    lines.clear();
  };
  for (TPageProblem& p : r.Problems) {
    p.Page.insert(0, folder);
    lines += o.Check ? FormatProblem(p) + "\n" : SayLine("warning: " + FormatProblem(p));
    if (lines.size() >= kPrintBlock) flush();
  }
  flush();
  if (std::fflush(stdout) != 0 || std::ferror(stdout))
    throw Exception(std::string("cannot write the findings to standard output: ") + std::strerror(errno));
  auto count = [](size_t n, const char* what) {
    return IntToStr(static_cast<long long>(n)) + " " + what + (n == 1 ? "" : "s");
  };
  Say("checked " + count(r.PagesRead, "file") + ": " + count(r.Problems.size(), "problem"));
}

// The check beside the build on a thread of its own, when its findings cannot stop the build
// (no --strict) and more than one thread is allowed: the build does not wait for it, and its
// findings are told when both are done.
class TCheckAlongside {
public:
  TCheckAlongside(const ProjectSettings& settings)
      : FThread([this, settings] {
          try {
            FResult = CheckPages(settings, 1, FStop);
          } catch (...) {
            FError = std::current_exception();
          }
        }) {}
  ~TCheckAlongside() {
    FStop = true;
    if (FThread.joinable()) FThread.join();
  }
  // Waits for the check; raises what it raised.
  TCheckResult& Result() {
    FThread.join();
    if (FError) std::rethrow_exception(FError);
    return FResult;
  }

private:
  std::atomic<bool> FStop{false};
  TCheckResult FResult;
  std::exception_ptr FError;
  std::thread FThread;
};

// The build; returns the exit status. Every object that owns a temporary file is gone when
// this returns.
int Run(const TOptions& o, bool& complete) {
  ProjectSettings settings;
  try {
    settings = PrepareProject(o.Project, o.Target);
    settings.SubFolders = settings.SubFolders || o.SubFolders;
  } catch (const Exception& e) {
    Say(o.Project + ": " + e.what());
    return 1;
  }
  Say("checking the pages of " + settings.PageFolder);
  std::unique_ptr<TCheckAlongside> alongside;
  try {
    if (!o.Check && !o.Strict && TEntryPrefetch::WorkerCount(o.Workers) > 1) {
      alongside = std::make_unique<TCheckAlongside>(settings);
    } else {
      const std::atomic<bool> never{false};
      TCheckResult check = CheckPages(settings, o.Workers, never);
      PrintCheck(settings, o, check);
      if (o.Check) return check.Problems.empty() ? 0 : kExitProblems;
      if (!check.Problems.empty() && o.Strict) {
        Say("nothing built: the pages have problems (--strict)");
        return 1;
      }
    }
  } catch (const std::exception& e) {
    Say(e.what());
    return 1;
  }

  TStartFormStore start;
  TConsoleBuildView view(settings.TargetFile);
  TInkfolioBuilder builder(view, [&] { return settings; }, [&] { return start.ViewerFileName(); });
  builder.InputFiles = {o.Project};
  builder.zip.Workers = o.Workers;
  builder.ProcessMessages = [] {
    if (int sig = InterruptSignal()) throw EUserCanceled("interrupted by " + SignalName(sig));
  };
  try {
    start.Load();
    builder.bcreateClick();
    builder.ticTimer();
  } catch (const std::exception& e) {
    Say(e.what());
    return 1;
  }
  builder.clicTimer();
  complete = true;
  int status = 0;
  if (alongside) {
    try {
      PrintCheck(settings, o, alongside->Result());
    } catch (const std::exception& e) {
      Say(e.what());  // a page the build could read but the check could not: told, not hidden
      status = 1;
    }
  }
  Say("wrote " + settings.TargetFile + " (" + IntToStr(builder.ViewerSize() + builder.ArchiveSize()) +
      " bytes: viewer " + IntToStr(builder.ViewerSize()) + ", archive " + IntToStr(builder.ArchiveSize()) + ")");
  return status;
}
}  // namespace

int main(int argc, char** argv) {
  TOptions options;
  int status = ParseArguments(argc, argv, options);
  if (status != 0) return status < 0 ? 0 : status;
  InstallInterruptFlag();
  bool complete = false;
  status = Run(options, complete);
  // A signal that came after the Inkfolio was in place changes nothing; any other ends the
  // program as the signal would have, after the clean-up.
  if (int sig = InterruptSignal(); sig && !complete) RaiseDefaultSignal(sig);
  return status;
}
