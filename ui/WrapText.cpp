// Word wrapping of memo lines.
#include "ui/WrapText.h"

namespace {

bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

size_t NextChar(const std::string& s, size_t i) {
  ++i;
  while (i < s.size() && IsContinuation(static_cast<unsigned char>(s[i]))) ++i;
  return i;
}

// Byte offsets where a character starts, from `from`, plus s.size() at the end.
std::vector<size_t> CharStops(const std::string& s, size_t from) {
  std::vector<size_t> stops;
  for (size_t i = from; i < s.size(); i = NextChar(s, i)) stops.push_back(i);
  stops.push_back(s.size());
  return stops;
}

void WrapOne(const std::string& line, int width, const TTextMeasure& measure,
             std::vector<std::string>& out) {
  size_t pos = 0;
  while (true) {
    if (measure(line.substr(pos)) <= width) {
      out.push_back(line.substr(pos));
      return;
    }
    // Longest run of whole characters from pos that fits (at least one character).
    const std::vector<size_t> stops = CharStops(line, pos);
    size_t lo = 1, hi = stops.size() - 1;  // index into stops; stops[hi] does not fit
    while (hi - lo > 1) {
      const size_t mid = (lo + hi) / 2;
      if (measure(line.substr(pos, stops[mid] - pos)) <= width)
        lo = mid;
      else
        hi = mid;
    }
    const size_t fitEnd = stops[lo];
    // Break after the last space up to and including the character that no longer fits.
    size_t brk = std::string::npos;
    for (size_t i = fitEnd + 1; i-- > pos + 1;)
      if (i < line.size() && line[i] == ' ') {
        brk = i;
        break;
      }
    size_t end, next;
    if (brk != std::string::npos) {
      end = brk;
      while (end > pos && line[end - 1] == ' ') --end;
      next = brk;
      while (next < line.size() && line[next] == ' ') ++next;
    } else {
      end = next = fitEnd;
    }
    out.push_back(line.substr(pos, end - pos));
    pos = next;
    if (pos >= line.size()) return;
  }
}

}  // namespace

std::vector<std::string> WrapLines(const std::vector<std::string>& lines, int width,
                                   const TTextMeasure& measure) {
  std::vector<std::string> out;
  for (const std::string& line : lines) {
    if (width < 1 || line.empty())
      out.push_back(line);
    else
      WrapOne(line, width, measure, out);
  }
  return out;
}

TTextMeasure FixedPitchMeasure(int charWidth) {
  return [charWidth](const std::string& s) {
    int n = 0;
    for (unsigned char c : s)
      if (!IsContinuation(c)) ++n;
    return n * charWidth;
  };
}
