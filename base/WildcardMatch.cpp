// Wildcard matching. The pattern is first compiled into tokens (literal, any, star, set);
// each token but the star takes exactly one character, so a greedy scan that backtracks
// only to the last star gives the same answer as trying every split, in linear time per
// star instead of exponential time for patterns with many stars.
#include "base/WildcardMatch.h"

#include <cstdint>
#include <utility>
#include <vector>

#include "base/Paths.h"

namespace {

// Decodes UTF-8 into code points; a byte that does not start a valid sequence stands for
// itself (as U+DC00 + byte, outside any real character), so no input is rejected.
std::vector<uint32_t> Decode(const std::string& s) {
  std::vector<uint32_t> out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    uint8_t c = uint8_t(s[i]);
    int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    uint32_t cp = len == 1 ? c : len == 2 ? c & 0x1F : len == 3 ? c & 0x0F : c & 0x07;
    bool ok = len > 0 && i + size_t(len) <= s.size();
    for (int k = 1; ok && k < len; ++k) {
      uint8_t d = uint8_t(s[i + size_t(k)]);
      ok = (d & 0xC0) == 0x80;
      cp = (cp << 6) | (d & 0x3F);
    }
    if (!ok) {
      out.push_back(0xDC00 + c);
      ++i;
    } else {
      out.push_back(cp);
      i += size_t(len);
    }
  }
  return out;
}

struct Token {
  enum Kind { Literal, Any, Star, Set } kind;
  explicit Token(Kind k, uint32_t c = 0) : kind(k), ch(c) {}
  uint32_t ch = 0;                                   // Literal
  bool negate = false;                               // Set
  std::vector<std::pair<uint32_t, uint32_t>> ranges; // Set: single characters are c-c

  bool Matches(uint32_t c) const {
    switch (kind) {
      case Literal: return c == ch;
      case Any: return true;
      case Set: {
        bool in = false;
        for (const auto& r : ranges) in = in || (c >= r.first && c <= r.second);
        return in != negate;
      }
      case Star: break;
    }
    return false;
  }
};

// Compiles the pattern; false when a set is malformed.
bool Compile(const std::vector<uint32_t>& p, std::vector<Token>& out) {
  for (size_t i = 0; i < p.size();) {
    uint32_t c = p[i++];
    if (c == '*') {
      if (out.empty() || out.back().kind != Token::Star) out.emplace_back(Token::Star);
    } else if (c == '?') {
      out.emplace_back(Token::Any);
    } else if (c == '[') {
      Token set(Token::Set);
      if (i < p.size() && (p[i] == '!' || p[i] == '^')) {
        set.negate = true;
        ++i;
      }
      bool closed = false;
      while (i < p.size()) {
        uint32_t lo = p[i++];
        if (lo == ']') {
          closed = true;
          break;
        }
        uint32_t hi = lo;
        if (i < p.size() && p[i] == '-') {
          // A range needs its upper end: "a-" at the end or before "]" is malformed.
          if (i + 1 >= p.size() || p[i + 1] == ']') return false;
          hi = p[i + 1];
          i += 2;
        }
        set.ranges.emplace_back(lo, hi);
      }
      if (!closed || set.ranges.empty()) return false;
      out.push_back(std::move(set));
    } else {
      out.emplace_back(Token::Literal, c);
    }
  }
  return true;
}

}  // namespace

bool WildcardMatch(const std::string& pattern, const std::string& name) {
  std::vector<Token> tokens;
  if (!Compile(Decode(LowerCase(pattern)), tokens)) return false;
  std::vector<uint32_t> n = Decode(LowerCase(name));

  size_t t = 0, i = 0;
  size_t starToken = SIZE_MAX, starName = 0;  // last star seen and where its run ends
  while (i < n.size()) {
    if (t < tokens.size() && tokens[t].kind == Token::Star) {
      starToken = t++;
      starName = i;
    } else if (t < tokens.size() && tokens[t].Matches(n[i])) {
      ++t;
      ++i;
    } else if (starToken != SIZE_MAX) {
      // Let the last star take one more character and retry the rest after it.
      t = starToken + 1;
      i = ++starName;
    } else {
      return false;
    }
  }
  while (t < tokens.size() && tokens[t].kind == Token::Star) ++t;
  return t == tokens.size();
}

bool MatchesMask(const std::string& name, const std::string& mask) {
  const std::string test = ExtractFileExt(name).empty() ? name + "." : name;
  size_t start = 0;
  while (start <= mask.size()) {
    size_t end = mask.find(';', start);
    if (end == std::string::npos) end = mask.size();
    std::string pattern = mask.substr(start, end - start);
    size_t first = pattern.find_first_not_of(' ');
    if (first != std::string::npos) {
      pattern = pattern.substr(first, pattern.find_last_not_of(' ') - first + 1);
      if (WildcardMatch(pattern, test)) return true;
    }
    start = end + 1;
  }
  return false;
}
