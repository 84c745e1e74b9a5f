// Protects the file layer's seam: the table of system calls is used by every file operation,
// the test layer is removed again, and the streams report what the system reports (failed
// writes and closes) while completing short reads and writes.
#include <gtest/gtest.h>

#include "base/Exceptions.h"
#include "base/FileOps.h"
#include "base/FileSystem.h"
#include "base/Streams.h"
#include "tests/support/FaultInjector.h"
#include "tests/support/TempDir.h"

namespace {

// A TFaultInjector puts its own table of system calls in place while it lives and counts each call
// by operation and path. No fault is added here, so every operation succeeds and only the counts
// are checked.
TEST(FileOps, EveryOperationGoesThroughTheTableUntilTheOverrideEnds) {
  TTempDir dir;
  const std::string a = dir / "a", b = dir / "b";
  {
    TFaultInjector faults;
    WriteFileBytes(a, std::string("bytes"));
    EXPECT_EQ(ReadFileBytes(a).size(), 5u);
    EXPECT_TRUE(RenameFile(a, b));
    EXPECT_TRUE(DeleteFile(b));
    // Two opens under the folder: one to write a and one to read it back.
    EXPECT_EQ(faults.Calls(TFileOp::Open, dir.Path()), 2);
    EXPECT_EQ(faults.Calls(TFileOp::Write, "/a"), 1);
    // Reading is only required to take at least one call, so this count is a lower bound.
    EXPECT_GE(faults.Calls(TFileOp::Read, "/a"), 1);
    EXPECT_EQ(faults.Calls(TFileOp::Close, "/a"), 2);
    // A rename is counted under its source and target joined by " -> ".
    EXPECT_EQ(faults.Calls(TFileOp::Rename, "/a -> " + b), 1);
    EXPECT_EQ(faults.Calls(TFileOp::Unlink, "/b"), 1);
  }
  // Once the injector is gone, the table in use must be the POSIX one again.
  EXPECT_EQ(&FileOps(), &PosixFileOps()) << "the real calls are back";
}

TEST(FileOps, FailuresReachTheCallerWithTheirErrno) {
  TTempDir dir;
  const std::string kept = dir.Write("kept", "old");
  struct Case {
    const char* name;
    TFault fault;
    std::function<void()> run;
  } cases[] = {
      {"open", {TFileOp::Open, 1, EMFILE, "new"},
       [&] { EXPECT_THROW(WriteFileBytes(dir / "new", std::string("x")), EFCreateError); }},
      {"write", {TFileOp::Write, 1, ENOSPC, "new"},
       [&] { EXPECT_THROW(WriteFileBytes(dir / "new", std::string("x")), EWriteError); }},
      {"close after writing", {TFileOp::Close, 1, EIO, "new"},
       [&] { EXPECT_THROW(WriteFileBytes(dir / "new", std::string("x")), EWriteError); }},
      {"read", {TFileOp::Read, 1, EIO, "kept"}, [&] { EXPECT_THROW(ReadFileBytes(kept), EReadError); }},
      {"rename", {TFileOp::Rename, 1, EXDEV, "kept"}, [&] { EXPECT_FALSE(RenameFile(kept, dir / "x")); }},
      {"unlink", {TFileOp::Unlink, 1, EBUSY, "kept"}, [&] { EXPECT_FALSE(DeleteFile(kept)); }},
      {"close of a handle", {TFileOp::Close, 1, EIO, "kept"},
       [&] { EXPECT_FALSE(FileClose(FileOpen(kept, fmOpenRead))); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TFaultInjector faults;
    faults.Add(c.fault);
    // errno is cleared first so that a value left by an earlier case cannot satisfy the check
    // below.
    errno = 0;
    c.run();
    EXPECT_EQ(faults.Fired(), 1);
    // errno is checked only for the operations that answer with false; the others report by
    // throwing.
    if (c.fault.Op == TFileOp::Rename || c.fault.Op == TFileOp::Unlink || c.fault.Op == TFileOp::Close) {
      EXPECT_EQ(errno, c.fault.Errno);
    }
  }
  // None of the failed operations may have altered kept, which still holds its three bytes.
  EXPECT_EQ(ReadFileBytes(kept).size(), 3u) << "the faults changed nothing";
}

TEST(FileOps, OnlyTheNthCallOnAMatchingPathFails) {
  TTempDir dir;
  TFaultInjector faults;
  // Only the third write on a path matching "target" fails. Writes at i = 1 and 2 succeed, i = 3
  // returns -1 and i = 4 writes again, so the fault fires once and not from then on. Writes to
  // other are never counted.
  faults.FailNth(TFileOp::Write, 3, EIO, "target");
  THandle other = FileCreate(dir / "other");
  THandle target = FileCreate(dir / "target");
  for (int i = 1; i <= 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(FileWrite(other, "x", 1), 1) << "another file is never hit";
    EXPECT_EQ(FileWrite(target, "x", 1), i == 3 ? -1 : 1);
  }
  EXPECT_TRUE(FileClose(other));
  EXPECT_TRUE(FileClose(target));
}

// The system may move fewer bytes than asked; the file layer goes on until all are moved.
TEST(FileOps, ShortReadsAndWritesAreCompleted) {
  TTempDir dir;
  std::string data(100000, '\0');
  // 31 is odd, so the byte pattern repeats only every 256 positions. A chunk written at a wrong
  // offset therefore shows in the comparison unless the shift is a multiple of 256.
  for (size_t i = 0; i < data.size(); ++i) data[i] = char(i * 31);
  TFaultInjector faults;
  faults.ShortNth(TFileOp::Write, 1, 1000, "data").ShortNth(TFileOp::Write, 2, 1, "data");
  faults.ShortNth(TFileOp::Read, 1, 7, "data");
  WriteFileBytes(dir / "data", data);
  EXPECT_EQ(ReadFileBytes(dir / "data"), std::vector<uint8_t>(data.begin(), data.end()));
  EXPECT_EQ(faults.Fired(), 3);
  // After writes of 1000 bytes and 1 byte, the remaining 98,999 bytes need at least one more
  // write, hence three or more.
  EXPECT_GE(faults.Calls(TFileOp::Write, "data"), 3);
}

}  // namespace
