// The fault-injecting file layer of the tests.
#include "tests/support/FaultInjector.h"

#include <stdexcept>

// The one live injector; the static file functions reach its rules and records through it.
TFaultInjector* TFaultInjector::FActive = nullptr;

// FOps holds the static functions; FActive is set before the override goes in, so no call can
// reach them without an instance.
TFaultInjector::TFaultInjector() : FOps{Open, Read, Write, Close, Rename, Unlink} {
  if (FActive) throw std::logic_error("only one TFaultInjector at a time");
  FActive = this;
  FOverride = std::make_unique<TFileOpsOverride>(FOps);
}

TFaultInjector::~TFaultInjector() {
  // The override is removed before FActive is cleared, so no file call reaches the statics once
  // FActive is null.
  FOverride.reset();
  FActive = nullptr;
}

TFaultInjector& TFaultInjector::Add(const TFault& fault) {
  std::lock_guard<std::mutex> lock(FLock);
  // Rules are checked in the order added; the first that applies to a call wins.
  FRules.push_back({fault, 0});
  return *this;
}

int TFaultInjector::Calls(TFileOp op, const std::string& pathPart) const {
  std::lock_guard<std::mutex> lock(FLock);
  int n = 0;
  for (const TCall& c : FCalls)
    if (c.Op == op && c.Path.find(pathPart) != std::string::npos) ++n;
  return n;
}

int TFaultInjector::Fired() const {
  std::lock_guard<std::mutex> lock(FLock);
  return FFired;
}

const TFault* TFaultInjector::Decide(TFileOp op, const std::string& path, const std::string& otherPath) {
  std::lock_guard<std::mutex> lock(FLock);
  FCalls.push_back({op, otherPath.empty() ? path : path + " -> " + otherPath});
  const TFault* chosen = nullptr;
  for (TRule& r : FRules) {
    const TFault& f = r.Fault;
    if (f.Op != op) continue;
    // An empty PathPart matches every path, since find("") returns 0; a rename matches on either
    // of its paths.
    if (path.find(f.PathPart) == std::string::npos && otherPath.find(f.PathPart) == std::string::npos) continue;
    // Every matching rule counts the call even after an earlier rule was chosen, so each rule's
    // count stays true; with Nth 2 and Persistent, call 1 passes and calls 2 and 3 fail.
    ++r.Seen;
    if (!chosen && (r.Seen == f.Nth || (f.Persistent && r.Seen > f.Nth))) chosen = &f;
  }
  if (chosen) ++FFired;
  return chosen;
}

std::string TFaultInjector::PathOf(int fd) {
  std::lock_guard<std::mutex> lock(FLock);
  auto it = FPaths.find(fd);
  // A descriptor not opened through the injector has path "", which only rules without a PathPart
  // match.
  return it == FPaths.end() ? std::string() : it->second;
}

int TFaultInjector::Open(const char* path, int flags, mode_t mode) {
  // A failed open never reaches the real open, so no descriptor exists to record.
  if (const TFault* f = FActive->Decide(TFileOp::Open, path)) {
    errno = f->Errno;
    return -1;
  }
  int fd = PosixFileOps().Open(path, flags, mode);
  if (fd >= 0) {
    // Locked separately because Decide holds FLock only while it runs; std::mutex cannot be taken
    // twice.
    std::lock_guard<std::mutex> lock(FActive->FLock);
    FActive->FPaths[fd] = path;
  }
  return fd;
}

template <class TBuffer>
ssize_t TFaultInjector::Transfer(TFileOp op, int fd, TBuffer buffer, size_t count,
                                 ssize_t (*real)(int, TBuffer, size_t)) {
  if (const TFault* f = FActive->Decide(op, FActive->PathOf(fd))) {
    if (f->ShortBytes < 0) {
      errno = f->Errno;
      return -1;
    }
    // The real call still runs with the smaller count: with ShortBytes 10, a 4096-byte call moves
    // at most 10 bytes, and a 4-byte call is unchanged.
    if (size_t(f->ShortBytes) < count) count = size_t(f->ShortBytes);
  }
  return real(fd, buffer, count);
}

ssize_t TFaultInjector::Read(int fd, void* buffer, size_t count) {
  return Transfer(TFileOp::Read, fd, buffer, count, PosixFileOps().Read);
}

ssize_t TFaultInjector::Write(int fd, const void* buffer, size_t count) {
  return Transfer(TFileOp::Write, fd, buffer, count, PosixFileOps().Write);
}

int TFaultInjector::Close(int fd) {
  const TFault* f = FActive->Decide(TFileOp::Close, FActive->PathOf(fd));
  {
    std::lock_guard<std::mutex> lock(FActive->FLock);
    // The mapping is dropped before the real close, so a later open given the same number starts
    // with a fresh path.
    FActive->FPaths.erase(fd);
  }
  // The real close always runs, so a planned close fault still frees the descriptor.
  int rc = PosixFileOps().Close(fd);
  if (f) {
    errno = f->Errno;
    return -1;
  }
  return rc;
}

int TFaultInjector::Rename(const char* from, const char* to) {
  if (const TFault* f = FActive->Decide(TFileOp::Rename, from, to)) {
    errno = f->Errno;
    return -1;
  }
  return PosixFileOps().Rename(from, to);
}

int TFaultInjector::Unlink(const char* path) {
  if (const TFault* f = FActive->Decide(TFileOp::Unlink, path)) {
    errno = f->Errno;
    return -1;
  }
  return PosixFileOps().Unlink(path);
}
