// Protects the Deflate encoder: every stream inflates (zlib as the oracle) to the source at
// every level, the store-whole choice, the text/binary judgement, the level flags, refusals
// and errors passing through.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/Sha256.h"
#include "tests/support/TempDir.h"
#include "zip/Crc32.h"
#include "zip/Deflate.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Source and sink in memory. readChunk limits each read (0: as much as asked, -1: random
// sizes); xorKey changes every written byte in place, the way the writer encrypts.
class MemIO : public TDeflateIO {
public:
  explicit MemIO(const Bytes& source) : src(source) {}
  long ReadSource(uint8_t* buffer, size_t n) override {
    reads++;
    if (onRead) onRead(reads);
    size_t take = std::min(n, src.size() - pos);
    if (readChunk > 0) take = std::min(take, size_t(readChunk));
    if (readChunk < 0) take = std::min(take, size_t(1 + rng() % 700));
    std::copy(src.begin() + long(pos), src.begin() + long(pos + take), buffer);
    pos += take;
    return long(take);
  }
  void WriteBuffer(uint8_t* bytes, size_t n) override {
    writes++;
    if (onWrite) onWrite(writes);
    for (size_t i = 0; i < n; i++) {
      out.push_back(bytes[i]);
      bytes[i] ^= xorKey;
    }
  }
  const Bytes& src;
  size_t pos = 0;
  int readChunk = 0;
  uint8_t xorKey = 0;
  int reads = 0, writes = 0;
  std::function<void(int)> onRead, onWrite;
  std::mt19937 rng{99};
  Bytes out;
};

struct Compressed {
  TDeflateResult r;
  Bytes out;
};

Compressed Deflate(const Bytes& src, int level, int readChunk = 0, uint8_t xorKey = 0) {
  TDeflater deflater;
  MemIO io(src);
  io.readChunk = readChunk;
  io.xorKey = xorKey;
  Compressed c;
  c.r = deflater.Compress(level, io);
  c.out = io.out;
  return c;
}

// Raw inflate (no zlib header). Fails the test unless the stream ends exactly at the end of
// the data.
Bytes Inflate(const Bytes& in, size_t expectedSize) {
  z_stream zs{};
  EXPECT_EQ(inflateInit2(&zs, -15), Z_OK);
  Bytes out(expectedSize + 1);
  zs.next_in = const_cast<Bytef*>(in.data());
  zs.avail_in = uInt(in.size());
  zs.next_out = out.data();
  zs.avail_out = uInt(out.size());
  int rc = inflate(&zs, Z_FINISH);
  EXPECT_EQ(rc, Z_STREAM_END) << (zs.msg ? zs.msg : "");
  EXPECT_EQ(zs.avail_in, 0u) << "bytes after the final block";
  out.resize(zs.total_out);
  inflateEnd(&zs);
  return out;
}

