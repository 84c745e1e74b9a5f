// Decoding the bytes of pages and style sheets.
#include "wizard/PageText.h"

#include "base/Cp1252.h"

namespace {
// UTF-16 without its mark, surrogate pairs joined; a lone surrogate or an odd last byte
// becomes U+FFFD.
std::string Utf16ToUtf8(const std::string& bytes, bool bigEndian) {
  std::string out;
  out.reserve(bytes.size());
  auto unit = [&](size_t i) {
    auto b0 = uint32_t(uint8_t(bytes[i])), b1 = uint32_t(uint8_t(bytes[i + 1]));
    return bigEndian ? (b0 << 8 | b1) : (b1 << 8 | b0);
  };
  size_t i = 0;
  // Each step reads one 16-bit unit; with an odd byte count the loop stops with i on the last
  // byte.
  for (; i + 1 < bytes.size(); i += 2) {
    uint32_t u = unit(i);
    // A high surrogate is joined only when a whole unit follows it, e.g. D83D DE00 gives 0x10000 +
    // (0x3D << 10) + 0x200 = 0x1F600.
    if (u >= 0xD800 && u <= 0xDBFF && i + 3 < bytes.size()) {
      uint32_t low = unit(i + 2);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        AppendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
        i += 2;
        continue;
      }
    }
    // An unpaired surrogate reaches this line, and AppendUtf8 turns it into U+FFFD.
    AppendUtf8(out, u);
  }
  if (i < bytes.size()) AppendUtf8(out, 0xFFFD);
  return out;
}
}  // namespace

void AppendUtf8(std::string& out, uint32_t cp) {
  if (cp == 0 || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) cp = 0xFFFD;
  if (cp < 0x80) {
    out += char(cp);
  } else if (cp < 0x800) {
    out += char(0xC0 | (cp >> 6));
    out += char(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += char(0xE0 | (cp >> 12));
    out += char(0x80 | ((cp >> 6) & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  } else {
    out += char(0xF0 | (cp >> 18));
    out += char(0x80 | ((cp >> 12) & 0x3F));
    out += char(0x80 | ((cp >> 6) & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  }
}

std::string PageTextToUtf8(std::string bytes) {
  // The UTF-8 mark is erased in place and the same buffer returned; the two UTF-16 marks are
  // dropped by decoding from byte 2.
  if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) return bytes.erase(0, 3);
  if (bytes.compare(0, 2, "\xFF\xFE") == 0) return Utf16ToUtf8(bytes.substr(2), false);
  if (bytes.compare(0, 2, "\xFE\xFF") == 0) return Utf16ToUtf8(bytes.substr(2), true);
  if (IsValidUtf8(bytes)) return bytes;  // as it is, without a copy
  return Cp1252ToUtf8(bytes);
}
