// Protects the inflater: zlib's streams of every level and strategy decode to their source,
// hand-built edge streams match zlib's verdict, damaged and cut streams are refused cleanly.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "base/Streams.h"
#include "zip/Inflate.h"

namespace {

using Bytes = std::vector<uint8_t>;

// ---- zlib as the oracle -------------------------------------------------------------------

Bytes ZlibDeflateRaw(const Bytes& data, int level, int strategy = Z_DEFAULT_STRATEGY) {
  // Window bits of -15 make zlib write raw Deflate, with no zlib header or checksum, which is the
  // form the inflater reads.
  z_stream z{};
  EXPECT_EQ(deflateInit2(&z, level, Z_DEFLATED, -15, 8, strategy), Z_OK);
  // deflateBound plus slack lets a single Z_FINISH call finish the stream, which the check below
  // relies on.
  Bytes out(deflateBound(&z, uLong(data.size())) + 16);
  z.next_in = const_cast<Bytef*>(data.data());
  z.avail_in = uInt(data.size());
  z.next_out = out.data();
  z.avail_out = uInt(out.size());
  EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
  // total_out trims the buffer to the bytes actually written.
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

// zlib's verdict on a raw stream: true and the output when it reaches the final block's end.
bool ZlibInflateRaw(const Bytes& in, Bytes* out) {
  z_stream z{};
  // Raw mode, matching ZlibDeflateRaw.
  inflateInit2(&z, -15);
  z.next_in = const_cast<Bytef*>(in.data());
  z.avail_in = uInt(in.size());
  Bytes buf(1 << 16);
  int rc;
  do {
    z.next_out = buf.data();
    z.avail_out = uInt(buf.size());
    // Z_OK means progress with more to do. Z_STREAM_END, a data error, or Z_BUF_ERROR when input
    // runs out ends the loop, and only Z_STREAM_END counts as acceptance; output is kept even for
    // a refused stream.
    rc = inflate(&z, Z_NO_FLUSH);
    out->insert(out->end(), buf.data(), buf.data() + (buf.size() - z.avail_out));
  } while (rc == Z_OK);
  inflateEnd(&z);
  return rc == Z_STREAM_END;
}

// ---- our decoder, fed in pieces -----------------------------------------------------------

struct TDecoded {
  Bytes Out;
  // Result holds the counts the inflater reports; LargestPiece is the biggest single chunk handed
  // to the sink.
  TInflateResult Result;
  size_t LargestPiece = 0;
};

// Feeds the stream piece bytes per source call (0: as much as asked; -1: random sizes).
TDecoded Decode(const Bytes& in, long piece = 0, uint64_t limit = kNoInputLimit) {
  TDecoded d;
  size_t pos = 0;
  // A fixed seed makes the random piece sizes of -1 the same on every run.
  std::mt19937 rng(5);
  TInflater inflater;
  d.Result = inflater.Inflate(
      [&](uint8_t* buf, size_t n) {
        // Piece 0 gives as much as asked, a positive piece caps each call, and -1 draws 1 to 40
        // bytes. Clamping to in.size() - pos makes the source return 0 once the input is used up.
        size_t want = piece > 0 ? size_t(piece) : piece < 0 ? 1 + rng() % 40 : n;
        n = std::min({n, want, in.size() - pos});
        std::memcpy(buf, in.data() + pos, n);
        pos += n;
        return n;
      },
      [&](const uint8_t* p, size_t n) {
        d.Out.insert(d.Out.end(), p, p + n);
        d.LargestPiece = std::max(d.LargestPiece, n);
      },
      limit);
  return d;
}

// ---- test data ----------------------------------------------------------------------------

// Text-like bytes: words of a small vocabulary, so matches near and far abound.
Bytes Text(size_t size, unsigned seed) {
  static const char* words[] = {"the ",   "archive ", "page ",  "viewer ", "<html>",  "</p>\n",
                                "deflate ", "window ", "of ",    "and ",    "\r\n",    "folder ",
                                "browser ", "1999 ",   "zip ",   "entry ",  "<a href=\"", "\"> "};
  std::mt19937 rng(seed);
  Bytes out;
  while (out.size() < size) {
    // Picks one of the 18 words by modulo.
    const char* w = words[rng() % (sizeof words / sizeof *words)];
    out.insert(out.end(), w, w + std::strlen(w));
  }
  // The last word may overshoot, so the result is cut to the exact size.
  out.resize(size);
  return out;
}

Bytes Random(size_t size, unsigned seed) {
  std::mt19937 rng(seed);
  Bytes out(size);
  // Each byte is the low eight bits of a draw.
  for (auto& b : out) b = uint8_t(rng());
  return out;
}

// Text, incompressible stretches, long runs and repeats from far back, in turn.
Bytes Mixed(size_t size, unsigned seed) {
  std::mt19937 rng(seed);
  Bytes out;
  while (out.size() < size) {
    // Each turn appends text of up to 20000 bytes, random bytes up to 5000, a run of one byte
    // value up to 3000, or a copy.
    switch (rng() % 4) {
      case 0: { Bytes t = Text(1 + rng() % 20000, rng()); out.insert(out.end(), t.begin(), t.end()); break; }
      case 1: { Bytes r = Random(1 + rng() % 5000, rng()); out.insert(out.end(), r.begin(), r.end()); break; }
      case 2: out.insert(out.end(), 1 + rng() % 3000, uint8_t(rng())); break;
      default:
        // A copy needs history; while the output is 100 bytes or less, this turn adds nothing and
        // the loop draws again.
        if (out.size() > 100) {
          size_t back = 1 + rng() % std::min<size_t>(out.size(), 40000);
          size_t len = 1 + rng() % 2000, from = out.size() - back;
          // Bytes are pushed one at a time, so when len exceeds back the copy reads bytes it has
          // just written, as an overlapping Deflate match does. back reaches 40000, beyond the 32
          // KiB window.
          for (size_t i = 0; i < len; ++i) out.push_back(out[from + i]);
        }
    }
  }
  out.resize(size);
  return out;
}

// ---- hand-built streams -------------------------------------------------------------------

// Writes a raw Deflate stream bit by bit, so tests can say exactly what a stream holds.
class TBitWriter {
public:
  // Plain values go least significant bit first: Bits(5, 3) emits 1, 0, 1.
  void Bits(uint32_t value, unsigned n) {
    for (unsigned i = 0; i < n; ++i) Bit((value >> i) & 1);
  }
  // Huffman codes go most significant bit first.
  void Code(uint32_t code, unsigned len) {
    for (unsigned i = len; i-- > 0;) Bit((code >> i) & 1);
  }
  void Header(bool final, unsigned type) {
    Bits(final, 1);
    Bits(type, 2);
  }
  void FixedLit(unsigned sym) {
    // Literal/length symbols 0..143 take 8 bits from 0x30, 144..255 take 9, 256..279 take 7, and
    // 280 on take 8. For example, 'a' (97) goes out as 0x30 + 97 = 0x91 in 8 bits.
    if (sym < 144) Code(0x30 + sym, 8);
    else if (sym < 256) Code(0x190 + sym - 144, 9);
    else if (sym < 280) Code(sym - 256, 7);
    else Code(0xC0 + sym - 280, 8);
  }
  // A fixed distance code is the symbol itself in five bits.
  void FixedDist(unsigned sym) { Code(sym, 5); }
  // Pads with zero bits up to the byte boundary, which a stored block needs before its LEN field.
  void AlignToByte() {
    while (FBit) Bit(0);
  }
  void Byte(uint8_t b) { Bits(b, 8); }
  Bytes Done() {
    // A final partial byte is padded with zeros.
    AlignToByte();
    return FOut;
  }

private:
  void Bit(unsigned b) {
    // Each new byte starts zero-filled, and FBit wraps at 8, so the next bit opens a new byte.
    if (FBit == 0) FOut.push_back(0);
    FOut.back() |= uint8_t(b << FBit);
    FBit = (FBit + 1) & 7;
  }
  Bytes FOut;
  unsigned FBit = 0;
};

// Canonical codes of a set of lengths, as RFC 1951 assigns them.
std::vector<uint32_t> Canonical(const std::vector<uint8_t>& lens) {
  unsigned count[16] = {}, next[16] = {};
  for (auto l : lens) count[l]++;
  // Length 0 marks an unused symbol; zeroing its count keeps unused symbols from shifting the
  // codes.
  count[0] = 0;
  // The first code of each length follows the last code of the shorter length, doubled. For
  // lengths {2, 1, 3, 3}, next[1] = 0, next[2] = 2 and next[3] = 6, so the symbols get 10, 0, 110
  // and 111.
  for (unsigned len = 1, code = 0; len < 16; ++len) next[len] = code = (code + count[len - 1]) << 1;
  std::vector<uint32_t> codes(lens.size());
  // Symbols of equal length take consecutive codes in symbol order.
  for (size_t s = 0; s < lens.size(); ++s)
    if (lens[s]) codes[s] = next[lens[s]]++;
  return codes;
}

// The fixed order in which the header sends the 19 code-length lengths.
constexpr unsigned kCodeLenOrder[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};

// A dynamic block: its header sends the lengths through the code-length code clLens, using the
// repeat codes 16, 17 and 18 for runs wherever clLens gives them a code. The default
// code-length code gives symbols 0..15 four bits each and no repeats.
struct TDynamic {
  std::vector<uint8_t> Lit, Dist;
  std::vector<uint32_t> LitCodes, DistCodes;
  void Header(TBitWriter& w, bool final, std::vector<uint8_t> clLens = {}) {
    if (clLens.empty()) {
      // Sixteen four-bit codes fill the code space exactly: 16/16 = 1.
      clLens.assign(19, 4);
      clLens[16] = clLens[17] = clLens[18] = 0;
    }
    w.Header(final, 2);
    // HLIT and HDIST carry the counts less 257 and less 1, so a 286-symbol Lit sends 29.
    w.Bits(unsigned(Lit.size() - 257), 5);
    w.Bits(unsigned(Dist.size() - 1), 5);
    // HCLEN of 15 sends all 19 code-length lengths, zero ones included.
    w.Bits(15, 4);
    for (unsigned i = 0; i < 19; ++i) w.Bits(clLens[kCodeLenOrder[i]], 3);
    // The codes come from clLens, just as the decoder derives them from the lengths just sent.
    auto cl = Canonical(clLens);
    auto put = [&](unsigned sym) { w.Code(cl[sym], clLens[sym]); };
    std::vector<uint8_t> all = Lit;
    // Lit and Dist go out as one sequence, so a run may cross from the last literal/length lengths
    // into the first distance lengths.
    all.insert(all.end(), Dist.begin(), Dist.end());
    for (size_t i = 0; i < all.size();) {
      size_t run = 1;
      while (i + run < all.size() && all[i + run] == all[i]) ++run;
      // Zero runs of 11 to 138 go as 18 with seven extra bits, zero runs of 3 to 10 as 17 with
      // three, and 3 to 6 repeats of the previous length as 16 with two. A repeat symbol without a
      // code in clLens falls back to plain lengths. In the repeat-code case, Lit[284], Lit[285]
      // and Dist[0] form a zero run of 3, sent as 17 with extra bits 0.
      if (all[i] == 0 && run >= 11 && clLens[18]) {
        run = std::min<size_t>(run, 138);
        put(18);
        w.Bits(unsigned(run - 11), 7);
      } else if (all[i] == 0 && run >= 3 && clLens[17]) {
        run = std::min<size_t>(run, 10);
        put(17);
        w.Bits(unsigned(run - 3), 3);
      } else if (i > 0 && all[i] == all[i - 1] && run >= 3 && clLens[16]) {
        run = std::min<size_t>(run, 6);
        put(16);
        w.Bits(unsigned(run - 3), 2);
      } else {
        // Run resets to 1, so only the single length just sent is consumed.
        run = 1;
        put(all[i]);
      }
      i += run;
    }
    // The data codes exist only after Header runs, and Sym and DistSym depend on them.
    LitCodes = Canonical(Lit);
    DistCodes = Canonical(Dist);
  }
  void Sym(TBitWriter& w, unsigned s) { w.Code(LitCodes[s], Lit[s]); }
  void DistSym(TBitWriter& w, unsigned s) { w.Code(DistCodes[s], Dist[s]); }
};

// All 286 literal/length symbols: 226 of 8 bits and 60 of 9 make a complete code
// (226/256 + 60/512 = 1); distCodes distance codes of 5 bits.
TDynamic PlainDynamic(unsigned distCodes) {
  TDynamic d;
  d.Lit.assign(286, 9);
  std::fill(d.Lit.begin(), d.Lit.begin() + 226, 8);
  d.Dist.assign(distCodes, 5);
  return d;
}

struct TVerdict {
  // Ok once decoding finishes; Truncated only for a premature end; Message keeps what() of either
  // refusal.
  bool Ok = false;
  bool Truncated = false;
  std::string Message;
  Bytes Out;
};

TVerdict Judge(const Bytes& stream, long piece = 0) {
  TVerdict v;
  // EInflateTruncated is caught first, so a premature end is marked Truncated; any other
  // EInflateError only records its message.
  try {
    v.Out = Decode(stream, piece).Out;
    v.Ok = true;
  } catch (const EInflateTruncated& e) {
    v.Truncated = true;
    v.Message = e.what();
  } catch (const EInflateError& e) {
    v.Message = e.what();
  }
  return v;
}

// ---- tests --------------------------------------------------------------------------------

TEST(Inflate, EveryLevelAndStrategyOfZlibDecodesToTheSource) {
  // Level 0 gives stored blocks, Z_FIXED uses only the fixed code, Z_HUFFMAN_ONLY makes no
  // matches, and Z_RLE matches only at distance 1, so the inflater meets each block and match
  // shape.
  const Bytes data = Mixed(300000, 1);
  struct Strategy { const char* name; int value; };
  const Strategy strategies[] = {{"default", Z_DEFAULT_STRATEGY}, {"filtered", Z_FILTERED},
                                 {"huffman only", Z_HUFFMAN_ONLY}, {"rle", Z_RLE},
                                 {"fixed", Z_FIXED}};
  for (const auto& s : strategies)
    for (int level = 0; level <= 9; ++level) {
      SCOPED_TRACE(std::string(s.name) + " level " + std::to_string(level));
      Bytes z = ZlibDeflateRaw(data, level, s.value);
      TDecoded d = Decode(z);
      ASSERT_TRUE(d.Out == data);
      // The whole stream must be used, not a byte more or less.
      EXPECT_EQ(d.Result.InputUsed, z.size());
      EXPECT_EQ(d.Result.OutputSize, data.size());
      EXPECT_TRUE(d.Result.FinalBlockEnded);
    }
}

TEST(Inflate, SmallAndSpecialInputsFromZlib) {
  struct Case { const char* name; Bytes data; };
  // Each input is compressed at levels 0, 1, 6 and 9. The last case repeats 40000 random bytes
  // from 40000 back, beyond the 32 KiB window, so the encoder must send them again as literals or
  // stored data.
  const Case cases[] = {
      {"empty", {}},
      {"one byte", {'x'}},
      {"run of 100000 (length 258, distance 1)", Bytes(100000, 'a')},
      {"random 70000 (stored blocks)", Random(70000, 2)},
      {"mixed 3 MB crossing many windows", Mixed(3 << 20, 3)},
      {"random block repeated 40000 back", [] {
         Bytes r = Random(40000, 4);
         Bytes out = r;
         out.insert(out.end(), r.begin(), r.end());
         return out;
       }()},
  };
  for (const auto& c : cases)
    for (int level : {0, 1, 6, 9}) {
      SCOPED_TRACE(std::string(c.name) + " level " + std::to_string(level));
      Bytes z = ZlibDeflateRaw(c.data, level);
      TDecoded d = Decode(z);
      ASSERT_TRUE(d.Out == c.data);
      EXPECT_EQ(d.Result.InputUsed, z.size());
      // Bounds each piece the decoder hands to the sink, however long the stream is.
      EXPECT_LE(d.LargestPiece, size_t(160 * 1024 + 258));
    }
}

TEST(Inflate, InputInAnyPiecesGivesTheSameOutput) {
  Bytes data = Mixed(200000, 6);
  for (int level : {0, 1, 9}) {
    Bytes z = ZlibDeflateRaw(data, level);
    // One-byte and odd piece sizes make codes and block headers straddle source calls; -1 gives
    // seeded random sizes.
    for (long piece : {1L, 3L, 7L, 8L, 9L, -1L}) {
      SCOPED_TRACE("level " + std::to_string(level) + " piece " + std::to_string(piece));
      TDecoded d = Decode(z, piece);
      ASSERT_TRUE(d.Out == data);
      EXPECT_EQ(d.Result.InputUsed, z.size());
    }
  }
}

TEST(Inflate, InputLimitBoundsTheReadAndTrailingBytesAreLeft) {
  Bytes data = Text(50000, 7);
  Bytes z = ZlibDeflateRaw(data, 6);
  Bytes withTail = z;
  // Bytes after the stream, which must not count as used.
  const char tail[] = "PK\x03\x04 the next entry follows";
  withTail.insert(withTail.end(), tail, tail + sizeof tail);

  // Unbounded: the stream ends where the final block does; read-ahead stays in the source.
  TDecoded d = Decode(withTail);
  EXPECT_TRUE(d.Out == data);
  EXPECT_EQ(d.Result.InputUsed, z.size());
  // InputRead may exceed InputUsed: reading ahead is allowed, but consuming is not.
  EXPECT_LE(d.Result.InputRead, withTail.size());

  // Bounded to the exact size: never reads past it.
  d = Decode(withTail, 0, z.size());
  EXPECT_TRUE(d.Out == data);
  EXPECT_EQ(d.Result.InputRead, z.size());

  // Bounded one byte short: premature end, even though more bytes exist.
  EXPECT_THROW(Decode(withTail, 0, z.size() - 1), EInflateTruncated);
  // A limit of 0 gives no input at all.
  EXPECT_THROW(Decode(withTail, 0, 0), EInflateTruncated);
}

TEST(Inflate, EveryCutOfAStreamIsAPrematureEnd) {
  // Stored, fixed and dynamic blocks in one stream, cut after every byte.
  z_stream z{};
  ASSERT_EQ(deflateInit2(&z, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY), Z_OK);
  // The buffer has room for the whole output of the three parts; total_out trims it afterwards.
  Bytes stream(20000);
  z.next_out = stream.data();
  z.avail_out = uInt(stream.size());
  Bytes source;
  auto feed = [&](const Bytes& part, int strategy, int level, int flush) {
    // deflateParams switches level and strategy between parts: level 0 makes a stored block and
    // Z_FIXED a fixed one. Z_FULL_FLUSH closes each block before the next part starts.
    deflateParams(&z, level, strategy);
    z.next_in = const_cast<Bytef*>(part.data());
    z.avail_in = uInt(part.size());
    deflate(&z, flush);
    source.insert(source.end(), part.begin(), part.end());
  };
  feed(Random(300, 8), Z_DEFAULT_STRATEGY, 0, Z_FULL_FLUSH);
  feed(Text(400, 9), Z_FIXED, 6, Z_FULL_FLUSH);
  feed(Text(3000, 10), Z_DEFAULT_STRATEGY, 9, Z_FINISH);
  stream.resize(z.total_out);
  deflateEnd(&z);
  ASSERT_TRUE(Decode(stream).Out == source);

  // Cuts run from empty input to one byte short of the end; each one, fed whole or byte by byte,
  // must report a premature end, never success or another error.
  for (size_t cut = 0; cut < stream.size(); ++cut) {
    SCOPED_TRACE("cut at " + std::to_string(cut));
    Bytes part(stream.begin(), stream.begin() + long(cut));
    for (long piece : {0L, 1L}) {
      try {
        Decode(part, piece);
        ADD_FAILURE() << "a cut stream decoded";
      } catch (const EInflateTruncated& e) {
        EXPECT_STREQ(e.what(), "Invalid Deflate stream: premature end of input");
      }
    }
  }
}

// Hand-built streams that zlib accepts: the edges of the format that its encoder rarely or
// never produces.
TEST(Inflate, EdgeStreamsDecodeAsZlibDecodesThem) {
  struct Case { const char* name; Bytes stream; };
  std::vector<Case> cases;
  // 32768 random bytes fill the whole window, so the longest distance has real data to copy.
  const Bytes head = Random(32768, 11);

  {  // distance 32768 with length 258, right after a 32 KiB stored block
    TBitWriter w;
    // Two non-final stored blocks of 16384 bytes; after each header the writer aligns to a byte,
    // then writes LEN and its ones' complement NLEN.
    for (size_t at = 0; at < head.size(); at += 16384) {
      w.Header(false, 0);
      w.AlignToByte();
      w.Bits(16384, 16);
      w.Bits(~16384u & 0xFFFF, 16);
      for (size_t i = 0; i < 16384; ++i) w.Byte(head[at + i]);
    }
    w.Header(true, 1);
    w.FixedLit(285);
    w.FixedDist(29);
    // Distance code 29 has base 24577 and 13 extra bits, so 8191 gives 24577 + 8191 = 32768,
    // pointing at head's first byte; symbol 285 is length 258.
    w.Bits(32768 - 24577, 13);
    w.FixedLit(256);
    cases.push_back({"distance 32768, length 258", w.Done()});
  }
  {  // length 258 also written as code 284 with all five extra bits set
    TBitWriter w;
    w.Header(true, 1);
    w.FixedLit('z');
    w.FixedLit(284);
    // Code 284 has base 227 and five extra bits, so 227 + 31 = 258. Copied from distance 1 (code
    // 0), this gives 258 more 'z' after the first.
    w.Bits(31, 5);
    w.FixedDist(0);
    w.FixedLit(256);
    cases.push_back({"length 258 as code 284 + 31", w.Done()});
  }
  {  // empty stored block, empty fixed block, then a final empty dynamic-free stored block
    TBitWriter w;
    w.Header(false, 0);
    w.AlignToByte();
    // LEN 0 with NLEN 0xFFFF makes a stored block without data.
    w.Bits(0, 16);
    w.Bits(0xFFFF, 16);
    w.Header(false, 1);
    w.FixedLit(256);
    w.Header(true, 0);
    w.AlignToByte();
    w.Bits(0, 16);
    w.Bits(0xFFFF, 16);
    cases.push_back({"empty stored and fixed blocks", w.Done()});
  }
  {  // a dynamic block with no distance codes at all: literals only
    TDynamic d = PlainDynamic(1);
    // HDIST 0 sends a single distance length, and it is zero, so no distance code exists.
    d.Dist = {0};
    TBitWriter w;
    d.Header(w, true);
    for (char c : std::string("literals only")) d.Sym(w, uint8_t(c));
    d.Sym(w, 256);
    cases.push_back({"no distance codes", w.Done()});
  }
  {  // a dynamic block with a single distance code of one bit
    TDynamic d = PlainDynamic(1);
    // Only distance code 1 has a length. After "ab", copying 8 bytes from 2 back repeats the pair,
    // giving "ababababab".
    d.Dist = {0, 1};
    TBitWriter w;
    d.Header(w, true);
    d.Sym(w, 'a');
    d.Sym(w, 'b');
    d.Sym(w, 257 + 5);  // length 8
    d.DistSym(w, 1);    // distance 2
    d.Sym(w, 256);
    cases.push_back({"single one-bit distance code", w.Done()});
  }
  {  // a literal/length code with a single one-bit code: end of block only
    TDynamic d;
    // Of 257 literal/length lengths, only end of block has a code, so this non-final dynamic block
    // is empty and the fixed block after it carries the data.
    d.Lit.assign(257, 0);
    d.Lit[256] = 1;
    d.Dist = {0};
    TBitWriter w;
    d.Header(w, false);
    d.Sym(w, 256);
    w.Header(true, 1);
    w.FixedLit('!');
    w.FixedLit(256);
    cases.push_back({"single one-bit literal/length code", w.Done()});
  }
  {  // runs sent with repeat codes, a zero run crossing from literal/length to distance
    TDynamic d;
    d.Lit.assign(286, 9);  // 228 of 8 bits, 56 of 9, two unused: complete
    std::fill(d.Lit.begin(), d.Lit.begin() + 228, 8);
    d.Lit[284] = d.Lit[285] = 0;
    d.Dist = {0, 1, 1};
    std::vector<uint8_t> cl(19, 0);
    // Eight 3-bit codes fill the code-length code (8/8) for lengths 0, 1, 5, 8 and 9 and the three
    // repeat codes, so Header sends runs with 16, 17 and 18.
    for (unsigned s : {0u, 1u, 5u, 8u, 9u, 16u, 17u, 18u}) cl[s] = 3;
    TBitWriter w;
    d.Header(w, true, cl);
    d.Sym(w, 'q');
    d.Sym(w, 'r');
    d.Sym(w, 257);    // length 3
    d.DistSym(w, 1);  // distance 2
    d.Sym(w, 256);
    cases.push_back({"repeat codes, a run across both sets", w.Done()});
  }

  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes expected;
    // zlib must accept each fixture before our output is compared with its output.
    ASSERT_TRUE(ZlibInflateRaw(c.stream, &expected)) << "zlib refuses the fixture";
    TVerdict v = Judge(c.stream);
    ASSERT_TRUE(v.Ok) << v.Message;
    EXPECT_TRUE(v.Out == expected);
  }
  // The distance-32768 stream ends with the first 258 bytes of its head.
  Bytes out = Judge(cases[0].stream).Out;
  // The output is 32768 stored bytes plus one 258-byte match.
  ASSERT_EQ(out.size(), 32768u + 258u);
  EXPECT_TRUE(std::equal(out.begin() + 32768, out.end(), head.begin()));
}

// Damaged streams, each refused by zlib too, each with the reason it gives.
TEST(Inflate, DamagedStreamsAreRefusedWithTheirReason) {
  struct Case { const char* name; Bytes stream; const char* reason; };
  std::vector<Case> cases;
  // Wraps body in a single final fixed block.
  auto fixed = [](auto body) {
    TBitWriter w;
    w.Header(true, 1);
    body(w);
    return w.Done();
  };
  cases.push_back({"reserved block type", {0x07, 0, 0, 0}, "reserved block type 3"});
  cases.push_back({"stored length and complement differ",
                   {0x01, 0x05, 0x00, 0xFA, 0xFE, 'a', 'b', 'c', 'd', 'e'},
                   "stored block length does not match its complement"});
  // Symbols 286 and 287 have fixed codes but no meaning. The 16 zero bits after them keep the
  // input from running out first, so the reason cannot be a premature end.
  cases.push_back({"literal/length code 286", fixed([](TBitWriter& w) { w.FixedLit(286); w.Bits(0, 16); }),
                   "invalid literal/length code"});
  cases.push_back({"literal/length code 287", fixed([](TBitWriter& w) { w.FixedLit(287); w.Bits(0, 16); }),
                   "invalid literal/length code"});
  // Distance codes 30 and 31 also exist in the five-bit code but are invalid; 24 zero bits follow
  // for the same reason.
  for (unsigned code : {30u, 31u})
    cases.push_back({"distance code 30/31", fixed([code](TBitWriter& w) {
                       w.FixedLit('a');
                       w.FixedLit(257);
                       w.FixedDist(code);
                       w.Bits(0, 24);
                     }),
                     "invalid distance code"});
  cases.push_back({"distance too far back", fixed([](TBitWriter& w) {
                     w.FixedLit('a');
                     w.FixedLit(257);
                     w.FixedDist(1);  // distance 2 after one byte
                     w.FixedLit(256);
                   }),
                   "distance too far back"});
  // Nothing has been output yet, so even distance 1 points before the start.
  cases.push_back({"distance too far back in the first block's first symbol", fixed([](TBitWriter& w) {
                     w.FixedLit(257);
                     w.FixedDist(0);
                     w.FixedLit(256);
                     w.Bits(0, 32);
                   }),
                   "distance too far back"});

  // d is taken by copy, so one TDynamic can seed several cases. 32 zero bits after the body keep a
  // premature end from masking the reason.
  auto dynamic = [](TDynamic d, std::vector<uint8_t> cl, auto body) {
    TBitWriter w;
    d.Header(w, true, cl);
    body(d, w);
    w.Bits(0, 32);
    return w.Done();
  };
  auto endOnly = [](TDynamic& d, TBitWriter& w) { d.Sym(w, 256); };
  {
    std::vector<uint8_t> cl(19, 4);  // 19 four-bit codes: more than 16 fit
    cases.push_back({"over-subscribed code-length code", dynamic(PlainDynamic(2), cl, endOnly),
                     "over-subscribed code lengths"});
    cl.assign(19, 0);
    // 15 of 16 four-bit codes leave 1/16 of the space unused.
    for (unsigned s = 0; s < 15; ++s) cl[s] = 4;  // 15 of 16 four-bit codes
    cases.push_back({"incomplete code-length code", dynamic(PlainDynamic(2), cl, endOnly),
                     "incomplete code lengths"});
    TBitWriter w;  // a code-length code without a single code (zlib reads on, then refuses)
    w.Header(true, 2);
    w.Bits(0, 5 + 5 + 4 + 19 * 3);
    w.Bits(0, 300);
    cases.push_back({"empty code-length code", w.Done(), "incomplete code lengths"});
  }
  {
    TDynamic d = PlainDynamic(2);
    // Going from 8 to 7 bits adds 1/256 to a code that was already full.
    d.Lit[0] = 7;
    cases.push_back({"over-subscribed literal/length code", dynamic(d, {}, endOnly),
                     "over-subscribed code lengths"});
    d = PlainDynamic(2);
    // Going from 9 to 10 bits leaves 1/1024 of the code space unused.
    d.Lit[285] = 10;
    cases.push_back({"incomplete literal/length code", dynamic(d, {}, endOnly),
                     "incomplete code lengths"});
    d = PlainDynamic(2);
    // Lengths 1 and 2 cover 1/2 + 1/4 = 3/4 of the space.
    d.Dist = {1, 2};
    cases.push_back({"incomplete distance code", dynamic(d, {}, endOnly), "incomplete code lengths"});
    d = PlainDynamic(2);
    // Three one-bit codes would need 3/2 of the space.
    d.Dist = {1, 1, 1};
    cases.push_back({"over-subscribed distance code", dynamic(d, {}, endOnly),
                     "over-subscribed code lengths"});
    d = PlainDynamic(2);
    // A lone distance code is accepted only with one bit; with two bits it leaves 3/4 unused.
    d.Dist = {2};
    cases.push_back({"single distance code of two bits", dynamic(d, {}, endOnly),
                     "incomplete code lengths"});
    d = PlainDynamic(2);
    d.Lit[256] = 0;
    d.Lit[0] = 7;  // keeps the code complete
    cases.push_back({"no code for end of block", dynamic(d, {}, endOnly), "no code for the end of block"});
    d = PlainDynamic(1);
    // The single distance length is zero, so the match symbol 257 has no distance to decode.
    d.Dist = {0};
    cases.push_back({"match without distance codes", dynamic(d, {}, [](TDynamic& dd, TBitWriter& w) {
                       dd.Sym(w, 'a');
                       dd.Sym(w, 257);
                       w.Bits(0, 32);
                     }),
                     "invalid distance code"});
  }
  {
    TBitWriter w;  // HLIT of 288 (31 + 257)
    w.Header(true, 2);
    // Five bits of 31 ask for 31 + 257 = 288 literal/length lengths, more than the 286 allowed.
    w.Bits(31, 5);
    w.Bits(0, 5 + 4 + 19 * 3 + 32);
    cases.push_back({"287 or 288 literal/length codes", w.Done(), "too many literal/length codes"});
    TBitWriter w2;  // HDIST of 31
    w2.Header(true, 2);
    w2.Bits(0, 5);
    // 30 + 1 = 31 distance lengths, more than the 30 allowed.
    w2.Bits(30, 5);
    w2.Bits(0, 4 + 19 * 3 + 32);
    cases.push_back({"31 or 32 distance codes", w2.Done(), "too many distance codes"});
  }
  {
    std::vector<uint8_t> cl(19, 0);
    // Four two-bit codes fill the code space: 4/4.
    cl[16] = cl[17] = cl[18] = 2;
    cl[8] = 2;
    TBitWriter w;  // code-length code {8, 16, 17, 18}; the first length is a repeat
    w.Header(true, 2);
    w.Bits(0, 5);
    w.Bits(0, 5);
    w.Bits(15, 4);
    for (unsigned i = 0; i < 19; ++i) w.Bits(cl[kCodeLenOrder[i]], 3);
    auto c = Canonical(cl);
    // With HLIT and HDIST zero, 258 lengths are wanted, and the very first is a 16 with nothing to
    // repeat; its two extra bits and padding follow.
    w.Code(c[16], 2);
    w.Bits(0, 2 + 32);
    cases.push_back({"repeat with no previous length", w.Done(), "code length repeat with no previous length"});

    TBitWriter w2;  // 258 lengths wanted; zeros 138 + 138 overrun them
    w2.Header(true, 2);
    w2.Bits(0, 5);
    w2.Bits(0, 5);
    w2.Bits(15, 4);
    for (unsigned i = 0; i < 19; ++i) w2.Bits(cl[kCodeLenOrder[i]], 3);
    // Two 18s with extra 127 each give 138 + 138 = 276 zeros against 257 + 1 = 258 lengths.
    w2.Code(c[18], 2);
    w2.Bits(127, 7);
    w2.Code(c[18], 2);
    w2.Bits(127, 7);
    w2.Bits(0, 32);
    cases.push_back({"repeat past the last length", w2.Done(), "code length repeat beyond the number of codes"});
  }

  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes ignored;
    // zlib must refuse each fixture too, so every reason tested is a real format error.
    EXPECT_FALSE(ZlibInflateRaw(c.stream, &ignored)) << "zlib accepts the fixture";
    // Whole and byte-by-byte input must give the same reason, and neither may end as truncated.
    for (long piece : {0L, 1L}) {
      TVerdict v = Judge(c.stream, piece);
      EXPECT_FALSE(v.Ok);
      EXPECT_FALSE(v.Truncated) << v.Message;
      EXPECT_EQ(v.Message, std::string("Invalid Deflate stream: ") + c.reason);
    }
  }
}

