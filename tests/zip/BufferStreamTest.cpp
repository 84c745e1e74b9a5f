// Protects TS_BufferStream and TLFNFileStream: the logical position in every state, the seek
// origins and errors, putback, writes after reads, flushing, and failed writes being seen.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "base/Exceptions.h"
#include "base/FileSystem.h"
#include "base/Streams.h"
#include "tests/support/TempDir.h"
#include "zip/BufferStream.h"

namespace {

// Byte i is i*31 + i/256, cut to 8 bits. The i/256 term keeps the sequence from repeating every
// 256 bytes, so a read from a wrong offset shows: byte 0 is 0, but byte 256 is 7937 mod 256 = 1.
std::vector<uint8_t> Pattern(size_t n) {
  std::vector<uint8_t> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = uint8_t(i * 31 + i / 256);
  return v;
}

std::string Str(const std::vector<uint8_t>& v) { return std::string(v.begin(), v.end()); }

// A memory stream that takes at most Room more bytes, then refuses the rest.
class TFullStream : public TMemoryStream {
public:
  explicit TFullStream(long room) : Room(room) {}
  // n is the count clamped to the room left. With Room 3 and a count of 6, three bytes are written
  // and 3 is returned; every later call writes nothing and returns 0.
  long Write(const void* buffer, long count) override {
    long n = std::max(0L, std::min(count, Room));
    Room -= n;
    return n > 0 ? TMemoryStream::Write(buffer, n) : 0;
  }
  long Room;
};

// Returns the message of an EStreamError thrown by f, or a marker string when none is thrown.
// Other exceptions propagate.
std::string ErrorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const EStreamError& e) {
    return e.what();
  }
  return "(no EStreamError)";
}

}  // namespace

TEST(BufferStream, CurrentPositionInEveryStateMovesNoData) {
  TMemoryStream mem(Pattern(20000));
  TS_BufferStream s(mem);
  EXPECT_EQ(s.Seek(0, soFromCurrent), 0);
  EXPECT_EQ(s.State(), TS_BufferStream::bsNeither);

  uint8_t buf[10];
  ASSERT_EQ(s.Read(buf, 10), 10);
  // The underlying position is noted after the read-ahead, to prove that asking for the position
  // does not move it.
  int64_t under = mem.GetPosition();
  EXPECT_EQ(s.Seek(0, soFromCurrent), 10);
  EXPECT_EQ(s.GetPosition(), 10);
  EXPECT_EQ(s.State(), TS_BufferStream::bsReading) << "read-ahead kept";
  EXPECT_EQ(mem.GetPosition(), under);

  s.Seek(100, soFromBeginning);
  ASSERT_EQ(s.Write("abcde", 5), 5);
  EXPECT_EQ(s.Seek(0, soFromCurrent), 105);
  EXPECT_EQ(s.State(), TS_BufferStream::bsWriting) << "pending bytes kept";
  // The byte at 100 still holds the pattern, because the five written bytes are only pending.
  // Pattern(101)[100] equals Pattern(20000)[100].
  EXPECT_EQ(mem.Bytes()[100], Pattern(101)[100]) << "nothing written yet";
}

