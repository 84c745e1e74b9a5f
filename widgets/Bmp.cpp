// BMP reader and writer.
#include "widgets/Bmp.h"

#include "base/LittleEndian.h"

namespace {

constexpr size_t kFileHeader = 14;        // "BM", size, reserved, offset of the pixels
constexpr uint32_t kMaxSide = 16384;

}  // namespace

bool DecodeBmp(const uint8_t* data, size_t size, TBitmapImage& out) {
  out = TBitmapImage();
  // The 14-byte file header and the 40 bytes of the smallest info header must both be present
  // before any field is read.
  if (!data || size < kFileHeader + 40 || data[0] != 'B' || data[1] != 'M') return false;
  const uint32_t pixelOffset = GetU32(data + 10);
  const uint8_t* info = data + kFileHeader;
  const uint32_t infoSize = GetU32(info);
  if (infoSize < 40 || kFileHeader + infoSize > size) return false;
  const int32_t w = int32_t(GetU32(info + 4));
  const int32_t hRaw = int32_t(GetU32(info + 8));
  const uint16_t bits = GetU16(info + 14);
  const uint32_t compression = GetU32(info + 16);
  uint32_t colours = GetU32(info + 32);
  // Only compression 0 (plain rows) is read. INT32_MIN is refused because negating it for a
  // top-down height would overflow.
  if (compression != 0 || w <= 0 || hRaw == 0 || hRaw == INT32_MIN) return false;
  const bool topDown = hRaw < 0;
  const uint32_t h = uint32_t(topDown ? -hRaw : hRaw);
  if (uint32_t(w) > kMaxSide || h > kMaxSide) return false;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) return false;

  std::vector<uint32_t> palette;
  if (bits <= 8) {
    // A colour count of 0, or one larger than the bit depth allows, means the full table: 2, 16 or
    // 256 entries.
    if (colours == 0 || colours > (1u << bits)) colours = 1u << bits;
    const size_t palStart = kFileHeader + infoSize;
    if (palStart + size_t(colours) * 4 > size) return false;
    for (uint32_t i = 0; i < colours; ++i) {
      const uint8_t* q = data + palStart + i * 4;  // blue, green, red, reserved
      palette.push_back(uint32_t(q[2]) << 16 | uint32_t(q[1]) << 8 | q[0]);
    }
  }
  // Rows are padded to whole 32-bit words: a 3-pixel 24-bit row takes (72 + 31) / 32 = 3 words,
  // which is 12 bytes.
  const size_t stride = ((size_t(w) * bits + 31) / 32) * 4;
  // The check is written as a comparison with size - pixelOffset once pixelOffset is known to fit,
  // so it cannot wrap.
  if (pixelOffset > size || stride * h > size - pixelOffset) return false;

  out.Width = w;
  out.Height = int(h);
  out.Pixels.resize(size_t(w) * h);
  for (uint32_t row = 0; row < h; ++row) {
    const uint8_t* src = data + pixelOffset + stride * row;
    const uint32_t y = topDown ? row : h - 1 - row;
    uint32_t* dst = &out.Pixels[size_t(y) * size_t(w)];
    for (int32_t x = 0; x < w; ++x) {
      uint32_t c;
      if (bits == 24 || bits == 32) {
        // For 32 bits the fourth byte of each pixel is skipped.
        const uint8_t* p = src + size_t(x) * (bits / 8);
        c = uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
      } else {
        const size_t bit = size_t(x) * bits;
        // Packed pixels are read from the high bits first: at 4 bits, x = 3 gives bit 12, which is
        // byte 1 with shift 0, so the low nibble.
        const unsigned index = (src[bit / 8] >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
        // An index past a short palette shows as black.
        c = index < palette.size() ? palette[index] : 0;
      }
      dst[x] = c;
    }
  }
  return true;
}

std::vector<uint8_t> EncodeBmp(const TBitmapImage& image) {
  std::vector<uint8_t> b;
  if (image.Empty()) return b;
  const uint32_t stride = ((uint32_t(image.Width) * 24 + 31) / 32) * 4;
  const uint32_t offset = kFileHeader + 40;
  // File size, reserved, pixel offset, info header size, width and height, in the order the
  // headers hold them.
  const uint32_t words[] = {offset + stride * uint32_t(image.Height), 0, offset, 40,
                            uint32_t(image.Width), uint32_t(image.Height)};
  auto put32 = [&b](uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
  };
  b.push_back('B');
  b.push_back('M');
  for (uint32_t w : words) put32(w);
  // Planes and bit count are two 16-bit fields written as one word.
  put32(1 | 24 << 16);  // one plane, 24 bits per pixel
  // These are compression none, the pixel data size, the two resolution fields, and zero for the
  // colours used and important.
  for (uint32_t w : {0u, stride * uint32_t(image.Height), 3780u, 3780u, 0u, 0u}) put32(w);
  for (int y = image.Height - 1; y >= 0; --y) {
    for (int x = 0; x < image.Width; ++x) {
      const uint32_t c = image.At(x, y);
      b.push_back(uint8_t(c));
      b.push_back(uint8_t(c >> 8));
      b.push_back(uint8_t(c >> 16));
    }
    // Zero bytes pad each row up to the stride.
    b.resize(b.size() + stride - size_t(image.Width) * 3, 0);
  }
  return b;
}
