// CRC-32 by slicing: sixteen derived tables let the loop fold sixteen bytes per step, which
// gives the same register as the byte-wise definition several times faster.
#include "zip/Crc32.h"

#include <cstring>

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

}  // namespace

const uint32_t* CrcTable() { return GetTables().t[0]; }

uint32_t UpdateCRC32(uint32_t crc, const void* data, size_t len) {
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
