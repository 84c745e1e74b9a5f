// Raw Deflate decoder: table-driven Huffman decoding with a 64-bit bit buffer, a fast loop
// for the bulk of the data and a careful byte-at-a-time path near the end of the input.
#include "zip/Inflate.h"

#include <algorithm>
#include <cstring>

#include "base/LittleEndian.h"
#include "base/Streams.h"
#include "zip/DeflateFormat.h"

namespace {

using rfc1951::kCodeLenOrder;
using rfc1951::kDistBase;
using rfc1951::kDistExtra;
using rfc1951::kLengthBase;
using rfc1951::kLengthExtra;
using rfc1951::kWindowSize;
constexpr size_t kOutChunk = 128 * 1024;     // decoded bytes gathered before the sink sees them
constexpr size_t kMaxMatch = rfc1951::kMaxMatch;
constexpr size_t kOutSlack = kMaxMatch + 32; // room for a match started just before the limit,
                                             // plus the word copies' overrun
constexpr size_t kInBufSize = 32 * 1024;
constexpr unsigned kMaxCodeBits = rfc1951::kMaxCodeBits;

// The fast loop reads the input eight bytes at a time and needs at most 48 bits per symbol
// (15 + 5 for a length, 15 + 13 for a distance), so one refill to 56+ bits covers a match.
constexpr size_t kFastInput = 8;

// A decode table entry (32 bits):
//   bits 0..4   bits this entry consumes at its level (code length, or the primary index
//               width for a subtable link)
//   bits 8..11  extra bits that follow the code (length, distance), or a subtable's width
//   bits 12..15 flags below
//   bits 16..31 literal byte, base length, base distance, code-length symbol or subtable offset
constexpr uint32_t kLenMask = 0x1F;
constexpr uint32_t kSubtable = 1u << 12;
constexpr uint32_t kInvalid = 1u << 13;    // a code the format reserves, or no code at all
constexpr uint32_t kEndOfBlock = 1u << 14;
constexpr uint32_t kLiteral = 1u << 15;

constexpr unsigned kLitBits = 10;   // primary index widths; longer codes go to subtables
constexpr unsigned kDistBits = 8;
constexpr unsigned kCodeLenBits = 7;  // code-length codes are at most 7 bits: no subtables

// Every long code can own at most one subtable of at most 2^(15 - primary) entries.
constexpr size_t kLitTableSize = (1u << kLitBits) + 288 * (1u << (kMaxCodeBits - kLitBits));
constexpr size_t kDistTableSize = (1u << kDistBits) + 32 * (1u << (kMaxCodeBits - kDistBits));
constexpr size_t kCodeLenTableSize = 1u << kCodeLenBits;

// What each symbol decodes to, without its code length.
struct TSymbolInfo {
  uint32_t Lit[288];
  uint32_t Dist[32];
  uint32_t CodeLen[19];
  TSymbolInfo() {
    for (unsigned s = 0; s < 256; ++s) Lit[s] = kLiteral | (s << 16);
    Lit[256] = kEndOfBlock;
    for (unsigned s = 257; s < 286; ++s)
      Lit[s] = (uint32_t(kLengthBase[s - 257]) << 16) | (uint32_t(kLengthExtra[s - 257]) << 8);
    Lit[286] = Lit[287] = kInvalid;  // take part in the fixed code, never valid in data
    for (unsigned s = 0; s < 30; ++s)
      Dist[s] = (uint32_t(kDistBase[s]) << 16) | (uint32_t(kDistExtra[s]) << 8);
    Dist[30] = Dist[31] = kInvalid;
    for (unsigned s = 0; s < 19; ++s) CodeLen[s] = s << 16;
  }
};
const TSymbolInfo kSymbols;

inline uint64_t Mask(unsigned n) { return (uint64_t(1) << n) - 1; }

inline uint64_t Load64LE(const uint8_t* p) { return GetU64(p); }

[[noreturn]] __attribute__((noinline)) void Fail(const char* reason) {
  throw EInflateError(std::string(kInvalidDeflateStream) + reason);
}
[[noreturn]] __attribute__((noinline)) void FailTruncated() {
  throw EInflateTruncated(std::string(kInvalidDeflateStream) + "premature end of input");
}

// The one gate for values read from the stream: every count, length and distance passes here
// before it indexes a table or a buffer.
inline void SafetyCheck(bool ok, const char* reason) {
  if (__builtin_expect(!ok, 0)) Fail(reason);
}

unsigned Reverse(unsigned code, unsigned len) {
  unsigned r = 0;
  for (unsigned i = 0; i < len; ++i, code >>= 1) r = (r << 1) | (code & 1);
  return r;
}

// Which incomplete code sets a table may be built from. RFC 1951 allows a distance code with
// no codes at all (a block of literals only) and a code with a single one-bit code; everything
// else must be complete, and nothing may be over-subscribed.
enum class TCodeSet { CodeLengths, LitLen, Distance };

// Builds a decode table of 2^primaryBits entries plus subtables from n code lengths (0..15).
// Codes are canonical (RFC 1951 3.2.2) and arrive least significant bit first, so each code is
// stored bit-reversed: the low bits of the bit buffer index the table directly. A code no
// longer than primaryBits fills every slot whose low bits match it; a longer one lives in the
// subtable linked from the slot of its first primaryBits bits, sized for the longest code
// sharing that prefix.
void BuildTable(const uint8_t* lens, unsigned n, const uint32_t* info, unsigned primaryBits,
                uint32_t* table, size_t capacity, TCodeSet kind) {
  unsigned count[kMaxCodeBits + 1] = {};
  for (unsigned s = 0; s < n; ++s) count[lens[s]]++;
  count[0] = 0;
  int left = 1;
  unsigned codes = 0;
  for (unsigned len = 1; len <= kMaxCodeBits; ++len) {
    left = (left << 1) - int(count[len]);
    SafetyCheck(left >= 0, "over-subscribed code lengths");
    codes += count[len];
  }
  if (left > 0) {
    bool single = codes == 1 && count[1] == 1 && kind != TCodeSet::CodeLengths;
    bool none = codes == 0 && kind == TCodeSet::Distance;
    SafetyCheck(single || none, "incomplete code lengths");
  }

  const size_t primarySize = size_t(1) << primaryBits;
  // Slots no code reaches: with one one-bit code, the other bit value is decided by one bit.
  const uint32_t unused = kInvalid | (codes ? 1u : 0u);
  std::fill(table, table + primarySize, unused);

  unsigned next[kMaxCodeBits + 2] = {};
  for (unsigned len = 1, code = 0; len <= kMaxCodeBits; ++len) {
    code = (code + count[len - 1]) << 1;
    next[len] = code;
  }
  uint16_t reversed[288];
  uint8_t longest[1u << kLitBits] = {};
  for (unsigned s = 0; s < n; ++s) {
    unsigned len = lens[s];
    if (!len) continue;
    reversed[s] = uint16_t(Reverse(next[len]++, len));
    if (len > primaryBits) {
      uint8_t& l = longest[reversed[s] & (primarySize - 1)];
      l = std::max<uint8_t>(l, uint8_t(len));
    }
  }
  size_t used = primarySize;
  for (size_t p = 0; p < primarySize; ++p) {
    if (!longest[p]) continue;
    unsigned subBits = longest[p] - primaryBits;
    size_t size = size_t(1) << subBits;
    SafetyCheck(used + size <= capacity, "code table overflow");
    table[p] = kSubtable | uint32_t(used << 16) | (subBits << 8) | primaryBits;
    std::fill(table + used, table + used + size, kInvalid);
    used += size;
  }
  for (unsigned s = 0; s < n; ++s) {
    unsigned len = lens[s];
    if (!len) continue;
    unsigned rev = reversed[s];
    if (len <= primaryBits) {
      for (size_t i = rev; i < primarySize; i += size_t(1) << len) table[i] = info[s] | len;
    } else {
      uint32_t link = table[rev & (primarySize - 1)];
      uint32_t* sub = table + (link >> 16);
      unsigned subBits = (link >> 8) & 0xF, subLen = len - primaryBits;
      for (size_t i = rev >> primaryBits; i < (size_t(1) << subBits); i += size_t(1) << subLen)
        sub[i] = info[s] | subLen;
    }
  }
}

}  // namespace

