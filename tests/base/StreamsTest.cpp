// Protects the file and memory streams and the stream copy.
#include <gtest/gtest.h>

#include "base/Exceptions.h"
#include "base/FileSystem.h"
#include "base/Streams.h"
#include "tests/support/TempDir.h"

TEST(Streams, FileOpenErrorsCarryThePath) {
  TTempDir dir;
  try {
    TFileStream f(dir / "missing", fmOpenRead);
    FAIL();
  } catch (const EFOpenError& e) {
    // The message is French and ends with the full path that failed.
    EXPECT_EQ(std::string(e.what()), "Ne peut ouvrir le fichier " + (dir / "missing"));
  }
  EXPECT_THROW(TFileStream(dir / "no/such/folder", fmCreate), EFCreateError);
  // Opening a folder for reading is refused as an open error rather than read as empty.
  EXPECT_THROW(TFileStream(dir.Path(), fmOpenRead), EFOpenError) << "a folder is not a file";
}

TEST(Streams, CopyFromWholeSourceAndCount) {
  TTempDir dir;
  std::string data(200000, 'x');
  for (size_t i = 0; i < data.size(); ++i) data[i] = char(i * 7);
  dir.Write("src", data);
  {
    TFileStream dst(dir / "dst", fmCreate);
    dst.WriteBuffer("head", 4);
    TFileStream src(dir / "src", fmOpenRead | fmShareDenyNone);
    src.Seek(100, soFromBeginning);
    // A count of 0 rewinds the source and copies all of it, ignoring the position 100 set above.
    // It returns the number of bytes copied, and the four bytes already in dst stay ahead of them.
    EXPECT_EQ(dst.CopyFrom(src, 0), int64_t(data.size()));  // 0: from the start, all of it
  }
  EXPECT_EQ(dir.Read("dst"), "head" + data);

  TMemoryStream m;
  TFileStream src(dir / "src", fmOpenRead);
  src.Seek(10, soFromBeginning);
  // A nonzero count copies from the current position, here bytes 10 to 14.
  m.CopyFrom(src, 5);
  EXPECT_EQ(std::string(m.Bytes().begin(), m.Bytes().end()), data.substr(10, 5));
  src.Seek(-2, soFromEnd);
  // Only 2 bytes remain after seeking 2 back from the end, so asking for 5 raises instead of
  // copying short.
  EXPECT_THROW(m.CopyFrom(src, 5), EReadError) << "source ends early";
}

TEST(Streams, MemoryStreamSeeksAndGrows) {
  TMemoryStream m;
  m.WriteBuffer("abcdef", 6);
  // Seek returns the new position: 6 - 2 = 4.
  EXPECT_EQ(m.Seek(-2, soFromEnd), 4);
  char two[2];
  m.ReadBuffer(two, 2);
  EXPECT_EQ(std::string(two, 2), "ef");
  // Read at the end returns 0, while ReadBuffer below raises when it cannot fill its buffer.
  EXPECT_EQ(m.Read(two, 2), 0);
  EXPECT_THROW(m.ReadBuffer(two, 1), EReadError);
  m.Seek(10, soFromBeginning);
  m.WriteBuffer("z", 1);
  // Writing at 10, past the 6-byte end, grows the stream to 10 + 1 = 11.
  EXPECT_EQ(m.GetSize(), 11);
}

TEST(FileSystem, ExclusiveCreateNeverReusesAnEntry) {
  TTempDir dir;
  dir.Write("taken", "x");
  EXPECT_EQ(FileCreateExclusive(dir / "taken"), INVALID_HANDLE_VALUE);
  THandle h = FileCreateExclusive(dir / "fresh");
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  FileClose(h);
  // The new file is made readable and writable by its owner only.
  EXPECT_EQ(FileGetMode(dir / "fresh"), 0600);
}

TEST(FileSystem, ChDirRaisesInputOutputError) {
  EXPECT_THROW(ChDir("/no/such/folder/here"), EInOutError);
}
