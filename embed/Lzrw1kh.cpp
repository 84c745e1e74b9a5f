// LZRW1-KH block codec. Block layout (multi-byte values high byte first):
//   flag 0x80: the data follows verbatim.
//   flag 0x40: a 16-bit control word, then items in groups of 16; each further group's
//   control word stands right before its first item. Control bit 0 = literal (1 byte),
//   1 = copy (2 bytes: distance << 4 | length - 3) or run (4 bytes: 00, count - 16 as 16
//   bits, the byte). A copy's distance is never 0, which is how a run is told apart.
#include "embed/Lzrw1kh.h"

#include <cstring>

int16_t LzHashTable[kLzHashSlots];

namespace {
constexpr int kMinCopy = 3;
constexpr int kMaxCopy = 18;
constexpr int kMinRun = 16;
constexpr int kMaxRun = 4095;

// One place for the expander's checks: a failed one means the block is not one of ours.
[[noreturn]] void Damaged(const char* what) {
  throw ELzrw1KHCompressor(std::string("LZRW1KH : damaged block (") + what + ")");
}
}  // namespace

bool LzFindMatch(const uint8_t* Source, uint16_t X, uint16_t n, uint16_t& Distance,
                 uint16_t& Length) {
  // Multiplicative hash of the next three bytes, 12 bits kept.
  uint32_t key = ((uint32_t(Source[X]) << 4 ^ Source[X + 1]) << 4) ^ Source[X + 2];
  unsigned h = ((40543u * key) >> 4) & 0x0FFF;
  int P = LzHashTable[h];
  bool found = false;
  // Positions from 32,768 on read back negative and so never pass the distance test.
  if (P != -1 && X - P < 4096) {
    int M = 0;
    while (M < kMaxCopy && X + M < n && Source[X + M] == Source[P + M]) ++M;
    found = M >= kMinCopy;
    Distance = uint16_t(X - P);
    Length = uint16_t(M);
  }
  LzHashTable[h] = int16_t(X);
  return found;
}

uint16_t LzCompressBlock(const uint8_t* Source, uint16_t n, uint8_t* Dest) {
  if (n > kLzMaxBlock) throw ELzrw1KHCompressor("LZRW1KH : block too long");
  std::memset(LzHashTable, 0xFF, sizeof LzHashTable);
  Dest[0] = kLzFlagCoded;
  int X = 0, Y = 3, Z = 1, bits = 0;
  uint16_t control = 0;
  // The length test is made only at the top of a step, so the output may run up to 6 bytes
  // past n (a control word and a run item) before the loop notices.
  while (X < n && Y <= n) {
    if (bits > 15) {
      Dest[Z] = uint8_t(control >> 8);
      Dest[Z + 1] = uint8_t(control);
      Z = Y;
      Y += 2;
      bits = 0;
    }
    int R = 1;
    while (X + R < n && R < kMaxRun && Source[X + R] == Source[X]) ++R;
    uint16_t D = 0, M = 0;
    if (R >= kMinRun) {
      Dest[Y] = 0;
      Dest[Y + 1] = uint8_t((R - kMinRun) >> 8);
      Dest[Y + 2] = uint8_t(R - kMinRun);
      Dest[Y + 3] = Source[X];
      Y += 4;
      X += R;
      control = uint16_t(control << 1 | 1);
    } else if (X + kMinCopy <= n && LzFindMatch(Source, uint16_t(X), n, D, M)) {
      // Fewer than three bytes left can never match, so the probe (which looks at three
      // bytes) is skipped there; the output is the same and nothing past n is read.
      unsigned K = unsigned(D) << 4 | unsigned(M - kMinCopy);
      Dest[Y] = uint8_t(K >> 8);
      Dest[Y + 1] = uint8_t(K);
      Y += 2;
      X += M;
      control = uint16_t(control << 1 | 1);
    } else {
      Dest[Y++] = Source[X++];
      control = uint16_t(control << 1);
    }
    ++bits;
  }
  control = uint16_t(control << (16 - bits));
  Dest[Z] = uint8_t(control >> 8);
  Dest[Z + 1] = uint8_t(control);
  if (Y > n) {  // coding did not pay (or stopped early for that reason): store verbatim
    Dest[0] = kLzFlagVerbatim;
    if (n) std::memcpy(Dest + 1, Source, n);
    Y = n + 1;
  }
  return uint16_t(Y);
}

uint16_t LzExpandBlock(const uint8_t* Source, uint16_t L, uint8_t* Dest) {
  if (L < 1 || L > kLzMaxStored) Damaged("length out of range");
  if (Source[0] == kLzFlagVerbatim) {
    std::memcpy(Dest, Source + 1, L - 1u);
    return uint16_t(L - 1);
  }
  if (Source[0] != kLzFlagCoded) Damaged("unknown flag byte");
  if (L < 3) Damaged("item cut off at the end");
  int X = 3, Y = 0, bits = 16;
  unsigned control = unsigned(Source[1]) << 8 | Source[2];
  while (X < L) {
    if (bits == 0) {
      if (X + 2 > L) Damaged("item cut off at the end");
      control = unsigned(Source[X]) << 8 | Source[X + 1];
      X += 2;
      bits = 16;
      // A control word must be followed by at least one item.
      if (X >= L) Damaged("item cut off at the end");
    }
    if ((control & 0x8000) == 0) {
      if (Y >= kLzMaxBlock) Damaged("output longer than 32783 bytes");
      Dest[Y++] = Source[X++];
    } else {
      if (X + 2 > L) Damaged("item cut off at the end");
      int D = Source[X] << 4 | Source[X + 1] >> 4;
      if (D == 0) {
        if (X + 4 > L) Damaged("item cut off at the end");
        int count = (Source[X + 1] << 8 | Source[X + 2]) + kMinRun;
        if (Y + count > kLzMaxBlock) Damaged("output longer than 32783 bytes");
        std::memset(Dest + Y, Source[X + 3], size_t(count));
        X += 4;
        Y += count;
      } else {
        int length = (Source[X + 1] & 0x0F) + kMinCopy;
        if (D > Y) Damaged("copy reaches before the start of the data");
        if (Y + length > kLzMaxBlock) Damaged("output longer than 32783 bytes");
        // Byte by byte in ascending order: an overlapping copy repeats its pattern.
        for (int k = 0; k < length; ++k) Dest[Y + k] = Dest[Y - D + k];
        X += 2;
        Y += length;
      }
    }
    control = (control << 1) & 0xFFFF;
    --bits;
  }
  return uint16_t(Y);
}
