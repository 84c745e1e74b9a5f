// CRC-32 throughput: our UpdateCRC32 (carry-less folding where the processor has it) and its
// sliced tables next to zlib's crc32 and a byte-wise table loop, each over the same 16 MB
// buffer 16 times (256 MB), in alternating rounds (median of 5); also the entry cipher's
// buffer loop. Prints MB/s and the ratios against zlib (goal: UpdateCRC32 >= 3 x zlib).
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <vector>

#include "zip/Crc32.h"
#include "zip/ZipCrypt.h"

namespace {

constexpr size_t kBufferSize = 16u << 20;
constexpr int kPasses = 16;
constexpr int kRounds = 5;

template <class F>
double MBps(F&& run, size_t bytesPerRun, int runs, uint32_t& result) {
  auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < runs; ++i) result = run();
  double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  return double(bytesPerRun) * runs / (1 << 20) / s;
}

}  // namespace

int main() {
  std::vector<uint8_t> buf(kBufferSize);
  std::mt19937 rng(1);
  for (auto& b : buf) b = uint8_t(rng());

  uint32_t ours = 0, sliced = 0, theirs = 0, bytewise = 0, sink = 0;
  // The contenders run in turn, round after round, so that a change of load hits them alike.
  std::vector<double> oursRuns, slicedRuns, zlibRuns;
  for (int round = 0; round < kRounds; ++round) {
    oursRuns.push_back(MBps([&] { return ~UpdateCRC32(0xFFFFFFFFu, buf.data(), buf.size()); },
                            buf.size(), kPasses, ours));
    slicedRuns.push_back(MBps(
        [&] { return ~crc32_internal::Sliced(0xFFFFFFFFu, buf.data(), buf.size()); }, buf.size(),
        kPasses, sliced));
    zlibRuns.push_back(MBps([&] { return uint32_t(crc32(0L, buf.data(), uInt(buf.size()))); },
                            buf.size(), kPasses, theirs));
  }
  auto median = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
  };
  const double oursMBps = median(oursRuns), slicedMBps = median(slicedRuns),
               zlibMBps = median(zlibRuns);
  double byteMBps = MBps(
      [&] {
        const uint32_t* t = CrcTable();
        uint32_t c = 0xFFFFFFFFu;
        for (uint8_t b : buf) c = t[(c ^ b) & 0xFF] ^ (c >> 8);
        return ~c;
      },
      buf.size(), kPasses, bytewise);
  double cipherMBps = MBps(
      [&] {
        TZipKeys keys("MQRV5T");
        keys.EncryptBuffer(buf.data(), buf.size());
        return keys.Key2();
      },
      buf.size(), 4, sink);

  const bool agree = ours == theirs && ours == sliced && ours == bytewise;
  std::printf("CRC-32 over %d x %zu MB, median of %d rounds (results %s)\n", kPasses,
              kBufferSize >> 20, kRounds, agree ? "agree" : "DIFFER");
  auto row = [](const char* label, double value, const char* unit) {
    std::printf("  %-36s %8.2f%s\n", label, value, unit);
  };
  row(crc32_internal::HaveFolding() ? "UpdateCRC32 (folding, PCLMULQDQ)"
                                    : "UpdateCRC32 (sliced, no PCLMULQDQ)",
      oursMBps, " MB/s");
  row("sliced by 16 tables", slicedMBps, " MB/s");
  row("zlib crc32", zlibMBps, " MB/s");
  row("byte-wise table loop", byteMBps, " MB/s");
  row("UpdateCRC32 / zlib (goal >= 3)", oursMBps / zlibMBps, "");
  row("sliced / zlib", slicedMBps / zlibMBps, "");
  row("UpdateCRC32 / byte-wise", oursMBps / byteMBps, "");
  std::printf("Entry cipher EncryptBuffer over 4 x %zu MB: %.0f MB/s (%08x)\n", kBufferSize >> 20,
              cipherMBps, sink);
  return agree ? 0 : 1;
}
