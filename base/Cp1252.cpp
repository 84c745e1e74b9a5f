// Windows-1252 <-> UTF-8.
#include "base/Cp1252.h"

#include <cstdio>

#include "base/Exceptions.h"

namespace {

// Code points of bytes 0x80..0x9F; the rest of the page equals Latin-1.
constexpr char32_t kHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88-8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98-9F
};

// One byte below 0x80, two below 0x800, otherwise three; 0xE9 gives C3 A9.
void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += char(cp);
  } else if (cp < 0x800) {
    out += char(0xC0 | (cp >> 6));
    out += char(0x80 | (cp & 0x3F));
  } else {
    out += char(0xE0 | (cp >> 12));
    out += char(0x80 | ((cp >> 6) & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  }
}

// Decodes one UTF-8 sequence at text[i]; returns false on malformed input.
bool DecodeUtf8(const std::string& text, size_t& i, char32_t& cp) {
  unsigned char c = (unsigned char)text[i];
  // The lead byte gives the count of continuation bytes; a continuation byte (10xxxxxx) or a byte
  // of 0xF8 or above in lead position gives -1.
  int extra = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : -1;
  // The whole sequence must fit before the end of text: a lead C3 as the last byte fails.
  if (extra < 0 || i + size_t(extra) >= text.size()) return false;
  cp = extra == 0 ? c : extra == 1 ? (c & 0x1F) : extra == 2 ? (c & 0x0F) : (c & 0x07);
  for (int k = 1; k <= extra; ++k) {
    unsigned char cc = (unsigned char)text[i + size_t(k)];
    if ((cc & 0xC0) != 0x80) return false;
    cp = (cp << 6) | (cc & 0x3F);
  }
  static const char32_t kMin[4] = {0, 0x80, 0x800, 0x10000};
  // Overlong forms fail: C1 81 decodes to 0x41, below the two-byte minimum 0x80.
  if (cp < kMin[extra] || cp > 0x10FFFF) return false;
  // i moves only on success, so after a failure it still points at the lead byte.
  i += size_t(extra) + 1;
  return true;
}

bool EncodeChar(char32_t cp, char& out) {
  // ASCII and 0xA0..0xFF keep their value in both encodings; other code points are searched in
  // kHigh, whose index k stands for byte 0x80+k.
  if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) {
    out = char(cp);
    return true;
  }
  for (int k = 0; k < 32; ++k) {
    if (kHigh[k] == cp) {
      out = char(0x80 + k);
      return true;
    }
  }
  return false;
}

}  // namespace

std::string Cp1252ToUtf8(const std::string& bytes) {
  std::string out;
  out.reserve(bytes.size());
  // Bytes 0x80..0x9F go through kHigh; every other byte is its own code point.
  for (unsigned char c : bytes) AppendUtf8(out, c >= 0x80 && c < 0xA0 ? kHigh[c - 0x80] : c);
  return out;
}

namespace {
bool Convert(const std::string& text, std::string& out, std::string* bad) {
  out.clear();
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    char32_t cp = 0;
    size_t start = i;
    char b;
    if (!DecodeUtf8(text, i, cp)) {
      if (bad) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "%02X", (unsigned char)text[start]);
        *bad = std::string("byte 0x") + hex;
      }
      // On failure, out keeps the bytes converted before the offending character.
      return false;
    }
    if (!EncodeChar(cp, b)) {
      if (bad) {
        char hex[12];
        // %04X pads to at least four digits but does not cut, so 0x1F600 reads 1F600.
        std::snprintf(hex, sizeof hex, "%04X", unsigned(cp));
        *bad = hex;
      }
      return false;
    }
    out += b;
  }
  return true;
}
}  // namespace

bool IsValidUtf8(const std::string& text) {
  size_t i = 0;
  char32_t cp = 0;
  while (i < text.size())
    if (!DecodeUtf8(text, i, cp)) return false;
  return true;
}

bool TryUtf8ToCp1252(const std::string& text, std::string& out) { return Convert(text, out, nullptr); }

std::string Utf8ToCp1252(const std::string& text) {
  std::string out, bad;
  if (!Convert(text, out, &bad)) {
    // A "byte" prefix marks a decoding failure; any other text is the hex of a code point that has
    // no byte.
    if (bad.rfind("byte", 0) == 0)
      throw ECodePageError("The text is not valid UTF-8 (" + bad + ")");
    throw ECodePageError(Format(msg::CodePageError, {bad}));
  }
  return out;
}