Bytes ZlibRawDeflate(const Bytes& src, int level) {
  z_stream zs{};
  deflateInit2(&zs, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
  Bytes out(deflateBound(&zs, uLong(src.size())));
  zs.next_in = const_cast<Bytef*>(src.data());
  zs.avail_in = uInt(src.size());
  zs.next_out = out.data();
  zs.avail_out = uInt(out.size());
  deflate(&zs, Z_FINISH);
  out.resize(zs.total_out);
  deflateEnd(&zs);
  return out;
}

// ---- inputs ----

Bytes Random(size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  Bytes b(n);
  for (auto& x : b) x = uint8_t(rng());
  return b;
}

// Word salad with punctuation and line ends: text-like statistics and many medium matches.
Bytes Text(size_t n, unsigned seed) {
  static const char* words[] = {"the", "archive", "page", "folder", "viewer", "of", "and",
                                "a", "compressed", "window", "<p>", "</p>", "<a href=\"",
                                "index.html", "\">", "wizard", "password", "deflate", "is",
                                "browser", "image", "table", "<td>", "</td>", "to", "in"};
  std::mt19937 rng(seed);
  std::string s;
  while (s.size() < n) {
    s += words[rng() % (sizeof words / sizeof *words)];
    unsigned r = rng() % 16;
    s += r == 0 ? ".\r\n" : r == 1 ? ", " : " ";
  }
  return Bytes(s.begin(), s.begin() + long(n));
}

// Segments of text, noise, zero runs, counters and repeats of earlier data, so that blocks of
// every kind and matches at every distance occur.
Bytes Mixed(size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  Bytes b;
  b.reserve(n + 70000);
  while (b.size() < n) {
    size_t len = 1000 + rng() % 60000;
    switch (rng() % 5) {
      case 0: { Bytes t = Text(len, rng()); b.insert(b.end(), t.begin(), t.end()); break; }
      case 1: { Bytes t = Random(len / 4, rng()); b.insert(b.end(), t.begin(), t.end()); break; }
      case 2: b.insert(b.end(), len, uint8_t(rng())); break;
      case 3:
        for (size_t i = 0; i < len; i++) b.push_back(uint8_t((i >> 2) * 7 + (i & 3)));
        break;
      default: {
        if (b.size() < 100) break;
        size_t from = b.size() - 1 - rng() % std::min<size_t>(b.size() - 1, 40000);
        for (size_t i = 0; i < len && from + i < b.size(); i++) b.push_back(b[from + i]);
      }
    }
  }
  b.resize(n);
  return b;
}

// Few distinct symbols with many zero bytes: long matches everywhere, also right at the end of
// the input, where a match must not borrow bytes that are not part of it.
Bytes FewSymbols(size_t n, unsigned seed) {
  static const uint8_t symbols[] = {0, 0, 'a', 'b'};
  std::mt19937 rng(seed);
  Bytes b(n);
  for (auto& x : b) x = symbols[rng() % 4];
  return b;
}

Bytes AllByteValues() {
  Bytes b(256);
  for (int i = 0; i < 256; i++) b[size_t(i)] = uint8_t(i);
  return b;
}

struct Input {
  std::string name;
  Bytes data;
};

std::vector<Input> RoundTripInputs() {
  return {
      {"empty", {}},
      {"one byte", {'x'}},
      {"all 256 byte values", AllByteValues()},
      {"100000 zeros", Bytes(100000, 0)},
      {"64 KiB random", Random(65536, 1)},
      {"text 50 KB", Text(50000, 2)},
      {"text 32767", Text(32767, 3)},
      {"text 32768", Text(32768, 4)},
      {"text 32769", Text(32769, 5)},
      {"random 32768", Random(32768, 6)},
      {"text 65535", Text(65535, 7)},
      {"mixed 65536", Mixed(65536, 8)},
      {"text 65537", Text(65537, 9)},
      // The first slide happens once the position reaches 65274 with less than 262 ahead.
      {"text 65273", Text(65273, 10)},
      {"text 65274", Text(65274, 11)},
      {"text 65536 + 262", Text(65798, 12)},
      {"random 65536 + 262", Random(65798, 13)},
      {"mixed 2 MB", Mixed(2 << 20, 14)},
  };
}

void ExpectRoundTrip(const Bytes& src, const Compressed& c) {
  EXPECT_EQ(c.r.CompressedSize, c.out.size());
  EXPECT_EQ(c.r.UncompressedSize, src.size());
  EXPECT_EQ(c.r.Crc32, Crc32Of(src.data(), src.size()));
  if (c.r.Method == TDeflateResult::kMethodStored) {
    EXPECT_TRUE(c.out == src) << "a stored file is its own bytes";
  } else {
    ASSERT_EQ(c.r.Method, TDeflateResult::kMethodDeflated);
    EXPECT_TRUE(Inflate(c.out, src.size()) == src) << "inflates to other bytes";
  }
}

TEST(Deflate, EveryInputInflatesToItselfAtEveryLevel) {
  for (const Input& in : RoundTripInputs())
    for (int level = 0; level <= 9; level++) {
      SCOPED_TRACE(in.name + " at level " + std::to_string(level));
      ExpectRoundTrip(in.data, Deflate(in.data, level));
      // A stored block never grows by more than its 5 header bytes per 32 KiB.
      EXPECT_LE(Deflate(in.data, level).out.size(), in.data.size() + 5 * (in.data.size() / 32767 + 1));
    }
}

TEST(Deflate, OutputDoesNotDependOnHowTheSourceIsRead) {
  const Bytes src = Mixed(600000, 20);
  for (int level : {0, 1, 3, 4, 6, 9}) {
    SCOPED_TRACE("level " + std::to_string(level));
    Compressed whole = Deflate(src, level);
    Compressed pieces = Deflate(src, level, -1);
    EXPECT_TRUE(whole.out == pieces.out);
    EXPECT_EQ(pieces.r.Crc32, whole.r.Crc32);
    ExpectRoundTrip(src, pieces);
  }
}

// The writer encrypts each piece in place. Stored data must reach it as a copy: later matches
// point back into those bytes, so changing the encoder's own window would corrupt the entry.
TEST(Deflate, WriterMayChangeTheBytesItIsGiven) {
  Bytes src = Random(34000, 30);  // closes a first block, stored
  src.insert(src.end(), src.begin() + 10000, src.begin() + 30000);  // matches into it
  src.resize(src.size() + 3000, 'a');
  for (int level : {1, 6, 9}) {
    SCOPED_TRACE("level " + std::to_string(level));
    Compressed plain = Deflate(src, level);
    Compressed xored = Deflate(src, level, 0, 0x5A);
    EXPECT_TRUE(plain.out == xored.out);
    EXPECT_LT(plain.out.size(), 36000u);
    ExpectRoundTrip(src, xored);
  }
}

TEST(Deflate, ReusedDeflaterGivesTheSameOutputAsAFreshOne) {
  const Bytes a = Mixed(200000, 40), b = Text(70000, 41);
  TDeflater deflater;
  auto run = [&](const Bytes& src) {
    MemIO io(src);
    deflater.Compress(9, io);
    return io.out;
  };
  Bytes first = run(a);
  run(b);
  EXPECT_TRUE(run(a) == first);
  EXPECT_TRUE(Deflate(a, 9).out == first);
}

TEST(Deflate, EmptySourceIsStoredAsNothingAndCountsAsText) {
  for (int level = 0; level <= 9; level++) {
    Compressed c = Deflate({}, level);
    EXPECT_EQ(c.r.Method, TDeflateResult::kMethodStored) << level;
    EXPECT_EQ(c.r.CompressedSize, 0u) << level;
    EXPECT_EQ(c.r.InternalAttributes, 1) << level;
    EXPECT_EQ(c.r.Crc32, 0u) << level;
  }
}

TEST(Deflate, SmallRandomFileIsStoredWholeAndKeepsTheLevelFlag) {
  const Bytes src = Random(4000, 50);
  Compressed c = Deflate(src, 9);
  EXPECT_EQ(c.r.Method, TDeflateResult::kMethodStored);
  EXPECT_EQ(c.r.CompressedSize, src.size());
  EXPECT_TRUE(c.out == src);
  EXPECT_EQ(c.r.FlagBits, 2);
  EXPECT_EQ(c.r.InternalAttributes, 0);
}

// Only a file that still lies whole in the window can be stored whole. A larger random file
// is deflated with stored blocks: a few header bytes per block over its size.
TEST(Deflate, LargeRandomFileGoesOutInStoredBlocks) {
  const Bytes src = Random(65536, 51);
  for (int level : {0, 4, 9}) {
    Compressed c = Deflate(src, level);
    EXPECT_EQ(c.r.Method, TDeflateResult::kMethodDeflated) << level;
    EXPECT_LE(c.r.CompressedSize, src.size() + 15) << level;
    ExpectRoundTrip(src, c);
  }
}

TEST(Deflate, ZerosShrinkToAFewHundredBytes) {
  const Bytes src(100000, 0);
  Compressed c = Deflate(src, 9);
  EXPECT_EQ(c.r.Method, TDeflateResult::kMethodDeflated);
  EXPECT_LE(c.r.CompressedSize, 300u);
}

// A broken match finder or tree builder still produces valid streams; this catches it.
TEST(Deflate, CompressesAboutAsWellAsZlib) {
  const Bytes text = Text(300000, 60), mixed = Mixed(1 << 20, 61);
  for (const Bytes* src : {&text, &mixed})
    for (int level : {1, 6, 9}) {
      double ours = double(Deflate(*src, level).out.size());
      double zlib = double(ZlibRawDeflate(*src, level).size());
      EXPECT_LT(ours / zlib, 1.03) << "level " << level;
    }
}

TEST(Deflate, LevelSetsTheFlagBits) {
  const Bytes src = Text(20000, 70);
  const uint16_t expected[10] = {4, 4, 4, 0, 0, 0, 0, 0, 2, 2};
  for (int level = 0; level <= 9; level++)
    EXPECT_EQ(Deflate(src, level).r.FlagBits, expected[level]) << "level " << level;
}

// Judged on the literals of the first block: bytes 0-6 and 128-255 are binary, 7-127 text,
// and the data is binary when binary bytes exceed a quarter of the text bytes. Every case
// uses distinct byte values, so that all of them go out as literals.
TEST(Deflate, TextOrBinaryJudgement) {
  auto bytes = [](std::initializer_list<std::pair<int, int>> ranges) {
    Bytes b;
    for (auto [from, to] : ranges)
      for (int v = from; v <= to; v++) b.push_back(uint8_t(v));
    return b;
  };
  struct Case {
    const char* name;
    Bytes data;
    uint16_t expected;
  } cases[] = {
      {"7 and 127 are text", bytes({{7, 7}, {127, 127}, {8, 8}, {126, 126}, {0, 0}}), 1},
      {"6 and 128 are binary", bytes({{6, 6}, {128, 128}, {'a', 'd'}}), 0},
      {"100 text, 25 binary", bytes({{20, 119}, {130, 154}}), 1},
      {"100 text, 26 binary", bytes({{20, 119}, {130, 155}}), 0},
      {"only high bytes", bytes({{128, 255}}), 0},
      {"html text", Text(30000, 80), 1},
      {"random", Random(30000, 81), 0},
  };
  for (const Case& c : cases)
    for (int level : {0, 9})
      EXPECT_EQ(Deflate(c.data, level).r.InternalAttributes, c.expected) << c.name << " " << level;
}

// ---- recorded output ----
// The encoder's bytes at every level are pinned by SHA-256 digests in deflate-golden.txt, so
// that work on its speed cannot change a single output byte unnoticed. Lines are
// "name level method size digest", and for real files "source name size digest" first: when
// such a file differs on this machine, its cases are skipped rather than failed.
// INK_DEFLATE_GOLDEN_WRITE=FILE writes the current digests to FILE instead of checking them.

const char kGoldenFile[] = INK_SOURCE_DIR "/tests/zip/deflate-golden.txt";

Bytes ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string Digest(const Bytes& b) { return testsupport::Sha256Hex(b.data(), b.size()); }

struct GoldenInput {
  std::string name;
  Bytes data;
  bool real;  // read from the machine's files: compared only when its own digest matches
};

std::vector<GoldenInput> GoldenInputs() {
  std::vector<GoldenInput> in = {
      {"empty", {}, false},
      {"all-byte-values", AllByteValues(), false},
      {"zeros-100000", Bytes(100000, 0), false},
      {"random-70000", Random(70000, 101), false},
      {"text-300000", Text(300000, 102), false},
      {"mixed-2MiB", Mixed(2 << 20, 103), false},
      {"few-symbols-2607", FewSymbols(2607, 104), false},
      {"few-symbols-65181", FewSymbols(65181, 105), false},
      {"few-symbols-98261", FewSymbols(98261, 106), false},
  };
  for (const char* path : {"/usr/share/common-licenses/GPL-3", "/usr/include/zlib.h",
                           "/usr/lib/x86_64-linux-gnu/libfltk_gl.a"})
    in.push_back({path, ReadFile(path), true});
  return in;
}

TEST(Deflate, OutputMatchesTheRecordedDigestsAtEveryLevel) {
  std::map<std::string, std::string> expected;  // key -> rest of the line
  {
    std::ifstream golden(kGoldenFile);
    std::string line;
    while (std::getline(golden, line)) {
      if (line.empty() || line[0] == '#') continue;
      std::istringstream words(line);
      std::string a, b;
      words >> a >> b;
      std::string rest;
      std::getline(words, rest);
      expected[a + " " + b] = rest;
    }
  }
  const char* write = std::getenv("INK_DEFLATE_GOLDEN_WRITE");
  std::ostringstream out;
  out << "# SHA-256 of the raw Deflate output of DeflateTest's recorded inputs.\n"
         "# name level method size digest; source name size digest for files of the machine\n";
  for (const GoldenInput& in : GoldenInputs()) {
    SCOPED_TRACE(in.name);
    if (in.real) {
      std::string source = " " + std::to_string(in.data.size()) + " " + Digest(in.data);
      out << "source " << in.name << source << "\n";
      if (!write && expected["source " + in.name] != source) {
        std::cout << "[ SKIPPED  ] " << in.name << " differs on this machine\n";
        continue;
      }
    }
    for (int level = 0; level <= 9; level++) {
      Compressed c = Deflate(in.data, level);
      std::string got =
          " " + std::to_string(c.r.Method) + " " + std::to_string(c.out.size()) + " " + Digest(c.out);
      out << in.name << " " << level << got << "\n";
      if (!write) {
        EXPECT_EQ(got, expected[in.name + " " + std::to_string(level)]) << "level " << level;
      }
    }
  }
  if (write) {
    std::ofstream(write) << out.str();
    GTEST_SKIP() << "digests written to " << write;
  }
}

// ---- Info-ZIP as the oracle of the exact bytes ----

bool HaveZip() { return std::system("command -v zip >/dev/null 2>&1") == 0; }

// Method and data of each entry of an archive, in order, read through the local headers.
std::vector<std::pair<int, Bytes>> Payloads(const Bytes& zip) {
  std::vector<std::pair<int, Bytes>> entries;
  auto u16 = [&](size_t at) { return size_t(zip.at(at) | zip.at(at + 1) << 8); };
  size_t at = 0;
  while (at + 30 <= zip.size() && zip[at] == 'P' && zip[at + 1] == 'K' && zip[at + 2] == 3) {
    EXPECT_EQ(u16(at + 6) & 8, 0u) << "sizes in a data descriptor";
    size_t size = u16(at + 18) | u16(at + 20) << 16;
    size_t data = at + 30 + u16(at + 26) + u16(at + 28);
    entries.emplace_back(int(u16(at + 8)), Bytes(zip.begin() + long(data), zip.begin() + long(data + size)));
    at = data + size;
  }
  return entries;
}

// Levels 1-9 give the bytes of Info-ZIP's zip at the same level, also where a match reaches
// the last byte of the input: what lies in the window after it is not part of the file, and
// must not lengthen a match there (it decides between candidates of equal true length).
TEST(Deflate, SameBytesAsInfoZipAtEveryLevel) {
  if (!HaveZip()) GTEST_SKIP() << "Info-ZIP zip is not installed";
  std::vector<GoldenInput> inputs = {
      {"text", Text(300000, 110), false},
      {"mixed", Mixed(1 << 20, 111), false},
      {"random", Random(4000, 112), false},
      {"zeros", Bytes(70000, 0), false},
      {"gpl", ReadFile("/usr/share/common-licenses/GPL-3"), true},
  };
  for (size_t n : {1561, 2607, 32319, 65133, 65181, 65546, 97980, 98261})
    inputs.push_back({"few" + std::to_string(n), FewSymbols(n, unsigned(n)), false});
  TTempDir dir;
  std::string names;
  for (const GoldenInput& in : inputs) {
    dir.Write(in.name, std::string(in.data.begin(), in.data.end()));
    names += " " + in.name;
  }
  for (int level = 1; level <= 9; level++) {
    SCOPED_TRACE("level " + std::to_string(level));
    std::string archive = "z" + std::to_string(level) + ".zip";
    std::string cmd = "cd '" + dir.Path() + "' && zip -q -" + std::to_string(level) + " " + archive + names;
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    std::string zip = dir.Read(archive);
    auto theirs = Payloads(Bytes(zip.begin(), zip.end()));
    ASSERT_EQ(theirs.size(), inputs.size());
    for (size_t i = 0; i < inputs.size(); i++) {
      Compressed ours = Deflate(inputs[i].data, level);
      EXPECT_EQ(ours.r.Method, theirs[i].first) << inputs[i].name;
      EXPECT_TRUE(ours.out == theirs[i].second) << inputs[i].name;
    }
  }
}

TEST(Deflate, PackLevelOutsideZeroToNineIsRefusedBeforeAnyIO) {
  const Bytes src = Text(1000, 90);
  for (int level : {-1, 10, 255, -1000}) {
    TDeflater deflater;
    MemIO io(src);
    try {
      deflater.Compress(level, io);
      ADD_FAILURE() << "level " << level << " accepted";
    } catch (const EInvalidPackLevel& e) {
      EXPECT_EQ(std::string(e.what()), "Invalid compression level " + std::to_string(level) +
                                           ": PackLevel must be 0 to 9");
    }
    EXPECT_EQ(io.reads, 0);
    EXPECT_EQ(io.writes, 0);
  }
  EXPECT_NO_THROW(CheckPackLevel(0));
  EXPECT_NO_THROW(CheckPackLevel(9));
}

TEST(Deflate, ErrorsOfReadAndWritePassThroughUnchanged) {
  const Bytes src = Mixed(300000, 95);
  {
    MemIO io(src);
    io.onWrite = [](int n) {
      if (n == 3) throw EUserCanceled("User Aborted Operation");
    };
    TDeflater deflater;
    EXPECT_THROW(
        try { deflater.Compress(6, io); } catch (const EUserCanceled& e) {
          EXPECT_STREQ(e.what(), "User Aborted Operation");
          throw;
        },
        EUserCanceled);
  }
  {
    MemIO io(src);
    io.onRead = [](int n) {
      if (n == 4) throw EReadError(msg::ReadError);
    };
    TDeflater deflater;
    EXPECT_THROW(deflater.Compress(6, io), EReadError);
  }
}

TEST(Deflate, ReadReturningMoreThanAskedIsRefused) {
  struct Liar : TDeflateIO {
    long ReadSource(uint8_t*, size_t n) override { return long(n) + 1; }
    void WriteBuffer(uint8_t*, size_t) override {}
  } io;
  TDeflater deflater;
  EXPECT_THROW(deflater.Compress(6, io), EDeflateError);
}

}  // namespace