struct TInflater::TState {
  std::unique_ptr<uint8_t[]> InBuf{new uint8_t[kInBufSize]};
  std::unique_ptr<uint8_t[]> Win{new uint8_t[kWindowSize + kOutChunk + kOutSlack]};
  uint8_t* const OutLimit = Win.get() + kWindowSize + kOutChunk;

  std::vector<uint32_t> FixedLit = std::vector<uint32_t>(kLitTableSize);
  std::vector<uint32_t> FixedDist = std::vector<uint32_t>(kDistTableSize);
  std::vector<uint32_t> DynLit = std::vector<uint32_t>(kLitTableSize);
  std::vector<uint32_t> DynDist = std::vector<uint32_t>(kDistTableSize);
  std::vector<uint32_t> CodeLenTable = std::vector<uint32_t>(kCodeLenTableSize);
  const uint32_t* Lit = nullptr;
  const uint32_t* Dist = nullptr;

  const TInflateSource* Source = nullptr;
  const TInflateSink* Sink = nullptr;
  uint64_t Limit = 0;
  bool Eof = false;

  // Input not yet in the bit buffer is [In, InEnd). Outside the fast loop the bits of BitBuf
  // at and above BitsLeft are zero.
  const uint8_t* In = nullptr;
  const uint8_t* InEnd = nullptr;
  uint64_t BitBuf = 0;
  unsigned BitsLeft = 0;
  // Decoded bytes are [Win, Out); those before Flushed went to the sink already.
  uint8_t* Out = nullptr;
  uint8_t* Flushed = nullptr;
  TInflateResult Result;

