// AVI clip reader.
#include "widgets/AviClip.h"

#include "base/LittleEndian.h"
#include "base/Streams.h"

namespace {

bool IsFourCC(const uint8_t* p, const char* cc) {
  return p[0] == cc[0] && p[1] == cc[1] && p[2] == cc[2] && p[3] == cc[3];
}

// A bounded view of bytes; every read checks that it stays inside.
struct TSpan {
  const uint8_t* Data;
  size_t Size;
  bool Has(size_t offset, size_t count) const { return InBounds(int64_t(offset), int64_t(count), int64_t(Size)); }
};

constexpr size_t kChunkHeader = 8;    // fourcc + size
constexpr size_t kAvihSize = 40;      // the fields read below: ... width @32, height @36
constexpr size_t kStrhSize = 8;       // fccType, fccHandler
constexpr size_t kBitmapInfoSize = 40;
constexpr uint32_t kBiRgb = 0, kBiRle8 = 1;

struct TFormat {
  int Width = 0, Height = 0;
  bool BottomUp = true;
  int Bits = 0;
  uint32_t Compression = 0;
  std::vector<uint32_t> Palette;
};

// State gathered over the whole walk, nested lists included. FrameData spans point into the loaded
// bytes, so those bytes must live until Load has decoded them.
struct TParse {
  uint32_t FrameTime = 0;
  bool HaveVideo = false;
  int VideoStream = -1;
  int StreamCount = 0;
  TFormat Format;
  std::vector<TSpan> FrameData;
};

// A negative height marks a top-down image. Zero, INT32_MIN (which has no positive counterpart)
// and sides above kMaxSide are refused. Only 8-bit RGB or RLE8 and 24-bit RGB pass.
bool ParseBitmapInfo(TSpan s, TFormat& f) {
  if (!s.Has(0, kBitmapInfoSize)) return false;
  const uint32_t headerSize = GetU32(s.Data);
  const int32_t w = int32_t(GetU32(s.Data + 4));
  const int32_t h = int32_t(GetU32(s.Data + 8));
  f.Bits = GetU16(s.Data + 14);
  f.Compression = GetU32(s.Data + 16);
  uint32_t colours = GetU32(s.Data + 32);
  if (w <= 0 || h == 0 || h == INT32_MIN || w > TAviClip::kMaxSide ||
      (h < 0 ? -h : h) > TAviClip::kMaxSide)
    return false;
  f.Width = w;
  f.Height = h < 0 ? -h : h;
  f.BottomUp = h > 0;
  if (f.Bits == 8) {
    // A colour count of 0 or above 256 means a full 256-entry palette, read from headerSize on.
    if (colours == 0 || colours > 256) colours = 256;
    if (headerSize < kBitmapInfoSize || !s.Has(headerSize, size_t(colours) * 4)) return false;
    for (uint32_t i = 0; i < colours; ++i) {
      const uint8_t* q = s.Data + headerSize + i * 4;
      // Entries are blue, green, red, reserved in the file and become 0xRRGGBB. Padding to 256
      // lets any index byte pick an entry.
      f.Palette.push_back(uint32_t(q[2]) << 16 | uint32_t(q[1]) << 8 | q[0]);
    }
    f.Palette.resize(256, 0);
    return f.Compression == kBiRgb || f.Compression == kBiRle8;
  }
  return f.Bits == 24 && f.Compression == kBiRgb;
}

// Walks the chunks of a list body; nested lists are entered.
bool Walk(TSpan s, TParse& p, int depth) {
  if (depth > 8) return false;
  size_t pos = 0;
  while (s.Has(pos, kChunkHeader)) {
    const uint8_t* id = s.Data + pos;
    const uint32_t size = GetU32(s.Data + pos + 4);
    const size_t body = pos + kChunkHeader;
    if (!s.Has(body, size)) return false;  // a chunk running past its parent
    const TSpan chunk{s.Data + body, size};
    if (IsFourCC(id, "LIST")) {
      // A list body begins with its four-byte list type, skipped here.
      if (size < 4 || !Walk(TSpan{chunk.Data + 4, size - 4}, p, depth + 1)) return false;
    } else if (IsFourCC(id, "avih")) {
      if (size < kAvihSize) return false;
      p.FrameTime = GetU32(chunk.Data);
    } else if (IsFourCC(id, "strh")) {
      if (size < kStrhSize) return false;
      // The first video stream header gives the stream number: after an audio header, the video is
      // stream 1.
      if (IsFourCC(chunk.Data, "vids") && p.VideoStream < 0) p.VideoStream = p.StreamCount;
      ++p.StreamCount;
    } else if (IsFourCC(id, "strf")) {
      // An strf belongs to the strh just before it, so only the one following the video header is
      // parsed, and only once.
      if (p.VideoStream == p.StreamCount - 1 && !p.HaveVideo) {
        if (!ParseBitmapInfo(chunk, p.Format)) return false;
        p.HaveVideo = true;
      }
    } else if (p.VideoStream >= 0 && id[0] == '0' + p.VideoStream / 10 &&
               id[1] == '0' + p.VideoStream % 10 && id[2] == 'd' &&
               (id[3] == 'b' || id[3] == 'c')) {
      // Frame chunks are named by the two-digit stream number and db or dc: stream 1 gives 01db or
      // 01dc.
      p.FrameData.push_back(chunk);
    }
    // A 7-byte chunk body is followed by one pad byte, so the next chunk starts 8 bytes after the
    // body.
    pos = body + size + (size & 1);  // chunks are padded to an even length
  }
  return true;
}

}  // namespace