TEST(Inflate, ByteFlipsNeverCrashAndAgreeWithZlib) {
  Bytes data = Mixed(20000, 12);
  Bytes z = ZlibDeflateRaw(data, 9);
  std::mt19937 rng(13);
  for (int i = 0; i < 300; ++i) {
    Bytes bad = z;
    // XOR with 1 to 255 always changes the chosen byte.
    bad[rng() % bad.size()] ^= uint8_t(1 + rng() % 255);
    Bytes expected;
    // zlibOk is false for truncations as well as for errors, just as Ok in Judge is.
    bool zlibOk = ZlibInflateRaw(bad, &expected);
    TVerdict v = Judge(bad);
    ASSERT_EQ(v.Ok, zlibOk) << "flip " << i << ": " << v.Message;
    if (zlibOk) {
      ASSERT_TRUE(v.Out == expected);
    }
  }
}

TEST(Inflate, OneInflaterDecodesStreamAfterStreamEvenAfterAnError) {
  // One inflater serves every run, so state left by a failed run must not reach the next one.
  TInflater inflater;
  Bytes a = Text(100000, 14), b = Mixed(150000, 15);
  Bytes za = ZlibDeflateRaw(a, 9), zb = ZlibDeflateRaw(b, 1);
  Bytes out;
  auto run = [&](const Bytes& in) {
    size_t pos = 0;
    out.clear();
    inflater.Inflate(
        [&](uint8_t* buf, size_t n) {
          n = std::min(n, in.size() - pos);
          std::memcpy(buf, in.data() + pos, n);
          pos += n;
          return n;
        },
        [&](const uint8_t* p, size_t n) { out.insert(out.end(), p, p + n); });
    return out;
  };
  EXPECT_TRUE(run(za) == a);
  // Half of zb ends inside its data, so this run throws a premature end.
  Bytes cut(zb.begin(), zb.begin() + long(zb.size() / 2));
  EXPECT_THROW(run(cut), EInflateTruncated);
  // What was decoded before the cut reached the sink, and only that.
  EXPECT_GT(out.size(), 0u);
  // Result() still describes the failed run: its OutputSize equals what reached the sink.
  EXPECT_EQ(inflater.Result().OutputSize, out.size());
  EXPECT_TRUE(std::equal(out.begin(), out.end(), b.begin()));
  EXPECT_FALSE(inflater.Result().FinalBlockEnded);
  // Full decodes of zb and then za again show the inflater recovers after the error.
  EXPECT_TRUE(run(zb) == b);
  EXPECT_TRUE(run(za) == a);
}

