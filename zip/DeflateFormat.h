// The fixed numbers of the Deflate format (RFC 1951), shared by the encoder and the inflater:
// window and match limits, the code alphabets, and the tables of extra bits and bases.
#pragma once
#include <cstddef>
#include <cstdint>

namespace rfc1951 {
constexpr size_t kWindowSize = 32768;  // farthest distance a match may reach back
constexpr int kMinMatch = 3;
constexpr int kMaxMatch = 258;
constexpr int kMaxCodeBits = 15;     // longest literal/length or distance code
constexpr int kMaxCodeLenBits = 7;   // longest code-length code

constexpr int kLiterals = 256;
constexpr int kEndOfBlock = 256;
constexpr int kLengthCodes = 29;
constexpr int kLitLenCodes = kLiterals + 1 + kLengthCodes;  // 286 used (288 with the reserved)
constexpr int kDistCodes = 30;                              // used (32 with the reserved)
constexpr int kCodeLenCodes = 19;

// Block types (BTYPE).
constexpr int kStoredBlock = 0, kFixedBlock = 1, kDynamicBlock = 2;
// Code-length symbols that repeat.
constexpr int kRepeatPrevious = 16;  // the previous length 3-6 times (2 extra bits)
constexpr int kRepeatZero = 17;      // 3-10 zero lengths (3 extra bits)
constexpr int kRepeatZeroLong = 18;  // 11-138 zero lengths (7 extra bits)

inline constexpr uint16_t kLengthBase[kLengthCodes] = {
    3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 15, 17, 19, 23, 27, 31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
inline constexpr uint8_t kLengthExtra[kLengthCodes] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                                       2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
inline constexpr uint16_t kDistBase[kDistCodes] = {1,    2,    3,    4,    5,    7,     9,     13,    17,  25,
                                                   33,   49,   65,   97,   129,  193,   257,   385,   513, 769,
                                                   1025, 1537, 2049, 3073, 4097, 6145,  8193,  12289, 16385, 24577};
inline constexpr uint8_t kDistExtra[kDistCodes] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                                   6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
inline constexpr uint8_t kCodeLenExtra[kCodeLenCodes] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                                         0, 0, 0, 0, 0, 0, 2, 3, 7};
// Order in which a dynamic block sends the code-length code lengths, chosen so that the
// rarely used ones come last and can be left off.
inline constexpr uint8_t kCodeLenOrder[kCodeLenCodes] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5,
                                                         11, 4, 12, 3, 13, 2, 14, 1, 15};
}  // namespace rfc1951