  TState() {
    uint8_t lens[288];
    std::fill(lens, lens + 144, 8);
    std::fill(lens + 144, lens + 256, 9);
    std::fill(lens + 256, lens + 280, 7);
    std::fill(lens + 280, lens + 288, 8);
    BuildTable(lens, 288, kSymbols.Lit, kLitBits, FixedLit.data(), kLitTableSize, TCodeSet::LitLen);
    std::fill(lens, lens + 32, 5);
    BuildTable(lens, 32, kSymbols.Dist, kDistBits, FixedDist.data(), kDistTableSize,
               TCodeSet::Distance);
  }

  void Reset(const TInflateSource& source, const TInflateSink& sink, uint64_t limit) {
    Source = &source;
    Sink = &sink;
    Limit = limit;
    Eof = false;
    In = InEnd = InBuf.get();
    BitBuf = 0;
    BitsLeft = 0;
    Out = Flushed = Win.get();
    Result = TInflateResult();
  }

  uint64_t InputUsed() const {
    return Result.InputRead - uint64_t(InEnd - In) - BitsLeft / 8;
  }

  // Keeps the unread tail and asks the source once for more; false when nothing came.
  bool RefillInput() {
    if (Eof) return false;
    size_t keep = size_t(InEnd - In);
    std::memmove(InBuf.get(), In, keep);
    In = InBuf.get();
    InEnd = In + keep;
    size_t room = std::min<uint64_t>(kInBufSize - keep, Limit - Result.InputRead);
    size_t got = room ? (*Source)(InBuf.get() + keep, room) : 0;
    if (got == 0) {
      Eof = true;
      return false;
    }
    SafetyCheck(got <= room, "the input source returned more bytes than asked");
    Result.InputRead += got;
    InEnd += got;
    return true;
  }

