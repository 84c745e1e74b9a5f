// Little-endian bytes, the byte order of every binary format the programs read and write
// (ZIP records, BMP, AVI, WAVE, form descriptions, string tables, Deflate's bit stream): the
// loads and stores, the bounds check, and a reader that checks every read against the end.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace le_detail {
template <class T>
inline T FromLittle(T v) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
  if constexpr (sizeof(T) == 2) return T(__builtin_bswap16(v));
  if constexpr (sizeof(T) == 4) return T(__builtin_bswap32(v));
  if constexpr (sizeof(T) == 8) return T(__builtin_bswap64(v));
#endif
  return v;
}
template <class T>
inline T Load(const uint8_t* p) {
  T v;
  std::memcpy(&v, p, sizeof v);  // one unaligned load on the machines we build for
  return FromLittle(v);
}
template <class T>
inline void Store(uint8_t* p, T v) {
  v = FromLittle(v);
  std::memcpy(p, &v, sizeof v);
}
}  // namespace le_detail

inline uint16_t GetU16(const uint8_t* p) { return le_detail::Load<uint16_t>(p); }
inline uint32_t GetU32(const uint8_t* p) { return le_detail::Load<uint32_t>(p); }
inline uint64_t GetU64(const uint8_t* p) { return le_detail::Load<uint64_t>(p); }
inline void PutU16(uint8_t* p, uint16_t v) { le_detail::Store(p, v); }
inline void PutU32(uint8_t* p, uint32_t v) { le_detail::Store(p, v); }
inline void PutU64(uint8_t* p, uint64_t v) { le_detail::Store(p, v); }

// Appends to a growing buffer.
inline void AppendU16(std::vector<uint8_t>& out, uint16_t v) {
  out.resize(out.size() + 2);
  PutU16(out.data() + out.size() - 2, v);
}
inline void AppendU32(std::vector<uint8_t>& out, uint32_t v) {
  out.resize(out.size() + 4);
  PutU32(out.data() + out.size() - 4, v);
}
inline void AppendU64(std::vector<uint8_t>& out, uint64_t v) {
  out.resize(out.size() + 8);
  PutU64(out.data() + out.size() - 8, v);
}

// True when the range [offset, offset + length) lies inside [0, size). Every offset and length
// taken from untrusted bytes goes through here (or through TByteReader) before it is used; no
// overflow is possible for 64-bit positions and 32-bit record fields.
inline bool InBounds(int64_t offset, int64_t length, int64_t size) {
  return offset >= 0 && length >= 0 && size >= 0 && offset <= size && length <= size - offset;
}

// Reads little-endian values from bytes held elsewhere, checking every read against the end.
// A read past the end raises through Overrun (EReadError "Erreur de lecture du flux" unless a
// format overrides it with its own error); nothing is read outside the bytes.
class TByteReader {
public:
  TByteReader(const uint8_t* data, size_t size) : FData(data), FSize(size) {}
  virtual ~TByteReader() = default;

  size_t Position() const { return FPos; }
  size_t Size() const { return FSize; }
  size_t Left() const { return FSize - FPos; }
  bool Has(size_t count) const { return count <= Left(); }

  // The next count bytes, stepped over.
  const uint8_t* Take(size_t count) {
    if (!Has(count)) Overrun();
    const uint8_t* p = FData + FPos;
    FPos += count;
    return p;
  }
  void Skip(size_t count) { Take(count); }
  void Seek(size_t position) {
    if (position > FSize) Overrun();
    FPos = position;
  }
  uint8_t U8() { return *Take(1); }
  uint16_t U16() { return GetU16(Take(2)); }
  uint32_t U32() { return GetU32(Take(4)); }
  uint64_t U64() { return GetU64(Take(8)); }

protected:
  [[noreturn]] virtual void Overrun() const;

private:
  const uint8_t* FData;
  size_t FSize;
  size_t FPos = 0;
};
