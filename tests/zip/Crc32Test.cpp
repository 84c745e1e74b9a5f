// Protects the CRC-32: published check value, the sliced loop against the byte-wise rule, and
// the folding path against the sliced one.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "zip/Crc32.h"

TEST(Crc32, CheckValueOf123456789) { EXPECT_EQ(Crc32Of("123456789", 9), 0xCBF43926u); }

TEST(Crc32, SlicedEqualsByteWiseAtEveryLengthAndAlignment) {
  std::mt19937 rng(7);
  std::vector<uint8_t> buf(300);
  for (auto& b : buf) b = uint8_t(rng());
  for (size_t start = 0; start < 9; ++start)
    for (size_t len = 0; start + len <= buf.size(); len += 7) {
      uint32_t bytewise = 0xFFFFFFFFu;
      for (size_t i = 0; i < len; ++i) bytewise = UpdCRC(bytewise, buf[start + i]);
      ASSERT_EQ(crc32_internal::Sliced(0xFFFFFFFFu, buf.data() + start, len), bytewise)
          << start << "+" << len;
    }
  EXPECT_EQ(CrcTable()[1], 0x77073096u);
}

// Every length up to 4,096 from every start within 16 bytes (the loads are unaligned), with
// starting registers of every kind, as the writer continues a register across reads.
TEST(Crc32, FoldedEqualsSlicedAtEveryLengthAndAlignment) {
  if (!crc32_internal::HaveFolding()) GTEST_SKIP() << "no carry-less multiply on this processor";
  std::mt19937 rng(11);
  std::vector<uint8_t> buf(4096 + 16);
  for (auto& b : buf) b = uint8_t(rng());
  const uint32_t starts[] = {0xFFFFFFFFu, 0, 0x80000001u, 0x12345678u};
  for (size_t start = 0; start < 16; ++start)
    for (size_t len = 0; len <= 4096; ++len) {
      uint32_t crc = starts[(start + len) % 4];
      ASSERT_EQ(crc32_internal::Folded(crc, buf.data() + start, len),
                crc32_internal::Sliced(crc, buf.data() + start, len))
          << start << "+" << len;
    }
}

TEST(Crc32, FoldedHandlesRunsOfZerosAndOnesAndLargeBuffers) {
  if (!crc32_internal::HaveFolding()) GTEST_SKIP() << "no carry-less multiply on this processor";
  std::mt19937 rng(13);
  std::vector<uint8_t> random(3 << 20);
  for (auto& b : random) b = uint8_t(rng());
  const std::vector<uint8_t> cases[] = {std::vector<uint8_t>(100000, 0), std::vector<uint8_t>(100000, 0xFF),
                                        random};
  for (const auto& c : cases) {
    EXPECT_EQ(crc32_internal::Folded(0xFFFFFFFFu, c.data(), c.size()),
              crc32_internal::Sliced(0xFFFFFFFFu, c.data(), c.size()));
    // Continuing a register across pieces gives the register of the whole.
    uint32_t pieces = 0xFFFFFFFFu;
    for (size_t at = 0; at < c.size(); at += 32768)
      pieces = UpdateCRC32(pieces, c.data() + at, std::min<size_t>(32768, c.size() - at));
    EXPECT_EQ(pieces, crc32_internal::Sliced(0xFFFFFFFFu, c.data(), c.size()));
  }
}