TEST(BufferStream, OriginsFromEveryState) {
  const std::vector<uint8_t> data = Pattern(20000);
  struct Setup {
    const char* name;
    std::function<void(TS_BufferStream&)> run;
    int64_t position;  // logical position afterwards
  };
  const Setup setups[] = {
      {"fresh", [](TS_BufferStream&) {}, 0},
      {"after reading", [](TS_BufferStream& s) { uint8_t b[300]; s.Read(b, 300); }, 300},
      {"while writing", [&](TS_BufferStream& s) { s.Write(data.data(), 7); }, 7},  // same bytes
  };
  struct Target {
    int64_t offset;
    int origin;
    int64_t relative;  // expected = relative + offset, or size - |offset| from the end
  };
  for (const auto& setup : setups) {
    for (Target t : {Target{1234, 0, 0}, Target{-5, 1, 1}, Target{9000, 1, 1},
                     Target{10, 2, 2}, Target{-10, 2, 2}, Target{0, 2, 2}}) {
      SCOPED_TRACE(std::string(setup.name) + " offset " + std::to_string(t.offset) + " origin " +
                   std::to_string(t.origin));
      TMemoryStream mem(data);
      TS_BufferStream s(mem);
      setup.run(s);
      int64_t expected = t.relative == 0   ? t.offset
                         : t.relative == 1 ? setup.position + t.offset
                                           : int64_t(data.size()) - std::abs(t.offset);
      // Only "fresh" with -5 from the current position gives a negative target (0 - 5), which must
      // throw.
      if (expected < 0) {
        EXPECT_THROW(s.Seek(t.offset, t.origin), EStreamError) << "before the start";
        continue;
      }
      EXPECT_EQ(s.Seek(t.offset, t.origin), expected);
      EXPECT_EQ(s.Seek(0, soFromCurrent), expected);
      uint8_t b = 0;
      if (expected < int64_t(data.size())) {
        ASSERT_EQ(s.Read(&b, 1), 1);
        EXPECT_EQ(b, data[size_t(expected)]);
      } else {
        EXPECT_EQ(s.Read(&b, 1), 0);
      }
    }
  }
}

TEST(BufferStream, SizeCountsPendingWritesPastTheEnd) {
  TMemoryStream mem(Pattern(100));
  TS_BufferStream s(mem);
  // The ten bytes are pending past the old end, yet GetSize counts them, and -4 from the end gives
  // 110 - 4 = 106.
  s.Seek(0, soFromEnd);
  s.Write("0123456789", 10);
  EXPECT_EQ(s.GetSize(), 110);
  EXPECT_EQ(s.Seek(-4, soFromEnd), 106);
  uint8_t b[4];
  ASSERT_EQ(s.Read(b, 4), 4) << "reading flushes the pending bytes first";
  EXPECT_EQ(std::string(b, b + 4), "6789");
}

TEST(BufferStream, SeekErrors) {
  TMemoryStream mem(Pattern(100));
  TS_BufferStream s(mem);
  EXPECT_EQ(ErrorOf([&] { s.Seek(0, 3); }), "Invalid seek origin (3)");
  EXPECT_EQ(ErrorOf([&] { s.Seek(5, -1); }), "Invalid seek origin (-1)");
  EXPECT_EQ(ErrorOf([&] { s.Seek(-1, soFromBeginning); }), "Seek error");
  EXPECT_EQ(ErrorOf([&] { s.Seek(-1, soFromCurrent); }), "Seek error");
  // Failed seeks leave the position where it was.
  EXPECT_EQ(s.Seek(0, soFromCurrent), 0);

  TFullStream full(3);
  TS_BufferStream w(full);
  // The write reports 6 because all six bytes are buffered. The seek must flush them, only 3 fit,
  // and the seek fails.
  ASSERT_EQ(w.Write("abcdef", 6), 6);
  EXPECT_EQ(ErrorOf([&] { w.Seek(0, soFromBeginning); }), "Seek error")
      << "pending bytes that cannot be written";
}

TEST(BufferStream, Putback) {
  TMemoryStream mem(std::vector<uint8_t>{'a', 'b', 'c'});
  TS_BufferStream s(mem);
  EXPECT_EQ(ErrorOf([&] { s.Putback('x'); }), "Putback overflow") << "nothing read yet";

  uint8_t b[3];
  ASSERT_EQ(s.Read(b, 2), 2);
  s.Putback('X');
  s.Putback('Y');
  // Two put-back bytes undo the two reads, so the position is 0 again.
  EXPECT_EQ(s.GetPosition(), 0);
  EXPECT_EQ(ErrorOf([&] { s.Putback('Z'); }), "Putback overflow") << "back at the buffer start";
  ASSERT_EQ(s.Read(b, 3), 3);
  // The last byte put back is read first, followed by the untouched 'c'.
  EXPECT_EQ(std::string(b, b + 3), "YXc");

  EXPECT_EQ(s.Read(b, 1), 0) << "at the end";
  s.Putback('!');
  ASSERT_EQ(s.Read(b, 1), 1) << "a putback still works at the end";
  EXPECT_EQ(b[0], '!');

  s.Seek(1, soFromBeginning);
  EXPECT_EQ(ErrorOf([&] { s.Putback('x'); }), "Putback overflow") << "a seek empties the buffer";
  // Q is written at logical position 1, over 'b', as the final Flush shows.
  s.Write("Q", 1);
  EXPECT_EQ(ErrorOf([&] { s.Putback('x'); }), "Putback overflow") << "written bytes are not read";
  s.Flush();
  EXPECT_EQ(Str(mem.Bytes()), "aQc");
}

