// LZRW1-KH codec: the fixed worked blocks, round trips of every kind of data at the block-size
// edges, and the expander's refusal of blocks the coder cannot have made.
#include "embed/Lzrw1kh.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {
using Bytes = std::vector<uint8_t>;

Bytes Hex(const std::string& hex) {
  Bytes out;
  for (size_t i = 0; i + 1 < hex.size(); i += 3) out.push_back(uint8_t(std::stoi(hex.substr(i, 2), nullptr, 16)));
  return out;
}

// Compresses into a buffer of exactly n + 6 bytes from a source of exactly n bytes, so the
// sanitizer build catches any access past either.
Bytes Compress(const Bytes& in) {
  Bytes src(in);
  Bytes dest(in.size() + 6);
  uint16_t len = LzCompressBlock(src.data(), uint16_t(src.size()), dest.data());
  dest.resize(len);
  return dest;
}

Bytes Expand(const Bytes& block) {
  Bytes exact(block);  // exactly L bytes
  Bytes out(kLzMaxBlock);
  uint16_t n = LzExpandBlock(exact.data(), uint16_t(exact.size()), out.data());
  out.resize(n);
  return out;
}

Bytes Repeat(char c, size_t n) { return Bytes(n, uint8_t(c)); }

Bytes RandomBytes(size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  Bytes out(n);
  for (auto& b : out) b = uint8_t(rng());
  return out;
}

Bytes Text(size_t n, unsigned seed) {
  static const char* const words[] = {"the ",   "page ",  "folder ", "viewer ", "<html>", "</p>\r\n",
                                      "Inkfolio ", "a ",  "of ",     "browser ", "index.htm ", "and "};
  std::mt19937 rng(seed);
  Bytes out;
  while (out.size() < n) {
    const char* w = words[rng() % 12];
    out.insert(out.end(), w, w + strlen(w));
  }
  out.resize(n);
  return out;
}

Bytes Runs(size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  Bytes out;
  while (out.size() < n) {
    size_t len = rng() % 3 == 0 ? rng() % 6000 : rng() % 40;
    out.insert(out.end(), len, uint8_t("AB\0z"[rng() % 4]));
  }
  out.resize(n);
  return out;
}
}  // namespace

TEST(Lzrw1kh, WorkedBlocks) {
  struct Case {
    const char* name;
    Bytes input;
    const char* block;
  } cases[] = {
      {"16 x A", Repeat('A', 16), "40 80 00 00 00 00 41"},
      {"17 x A", Repeat('A', 17), "40 80 00 00 00 01 41"},
      {"15 x A", Repeat('A', 15), "40 40 00 41 00 1B"},
      {"abcabcabc", Bytes{'a', 'b', 'c', 'a', 'b', 'c', 'a', 'b', 'c'}, "40 10 00 61 62 63 00 33"},
      {"5000 x A", Repeat('A', 5000), "40 C0 00 00 0F EF 41 00 03 79 41"},
      {"ab", Bytes{'a', 'b'}, "80 61 62"},
      {"empty", Bytes{}, "80"},
      // A run of 4,095 then a remainder of 10: one literal (positions under a run are not in
      // the hash table) and a copy of 9 at distance 1.
      {"4105 x A", Repeat('A', 4105), "40 A0 00 00 0F EF 41 41 00 16"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Compress(c.input), Hex(c.block));
    EXPECT_EQ(Expand(Hex(c.block)), c.input);
  }
}

TEST(Lzrw1kh, ControlWordEverySixteenItems) {
  // n runs of 16 distinct bytes each give n run items.
  auto runs = [](int n) {
    Bytes in;
    for (int i = 0; i < n; ++i) in.insert(in.end(), 16, uint8_t('a' + i));
    return in;
  };
  Bytes b16 = Compress(runs(16));
  ASSERT_EQ(b16.size(), 3u + 16 * 4);  // a single control word
  EXPECT_EQ(b16[1], 0xFF);
  EXPECT_EQ(b16[2], 0xFF);

  Bytes b17 = Compress(runs(17));
  ASSERT_EQ(b17.size(), 3u + 16 * 4 + 2 + 4);
  EXPECT_EQ(b17[3 + 64], 0x80);  // the second word, in front of the 17th item, its bit first
  EXPECT_EQ(b17[3 + 65], 0x00);
  EXPECT_EQ(b17[3 + 66], 0x00);  // the 17th item: a run of 16 'q'
  EXPECT_EQ(b17.back(), 'a' + 16);
  EXPECT_EQ(Expand(b17), runs(17));
}