namespace {

// Skewed frequencies (Fibonacci) give a Huffman tree deeper than Deflate allows; the lengths
// must be cut to the limit and still fill the code space exactly (a complete prefix code), or
// inflaters reject the block. Real files reach this path only rarely.
TEST(DeflateTrees, CodeLengthsStayWithinTheLimitAndFormACompleteCode) {
  struct Case {
    const char* name;
    size_t symbols;
    int maxLength;
  } cases[] = {{"literal/length tree", 30, 15}, {"distance tree", 30, 15},
               {"code-length tree", 19, 7},     {"no cut needed", 8, 15}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint32_t> freq(c.symbols);
    uint32_t a = 1, b = 1;
    for (size_t i = 0; i < freq.size(); i++) {
      freq[freq.size() - 1 - i] = a;  // most frequent first, as for literal 0 or length 3
      uint32_t next = a + b;
      a = b;
      b = next;
    }
    std::vector<int> len = deflate_internal::HuffmanCodeLengths(freq, c.maxLength);
    ASSERT_EQ(len.size(), freq.size());
    uint64_t kraft = 0;  // sum of 2^(max - len): a complete code fills 2^max exactly
    for (size_t i = 0; i < len.size(); i++) {
      ASSERT_GE(len[i], 1);
      ASSERT_LE(len[i], c.maxLength);
      kraft += uint64_t(1) << (c.maxLength - len[i]);
      if (i > 0) {
        EXPECT_GE(len[i], len[i - 1]) << "a rarer symbol got a shorter code";
      }
    }
    EXPECT_EQ(kraft, uint64_t(1) << c.maxLength);
  }
}

TEST(DeflateTrees, SmallTreesGetTwoCodes) {
  using deflate_internal::HuffmanCodeLengths;
  EXPECT_EQ(HuffmanCodeLengths({0, 0, 0, 0}, 15), (std::vector<int>{1, 1, 0, 0}));
  EXPECT_EQ(HuffmanCodeLengths({0, 0, 0, 9}, 15), (std::vector<int>{1, 0, 0, 1}));
  EXPECT_EQ(HuffmanCodeLengths({0, 9, 0, 0}, 15), (std::vector<int>{0, 1, 1, 0}));
  EXPECT_EQ(HuffmanCodeLengths({8, 4, 2, 1, 1}, 15), (std::vector<int>{1, 2, 3, 4, 4}));
}

}  // namespace