  // Loads whole bytes until want bits are buffered (want <= 56) or the input is exhausted.
  void FillBits(unsigned want) {
    while (BitsLeft < want) {
      if (In == InEnd && !RefillInput()) return;
      BitBuf |= uint64_t(*In++) << BitsLeft;
      BitsLeft += 8;
    }
  }

  void Consume(unsigned n) {
    BitBuf >>= n;
    BitsLeft -= n;
  }

  // The next n bits (n <= 16), first bit lowest; raises at the end of the input.
  unsigned GetBits(unsigned n) {
    if (BitsLeft < n) {
      FillBits(n);
      if (BitsLeft < n) FailTruncated();
    }
    unsigned v = unsigned(BitBuf & Mask(n));
    Consume(n);
    return v;
  }

  // Decodes one symbol bit by bit near the end of the input. Bits past the input's end read
  // as zero; a code that needs them means the stream was cut short.
  uint32_t DecodeSlow(const uint32_t* table, unsigned primaryBits) {
    FillBits(kMaxCodeBits);
    uint32_t e = table[BitBuf & Mask(primaryBits)];
    if (e & kSubtable) {
      if (BitsLeft < primaryBits) FailTruncated();
      Consume(primaryBits);
      e = table[(e >> 16) + (BitBuf & Mask((e >> 8) & 0xF))];
    }
    if ((e & kLenMask) > BitsLeft) FailTruncated();
    Consume(e & kLenMask);
    return e;
  }

  void Flush() {
    if (Out > Flushed) {
      (*Sink)(Flushed, size_t(Out - Flushed));
      Result.OutputSize += uint64_t(Out - Flushed);
      Flushed = Out;
    }
  }

  // Hands the output to the sink and keeps the last 32 KiB as the window for later matches.
  void MakeRoom() {
    Flush();
    std::memmove(Win.get(), Out - kWindowSize, kWindowSize);
    Out = Flushed = Win.get() + kWindowSize;
  }

  void StoredBlock() {
    Consume(BitsLeft & 7);
    unsigned len = GetBits(16);
    unsigned nlen = GetBits(16);
    SafetyCheck(len == (~nlen & 0xFFFF), "stored block length does not match its complement");
    while (len > 0) {
      if (Out >= OutLimit) MakeRoom();
      if (BitsLeft >= 8) {  // whole bytes already in the bit buffer come first
        *Out++ = uint8_t(BitBuf);
        Consume(8);
        --len;
        continue;
      }
      if (In == InEnd && !RefillInput()) FailTruncated();
      size_t n = std::min({size_t(len), size_t(OutLimit - Out), size_t(InEnd - In)});
      std::memcpy(Out, In, n);
      Out += n;
      In += n;
      len -= unsigned(n);
    }
  }

  void ReadDynamicTables() {
    unsigned hlit = GetBits(5) + 257;
    unsigned hdist = GetBits(5) + 1;
    unsigned hclen = GetBits(4) + 4;
    SafetyCheck(hlit <= 286, "too many literal/length codes");
    SafetyCheck(hdist <= 30, "too many distance codes");
    uint8_t clLens[19] = {};
    for (unsigned i = 0; i < hclen; ++i) clLens[kCodeLenOrder[i]] = uint8_t(GetBits(3));
    BuildTable(clLens, 19, kSymbols.CodeLen, kCodeLenBits, CodeLenTable.data(), kCodeLenTableSize,
               TCodeSet::CodeLengths);

    uint8_t lens[286 + 30];
    const unsigned total = hlit + hdist;
    for (unsigned i = 0; i < total;) {
      unsigned sym = DecodeSlow(CodeLenTable.data(), kCodeLenBits) >> 16;
      if (sym < 16) {
        lens[i++] = uint8_t(sym);
        continue;
      }
      uint8_t value = 0;
      unsigned repeat;
      if (sym == 16) {
        SafetyCheck(i > 0, "code length repeat with no previous length");
        value = lens[i - 1];
        repeat = 3 + GetBits(2);
      } else if (sym == 17) {
        repeat = 3 + GetBits(3);
      } else {
        repeat = 11 + GetBits(7);
      }
      SafetyCheck(repeat <= total - i, "code length repeat beyond the number of codes");
      std::fill(lens + i, lens + i + repeat, value);
      i += repeat;
    }
    SafetyCheck(lens[256] != 0, "no code for the end of block");
    BuildTable(lens, hlit, kSymbols.Lit, kLitBits, DynLit.data(), kLitTableSize, TCodeSet::LitLen);
    BuildTable(lens + hlit, hdist, kSymbols.Dist, kDistBits, DynDist.data(), kDistTableSize,
               TCodeSet::Distance);
    Lit = DynLit.data();
    Dist = DynDist.data();
  }

