// Protects the CRC-32: published check value and the sliced loop against the byte-wise rule.
#include <gtest/gtest.h>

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
      ASSERT_EQ(UpdateCRC32(0xFFFFFFFFu, buf.data() + start, len), bytewise) << start << "+" << len;
    }
  EXPECT_EQ(CrcTable()[1], 0x77073096u);
}