TEST(Lzrw1kh, RoundTripsAtBlockSizeEdges) {
  const size_t sizes[] = {0, 1, 2, 15, 16, 17, 4095, 4096, kLzMaxBlock};
  for (size_t n : sizes) {
    SCOPED_TRACE("n = " + std::to_string(n));
    Bytes random = RandomBytes(n, unsigned(n));
    Bytes block = Compress(random);
    ASSERT_EQ(block.size(), n + 1);  // random data is kept verbatim
    EXPECT_EQ(block[0], kLzFlagVerbatim);
    EXPECT_EQ(Bytes(block.begin() + 1, block.end()), random);
    EXPECT_EQ(Expand(block), random);

    for (const Bytes& in : {Text(n, 7), Runs(n, 11)}) {
      Bytes coded = Compress(in);
      EXPECT_LE(coded.size(), n + 1);
      EXPECT_EQ(Expand(coded), in);
    }
  }
  EXPECT_LT(Compress(Text(kLzMaxBlock, 3)).size(), kLzMaxBlock / 2u);
}

TEST(Lzrw1kh, ShortBlocksAreVerbatim) {
  for (const Bytes& in : {Bytes{}, Bytes{'x'}, Bytes{'x', 'x'}, Bytes{'x', 'x', 'x'}}) {
    Bytes block = Compress(in);
    EXPECT_EQ(block[0], kLzFlagVerbatim);
    EXPECT_EQ(block.size(), in.size() + 1);
  }
}

TEST(Lzrw1kh, PositionsFrom32768NeverMatch) {
  // The table holds 16-bit positions: from 32,768 on they read back negative and so are
  // never taken as the start of a copy.
  Bytes src(33000, 0);
  for (size_t i = 0; i < src.size(); ++i) src[i] = uint8_t(i * 7 + 1);
  const uint8_t pat[3] = {'x', 'y', 'z'};
  for (size_t at : {100u, 110u, 32770u, 32780u}) std::copy(pat, pat + 3, src.begin() + long(at));
  uint16_t d = 0, m = 0;
  std::fill(std::begin(LzHashTable), std::end(LzHashTable), -1);
  EXPECT_FALSE(LzFindMatch(src.data(), 100, 32783, d, m));
  ASSERT_TRUE(LzFindMatch(src.data(), 110, 32783, d, m));
  EXPECT_EQ(d, 10);
  EXPECT_EQ(m, 3);
  EXPECT_FALSE(LzFindMatch(src.data(), 32770, 32783, d, m));
  EXPECT_FALSE(LzFindMatch(src.data(), 32780, 32783, d, m));
}

TEST(Lzrw1kh, ExpandRejectsBlocksItDidNotMake) {
  Bytes tooLong = Hex("40 FF 80");  // nine runs of 4,095: 36,855 bytes
  for (int i = 0; i < 9; ++i) {
    Bytes run = Hex("00 0F EF 41");
    tooLong.insert(tooLong.end(), run.begin(), run.end());
  }
  Bytes cutControl = Hex("40 00 00");  // 16 literals, then half a control word
  cutControl.insert(cutControl.end(), 16, 'a');
  cutControl.push_back(0x80);
  struct Case {
    const char* name;
    Bytes block;
    const char* reason;
  } cases[] = {
      {"empty block", Bytes{}, "length"},
      {"unknown flag", Hex("12 00 00 41"), "flag"},
      {"copy before the start", Hex("40 80 00 00 10"), "before the start"},
      {"copy further back than produced", Hex("40 40 00 41 00 20"), "before the start"},
      {"output past 32783 bytes", tooLong, "32783"},
      {"run cut off", Hex("40 80 00 00 0F EF"), "cut off"},
      {"copy cut off", Hex("40 40 00 41 00"), "cut off"},
      {"control word cut off", cutControl, "cut off"},
      {"coded block without control word", Hex("40 00"), "cut off"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes exact(c.block);
    Bytes out(kLzMaxBlock);
    try {
      LzExpandBlock(exact.data(), uint16_t(exact.size()), out.data());
      ADD_FAILURE() << "accepted";
    } catch (const ELzrw1KHCompressor& e) {
      EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
    }
  }
  Bytes hugeVerbatim(kLzMaxStored + 1, 0);
  hugeVerbatim[0] = kLzFlagVerbatim;
  Bytes out(kLzMaxBlock);
  EXPECT_THROW(LzExpandBlock(hugeVerbatim.data(), uint16_t(hugeVerbatim.size()), out.data()),
               ELzrw1KHCompressor);
}

TEST(Lzrw1kh, DamagedBlocksNeverOverrun) {
  // Flip bytes of good blocks: each either decodes (to at most 32,783 bytes) or is refused.
  std::mt19937 rng(42);
  Bytes good = Compress(Runs(kLzMaxBlock, 5));
  Bytes text = Compress(Text(6000, 9));
  for (int i = 0; i < 3000; ++i) {
    Bytes block = i % 2 ? good : text;
    for (int k = 0; k < 1 + int(rng() % 4); ++k) block[rng() % block.size()] ^= uint8_t(1 + rng() % 255);
    if (rng() % 4 == 0) block.resize(1 + rng() % block.size());
    try {
      EXPECT_LE(Expand(block).size(), kLzMaxBlock);
    } catch (const ELzrw1KHCompressor&) {
    }
  }
}