  // Decodes symbols while at least kFastInput bytes of input and a match's room of output
  // remain. Reads eight bytes at once into the bit buffer: the bytes above BitsLeft are the
  // input's next bits, loaded again by the next refill, so they may be left in place.
  // Returns true at the end of the block.
  bool FastLoop() {
    const uint8_t* in = In;
    const uint8_t* const inEnd = InEnd;
    uint64_t bb = BitBuf;
    unsigned bl = BitsLeft;
    uint8_t* out = Out;
    uint8_t* const outLimit = OutLimit;
    const uint8_t* const win = Win.get();
    const uint32_t* const lit = Lit;
    const uint32_t* const dist = Dist;
    bool endOfBlock = false;
    const char* error = nullptr;

    while (size_t(inEnd - in) >= kFastInput && out < outLimit) {
      bb |= Load64LE(in) << bl;
      in += (63 - bl) >> 3;
      bl |= 56;

      uint32_t e = lit[bb & Mask(kLitBits)];
      if (e & kSubtable) {
        unsigned n = e & kLenMask;
        bb >>= n;
        bl -= n;
        e = lit[(e >> 16) + (bb & Mask((e >> 8) & 0xF))];
      }
      if (e & kLiteral) {
        bb >>= e & kLenMask;
        bl -= e & kLenMask;
        *out++ = uint8_t(e >> 16);
        // At least 41 bits remain: room for a second literal from the primary table.
        e = lit[bb & Mask(kLitBits)];
        if (e & kLiteral) {
          bb >>= e & kLenMask;
          bl -= e & kLenMask;
          *out++ = uint8_t(e >> 16);
        }
        continue;
      }
      if (e & (kEndOfBlock | kInvalid)) {
        if (e & kInvalid) {
          error = "invalid literal/length code";
          break;
        }
        bb >>= e & kLenMask;
        bl -= e & kLenMask;
        endOfBlock = true;
        break;
      }
      unsigned n = e & kLenMask, x = (e >> 8) & 0xF;
      const unsigned length = (e >> 16) + unsigned((bb >> n) & Mask(x));
      bb >>= n + x;
      bl -= n + x;

      e = dist[bb & Mask(kDistBits)];
      if (e & kSubtable) {
        n = e & kLenMask;
        bb >>= n;
        bl -= n;
        e = dist[(e >> 16) + (bb & Mask((e >> 8) & 0xF))];
      }
      if (e & kInvalid) {
        error = "invalid distance code";
        break;
      }
      n = e & kLenMask;
      x = (e >> 8) & 0xF;
      const size_t distance = (e >> 16) + size_t((bb >> n) & Mask(x));
      bb >>= n + x;
      bl -= n + x;
      if (distance > size_t(out - win)) {
        error = "distance too far back";
        break;
      }

      // The match may overlap its own output. From eight bytes back on, whole words copy
      // correctly because each word reads only bytes written before it; the last word may
      // run up to seven bytes past the match, into the slack after OutLimit.
      const uint8_t* src = out - distance;
      uint8_t* const end = out + length;
      if (distance >= 8) {
        do {
          std::memcpy(out, src, 8);
          out += 8;
          src += 8;
        } while (out < end);
      } else if (distance == 1) {
        std::memset(out, *src, length);
      } else {
        do *out++ = *src++;
        while (out < end);
      }
      out = end;
    }

    In = in;
    BitBuf = bb & Mask(bl);
    BitsLeft = bl;
    Out = out;
    if (error) Fail(error);
    return endOfBlock;
  }

