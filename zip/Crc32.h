// The standard ZIP CRC-32 (reflected polynomial 0xEDB88320), shared by the cipher.
#pragma once
#include <cstddef>
#include <cstdint>

// The 256-entry table of the ZIP format; also drives the cipher's key updates.
const uint32_t* CrcTable();
// One byte: table[(crc ^ b) & 0xFF] ^ (crc >> 8).
inline uint32_t UpdCRC(uint32_t crc, uint8_t b) { return CrcTable()[(crc ^ b) & 0xFF] ^ (crc >> 8); }
// The register over a buffer, without the initial or final complement; the same result as
// applying UpdCRC byte by byte. Uses carry-less multiplication when the processor has it,
// sliced tables otherwise.
uint32_t UpdateCRC32(uint32_t crc, const void* data, size_t len);
// CRC-32 of a whole buffer: starts at 0xFFFFFFFF and is complemented at the end.
inline uint32_t Crc32Of(const void* data, size_t len) {
  return ~UpdateCRC32(0xFFFFFFFFu, data, len);
}

namespace crc32_internal {
// The two ways UpdateCRC32 may take, for tests and benchmarks.
uint32_t Sliced(uint32_t crc, const void* data, size_t len);
// Carry-less multiplication; only when HaveFolding() (falls back to Sliced otherwise).
uint32_t Folded(uint32_t crc, const void* data, size_t len);
bool HaveFolding();  // the processor has PCLMULQDQ
}  // namespace crc32_internal
