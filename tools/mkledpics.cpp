// Draws the lamp bitmap LED_PICS (24 × 52, 16 colours): cells of 12 × 13, column 0 unlit,
// column 1 lit; rows red, green, yellow and the disabled look. The bottom-left pixel holds
// the transparent colour. Usage: mkledpics OUT.bmp
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "base/LittleEndian.h"

namespace {

// The 24 × 52 bitmap holds two columns and four rows of 12 × 13 cells.
constexpr int kW = 24, kH = 52, kCellW = 12, kCellH = 13;

// The 16-colour palette (0xRRGGBB).
enum : uint8_t { Clear, Rim, RedOff, RedOn, GreenOff, GreenOn, YellowOff, YellowOn, Grey,
                 LightGrey, White, DarkGrey, RedGlow, GreenGlow, YellowGlow, Shade };
const uint32_t kPalette[16] = {0xFF00FF, 0x202020, 0x701010, 0xFF2020, 0x0C5010, 0x20E040,
                               0x706000, 0xFFE020, 0x808080, 0xC0C0C0, 0xFFFFFF, 0x505050,
                               0xFFA0A0, 0xB0FFB0, 0xFFFFC0, 0x606060};

// Pixel works out the colour of (x, y) inside cell (col, row) from its distance to the cell's
// centre: beyond 5.3 it is Clear, from 4.3 to 5.3 it is the rim, and inside that is the body. Row
// 3 ignores col, so the disabled look is the same in both columns.
uint8_t Pixel(int col, int row, int x, int y) {
  const double dx = x + 0.5 - kCellW / 2.0, dy = y + 0.5 - kCellH / 2.0;
  const double r = std::sqrt(dx * dx + dy * dy);
  if (r > 5.3) return Clear;
  if (r > 4.3) return row == 3 ? Grey : Rim;
  if (row == 3) return (dx + dy < -2.5) ? White : LightGrey;
  static const uint8_t off[3] = {RedOff, GreenOff, YellowOff};
  static const uint8_t on[3] = {RedOn, GreenOn, YellowOn};
  static const uint8_t glow[3] = {RedGlow, GreenGlow, YellowGlow};
  // Inside a circle of radius 1.5 whose centre is 1.6 up and left of the cell's centre, a lit lamp
  // shows its glow colour and an unlit one shows Shade.
  const double hx = dx + 1.6, hy = dy + 1.6;  // highlight up and to the left
  if (std::sqrt(hx * hx + hy * hy) < 1.5) return col ? glow[row] : uint8_t(Shade);
  return col ? on[row] : off[row];
}

void Put16(std::vector<uint8_t>& b, unsigned v) { AppendU16(b, uint16_t(v)); }
void Put32(std::vector<uint8_t>& b, uint32_t v) { AppendU32(b, v); }

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: mkledpics OUT.bmp\n");
    return 2;
  }
  // With 4 bits per pixel, each row is padded to a multiple of 4 bytes: 24 pixels make 96 bits, so
  // (96 + 31) / 32 = 3 words, which is 12 bytes.
  const uint32_t stride = ((kW * 4 + 31) / 32) * 4;
  // The 14-byte file header, the 40-byte info header and 16 four-byte palette entries give 118
  // bytes before the pixels.
  const uint32_t offset = 14 + 40 + 16 * 4;
  std::vector<uint8_t> b;
  b.push_back('B');
  b.push_back('M');
  Put32(b, offset + stride * kH);
  Put32(b, 0);
  Put32(b, offset);
  Put32(b, 40);
  Put32(b, kW);
  Put32(b, kH);  // bottom-up rows
  Put16(b, 1);
  Put16(b, 4);
  Put32(b, 0);
  Put32(b, stride * kH);
  Put32(b, 3780);
  Put32(b, 3780);
  Put32(b, 16);
  Put32(b, 16);
  for (uint32_t c : kPalette) {
    b.push_back(uint8_t(c));
    b.push_back(uint8_t(c >> 8));
    b.push_back(uint8_t(c >> 16));
    b.push_back(0);
  }
  for (int y = kH - 1; y >= 0; --y) {
    std::vector<uint8_t> line(stride, 0);
    for (int x = 0; x < kW; ++x) {
      const uint8_t p = Pixel(x / kCellW, y / kCellH, x % kCellW, y % kCellH);
      // Two pixels go in each byte, with even x in the high nibble; x = 5 goes into the low nibble
      // of byte 2.
      line[size_t(x / 2)] |= uint8_t(x % 2 ? p : p << 4);
    }
    b.insert(b.end(), line.begin(), line.end());
  }
  FILE* f = std::fopen(argv[1], "wb");
  if (!f || std::fwrite(b.data(), 1, b.size(), f) != b.size() || std::fclose(f) != 0) {
    std::perror(argv[1]);
    return 1;
  }
  return 0;
}
