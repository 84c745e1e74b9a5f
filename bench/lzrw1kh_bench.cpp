// LZRW1-KH throughput (compress and expand, MB/s) on text and on random data, and its ratio
// next to zlib level 1 on the same text. One run; figures on stdout.
#include <zlib.h>

#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "embed/Lzrw1kh.h"

namespace {
using Clock = std::chrono::steady_clock;
using Bytes = std::vector<uint8_t>;

// HTML-like text with a realistic mix of repeats: tags, words, numbers, line ends.
Bytes MakeText(size_t n) {
  static const char* const words[] = {
      "the", "page", "folder", "viewer", "browser", "Inkfolio", "index", "image", "sound", "of",
      "and", "with", "a", "to", "file", "open", "window", "title", "password", "message"};
  std::mt19937 rng(12345);
  std::string s;
  while (s.size() < n) {
    // Cases 0 to 3 each come up one time in eight, and words fill the other half, so the text is
    // mostly short repeated words.
    switch (rng() % 8) {
      case 0: s += "<p class=\"c" + std::to_string(rng() % 10) + "\">"; break;
      case 1: s += "</p>\r\n"; break;
      case 2: s += "<a href=\"page" + std::to_string(rng() % 300) + ".htm\">"; break;
      case 3: s += std::to_string(rng() % 100000) + " "; break;
      default: s += std::string(words[rng() % 20]) + " "; break;
    }
  }
  // The last token can run past n, so the text is cut to exactly n bytes.
  s.resize(n);
  return Bytes(s.begin(), s.end());
}

Bytes MakeRandom(size_t n) {
  // A fixed seed gives the same incompressible bytes on every run, which shows the coder's worst
  // case.
  std::mt19937 rng(777);
  Bytes b(n);
  for (auto& x : b) x = uint8_t(rng());
  return b;
}

struct Result {
  double compressMBs, expandMBs;
  size_t coded;
};

// Compresses the data reps times in pieces of at most kLzMaxBlock bytes, the last piece taking the
// remainder, and then times expansion of the blocks from the final pass. The reported size is the
// PMCS10 container: a 4-byte length per block plus 10 bytes for the 6-byte signature and the
// 4-byte total.
Result Measure(const Bytes& data, int reps) {
  std::vector<Bytes> blocks;
  // kLzDestRoom rather than kLzMaxBlock, because the coder can write past the block length before
  // it falls back to storing verbatim.
  Bytes out(kLzDestRoom);
  size_t coded = 0;
  auto t0 = Clock::now();
  for (int r = 0; r < reps; ++r) {
    blocks.clear();
    coded = 0;
    for (size_t at = 0; at < data.size(); at += kLzMaxBlock) {
      uint16_t n = uint16_t(std::min<size_t>(kLzMaxBlock, data.size() - at));
      uint16_t len = LzCompressBlock(data.data() + at, n, out.data());
      blocks.emplace_back(out.begin(), out.begin() + len);
      coded += len + 4;
    }
  }
  auto t1 = Clock::now();
  Bytes back(kLzMaxBlock);
  size_t total = 0;
  for (int r = 0; r < reps; ++r)
    for (const Bytes& b : blocks) total += LzExpandBlock(b.data(), uint16_t(b.size()), back.data());
  auto t2 = Clock::now();
  // Only the expanded lengths are checked here, not the bytes themselves.
  if (total != data.size() * size_t(reps)) std::printf("expand mismatch!\n");
  double mb = double(data.size()) * reps / 1e6;
  return {mb / std::chrono::duration<double>(t1 - t0).count(), mb / std::chrono::duration<double>(t2 - t1).count(),
          coded + 10};
}
}  // namespace

int main() {
  const size_t n = 8 << 20;
  const int reps = 4;
  Bytes text = MakeText(n), random = MakeRandom(n);
  Result t = Measure(text, reps), r = Measure(random, reps);

  // compress2 replaces this worst-case bound with the real compressed size.
  uLongf zlen = compressBound(uLong(n));
  Bytes z(zlen);
  auto z0 = Clock::now();
  // One untimed-warm call at level 1, timed once, against the text only.
  compress2(z.data(), &zlen, text.data(), uLong(n), 1);
  auto z1 = Clock::now();
  double zMBs = n / 1e6 / std::chrono::duration<double>(z1 - z0).count();

  std::printf("LZRW1-KH on %zu MB, %d runs each\n", n >> 20, reps);
  std::printf("  text:   compress %7.1f MB/s  expand %7.1f MB/s  container %zu bytes (%.1f%% of input)\n",
              t.compressMBs, t.expandMBs, t.coded, 100.0 * double(t.coded) / double(n));
  std::printf("  random: compress %7.1f MB/s  expand %7.1f MB/s  container %zu bytes (%.3f%% of input)\n",
              r.compressMBs, r.expandMBs, r.coded, 100.0 * double(r.coded) / double(n));
  std::printf("zlib level 1 on the same text: %lu bytes (%.1f%% of input), %.1f MB/s\n", zlen,
              100.0 * double(zlen) / double(n), zMBs);
  return 0;
}
