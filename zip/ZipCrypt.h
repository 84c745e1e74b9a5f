// Traditional PKWARE entry encryption: the three-key stream cipher of the ZIP format and
// its 12-byte encryption header.
#pragma once
#include <cstddef>
#include <cstdint>
#include <random>
#include <string>

class TStream;

// Size of the encryption header that precedes the data of an encrypted entry.
constexpr size_t kEncryptionHeaderSize = 12;  // 10 random bytes + CRC bits 16-23, 24-31

// The cipher state of one entry: three 32-bit keys, set from the password and advanced by
// every plain byte. Copyable, so a caller can keep the state after the header.
class TZipKeys {
public:
  TZipKeys() { InitKeys(std::string()); }
  explicit TZipKeys(const std::string& password) { InitKeys(password); }

  // key0..key2 = 0x12345678, 0x23456789, 0x34567890, then UpdateKeys with each password
  // byte in order (the password is taken as 8-bit characters, without terminator).
  void InitKeys(const std::string& password);
  void UpdateKeys(uint8_t plain);
  uint8_t KeystreamByte() const {
    uint32_t t = (FKey2 | 2) & 0xFFFF;
    return uint8_t((t * (t ^ 1)) >> 8);
  }
  uint8_t EncryptByte(uint8_t plain) {
    uint8_t c = plain ^ KeystreamByte();
    UpdateKeys(plain);
    return c;
  }
  uint8_t DecryptByte(uint8_t cipher) {
    uint8_t p = cipher ^ KeystreamByte();
    UpdateKeys(p);
    return p;
  }
  // In place, continuing the key state; equal to the byte functions applied in turn.
  void EncryptBuffer(void* data, size_t len);
  void DecryptBuffer(void* data, size_t len);

  uint32_t Key0() const { return FKey0; }
  uint32_t Key1() const { return FKey1; }
  uint32_t Key2() const { return FKey2; }

private:
  uint32_t FKey0 = 0, FKey1 = 0, FKey2 = 0;
};

// The generator of the header's random bytes. Randomize() reseeds it from the clock;
// Random(range) draws an integer in 0 .. range-1.
class TRandomGenerator {
public:
  void Randomize();
  void SetSeed(uint64_t seed) { FEngine.seed(seed); }
  uint32_t Random(uint32_t range);

private:
  std::mt19937_64 FEngine{0};
};

// Builds the encryption header of an entry whose plain data has this CRC-32: ten bytes
// Random(32767) >> 7, then CRC bits 16-23 and 24-31; each byte is encrypted with keys
// (which must have been set from the password) in turn. keys continue with the entry's data.
void MakeEncryptionHeader(TZipKeys& keys, uint32_t crc, TRandomGenerator& rng,
                          uint8_t header[kEncryptionHeaderSize]);
// Reseeds rng from the clock, builds the header and writes its 12 bytes to out.
// Raises EWriteError when out does not take all of them.
void WriteEncryptionHeader(TStream& out, TZipKeys& keys, uint32_t crc, TRandomGenerator& rng);

// The byte that the last plain header byte must equal: bits 24-31 of the CRC-32, or the
// high byte of the DOS time when the entry's data descriptor flag (bit 3) is set, since
// the CRC is then not known when the header is written.
uint8_t EncryptionCheckByte(uint16_t flags, uint32_t crc, uint16_t dosTime);
// Reader side: decrypts the 12 header bytes with keys (set from the password beforehand;
// they continue with the entry's data) and tells whether the last one equals checkByte,
// i.e. whether the password is right. plain, when given, receives the decrypted header.
bool DecryptEncryptionHeader(TZipKeys& keys, const uint8_t header[kEncryptionHeaderSize],
                             uint8_t checkByte, uint8_t* plain = nullptr);
