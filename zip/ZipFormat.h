// Zip record constants and flags; the records' bytes go through the little-endian codec and
// the bounds check of base/LittleEndian.h.
#pragma once
#include <cstdint>

#include "base/LittleEndian.h"
#include "base/Streams.h"

constexpr uint32_t kLocalHeaderSignature = 0x04034B50;     // 30 bytes + name + extra + data
constexpr uint32_t kCentralHeaderSignature = 0x02014B50;   // 46 bytes + name + extra + comment
constexpr uint32_t kEndCentralSignature = 0x06054B50;      // 22 bytes + archive comment
constexpr uint32_t kDataDescriptorSignature = 0x08074B50;  // + CRC-32 + two sizes (optional)

constexpr long kLocalHeaderSize = 30;
constexpr long kCentralHeaderSize = 46;
constexpr long kEndCentralSize = 22;
constexpr long kDataDescriptorSize = 12;  // CRC-32 + compressed + uncompressed, no signature
constexpr long kEndSearchSpan = 65535;    // the end record is looked for in the last bytes

constexpr uint16_t kVersion20 = 20;
constexpr uint16_t kMethodStored = 0;
constexpr uint16_t kMethodDeflated = 8;

// General purpose flag bits.
constexpr uint16_t kFlagEncrypted = 0x0001;
constexpr uint16_t kFlagLevelMax = 0x0002;       // pack level 8 or 9
constexpr uint16_t kFlagLevelFast = 0x0004;      // pack level 0, 1 or 2
constexpr uint16_t kFlagDataDescriptor = 0x0008;
constexpr uint16_t kFlagUtf8Names = 0x0800;      // name and comment are UTF-8

constexpr uint16_t kInternalText = 1;
constexpr uint16_t kInternalBinary = 0;
constexpr uint16_t kInternalUnknown = 2;  // set before compressing; the encoder decides
constexpr uint32_t kArchiveAttribute = 0x20;

// Reads until count bytes came or the stream ends; returns how many came.
long ReadFully(TStream& stream, void* buffer, long count);
