// CRC-32 two ways: folding with carry-less multiplication (PCLMULQDQ, picked at run time when
// the processor has it) and slicing by sixteen tables. Both give the byte-wise register.
#include "zip/Crc32.h"

#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define INK_CRC_FOLDING 1
#endif

namespace {

struct Tables {
  uint32_t t[16][256];
  Tables() {
    for (uint32_t n = 0; n < 256; ++n) {
      uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[0][n] = c;
    }
    // t[k][n] is the register after n followed by k zero bytes.
    for (uint32_t n = 0; n < 256; ++n)
      for (int k = 1; k < 16; ++k) t[k][n] = t[0][t[k - 1][n] & 0xFF] ^ (t[k - 1][n] >> 8);
  }
};

const Tables& GetTables() {
  static const Tables tables;
  return tables;
}

#ifdef INK_CRC_FOLDING
// Folding. The message is a polynomial over GF(2) whose first bit (bit 0 of the first byte) is
// the highest power; the register is M(x) * x^32 mod P(x). Loaded little-endian, a 16-byte
// block is a 128-bit number whose bit j is the coefficient of x^(127 - j): its low half A
// holds the powers 127..64, its high half B the powers 63..0. A block that lies T bits before
// a later one contributes A * x^(T + 64) + B * x^T there, and any polynomial congruent to that
// modulo P will do: A * (x^(T + 63) mod P) and B * (x^(T - 1) mod P) are products of 64 and
// 32 bits, which PCLMULQDQ forms in reflected order one position short of the block's
// alignment, hence the powers T + 63 and T - 1 rather than T + 64 and T.

// x^n mod P in the register's bit order (bit 31 - i holds x^i): multiplying by x shifts
// right, and x^32 comes back as the polynomial's lower terms.
constexpr uint32_t XPowModP(unsigned n) {
  uint32_t r = 0x80000000u;  // x^0
  for (unsigned i = 0; i < n; ++i) r = r & 1 ? (r >> 1) ^ 0xEDB88320u : r >> 1;
  return r;
}
// The multiplier of x^n mod P as a 64-bit operand: bit 63 - i holds x^i.
constexpr uint64_t Multiplier(unsigned n) { return uint64_t(XPowModP(n)) << 32; }

constexpr unsigned kLaneBits = 128, kLanes = 4;
constexpr uint64_t kFar[2] = {Multiplier(kLanes * kLaneBits + 63), Multiplier(kLanes * kLaneBits - 1)};
constexpr uint64_t kNear[2] = {Multiplier(kLaneBits + 63), Multiplier(kLaneBits - 1)};

__attribute__((target("pclmul"))) inline __m128i Fold(__m128i block, __m128i k) {
  return _mm_xor_si128(_mm_clmulepi64_si128(block, k, 0x00), _mm_clmulepi64_si128(block, k, 0x11));
}

__attribute__((target("pclmul"))) inline __m128i Load(const uint8_t* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

// Four lanes 64 bytes apart keep the multiplier busy; they are folded into one at the end.
__attribute__((target("pclmul"))) uint32_t FoldedRun(uint32_t crc, const uint8_t* p, size_t len) {
  const __m128i across4 = _mm_set_epi64x(int64_t(kFar[1]), int64_t(kFar[0]));
  const __m128i across1 = _mm_set_epi64x(int64_t(kNear[1]), int64_t(kNear[0]));
  // The starting register enters as the first 32 message bits.
  __m128i x0 = _mm_xor_si128(Load(p), _mm_cvtsi32_si128(int(crc)));
  __m128i x1 = Load(p + 16), x2 = Load(p + 32), x3 = Load(p + 48);
  p += 64;
  len -= 64;
  for (; len >= 64; p += 64, len -= 64) {
    x0 = _mm_xor_si128(Fold(x0, across4), Load(p));
    x1 = _mm_xor_si128(Fold(x1, across4), Load(p + 16));
    x2 = _mm_xor_si128(Fold(x2, across4), Load(p + 32));
    x3 = _mm_xor_si128(Fold(x3, across4), Load(p + 48));
  }
  x1 = _mm_xor_si128(Fold(x0, across1), x1);
  x2 = _mm_xor_si128(Fold(x1, across1), x2);
  x3 = _mm_xor_si128(Fold(x2, across1), x3);
  for (; len >= 16; p += 16, len -= 16) x3 = _mm_xor_si128(Fold(x3, across1), Load(p));
  // What is left stands for the whole message so far: its register, started from zero, is
  // the register of everything before. The tables take it from there.
  uint8_t rest[16];
  _mm_storeu_si128(reinterpret_cast<__m128i*>(rest), x3);
  return crc32_internal::Sliced(crc32_internal::Sliced(0, rest, 16), p, len);
}
#endif

}  // namespace

const uint32_t* CrcTable() { return GetTables().t[0]; }

uint32_t UpdateCRC32(uint32_t crc, const void* data, size_t len) {
  return crc32_internal::Folded(crc, data, len);
}

namespace crc32_internal {

bool HaveFolding() {
#ifdef INK_CRC_FOLDING
  static const bool have = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("pclmul") != 0;
  }();
  return have;
#else
  return false;
#endif
}

uint32_t Folded(uint32_t crc, const void* data, size_t len) {
#ifdef INK_CRC_FOLDING
  // Short buffers are not worth setting up the lanes for.
  if (len >= 64 && HaveFolding()) return FoldedRun(crc, static_cast<const uint8_t*>(data), len);
#endif
  return Sliced(crc, data, len);
}

uint32_t Sliced(uint32_t crc, const void* data, size_t len) {
  const auto& t = GetTables().t;
  const uint8_t* p = static_cast<const uint8_t*>(data);
  while (len >= 16) {
    uint32_t w0, w1, w2, w3;
    std::memcpy(&w0, p, 4);  // little-endian host: byte 0 is the low byte
    std::memcpy(&w1, p + 4, 4);
    std::memcpy(&w2, p + 8, 4);
    std::memcpy(&w3, p + 12, 4);
    w0 ^= crc;
    crc = t[15][w0 & 0xFF] ^ t[14][(w0 >> 8) & 0xFF] ^ t[13][(w0 >> 16) & 0xFF] ^ t[12][w0 >> 24] ^
          t[11][w1 & 0xFF] ^ t[10][(w1 >> 8) & 0xFF] ^ t[9][(w1 >> 16) & 0xFF] ^ t[8][w1 >> 24] ^
          t[7][w2 & 0xFF] ^ t[6][(w2 >> 8) & 0xFF] ^ t[5][(w2 >> 16) & 0xFF] ^ t[4][w2 >> 24] ^
          t[3][w3 & 0xFF] ^ t[2][(w3 >> 8) & 0xFF] ^ t[1][(w3 >> 16) & 0xFF] ^ t[0][w3 >> 24];
    p += 16;
    len -= 16;
  }
  while (len--) crc = t[0][(crc ^ *p++) & 0xFF] ^ (crc >> 8);
  return crc;
}

}  // namespace crc32_internal
