// The traditional PKWARE cipher. Every key update runs the CRC-32 step, so the buffer loops
// keep the three keys and the table in locals: the compiler then holds them in registers.
#include "zip/ZipCrypt.h"

#include <chrono>
#include <cstring>

#include "base/Exceptions.h"
#include "base/Streams.h"
#include "zip/Crc32.h"

namespace {

// Multiplier of the key1 update in Step; the product wraps modulo 2^32 in uint32_t arithmetic.
constexpr uint32_t kKeyMultiplier = 134775813;

// One key update with the plain byte b (the keys are passed by reference to stay in
// registers inside the loops).
inline void Step(const uint32_t* table, uint32_t& k0, uint32_t& k1, uint32_t& k2, uint8_t b) {
  // The order matters: key1 takes the low byte of the new key0, and key2 takes the high byte of
  // the new key1.
  k0 = table[(k0 ^ b) & 0xFF] ^ (k0 >> 8);
  k1 = (k1 + (k0 & 0xFF)) * kKeyMultiplier + 1;
  k2 = table[(k2 ^ (k1 >> 24)) & 0xFF] ^ (k2 >> 8);
}

inline uint8_t Keystream(uint32_t k2) {
  // Bit 1 is forced on and t stays below 65536, so t * (t ^ 1) fits in 32 bits; e.g. k2 = 0 gives
  // t = 2, 2 * 3 = 6, keystream byte 0.
  uint32_t t = (k2 | 2) & 0xFFFF;
  return uint8_t((t * (t ^ 1)) >> 8);
}

}  // namespace

void TZipKeys::InitKeys(const std::string& password) {
  FKey0 = 0x12345678;
  FKey1 = 0x23456789;
  FKey2 = 0x34567890;
  for (char c : password) UpdateKeys(uint8_t(c));
}

void TZipKeys::UpdateKeys(uint8_t plain) { Step(CrcTable(), FKey0, FKey1, FKey2, plain); }

void TZipKeys::EncryptBuffer(void* data, size_t len) {
  const uint32_t* table = CrcTable();
  uint32_t k0 = FKey0, k1 = FKey1, k2 = FKey2;
  uint8_t* p = static_cast<uint8_t*>(data);
  for (uint8_t* end = p + len; p != end; ++p) {
    // The plain byte is kept because the keys advance with the plain byte, not the cipher byte.
    uint8_t plain = *p;
    *p = plain ^ Keystream(k2);
    Step(table, k0, k1, k2, plain);
  }
  // Written back so the next call continues the same stream, as the entry's data does after the
  // header.
  FKey0 = k0;
  FKey1 = k1;
  FKey2 = k2;
}

void TZipKeys::DecryptBuffer(void* data, size_t len) {
  const uint32_t* table = CrcTable();
  uint32_t k0 = FKey0, k1 = FKey1, k2 = FKey2;
  uint8_t* p = static_cast<uint8_t*>(data);
  for (uint8_t* end = p + len; p != end; ++p) {
    uint8_t plain = *p ^ Keystream(k2);
    *p = plain;
    Step(table, k0, k1, k2, plain);
  }
  FKey0 = k0;
  FKey1 = k1;
  FKey2 = k2;
}

void TRandomGenerator::Randomize() {
  auto now = std::chrono::high_resolution_clock::now().time_since_epoch();
  FEngine.seed(uint64_t(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()));
}

uint32_t TRandomGenerator::Random(uint32_t range) {
  // Range 0 returns 0 instead of building a distribution up to range - 1, which would wrap to
  // 0xFFFFFFFF.
  if (range == 0) return 0;
  return std::uniform_int_distribution<uint32_t>(0, range - 1)(FEngine);
}

void MakeEncryptionHeader(TZipKeys& keys, uint32_t crc, TRandomGenerator& rng,
                          uint8_t header[kEncryptionHeaderSize]) {
  // Ten bytes: Random(32767) is at most 32766, and 32766 >> 7 = 255, so each value fits a byte.
  for (size_t i = 0; i < kEncryptionHeaderSize - 2; ++i) header[i] = uint8_t(rng.Random(32767) >> 7);
  header[10] = uint8_t(crc >> 16);
  header[11] = uint8_t(crc >> 24);
  // One pass over all 12 bytes leaves keys advanced by the plain header, which the entry's data
  // must follow.
  keys.EncryptBuffer(header, kEncryptionHeaderSize);
}

void WriteEncryptionHeader(TStream& out, TZipKeys& keys, uint32_t crc, TRandomGenerator& rng) {
  uint8_t header[kEncryptionHeaderSize];
  rng.Randomize();
  MakeEncryptionHeader(keys, crc, rng, header);
  out.WriteBuffer(header, kEncryptionHeaderSize);
}

uint8_t EncryptionCheckByte(uint16_t flags, uint32_t crc, uint16_t dosTime) {
  return (flags & 0x0008) ? uint8_t(dosTime >> 8) : uint8_t(crc >> 24);
}

bool DecryptEncryptionHeader(TZipKeys& keys, const uint8_t header[kEncryptionHeaderSize],
                             uint8_t checkByte, uint8_t* plain) {
  uint8_t buf[kEncryptionHeaderSize];
  std::memcpy(buf, header, kEncryptionHeaderSize);
  // keys advance even when the check fails, so a caller retrying must set them from the password
  // again; only one byte is compared, so a wrong password can still pass.
  keys.DecryptBuffer(buf, kEncryptionHeaderSize);
  if (plain) std::memcpy(plain, buf, kEncryptionHeaderSize);
  return buf[kEncryptionHeaderSize - 1] == checkByte;
}
