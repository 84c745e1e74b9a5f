// Programs started with posix_spawn, waited for with waitpid; signal-time clean-up.
#include "platform/Process.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

pid_t StartProcess(const std::string& program, const std::vector<std::string>& arguments,
                   int* error) {
  std::vector<std::string> words;
  words.push_back(program);
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (auto& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);

  // The child starts with the default signal actions and an empty signal mask.
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t all, none;
  sigfillset(&all);
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&attr, &all);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  pid_t pid = -1;
  int rc = posix_spawnp(&pid, program.c_str(), nullptr, &attr, argv.data(), environ);
  posix_spawnattr_destroy(&attr);
  if (rc != 0) {
    if (error) *error = rc;
    return -1;
  }
  return pid;
}

void SetProcessNiceness(pid_t pid, int niceness) {
  setpriority(PRIO_PROCESS, id_t(pid), niceness);
}

namespace {
volatile sig_atomic_t gTerminationSignal = 0;
char gCleanupFolder[4096];

TProcessExit ExitOf(int status) {
  TProcessExit e;
  e.Ended = true;
  e.Normal = WIFEXITED(status);
  e.Status = e.Normal ? WEXITSTATUS(status) : WTERMSIG(status);
  return e;
}

// Async-signal-safe: raw directory reads and unlinkat.
constexpr int kMaxRemoveDepth = 40;  // deeper than any folder the archive writer packs

// Empties the open folder fd: files and links are unlinked (never followed), sub-folders are
// emptied and removed in turn. Passes repeat while they remove something, since removing
// entries while reading the folder may hide others. Async-signal-safe.
void EmptyFolderAt(int fd, int depth) {
  for (bool removed = true; removed;) {
    removed = false;
    lseek(fd, 0, SEEK_SET);
    alignas(8) char buf[2048];
    for (;;) {
      long n = syscall(SYS_getdents64, fd, buf, sizeof buf);
      if (n <= 0) break;
      for (long off = 0; off < n;) {
        // struct linux_dirent64: ino (8), off (8), reclen (2), type (1), name.
        unsigned short reclen;
        memcpy(&reclen, buf + off + 16, sizeof reclen);
        const char* name = buf + off + 19;
        off += reclen;
        if (strcmp(name, ".") == 0 || strcmp(name, "..") == 0) continue;
        if (unlinkat(fd, name, 0) == 0) {
          removed = true;
          continue;
        }
        if (errno != EISDIR || depth >= kMaxRemoveDepth) continue;
        int sub = openat(fd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (sub < 0) continue;
        EmptyFolderAt(sub, depth + 1);
        close(sub);
        if (unlinkat(fd, name, AT_REMOVEDIR) == 0) removed = true;
      }
    }
  }
}

bool RemoveFolderRaw(const char* folder) {
  if (!folder[0]) return true;
  int fd = open(folder, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd >= 0) {
    EmptyFolderAt(fd, 0);
    close(fd);
  }
  return rmdir(folder) == 0 || errno == ENOENT;
}

void OnTerminationSignal(int sig) {
  gTerminationSignal = sig;
  int saved = errno;
  RemoveFolderRaw(gCleanupFolder);
  errno = saved;
  signal(sig, SIG_DFL);
  raise(sig);
}
}  // namespace

TProcessExit WaitProcess(pid_t pid) {
  int status = 0;
  for (;;) {
    pid_t r = waitpid(pid, &status, 0);
    if (r == pid) return ExitOf(status);
    if (r < 0 && errno == EINTR && !gTerminationSignal) continue;
    return TProcessExit{};
  }
}

TProcessExit PollProcess(pid_t pid) {
  int status = 0;
  pid_t r;
  do {
    r = waitpid(pid, &status, WNOHANG);
  } while (r < 0 && errno == EINTR);
  if (r == pid) return ExitOf(status);
  if (r < 0) {  // not our child (already reaped): count it as ended
    TProcessExit e;
    e.Ended = true;
    return e;
  }
  return TProcessExit{};
}

std::string FindProgramInPath(const std::string& name) {
  if (name.empty()) return "";
  if (name.find('/') != std::string::npos) return access(name.c_str(), X_OK) == 0 ? name : "";
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
  size_t pos = 0;
  while (pos <= dirs.size()) {
    size_t end = dirs.find(':', pos);
    if (end == std::string::npos) end = dirs.size();
    std::string dir = dirs.substr(pos, end - pos);
    pos = end + 1;
    if (dir.empty()) dir = ".";
    std::string candidate = dir + "/" + name;
    struct stat st;
    if (stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
        access(candidate.c_str(), X_OK) == 0)
      return candidate;
  }
  return "";
}

std::string OwnExecutablePath() {
  char buf[4096];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return "";
  return std::string(buf, size_t(n));
}

void InstallTerminationCleanup() {
  struct sigaction sa;
  memset(&sa, 0, sizeof sa);
  sa.sa_handler = OnTerminationSignal;
  sigfillset(&sa.sa_mask);  // no second signal while the folder is being removed
  for (int sig : {SIGTERM, SIGHUP, SIGINT}) sigaction(sig, &sa, nullptr);
}

void SetTerminationCleanupFolder(const std::string& folder) {
  // Block the signals while the path changes, so the handler never sees half of it.
  sigset_t set, old;
  sigemptyset(&set);
  for (int sig : {SIGTERM, SIGHUP, SIGINT}) sigaddset(&set, sig);
  sigprocmask(SIG_BLOCK, &set, &old);
  size_t n = folder.size() < sizeof gCleanupFolder ? folder.size() : 0;
  memcpy(gCleanupFolder, folder.data(), n);
  gCleanupFolder[n] = 0;
  sigprocmask(SIG_SETMASK, &old, nullptr);
}

bool TerminationRequested() { return gTerminationSignal != 0; }

bool RemoveFolderAndFiles(const std::string& folder) {
  if (folder.empty()) return false;
  return RemoveFolderRaw(folder.c_str());
}
