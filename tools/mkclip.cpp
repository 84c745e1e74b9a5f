// Writes the animation clip shown while an Inkfolio is built: an RLE8 AVI of 12 frames,
// 48 × 48, 100 ms each, a ring of dots with a bright dot running round. The background
// (palette index 0) is the clip's transparent colour. Usage: mkclip OUT.avi
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "base/LittleEndian.h"

namespace {

constexpr int kSide = 48, kFrames = 12, kDots = 12;
constexpr uint32_t kFrameMicros = 100000;
const uint32_t kPalette[] = {0x008080, 0x1B6E70, 0x3C8C8E, 0x70B8BA, 0xA8E0E0, 0xFFFFFF,
                             0x10504F};

struct TWriter {
  std::vector<uint8_t> b;
  void U8(uint8_t v) { b.push_back(v); }
  void U16(unsigned v) { AppendU16(b, uint16_t(v)); }
  void U32(uint32_t v) { AppendU32(b, v); }
  void CC(const char* cc) { b.insert(b.end(), cc, cc + 4); }
  // Starts a chunk; returns where its size goes.
  size_t Open(const char* cc) { CC(cc); U32(0); return b.size() - 4; }
  void Close(size_t at) {
    const uint32_t size = uint32_t(b.size() - at - 4);
    PutU32(b.data() + at, size);
    if (size & 1) U8(0);
  }
};

// Palette index of pixel (x, y) (y from the top) in frame f.
uint8_t Pixel(int f, int x, int y) {
  const double c = kSide / 2.0;
  for (int d = 0; d < kDots; ++d) {
    const double a = 2 * M_PI * d / kDots;
    const double dx = x + 0.5 - (c + 17 * std::sin(a)), dy = y + 0.5 - (c - 17 * std::cos(a));
    const double r = std::sqrt(dx * dx + dy * dy);
    const int age = (f - d + kDots) % kDots;  // 0: the bright dot, then its fading trail
    if (r < 4.2) {
      if (r > 3.3) return 6;  // rim
      return uint8_t(age == 0 ? 5 : age == 1 ? 4 : age == 2 ? 3 : age < 5 ? 2 : 1);
    }
  }
  return 0;
}

// One frame in RLE8, rows bottom to top, as runs of equal pixels.
std::vector<uint8_t> EncodeFrame(int f) {
  std::vector<uint8_t> out;
  for (int row = kSide - 1; row >= 0; --row) {
    int x = 0;
    while (x < kSide) {
      const uint8_t v = Pixel(f, x, row);
      int n = 1;
      while (x + n < kSide && n < 255 && Pixel(f, x + n, row) == v) ++n;
      out.push_back(uint8_t(n));
      out.push_back(v);
      x += n;
    }
    out.push_back(0);
    out.push_back(0);  // end of line
  }
  out.push_back(0);
  out.push_back(1);  // end of bitmap
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: mkclip OUT.avi\n");
    return 2;
  }
  const uint32_t colours = sizeof kPalette / sizeof kPalette[0];
  std::vector<std::vector<uint8_t>> frames;
  for (int f = 0; f < kFrames; ++f) frames.push_back(EncodeFrame(f));

  TWriter w;
  const size_t riff = w.Open("RIFF");
  w.CC("AVI ");
  const size_t hdrl = w.Open("LIST");
  w.CC("hdrl");
  const size_t avih = w.Open("avih");
  w.U32(kFrameMicros);                 // microseconds per frame
  w.U32(0);                            // max bytes per second
  w.U32(0);                            // padding granularity
  w.U32(0x10);                         // flags: has index
  w.U32(kFrames);                      // total frames
  w.U32(0);                            // initial frames
  w.U32(1);                            // streams
  w.U32(0);                            // suggested buffer size
  w.U32(kSide);
  w.U32(kSide);
  for (int i = 0; i < 4; ++i) w.U32(0);  // reserved
  w.Close(avih);
  const size_t strl = w.Open("LIST");
  w.CC("strl");
  const size_t strh = w.Open("strh");
  w.CC("vids");
  w.CC("mrle");
  w.U32(0);                            // flags
  w.U16(0);                            // priority
  w.U16(0);                            // language
  w.U32(0);                            // initial frames
  w.U32(kFrameMicros / 1000);          // scale
  w.U32(1000);                         // rate: scale / rate seconds per frame
  w.U32(0);                            // start
  w.U32(kFrames);                      // length
  w.U32(0);                            // suggested buffer size
  w.U32(0xFFFFFFFF);                   // quality
  w.U32(0);                            // sample size
  w.U16(0); w.U16(0); w.U16(kSide); w.U16(kSide);  // frame rectangle
  w.Close(strh);
  const size_t strf = w.Open("strf");
  w.U32(40);
  w.U32(kSide);
  w.U32(kSide);                        // bottom-up
  w.U16(1);
  w.U16(8);
  w.U32(1);                            // BI_RLE8
  w.U32(0);
  w.U32(0);
  w.U32(0);
  w.U32(colours);
  w.U32(colours);
  for (uint32_t c : kPalette) {
    w.U8(uint8_t(c)); w.U8(uint8_t(c >> 8)); w.U8(uint8_t(c >> 16)); w.U8(0);
  }
  w.Close(strf);
  w.Close(strl);
  w.Close(hdrl);
  const size_t movi = w.Open("LIST");
  const size_t moviStart = w.b.size();
  w.CC("movi");
  std::vector<std::pair<uint32_t, uint32_t>> index;  // offset from "movi", size
  for (const auto& f : frames) {
    index.emplace_back(uint32_t(w.b.size() - moviStart), uint32_t(f.size()));
    const size_t c = w.Open("00dc");
    w.b.insert(w.b.end(), f.begin(), f.end());
    w.Close(c);
  }
  w.Close(movi);
  const size_t idx = w.Open("idx1");
  for (const auto& e : index) {
    w.CC("00dc");
    w.U32(0x10);                       // key frame
    w.U32(e.first);
    w.U32(e.second);
  }
  w.Close(idx);
  w.Close(riff);

  FILE* out = std::fopen(argv[1], "wb");
  if (!out || std::fwrite(w.b.data(), 1, w.b.size(), out) != w.b.size() || std::fclose(out) != 0) {
    std::perror(argv[1]);
    return 1;
  }
  return 0;
}
