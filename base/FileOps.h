// The table of system calls beneath the file layer (base/FileSystem.cpp): every open, read,
// write, close, rename and unlink of the file streams, the archive writer, the copier, the
// build and the extraction goes through it, so tests can make a chosen call fail.
#pragma once
#include <sys/types.h>

// The calls, with the POSIX signatures and the POSIX way of failing (-1 and errno).
// How tests use it: a TFileOpsOverride installs a table whose functions fail the Nth write,
// close, ... and restores the previous table when it goes; tests/support/FaultInjector.h
// builds such tables. Nothing else swaps the table.
struct TFileOps {
  int (*Open)(const char* path, int flags, mode_t mode);
  ssize_t (*Read)(int fd, void* buffer, size_t count);
  ssize_t (*Write)(int fd, const void* buffer, size_t count);
  int (*Close)(int fd);
  int (*Rename)(const char* from, const char* to);
  int (*Unlink)(const char* path);
};

// The table in use: the real system calls unless a test has installed another.
const TFileOps& FileOps();
// The real system calls.
const TFileOps& PosixFileOps();

// Puts ops in use for its lifetime; the table must outlive it. Overrides nest.
class TFileOpsOverride {
public:
  explicit TFileOpsOverride(const TFileOps& ops);
  ~TFileOpsOverride();
  TFileOpsOverride(const TFileOpsOverride&) = delete;
  TFileOpsOverride& operator=(const TFileOpsOverride&) = delete;

private:
  const TFileOps* FPrevious;
};