TEST(Inflate, SinkAndSourceErrorsPassThrough) {
  Bytes z = ZlibDeflateRaw(Text(400000, 16), 6);
  TInflater inflater;
  size_t pos = 0;
  auto source = [&](uint8_t* buf, size_t n) {
    n = std::min(n, z.size() - pos);
    std::memcpy(buf, z.data() + pos, n);
    pos += n;
    return n;
  };
  // The sink throws at its first call, and the error leaves Inflate as EWriteError, not turned
  // into an inflate error.
  EXPECT_THROW(inflater.Inflate(source, [](const uint8_t*, size_t) { throw EWriteError("disk full"); }),
               EWriteError);
  // A throwing source likewise comes out as EReadError.
  EXPECT_THROW(inflater.Inflate([](uint8_t*, size_t) -> size_t { throw EReadError("gone"); },
                                [](const uint8_t*, size_t) {}),
               EReadError);
}

TEST(Inflate, StreamAndBufferHelpers) {
  Bytes data = Mixed(100000, 17);
  Bytes z = ZlibDeflateRaw(data, 6);
  Bytes framed = {'h', 'e', 'a', 'd'};
  framed.insert(framed.end(), z.begin(), z.end());
  framed.insert(framed.end(), {'t', 'a', 'i', 'l'});

  TMemoryStream in(framed), out;
  // Reading starts after the four-byte head, and InflateStream gets the compressed size as its
  // input limit.
  in.SetPosition(4);
  TInflateResult r = InflateStream(in, out, z.size());
  EXPECT_TRUE(out.Bytes() == data);
  EXPECT_EQ(r.InputUsed, z.size());
  // The input position lands right after the compressed data, leaving the tail for the caller.
  EXPECT_EQ(in.GetPosition(), int64_t(4 + z.size()));

  TInflateResult r2;
  // InflateBytes is given the tail too, yet InputUsed counts only the compressed stream.
  EXPECT_TRUE(InflateBytes(framed.data() + 4, framed.size() - 4, &r2) == data);
  EXPECT_EQ(r2.InputUsed, z.size());
}

}  // namespace
