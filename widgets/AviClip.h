// Reader of AVI clips as the animation control plays them: one video stream, uncompressed
// (8 bits with a palette, or 24 bits) or RLE8, no sound. The whole file is checked while it
// is read; a damaged or unsupported clip is refused, never read out of bounds.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class TAviClip {
public:
  // Reads a clip from memory or from a file; false for anything it cannot play (the clip is
  // then empty).
  bool Load(const uint8_t* data, size_t size);
  bool LoadFile(const std::string& path);

  bool Empty() const { return Frames_.empty(); }
  int Width() const { return Width_; }
  int Height() const { return Height_; }
  int FrameCount() const { return int(Frames_.size()); }
  // Time of one frame in microseconds (at least 1 ms).
  uint32_t FrameTime() const { return FrameTime_; }
  // Frame i as 0xRRGGBB pixels, rows top to bottom.
  const std::vector<uint32_t>& Frame(int i) const { return Frames_.at(size_t(i)); }
  // The colour shown transparent: the first pixel of the first frame as stored (bottom-left).
  uint32_t TransparentColor() const { return Transparent_; }

  // Limits that keep a hostile file from exhausting memory.
  static constexpr int kMaxSide = 4096;
  static constexpr size_t kMaxDecodedBytes = 64u << 20;

private:
  int Width_ = 0, Height_ = 0;
  uint32_t FrameTime_ = 100000;
  uint32_t Transparent_ = 0;
  std::vector<std::vector<uint32_t>> Frames_;
};

// Decodes one RLE8 frame (bottom-up) onto `indices` (width × height, rows bottom to top),
// which holds the previous frame: pixels the frame skips keep their value. False when the
// data is damaged (what was decoded until then stays).
bool DecodeRle8(const uint8_t* data, size_t size, int width, int height,
                std::vector<uint8_t>& indices);
