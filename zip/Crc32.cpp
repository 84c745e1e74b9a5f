// CRC-32 by slicing: eight derived tables let the loop fold eight bytes per step, which
// gives the same register as the byte-wise definition several times faster.
#include "zip/Crc32.h"

#include <cstring>

namespace {

struct Tables {
  uint32_t t[8][256];
  Tables() {
    for (uint32_t n = 0; n < 256; ++n) {
      uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[0][n] = c;
    }
    // t[k][n] is the register after n followed by k zero bytes.
    for (uint32_t n = 0; n < 256; ++n)
      for (int k = 1; k < 8; ++k) t[k][n] = t[0][t[k - 1][n] & 0xFF] ^ (t[k - 1][n] >> 8);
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
  while (len >= 8) {
    uint32_t lo, hi;
    std::memcpy(&lo, p, 4);  // little-endian host: byte 0 is the low byte
    std::memcpy(&hi, p + 4, 4);
    lo ^= crc;
    crc = t[7][lo & 0xFF] ^ t[6][(lo >> 8) & 0xFF] ^ t[5][(lo >> 16) & 0xFF] ^ t[4][lo >> 24] ^
          t[3][hi & 0xFF] ^ t[2][(hi >> 8) & 0xFF] ^ t[1][(hi >> 16) & 0xFF] ^ t[0][hi >> 24];
    p += 8;
    len -= 8;
  }
  while (len--) crc = t[0][(crc ^ *p++) & 0xFF] ^ (crc >> 8);
  return crc;
}