  // One symbol with every bit counted, for the last bytes of the input; returns true at the
  // end of the block.
  bool SlowSymbol() {
    uint32_t e = DecodeSlow(Lit, kLitBits);
    if (e & kLiteral) {
      *Out++ = uint8_t(e >> 16);
      return false;
    }
    if (e & kEndOfBlock) return true;
    SafetyCheck(!(e & kInvalid), "invalid literal/length code");
    unsigned length = (e >> 16) + GetBits((e >> 8) & 0xF);
    e = DecodeSlow(Dist, kDistBits);
    SafetyCheck(!(e & kInvalid), "invalid distance code");
    size_t distance = (e >> 16) + GetBits((e >> 8) & 0xF);
    SafetyCheck(distance <= size_t(Out - Win.get()), "distance too far back");
    const uint8_t* src = Out - distance;
    for (unsigned i = 0; i < length; ++i) Out[i] = src[i];
    Out += length;
    return false;
  }

  void HuffmanBlock() {
    for (;;) {
      if (Out >= OutLimit) MakeRoom();
      if (size_t(InEnd - In) < kFastInput) RefillInput();
      if (size_t(InEnd - In) >= kFastInput) {
        if (FastLoop()) return;
      } else if (SlowSymbol()) {
        return;
      }
    }
  }

  void Run() {
    bool final;
    do {
      final = GetBits(1) != 0;
      switch (GetBits(2)) {
        case 0:
          StoredBlock();
          break;
        case 1:
          Lit = FixedLit.data();
          Dist = FixedDist.data();
          HuffmanBlock();
          break;
        case 2:
          ReadDynamicTables();
          HuffmanBlock();
          break;
        default:
          Fail("reserved block type 3");
      }
    } while (!final);
    Result.FinalBlockEnded = true;
    Flush();
    Result.InputUsed = InputUsed();
  }
};

TInflater::TInflater() : FState(new TState) {}
TInflater::~TInflater() = default;

TInflateResult TInflater::Inflate(const TInflateSource& source, const TInflateSink& sink,
                                  uint64_t inputLimit) {
  FState->Reset(source, sink, inputLimit);
  try {
    FState->Run();
  } catch (const EInflateError&) {
    FState->Flush();  // the output decoded before the damage is good: hand it over
    throw;
  }
  return FState->Result;
}

const TInflateResult& TInflater::Result() const {
  FState->Result.InputUsed = FState->InputUsed();
  return FState->Result;
}

std::vector<uint8_t> InflateBytes(const void* data, size_t size, TInflateResult* result) {
  const uint8_t* p = static_cast<const uint8_t*>(data);
  size_t left = size;
  std::vector<uint8_t> out;
  TInflater inflater;
  TInflateResult r = inflater.Inflate(
      [&](uint8_t* buf, size_t n) {
        n = std::min(n, left);
        std::memcpy(buf, p, n);
        p += n;
        left -= n;
        return n;
      },
      [&](const uint8_t* d, size_t n) { out.insert(out.end(), d, d + n); });
  if (result) *result = r;
  return out;
}

TInflateResult InflateStream(TStream& input, TStream& output, uint64_t inputLimit) {
  TInflater inflater;
  return inflater.Inflate(
      [&](uint8_t* buf, size_t n) {
        long got = input.Read(buf, long(std::min<size_t>(n, 1u << 30)));
        return got > 0 ? size_t(got) : size_t(0);
      },
      [&](const uint8_t* d, size_t n) { output.WriteBuffer(d, long(n)); }, inputLimit);
}
