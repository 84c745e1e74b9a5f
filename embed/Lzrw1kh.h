// LZRW1-KH block codec: the compressed form of embedded files. One block of at most 32,783
// bytes is coded by itself with a 4,096-slot hash table, 12-bit distances, copies of 3 to 18
// bytes and a run item for 16 to 4,095 repeats of one byte; a block that would grow is kept
// verbatim behind a flag byte.
#pragma once
#include <cstdint>

#include "base/Exceptions.h"

// Raised by the codec; a damaged block yields this, never an out-of-bounds access.
class ELzrw1KHCompressor : public Exception { using Exception::Exception; };

constexpr uint16_t kLzMaxBlock = 32783;              // source bytes per block
constexpr uint16_t kLzMaxStored = kLzMaxBlock + 1;   // longest block: flag + verbatim data
constexpr uint16_t kLzDestRoom = kLzMaxBlock + 6;    // room LzCompressBlock may touch for n = max
constexpr uint8_t kLzFlagCoded = 0x40;
constexpr uint8_t kLzFlagVerbatim = 0x80;

// The process-wide hash table of the compressor: input positions (−1 = empty) by hash of three
// bytes. Shared state: at most one LzCompressBlock may run at a time.
constexpr int kLzHashSlots = 4096;
extern int16_t LzHashTable[kLzHashSlots];

// Codes the n bytes of Source (0 <= n <= 32,783) into Dest and returns the block length (at
// most n + 1). Reads nothing past Source[n - 1]. Dest must have room for n + 6 bytes.
// Raises ELzrw1KHCompressor when n is out of range.
uint16_t LzCompressBlock(const uint8_t* Source, uint16_t n, uint8_t* Dest);

// Decodes the block of length L (1 <= L <= 32,784) into Dest, which must have room for 32,783
// bytes, and returns the number of bytes produced. A block that LzCompressBlock cannot have
// made (unknown flag, a copy reaching before the start, output past 32,783 bytes, an item cut
// off at the end) raises ELzrw1KHCompressor; nothing outside Source[0..L) or Dest[0..32,783)
// is touched.
uint16_t LzExpandBlock(const uint8_t* Source, uint16_t L, uint8_t* Dest);

// The hash probe of the compressor at input position X of an n-byte block: true when a copy
// of at least 3 bytes starts at X, with its Distance (1..4,095) and Length (3..18). Enters X
// in the hash table, found or not. Reads Source[X], Source[X + 1] and Source[X + 2].
bool LzFindMatch(const uint8_t* Source, uint16_t X, uint16_t n, uint16_t& Distance,
                 uint16_t& Length);