TEST(BufferStream, WriteAfterReadsContinuesAtTheLogicalPosition) {
  TMemoryStream mem(Pattern(20000));
  std::vector<uint8_t> expected = Pattern(20000);
  {
    TS_BufferStream s(mem);
    uint8_t b[10];
    // The existing comment notes the buffer reads 8192 bytes ahead.
    ASSERT_EQ(s.Read(b, 10), 10);  // the buffer has read 8192 bytes ahead
    // The write lands at logical position 10, not where the underlying stream stands after the
    // read-ahead.
    ASSERT_EQ(s.Write("abc", 3), 3);
    EXPECT_EQ(s.GetPosition(), 13);
    ASSERT_EQ(s.Read(b, 2), 2);
    // Reading after the write continues from position 13 of the original data.
    EXPECT_EQ(b[0], expected[13]);
    s.Close();
  }
  std::copy_n("abc", 3, expected.begin() + 10);
  EXPECT_EQ(mem.Bytes(), expected);
}

TEST(BufferStream, MatchesAPlainStreamOverRandomOperations) {
  std::mt19937 rng(12345);
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    TMemoryStream model(Pattern(30000)), mem(Pattern(30000));
    TS_BufferStream s(mem);
    std::vector<uint8_t> a(20000), b(20000);
    for (int op = 0; op < 200; ++op) {
      // Most sizes are under 300; about a quarter reach up to 19999, past the 8192-byte buffer.
      long n = long(rng() % (rng() % 4 == 0 ? 20000 : 300));
      switch (rng() % 4) {
        case 0: {
          long got = s.Read(a.data(), n);
          ASSERT_EQ(got, model.Read(b.data(), n));
          ASSERT_TRUE(std::equal(a.begin(), a.begin() + got, b.begin()));
          break;
        }
        case 1:
          for (long i = 0; i < n; ++i) a[size_t(i)] = uint8_t(rng());
          ASSERT_EQ(s.Write(a.data(), n), model.Write(a.data(), n));
          break;
        case 2: {
          int64_t size = model.GetSize();
          int origin = int(rng() % 3);
          // Each offset keeps the target within [0, size]. From the start it is 0..size, from the
          // current position it goes back at most to 0, and from the end it goes back at most to
          // 0.
          int64_t offset = origin == 0 ? int64_t(rng() % uint64_t(size + 1))
                           : origin == 1 ? -int64_t(rng() % uint64_t(model.GetPosition() + 1))
                                         : -int64_t(rng() % uint64_t(size + 1));
          ASSERT_EQ(s.Seek(offset, origin), model.Seek(offset, origin));
          break;
        }
        default:
          ASSERT_EQ(s.GetSize(), model.GetSize());
          ASSERT_EQ(s.GetPosition(), model.GetPosition());
      }
    }
    // Close flushes pending bytes before the underlying bytes are compared with the model.
    s.Close();
    EXPECT_EQ(mem.Bytes(), model.Bytes());
  }
}

TEST(BufferStream, HooksAndFlushOnDestroy) {
  TMemoryStream mem(Pattern(20000));
  int refills = 0, flushes = 0;
  {
    TS_BufferStream s(mem);
    s.OnRefill = [&] { ++refills; };
    s.OnFlush = [&] { ++flushes; };
    std::vector<uint8_t> buf(20000);
    ASSERT_EQ(s.Read(buf.data(), 20000), 20000);
    // 20000 bytes from 8192-byte fills take 8192 + 8192 + 3616, which is 3 refills.
    EXPECT_EQ(refills, 3);
    s.Seek(0, soFromBeginning);
    ASSERT_EQ(s.Write(buf.data(), 20000), 20000);
    // Two full buffers (16384 bytes) are flushed; the last 3616 bytes stay pending.
    EXPECT_EQ(flushes, 2) << "one per full buffer";
    s.Write("tail", 4);
  }
  // Destruction flushes the 3616 pending bytes plus "tail" as one third flush, giving 20004 bytes.
  EXPECT_EQ(flushes, 3) << "the last bytes are flushed on destroy";
  EXPECT_EQ(mem.GetSize(), 20004);
  EXPECT_EQ(Str(mem.Bytes()).substr(20000), "tail");
}

