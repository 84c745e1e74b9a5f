// A CSS tokenizer reduced to what finds addresses: comments, strings, names with their
// escapes, url( functions and @import rules; everything else is stepped over byte by byte.
#include "wizard/CssUrls.h"

#include <cstdint>

#include "wizard/PageText.h"

namespace {

bool IsHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
bool IsNewline(char c) { return c == '\n' || c == '\r' || c == '\f'; }
bool IsSpace(char c) { return c == ' ' || c == '\t' || IsNewline(c); }
// Letters, digits, "-", "_" and every byte of a non-ASCII character.
bool IsNameChar(char c) {
  unsigned char u = static_cast<unsigned char>(c);
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '_' || u >= 0x80;
}
char Lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

class TCssScanner {
public:
  TCssScanner(const std::string& css, int firstLine) : FText(css), FLine(firstLine) {}

  std::vector<TCssUrl> Run() {
    while (!AtEnd()) {
      char c = Peek();
      if (c == '/' && Peek(1) == '*') {
        SkipComment();
      } else if (c == '"' || c == '\'') {
        ReadString();
      } else if (IsNameChar(c) || StartsEscape()) {
        int line = FLine;
        std::string name = ReadName();
        if (Peek() == '(' && !AtEnd() && EqualsLower(name, "url")) {
          Take();
          ReadUrl(line);
        }
      } else if (c == '@') {
        Take();
        if (EqualsLower(ReadName(), "import")) ReadImport();
      } else if (c == '#') {
        Take();
        ReadName();  // an id or colour, never a function
      } else {
        Take();
      }
    }
    return std::move(FUrls);
  }

private:
  bool AtEnd() const { return FPos >= FText.size(); }
  char Peek(size_t ahead = 0) const {
    return FPos + ahead < FText.size() ? FText[FPos + ahead] : '\0';
  }
  // One byte forward; a line ends at LF, at CR LF (counted at the LF) and at a lone CR.
  char Take() {
    char c = FText[FPos++];
    if (c == '\n' || (c == '\r' && Peek() != '\n')) ++FLine;
    return c;
  }
  bool StartsEscape() const { return Peek() == '\\' && FPos + 1 < FText.size() && !IsNewline(Peek(1)); }
  static bool EqualsLower(const std::string& name, const char* lower) {
    size_t i = 0;
    for (; i < name.size() && lower[i]; ++i)
      if (Lower(name[i]) != lower[i]) return false;
    return i == name.size() && !lower[i];
  }

  void SkipComment() {
    Take();
    Take();
    while (!AtEnd()) {
      if (Peek() == '*' && Peek(1) == '/') {
        Take();
        Take();
        return;
      }
      Take();
    }
  }
  void SkipSpace() {
    while (IsSpace(Peek()) && !AtEnd()) Take();
  }
  void SkipSpaceAndComments() {
    for (;;) {
      if (IsSpace(Peek()) && !AtEnd())
        Take();
      else if (Peek() == '/' && Peek(1) == '*')
        SkipComment();
      else
        return;
    }
  }

  // After the backslash of a valid escape: up to six hex digits (and one white space after
  // them) name a code point; any other character stands for itself.
  void ReadEscape(std::string& out) {
    if (AtEnd()) {
      AppendUtf8(out, 0xFFFD);
      return;
    }
    if (!IsHex(Peek())) {
      out += Take();
      return;
    }
    uint32_t cp = 0;
    for (int i = 0; i < 6 && IsHex(Peek()) && !AtEnd(); ++i) {
      char h = Take();
      cp = cp * 16 + uint32_t(h <= '9' ? h - '0' : Lower(h) - 'a' + 10);
    }
    if (Peek() == '\r' && Peek(1) == '\n') Take();
    if (IsSpace(Peek()) && !AtEnd()) Take();
    AppendUtf8(out, cp);
  }

  std::string ReadName() {
    std::string name;
    while (!AtEnd()) {
      if (IsNameChar(Peek())) {
        name += Take();
      } else if (StartsEscape()) {
        Take();
        ReadEscape(name);
      } else {
        break;
      }
    }
    return name;
  }

  // A quoted string from its opening quote; false when a newline (or nothing) ends it
  // before its closing quote. A backslash before a newline continues the string.
  bool ReadString(std::string* out = nullptr) {
    std::string text;
    char quote = Take();
    bool closed = false;
    while (!AtEnd()) {
      char c = Peek();
      if (c == quote) {
        Take();
        closed = true;
        break;
      }
      if (IsNewline(c)) break;
      Take();
      if (c != '\\') {
        text += c;
      } else if (IsNewline(Peek()) && !AtEnd()) {
        if (Take() == '\r' && Peek() == '\n') Take();
      } else {
        ReadEscape(text);
      }
    }
    if (out) *out = std::move(text);
    return closed;
  }

  // After "url(": a quoted address, or an unquoted one up to ")" (where "/*" opens no
  // comment). An unquoted address broken by a quote, "(", a bad escape or white space inside
  // is no address: the browser drops it.
  void ReadUrl(int line) {
    SkipSpace();
    if (Peek() == '"' || Peek() == '\'') {
      std::string url;
      ReadString(&url);
      Add(std::move(url), line);
      SkipSpaceAndComments();
      if (Peek() == ')') Take();
      return;
    }
    std::string url;
    while (!AtEnd()) {
      char c = Peek();
      if (c == ')') {
        Take();
        break;
      }
      if (IsSpace(c)) {
        SkipSpace();
        if (AtEnd() || Peek() == ')') continue;
        return SkipBadUrl();
      }
      if (c == '"' || c == '\'' || c == '(') return SkipBadUrl();
      if (c == '\\') {
        if (!StartsEscape()) return SkipBadUrl();
        Take();
        ReadEscape(url);
        continue;
      }
      url += Take();
    }
    Add(std::move(url), line);
  }
  void SkipBadUrl() {
    while (!AtEnd()) {
      if (StartsEscape()) {
        Take();
        Take();
      } else if (Take() == ')') {
        return;
      }
    }
  }

  // After "@import": a string names the sheet; url( is found by the main loop.
  void ReadImport() {
    SkipSpaceAndComments();
    if (Peek() != '"' && Peek() != '\'') return;
    int line = FLine;
    std::string url;
    ReadString(&url);
    Add(std::move(url), line);
  }

  void Add(std::string url, int line) {
    if (!url.empty()) FUrls.push_back(TCssUrl{std::move(url), line});
  }

  const std::string& FText;
  size_t FPos = 0;
  int FLine;
  std::vector<TCssUrl> FUrls;
};

}  // namespace

std::vector<TCssUrl> FindCssUrls(const std::string& css, int firstLine) {
  return TCssScanner(css, firstLine).Run();
}
