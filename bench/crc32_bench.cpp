// CRC-32 throughput: our sliced UpdateCRC32 next to zlib's crc32 and a byte-wise table loop,
// each over the same 16 MB buffer 16 times (256 MB); also the entry cipher's buffer loop.
// One run; prints MB/s and the ratios.
#include <zlib.h>

#include <chrono>
#include <cstdio>
#include <random>
#include <vector>

#include "zip/Crc32.h"
#include "zip/ZipCrypt.h"

namespace {

constexpr size_t kBufferSize = 16u << 20;
constexpr int kPasses = 16;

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

  uint32_t ours = 0, theirs = 0, bytewise = 0, sink = 0;
  double oursMBps = MBps([&] { return ~UpdateCRC32(0xFFFFFFFFu, buf.data(), buf.size()); },
                         buf.size(), kPasses, ours);
  double zlibMBps = MBps([&] { return uint32_t(crc32(0L, buf.data(), uInt(buf.size()))); },
                         buf.size(), kPasses, theirs);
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

  std::printf("CRC-32 over %d x %zu MB (results %s)\n", kPasses, kBufferSize >> 20,
              ours == theirs && ours == bytewise ? "agree" : "DIFFER");
  std::printf("  UpdateCRC32 (sliced by 16) %8.0f MB/s\n", oursMBps);
  std::printf("  zlib crc32                 %8.0f MB/s\n", zlibMBps);
  std::printf("  byte-wise table loop       %8.0f MB/s\n", byteMBps);
  std::printf("  ours / zlib                %8.2f\n", oursMBps / zlibMBps);
  std::printf("  ours / byte-wise           %8.2f\n", oursMBps / byteMBps);
  std::printf("Entry cipher EncryptBuffer over 4 x %zu MB: %.0f MB/s (%08x)\n", kBufferSize >> 20,
              cipherMBps, sink);
  return ours == theirs && ours == bytewise ? 0 : 1;
}