// Writes into indices in place, so pixels the codes skip keep the previous frame's values. Pixels
// past the width are dropped. False means a cut code or y beyond height.
bool DecodeRle8(const uint8_t* data, size_t size, int width, int height,
                std::vector<uint8_t>& indices) {
  int x = 0, y = 0;  // y counts rows from the bottom
  size_t i = 0;
  auto put = [&](uint8_t v) {
    if (x < width && y < height) indices[size_t(y) * size_t(width) + size_t(x)] = v;
    ++x;
  };
  while (i + 1 < size) {
    const uint8_t count = data[i], value = data[i + 1];
    i += 2;
    if (count > 0) {
      for (int k = 0; k < count; ++k) put(value);
    } else if (value == 0) {  // end of line
      x = 0;
      ++y;
    } else if (value == 1) {  // end of bitmap
      return true;
    } else if (value == 2) {  // delta: move right and up
      if (i + 1 >= size) return false;
      x += data[i];
      y += data[i + 1];
      i += 2;
    } else {  // absolute run of `value` bytes, padded to an even length
      // An absolute run of 3 bytes takes 4 bytes of input with its pad byte.
      const size_t n = value;
      if (n > size - i) return false;
      for (size_t k = 0; k < n; ++k) put(data[i + k]);
      i += n + (n & 1);
    }
    // y equal to height is allowed, since the last row's end-of-line code moves one row past the
    // image.
    if (y > height) return false;
  }
  return true;  // a frame may end without the end-of-bitmap code
}

// The clip is emptied first and again on each later failure, so a failed load leaves it empty.
bool TAviClip::Load(const uint8_t* data, size_t size) {
  *this = TAviClip();
  const TSpan file{data, size};
  if (!data || !file.Has(0, 12) || !IsFourCC(data, "RIFF") || !IsFourCC(data + 8, "AVI "))
    return false;
  size_t riffSize = GetU32(data + 4);
  if (riffSize < 4) return false;
  // A RIFF size beyond the data is cut to what is there, minus the 8-byte RIFF header.
  if (!file.Has(8, riffSize)) riffSize = size - 8;  // a cut file: read what is there
  TParse p;
  if (!Walk(TSpan{data + 12, riffSize - 4}, p, 0) || !p.HaveVideo || p.FrameData.empty())
    return false;
  const TFormat& f = p.Format;
  const size_t pixels = size_t(f.Width) * size_t(f.Height);
  // Decoded frames are capped at kMaxDecodedBytes in all, and the division keeps the product from
  // overflowing; a 100 × 100 clip takes 40000 bytes a frame.
  if (pixels * 4 > kMaxDecodedBytes ||
      p.FrameData.size() > kMaxDecodedBytes / (pixels * 4))
    return false;

  std::vector<uint8_t> indices(pixels, 0);  // RLE8 frames build on the previous one
  std::vector<uint32_t> last(pixels, 0);
  // Rows are padded to 4 bytes: a 73-pixel width gives 76 bytes at 8 bits and 220 at 24.
  const size_t stride8 = (size_t(f.Width) + 3) & ~size_t(3);
  const size_t stride24 = (size_t(f.Width) * 3 + 3) & ~size_t(3);
  for (const TSpan& chunk : p.FrameData) {
    std::vector<uint32_t> frame;
    // An empty first chunk has nothing to repeat and is decoded like the others.
    if (chunk.Size == 0 && !Frames_.empty()) {
      frame = last;  // an empty chunk repeats the previous frame
    } else if (f.Compression == kBiRle8) {
      if (!DecodeRle8(chunk.Data, chunk.Size, f.Width, f.Height, indices)) {
        *this = TAviClip();
        return false;
      }
      frame.resize(pixels);
      // RLE8 rows count from the bottom and are stored top row first, whatever BottomUp says.
      for (int y = 0; y < f.Height; ++y)
        for (int x = 0; x < f.Width; ++x)
          frame[size_t(f.Height - 1 - y) * size_t(f.Width) + size_t(x)] =
              f.Palette[indices[size_t(y) * size_t(f.Width) + size_t(x)]];
    } else {
      const size_t stride = f.Bits == 8 ? stride8 : stride24;
      if (chunk.Size < stride * size_t(f.Height)) {
        *this = TAviClip();
        return false;
      }
      frame.resize(pixels);
      for (int row = 0; row < f.Height; ++row) {
        const uint8_t* src = chunk.Data + stride * size_t(row);
        const int y = f.BottomUp ? f.Height - 1 - row : row;
        for (int x = 0; x < f.Width; ++x)
          frame[size_t(y) * size_t(f.Width) + size_t(x)] =
              f.Bits == 8 ? f.Palette[src[x]]
                          : uint32_t(src[x * 3 + 2]) << 16 | uint32_t(src[x * 3 + 1]) << 8 |
                                src[x * 3];
      }
    }
    last = frame;
    Frames_.push_back(std::move(frame));
  }
  Width_ = f.Width;
  Height_ = f.Height;
  // FrameTime is in microseconds; below 1000, zero included, it falls back to 100000, ten frames a
  // second.
  FrameTime_ = p.FrameTime >= 1000 ? p.FrameTime : 100000;
  const std::vector<uint32_t>& first = Frames_.front();
  // The transparent colour is the first frame's first stored pixel: bottom-left for a bottom-up
  // image, top-left otherwise.
  Transparent_ = f.BottomUp ? first[size_t(Height_ - 1) * size_t(Width_)] : first[0];
  return true;
}

// Any exception while reading becomes false, with the clip already emptied.
bool TAviClip::LoadFile(const std::string& path) {
  *this = TAviClip();
  std::vector<uint8_t> bytes;
  try {
    bytes = ReadFileBytes(path);
  } catch (...) {
    return false;  // a missing or unreadable clip leaves the animation blank
  }
  return Load(bytes.data(), bytes.size());
}