TEST(BufferStream, FailedWritesAreReported) {
  {
    TFullStream full(100);
    TS_BufferStream s(full);
    std::vector<uint8_t> data = Pattern(10000);
    EXPECT_EQ(s.Write(data.data(), 10000), 100) << "only what the full buffer's flush wrote";
    // WriteBuffer turns the short write into EWriteError.
    EXPECT_THROW(s.WriteBuffer(data.data(), 10000), EWriteError);
  }
  {
    TFullStream full(10);
    TS_BufferStream s(full);
    // Close must flush the 16 buffered bytes; only 10 fit, so it throws, and those 10 are kept.
    ASSERT_EQ(s.Write("0123456789ABCDEF", 16), 16);  // buffered: not known yet
    EXPECT_THROW(s.Close(), EWriteError);
    EXPECT_EQ(Str(full.Bytes()), "0123456789");
  }
  {
    TFullStream full(0);
    TS_BufferStream s(full);
    s.Write("lost", 4);
    uint8_t b;
    // A read first flushes the pending bytes, and that failing flush is what throws.
    EXPECT_THROW(s.Read(&b, 1), EWriteError);
  }
  {
    TFullStream full(0);
    auto s = std::make_unique<TS_BufferStream>(full);
    s->Write("lost", 4);
    // The destructor's failed flush is swallowed rather than thrown.
    EXPECT_NO_THROW(s.reset()) << "a destructor does not throw";
  }
}

TEST(LFNFileStream, WritesAndReadsAFile) {
  TTempDir dir;
  std::vector<uint8_t> data = Pattern(50000);
  {
    TLFNFileStream out(dir / "out.bin", fmCreate);
    EXPECT_NE(out.Handle(), INVALID_HANDLE_VALUE);
    // Chunks of 777 bytes do not divide 50000, so the last chunk is 50000 - 64*777 = 272 bytes.
    for (size_t pos = 0; pos < data.size(); pos += 777)
      out.WriteBuffer(data.data() + pos, long(std::min<size_t>(777, data.size() - pos)));
    out.Seek(4, soFromBeginning);  // rewrite a field, as a header update does
    out.WriteBuffer("HEAD", 4);
    out.Close();
    // Close resets Handle to INVALID_HANDLE_VALUE, and a later Write throws.
    EXPECT_EQ(out.Handle(), INVALID_HANDLE_VALUE);
    EXPECT_THROW(out.Write("x", 1), EStreamError) << "closed";
  }
  std::copy_n("HEAD", 4, data.begin() + 4);
  TLFNFileStream in(dir / "out.bin", fmOpenRead | fmShareDenyNone);
  EXPECT_EQ(in.GetSize(), int64_t(data.size()));
  std::vector<uint8_t> back(data.size());
  in.ReadBuffer(back.data(), long(back.size()));
  EXPECT_EQ(back, data);
  EXPECT_EQ(in.FileName(), dir / "out.bin");
}

TEST(LFNFileStream, OpenErrorsAndAFullDevice) {
  TTempDir dir;
  EXPECT_THROW(TLFNFileStream(dir / "missing", fmOpenRead), EFOpenError);
  EXPECT_THROW(TLFNFileStream(dir / "no/folder/x", fmCreate), EFCreateError);
  // On Linux, /dev/full accepts writes at open but fails each of them with no space left.
  if (!FileExists("/dev/full") && access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
  TLFNFileStream full("/dev/full", fmOpenWrite);
  // The 4 bytes are reported as written because they are buffered; the failure shows only when
  // Close writes them out.
  ASSERT_EQ(full.Write("data", 4), 4);
  EXPECT_THROW(full.Close(), EWriteError) << "the final write failed: no space left";
}
