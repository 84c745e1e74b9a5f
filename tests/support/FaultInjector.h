// Test-only faults of the file layer: makes the Nth open, read, write, close, rename or unlink
// (optionally only on paths holding a given text) fail with an errno, or move fewer bytes.
#pragma once
#include <cerrno>
#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "base/FileOps.h"

enum class TFileOp { Open, Read, Write, Close, Rename, Unlink };

// One planned fault. Calls of Op on a path containing PathPart ("" for any) are counted from
// 1; the Nth fails with Errno (and every later one when Persistent). A read or write call is
// made short instead of failing when ShortBytes >= 0: it moves at most that many bytes.
struct TFault {
  TFault(TFileOp op, int nth, int err, std::string pathPart = "", bool persistent = false)
      : Op(op), Nth(nth), Errno(err), PathPart(std::move(pathPart)), Persistent(persistent) {}
  static TFault Short(TFileOp op, int nth, long bytes, std::string pathPart = "") {
    TFault f(op, nth, 0, std::move(pathPart));
    f.ShortBytes = bytes;
    return f;
  }
  TFileOp Op;
  int Nth;
  int Errno;
  std::string PathPart;
  bool Persistent;
  long ShortBytes = -1;
};

// Installs itself as the file layer for its lifetime (one at a time) and restores the
// previous layer when it goes. Reads, writes and closes know their path from the open that
// made the descriptor. A failing close still releases the descriptor, like Linux does.
class TFaultInjector {
public:
  TFaultInjector();
  ~TFaultInjector();
  TFaultInjector(const TFaultInjector&) = delete;
  TFaultInjector& operator=(const TFaultInjector&) = delete;

  TFaultInjector& Add(const TFault& fault);
  // The Nth call of op on a path holding pathPart fails with err.
  TFaultInjector& FailNth(TFileOp op, int nth, int err, const std::string& pathPart = "") {
    return Add(TFault(op, nth, err, pathPart));
  }
  // The Nth read or write on such a path moves at most bytes bytes.
  TFaultInjector& ShortNth(TFileOp op, int nth, long bytes, const std::string& pathPart = "") {
    return Add(TFault::Short(op, nth, bytes, pathPart));
  }
  // How many calls of op on a path holding pathPart were made (failed ones included).
  int Calls(TFileOp op, const std::string& pathPart = "") const;
  // How many planned faults have happened.
  int Fired() const;

private:
  struct TRule {
    TFault Fault;
    int Seen = 0;
  };
  struct TCall {
    TFileOp Op;
    std::string Path;
  };
  // The rule that applies to this call, nullptr when the call goes through; counts the call.
  const TFault* Decide(TFileOp op, const std::string& path, const std::string& otherPath = "");
  std::string PathOf(int fd);

  // A read or write, failed or cut short when a fault says so.
  template <class TBuffer>
  static ssize_t Transfer(TFileOp op, int fd, TBuffer buffer, size_t count,
                          ssize_t (*real)(int, TBuffer, size_t));
  static int Open(const char* path, int flags, mode_t mode);
  static ssize_t Read(int fd, void* buffer, size_t count);
  static ssize_t Write(int fd, const void* buffer, size_t count);
  static int Close(int fd);
  static int Rename(const char* from, const char* to);
  static int Unlink(const char* path);

  static TFaultInjector* FActive;
  mutable std::mutex FLock;
  std::vector<TRule> FRules;
  std::vector<TCall> FCalls;
  std::map<int, std::string> FPaths;  // open descriptors
  int FFired = 0;
  TFileOps FOps;
  std::unique_ptr<TFileOpsOverride> FOverride;
};
