// A small reader of Windows bitmap files (BMP: 1, 4, 8, 24 and 32 bits per pixel,
// uncompressed), used for the widgets' own pictures, and a writer of 24-bit ones. Every
// length is checked before use.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

struct TBitmapImage {
  int Width = 0, Height = 0;
  std::vector<uint32_t> Pixels;  // 0xRRGGBB, rows top to bottom
  uint32_t At(int x, int y) const { return Pixels[size_t(y) * size_t(Width) + size_t(x)]; }
  bool Empty() const { return Pixels.empty(); }
};

// Decodes a whole BMP file; false (and an empty image) for anything it cannot read.
bool DecodeBmp(const uint8_t* data, size_t size, TBitmapImage& out);
// The image as a 24-bit bottom-up BMP file; an empty image gives no bytes.
std::vector<uint8_t> EncodeBmp(const TBitmapImage& image);
