// Reading the references of an HTML page in one pass, with a tokenizer of our own that follows
// the states of the HTML5 tokenizer where they decide what is markup: tags and attributes (with
// character references in values), comments, doctypes, bogus comments, CDATA in svg/math, the
// raw text of script, style, textarea, title, xmp, iframe, noembed, noframes and plaintext.
//
// The tree builder is not modelled beyond a small stack of the open svg/math elements (and the
// HTML elements inside their integration points), which decides where raw text and CDATA
// apply. Known differences from a full HTML5 parser with scripting off (such as gumbo):
// - references come in source order; a tree builder moves misplaced table content before the
//   table and lists <style> text before the style element's children;
// - formatting elements a tree builder reopens (an <a href> or <font style> left open across
//   paragraphs) are reported once, not once for each copy;
// - tags a tree builder drops are still read: a repeated <html> or <body> (whose attributes it
//   merges into the first one), tags inside <select> other than its own, table parts outside a
//   table, a second <form>, anything after <frameset>; <xmp>/<iframe> inside <select> still
//   start raw text;
// - an end tag inside svg/math that matches nothing open there is ignored, even when it closes
//   an element opened before the svg/math (svg/math end anyway at the next <div>, <p>, <img>
//   or other HTML tag that leaves them).
// Nesting costs nothing: the time is linear in the page's length.
#include "wizard/HtmlRefs.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <unordered_map>

#include "base/Cp1252.h"
#include "wizard/CssUrls.h"
#include "wizard/HtmlEntities.h"
#include "wizard/PageText.h"

namespace {

bool IsHtmlSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }
bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }
bool IsAsciiAlnum(char c) { return IsAsciiLetter(c) || IsAsciiDigit(c); }
char Lower(char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : c; }
bool EndsTagName(char c) { return IsHtmlSpace(c) || c == '/' || c == '>'; }

bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Lower(a[i]) != Lower(b[i])) return false;
  return true;
}

bool OneOf(std::string_view name, std::initializer_list<std::string_view> names) {
  for (std::string_view n : names)
    if (name == n) return true;
  return false;
}

std::string Trim(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && IsHtmlSpace(s[b])) ++b;
  while (e > b && IsHtmlSpace(s[e - 1])) --e;
  return s.substr(b, e - b);
}

const char kReplacement[] = "\xEF\xBF\xBD";

// The number of LF bytes in [p, end), eight bytes at a time.
int CountLineFeeds(const char* p, const char* end) {
  const uint64_t kLow7 = 0x7F7F7F7F7F7F7F7FULL;
  int n = 0;
  for (; end - p >= 8; p += 8) {
    uint64_t w;
    std::memcpy(&w, p, 8);
    uint64_t x = w ^ 0x0A0A0A0A0A0A0A0AULL;              // LF bytes become zero
    uint64_t zero = ~(((x & kLow7) + kLow7) | x | kLow7);  // the high bit of each zero byte
    n += int(((zero >> 7) * 0x0101010101010101ULL) >> 56);  // the sum of the bytes' bits
  }
  for (; p < end; ++p) n += *p == '\n';
  return n;
}

// The length of the well-formed UTF-8 sequence at p, or 0 when it is not one; *bad is then the
// number of bytes that make one replacement character (the longest start of a valid sequence).
size_t Utf8Length(const unsigned char* p, const unsigned char* end, size_t* bad) {
  unsigned char c = *p;
  size_t need;
  unsigned char lo = 0x80, hi = 0xBF;
  if (c >= 0xC2 && c <= 0xDF) {
    need = 1;
  } else if (c >= 0xE0 && c <= 0xEF) {
    need = 2;
    if (c == 0xE0) lo = 0xA0;
    if (c == 0xED) hi = 0x9F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    need = 3;
    if (c == 0xF0) lo = 0x90;
    if (c == 0xF4) hi = 0x8F;
  } else {
    *bad = 1;
    return 0;
  }
  for (size_t i = 1; i <= need; ++i) {
    if (p + i >= end || p[i] < lo || p[i] > hi) {
      *bad = i;
      return 0;
    }
    lo = 0x80, hi = 0xBF;
  }
  return need + 1;
}

const THtmlEntity* FindEntity(std::string_view name) {
  const THtmlEntity* end = kHtmlEntities + kHtmlEntityCount;
  const THtmlEntity* e = std::lower_bound(kHtmlEntities, end, name,
                                          [](const THtmlEntity& a, std::string_view n) { return n.compare(a.Name) > 0; });
  return e != end && name == e->Name ? e : nullptr;
}

enum class TText { Raw, Data, Attribute };

// The character reference after the "&" at p, appended to out; returns where the text goes on,
// or p itself when the "&" is just a character.
const char* AppendReference(const char* p, const char* end, TText mode, std::string& out) {
  if (p < end && *p == '#') {
    const char* q = p + 1;
    bool hex = q < end && (*q == 'x' || *q == 'X');
    if (hex) ++q;
    const char* digits = q;
    uint32_t cp = 0;
    for (; q < end; ++q) {
      int d = IsAsciiDigit(*q) ? *q - '0'
              : hex && Lower(*q) >= 'a' && Lower(*q) <= 'f' ? Lower(*q) - 'a' + 10
                                                              : -1;
      if (d < 0) break;
      cp = std::min<uint32_t>(cp * (hex ? 16 : 10) + uint32_t(d), 0x110000);
    }
    if (q == digits) return p;
    if (q < end && *q == ';') ++q;
    if (cp >= 0x80 && cp <= 0x9F)
      out += Cp1252ToUtf8(std::string(1, char(cp)));  // numbers of C1 controls name Windows-1252 characters
    else
      AppendUtf8(out, cp);  // NUL, surrogates and numbers past U+10FFFF give U+FFFD
    return q;
  }
  const char* q = p;
  while (q < end && IsAsciiAlnum(*q) && q - p < 40) ++q;
  if (q == p) return p;
  if (q < end && *q == ';') {
    if (const THtmlEntity* e = FindEntity(std::string_view(p, size_t(q - p + 1)))) {
      out += e->Text;
      return q + 1;
    }
  }
  // The longest name without ";" (the legacy forms such as "amp" or "eacute").
  for (size_t k = size_t(q - p); k > 0; --k) {
    const THtmlEntity* e = FindEntity(std::string_view(p, k));
    if (!e) continue;
    const char* after = p + k;
    if (mode == TText::Attribute && after < end && (*after == '=' || IsAsciiAlnum(*after))) return p;
    out += e->Text;
    return after;
  }
  return p;
}

// Control characters other than white space, and noncharacters: the parser reads them as
// U+FFFD (as NUL) when they come as bytes, not when a character reference names them.
bool IsReplacedCodePoint(uint32_t cp) {
  return cp < 0x09 || cp == 0x0B || (cp >= 0x0E && cp <= 0x1F) || (cp >= 0x7F && cp <= 0x9F) ||
         (cp >= 0xFDD0 && cp <= 0xFDEF) || (cp & 0xFFFE) == 0xFFFE;
}

uint32_t DecodeUtf8(const char* p, size_t n) {
  auto b = [&](size_t i) { return uint32_t(static_cast<unsigned char>(p[i])); };
  if (n == 2) return (b(0) & 0x1F) << 6 | (b(1) & 0x3F);
  if (n == 3) return (b(0) & 0x0F) << 12 | (b(1) & 0x3F) << 6 | (b(2) & 0x3F);
  return (b(0) & 0x07) << 18 | (b(1) & 0x3F) << 12 | (b(2) & 0x3F) << 6 | (b(3) & 0x3F);
}

// Text as the parser reads it: CR LF and CR become LF; NUL, other control characters,
// noncharacters and bytes that are not UTF-8 become U+FFFD; (in data and attribute values)
// character references are resolved.
void AppendText(const char* p, const char* end, TText mode, std::string& out) {
  auto plain = [mode](char c) {
    return c >= 0x20 ? c != 0x7F && (c != '&' || mode == TText::Raw) : c == '\t' || c == '\n' || c == '\f';
  };
  while (p < end) {
    const char* run = p;
    while (p < end && plain(*p)) ++p;
    out.append(run, p);
    if (p == end) break;
    char c = *p;
    if (c == '\r') {
      out += '\n';
      p += p + 1 < end && p[1] == '\n' ? 2 : 1;
    } else if (static_cast<unsigned char>(c) < 0x80 && c != '&') {
      out += kReplacement;
      ++p;
    } else if (c == '&') {
      const char* next = AppendReference(p + 1, end, mode, out);
      if (next == p + 1) out += '&';
      p = next;
    } else {
      size_t bad = 0;
      auto* u = reinterpret_cast<const unsigned char*>(p);
      size_t n = Utf8Length(u, reinterpret_cast<const unsigned char*>(end), &bad);
      if (n && !IsReplacedCodePoint(DecodeUtf8(p, n))) {
        out.append(p, n);
        p += n;
      } else if (n) {
        out += kReplacement;
        p += n;
      } else {
        out += kReplacement;
        p += bad;
      }
    }
  }
}

// The attributes that load or link a file, and the elements that give them that meaning
// (none listed: every element).
struct TRefAttribute {
  std::string_view Name;
  std::initializer_list<std::string_view> Elements;
  bool Srcset;
};
const TRefAttribute kRefAttributes[] = {
    {"href", {}, false},
    {"src", {}, false},
    {"srcset", {"img", "source"}, true},
    {"poster", {"video"}, false},
    {"data", {"object"}, false},
    {"background", {"body", "table", "tr", "td", "th"}, false},
};

const TRefAttribute* RefAttribute(std::string_view element, std::string_view name) {
  for (const TRefAttribute& a : kRefAttributes) {
    if (name != a.Name) continue;
    if (a.Elements.size() == 0 || OneOf(element, a.Elements)) return &a;
  }
  return nullptr;
}

// Attributes whose values the scan reads: the references, style, and those that decide
// integration points (encoding) and whether <font> leaves svg/math (color, face, size).
const std::string_view kReadAttributes[] = {"href",  "src",      "srcset", "poster", "data", "background", "style",
                                       "xlink:href", "encoding", "color", "face", "size"};

enum class TNs : uint8_t { Html, Svg, MathMl };

// An element open inside svg/math.
struct TOpen {
  std::string Name;  // lower case
  TNs Ns;
  bool HtmlPoint;  // svg foreignObject, desc, title; math annotation-xml holding HTML
  bool TextPoint;  // math mi, mo, mn, ms, mtext
};

// Tags that close the open svg/math elements when they start inside them.
bool BreaksOutOfForeign(std::string_view tag) {
  static const std::string_view kTags[] = {
      "b",  "big", "blockquote", "body", "br", "center", "code", "dd",   "div",   "dl",     "dt",     "em",  "embed",
      "h1", "h2",  "h3",         "h4",   "h5", "h6",     "head", "hr",   "i",     "img",    "li",     "listing",
      "menu", "meta", "nobr",    "ol",   "p",  "pre",    "ruby", "s",    "small", "span",   "strong", "strike",
      "sub", "sup", "table",     "tt",   "u",  "ul",     "var"};
  return std::find(std::begin(kTags), std::end(kTags), tag) != std::end(kTags);
}

bool IsVoid(std::string_view tag) {
  return OneOf(tag, {"area", "base", "basefont", "bgsound", "br", "col", "embed", "frame", "hr", "img", "input",
                     "keygen", "link", "meta", "param", "source", "track", "wbr"});
}

// The HTML elements of the "special" category: an end tag of another element that is not
// special stops at them.
bool IsSpecialHtml(std::string_view tag) {
  static const std::string_view kTags[] = {
      "address", "applet",   "area",     "article", "aside",   "base",     "basefont", "bgsound",  "blockquote",
      "body",    "br",       "button",   "caption", "center",  "col",      "colgroup", "dd",       "details",
      "dir",     "div",      "dl",       "dt",      "embed",   "fieldset", "figcaption", "figure", "footer",
      "form",    "frame",    "frameset", "h1",      "h2",      "h3",       "h4",       "h5",       "h6",
      "head",    "header",   "hgroup",   "hr",      "html",    "iframe",   "img",      "input",    "keygen",
      "li",      "link",     "listing",  "main",    "marquee", "menu",     "meta",     "nav",      "noembed",
      "noframes", "noscript", "object",  "ol",      "p",       "param",    "plaintext", "pre",     "script",
      "section", "select",   "source",   "style",   "summary", "table",    "tbody",    "td",       "template",
      "textarea", "tfoot",   "th",       "thead",   "title",   "tr",       "track",    "ul",       "wbr",
      "xmp"};
  return std::find(std::begin(kTags), std::end(kTags), tag) != std::end(kTags);
}
bool IsScopeBoundary(const TOpen& e) {
  if (e.Ns != TNs::Html) return e.HtmlPoint || e.TextPoint || e.Name == "annotation-xml";
  return OneOf(e.Name, {"applet", "caption", "html", "table", "td", "th", "marquee", "object", "template"});
}
bool IsSpecial(const TOpen& e) { return e.Ns == TNs::Html ? IsSpecialHtml(e.Name) : IsScopeBoundary(e); }

// The elements open inside svg/math (and the HTML elements in their integration points). What
// an end tag looks for is found without walking the stack, so that no depth makes the reading
// slow: the last open element of each name, and for each entry the nearest HTML element,
// special element and scope boundary at or below it.
class TOpenStack {
 public:
  bool Empty() const { return FItems.empty(); }
  size_t Size() const { return FItems.size(); }
  const TOpen& Top() const { return FItems.back().Open; }

  void Push(TOpen e) {
    long i = long(FItems.size());
    TItem item{std::move(e), -1, -1, -1};
    if (i > 0) {
      const TItem& below = FItems.back();
      item.LastHtml = below.LastHtml, item.LastSpecial = below.LastSpecial, item.LastBoundary = below.LastBoundary;
    }
    if (item.Open.Ns == TNs::Html) item.LastHtml = i;
    if (IsSpecial(item.Open)) item.LastSpecial = i;
    if (IsScopeBoundary(item.Open)) item.LastBoundary = i;
    FByName[Key(item.Open.Ns == TNs::Html, item.Open.Name)].push_back(i);
    FItems.push_back(std::move(item));
  }
  // Closes the element at i and those above it.
  void PopTo(size_t i) {
    while (FItems.size() > i) {
      const TOpen& e = FItems.back().Open;
      FByName[Key(e.Ns == TNs::Html, e.Name)].pop_back();
      FItems.pop_back();
    }
  }
  void Pop() { PopTo(FItems.size() - 1); }

  // The element an end tag closes by the rules of svg/math: the last one of its name above the
  // nearest HTML element; -1 when none.
  long ForeignMatch(const std::string& name) {
    long last = LastOf(false, name);
    return last > FItems.back().LastHtml ? last : -1;
  }
  // The HTML element an end tag closes by the HTML rules: the last one of its name, unless a
  // special element (a scope boundary, for end tags of special elements) comes first; -1 when
  // none.
  long HtmlMatch(const std::string& name, bool specialName) {
    long last = LastOf(true, name);
    const TItem& top = FItems.back();
    return last >= 0 && last >= (specialName ? top.LastBoundary : top.LastSpecial) ? last : -1;
  }

 private:
  struct TItem {
    TOpen Open;
    long LastHtml, LastSpecial, LastBoundary;
  };
  std::vector<TItem> FItems;
  std::unordered_map<std::string, std::vector<long>> FByName;  // indexes, by Key
  std::string FKey;

  const std::string& Key(bool html, const std::string& name) {
    FKey.assign(1, html ? 'h' : 'f');
    return FKey += name;
  }
  long LastOf(bool html, const std::string& name) {
    auto it = FByName.find(Key(html, name));
    return it == FByName.end() || it->second.empty() ? -1 : it->second.back();
  }
};

// How the text after an HTML start tag is read.
enum class TContent { Markup, RawText, ScriptData, PlainText };
TContent ContentAfter(std::string_view tag) {
  if (tag == "script") return TContent::ScriptData;
  if (tag == "plaintext") return TContent::PlainText;
  if (OneOf(tag, {"style", "textarea", "title", "xmp", "iframe", "noembed", "noframes"})) return TContent::RawText;
  return TContent::Markup;
}

// One attribute of the tag being read (only those in kReadAttributes are kept).
struct TAttr {
  std::string Name;  // lower case, as written
  const char* Value;
  const char* ValueEnd;
  int Line;
};

class THtmlScanner {
 public:
  explicit THtmlScanner(const std::string& html)
      : FP(html.data()),
        FEnd(html.data() + html.size()),
        FLineAt(html.data()),
        FHasCr(std::memchr(html.data(), '\r', html.size()) != nullptr) {}

  THtmlRefs Run() {
    while (FP < FEnd) {
      const char* lt = static_cast<const char*>(std::memchr(FP, '<', size_t(FEnd - FP)));
      const char* textEnd = lt ? lt : FEnd;
      if (InForeignStyle()) AddStyleText(FP, textEnd, TText::Data);
      if (!lt) break;
      FP = lt + 1;
      if (!TagOpen() && InForeignStyle()) AddStyleText(lt, lt + 1, TText::Raw);
    }
    FP = FEnd;
    FlushStyleText();
    return std::move(FOut);
  }

 private:
  const char* FP;
  const char* FEnd;
  const char* FLineAt;  // lines are counted up to here
  int FLine = 1;
  bool FHasCr;  // lines end at CR too, not only at LF
  THtmlRefs FOut;

  std::string FTag;
  std::string_view Tag() const { return FTag; }
  bool FSelfClosing = false;
  std::vector<TAttr> FAttrs;
  size_t FAttrCount = 0;
  TOpenStack FForeign;  // empty outside svg/math

  // The text of a <style> inside svg/math (CDATA sections included, as a browser reads it),
  // gathered as it comes between the other tokens.
  std::string FStyleText;
  int FStyleLine = 0;

  // The line of p; positions are asked for in order.
  int LineAt(const char* p) {
    if (!FHasCr) {
      FLine += CountLineFeeds(FLineAt, p);
    } else {
      for (const char* q = FLineAt; q < p; ++q)
        if (*q == '\n' || (*q == '\r' && (q + 1 == FEnd || q[1] != '\n'))) ++FLine;
    }
    FLineAt = p;
    return FLine;
  }

  bool InForeignStyle() const {
    return !FForeign.Empty() && FForeign.Top().Ns != TNs::Html && FForeign.Top().Name == "style";
  }
  void AddStyleText(const char* b, const char* e, TText mode) {
    if (b == e) return;
    if (FStyleText.empty()) FStyleLine = LineAt(b);
    AppendText(b, e, mode, FStyleText);
  }
  // An element or comment that comes into the tree ends the text the characters before it made.
  void FlushStyleText() {
    if (!FStyleText.empty()) AddCss(FStyleText, FStyleLine);
    FStyleText.clear();
  }

  void AddCss(const std::string& css, int line) {
    for (TCssUrl& u : FindCssUrls(css, line)) FOut.Refs.push_back(TPageRef{Trim(u.Url), u.Line});
  }

  void SkipPast(char c) {
    const char* at = static_cast<const char*>(std::memchr(FP, c, size_t(FEnd - FP)));
    FP = at ? at + 1 : FEnd;
  }

  // After "<": returns false when the "<" is only a character.
  bool TagOpen() {
    if (FP == FEnd) return false;
    char c = *FP;
    if (c == '!') {
      ++FP;
      MarkupDeclaration();
    } else if (c == '/') {
      ++FP;
      if (FP == FEnd) return false;
      if (IsAsciiLetter(*FP)) {
        if (ReadTag()) EndTag();
      } else if (*FP == '>') {
        ++FP;
      } else {
        FlushStyleText();
        SkipPast('>');  // bogus comment
      }
    } else if (IsAsciiLetter(c)) {
      if (ReadTag()) StartTag();
    } else if (c == '?') {
      FlushStyleText();
      SkipPast('>');
    } else {
      return false;
    }
    return true;
  }

  void MarkupDeclaration() {
    size_t left = size_t(FEnd - FP);
    if (left >= 2 && FP[0] == '-' && FP[1] == '-') {
      FlushStyleText();
      FP += 2;
      Comment();
    } else if (left >= 7 && EqualsNoCase(std::string_view(FP, 7), "doctype")) {
      SkipPast('>');
    } else if (left >= 7 && std::memcmp(FP, "[CDATA[", 7) == 0 && !FForeign.Empty() &&
               FForeign.Top().Ns != TNs::Html) {
      FP += 7;
      const char* start = FP;
      const char* end = std::search(FP, FEnd, "]]>", "]]>" + 3);
      FP = end == FEnd ? FEnd : end + 3;
      if (InForeignStyle()) AddStyleText(start, end, TText::Raw);
    } else {
      FlushStyleText();
      SkipPast('>');  // bogus comment
    }
  }

  // After "<!--": the comment ends at "-->" or "--!>", or at once with "<!-->" and "<!--->".
  void Comment() {
    if (FP < FEnd && *FP == '>') {
      ++FP;
      return;
    }
    if (FEnd - FP >= 2 && FP[0] == '-' && FP[1] == '>') {
      FP += 2;
      return;
    }
    const char* s = FP;
    for (;;) {
      const char* d = s;
      for (;;) {
        d = static_cast<const char*>(std::memchr(d, '-', size_t(FEnd - d)));
        if (!d || d + 1 == FEnd) {
          FP = FEnd;
          return;
        }
        if (d[1] == '-') break;
        d += 1;
      }
      const char* e = d + 2;
      while (e < FEnd && *e == '-') ++e;
      if (e < FEnd && *e == '>') {
        FP = e + 1;
        return;
      }
      if (FEnd - e >= 2 && e[0] == '!' && e[1] == '>') {
        FP = e + 2;
        return;
      }
      s = e < FEnd && *e == '!' ? e + 1 : e;
    }
  }

  bool KeepsAttribute(std::string_view name) const {
    if (name.size() > 10) return false;
    for (std::string_view n : kReadAttributes)
      if (name[0] == n[0] && name == n) {
        for (size_t i = 0; i < FAttrCount; ++i)
          if (FAttrs[i].Name == name) return false;  // the first of a name wins
        return true;
      }
    return false;
  }

  // A start or end tag from its name (FP on its first letter) to ">". Returns false when the
  // input ends inside it: such a tag is dropped.
  bool ReadTag() {
    FTag.clear();
    FSelfClosing = false;
    FAttrCount = 0;
    while (FP < FEnd && !EndsTagName(*FP)) {
      if (*FP == '\0')
        FTag += kReplacement;
      else
        FTag += Lower(*FP);
      ++FP;
    }
    char name[11];
    for (;;) {
      while (FP < FEnd && IsHtmlSpace(*FP)) ++FP;
      if (FP == FEnd) return false;
      if (*FP == '>') {
        ++FP;
        return true;
      }
      if (*FP == '/') {
        ++FP;
        if (FP == FEnd) return false;
        if (*FP == '>') {
          ++FP;
          FSelfClosing = true;
          return true;
        }
        continue;
      }
      // The attribute's name: its first character may be "=".
      const char* nameStart = FP++;
      while (FP < FEnd && !EndsTagName(*FP) && *FP != '=') ++FP;
      size_t nameLength = size_t(FP - nameStart);
      bool keep = false;
      if (nameLength <= 10) {
        for (size_t i = 0; i < nameLength; ++i) name[i] = Lower(nameStart[i]);
        keep = KeepsAttribute(std::string_view(name, nameLength));
      }
      while (FP < FEnd && IsHtmlSpace(*FP)) ++FP;
      if (FP == FEnd) return false;
      const char* value = nullptr;
      const char* valueEnd = nullptr;
      const char* lineAt = nameStart;
      if (*FP == '=') {
        ++FP;
        while (FP < FEnd && IsHtmlSpace(*FP)) ++FP;
        if (FP == FEnd) return false;
        if (*FP == '"' || *FP == '\'') {
          lineAt = FP;
          const char* close = static_cast<const char*>(std::memchr(FP + 1, *FP, size_t(FEnd - FP - 1)));
          if (!close) {
            FP = FEnd;
            return false;
          }
          value = FP + 1;
          valueEnd = close;
          FP = close + 1;
        } else if (*FP != '>') {
          lineAt = value = FP;
          while (FP < FEnd && !IsHtmlSpace(*FP) && *FP != '>') ++FP;
          if (FP == FEnd) return false;
          valueEnd = FP;
        }
      }
      if (keep) {
        if (FAttrs.size() == FAttrCount) FAttrs.emplace_back();
        TAttr& a = FAttrs[FAttrCount++];
        a.Name.assign(name, nameLength);
        a.Value = value;
        a.ValueEnd = valueEnd;
        a.Line = LineAt(lineAt);
      }
    }
  }

  std::string Value(const TAttr& a) {
    std::string v;
    AppendText(a.Value, a.ValueEnd, TText::Attribute, v);
    return v;
  }
  const TAttr* Attr(std::string_view name) const {
    for (size_t i = 0; i < FAttrCount; ++i)
      if (FAttrs[i].Name == name) return &FAttrs[i];
    return nullptr;
  }

  void ReadElement(TNs ns) {
    for (size_t i = 0; i < FAttrCount; ++i) {
      const TAttr& a = FAttrs[i];
      // svg and math name their links xlink:href.
      std::string_view name = a.Name;
      if (ns != TNs::Html && name == "xlink:href") name = "href";
      if (name == "style") {
        AddCss(Value(a), a.Line);
      } else if (Tag() == "base" && name == "href") {
        if (!FOut.Base) FOut.Base = TPageRef{Trim(Value(a)), a.Line};
      } else if (const TRefAttribute* ref = RefAttribute(Tag(), name)) {
        if (ref->Srcset) {
          for (std::string& url : SrcsetUrls(Value(a))) FOut.Refs.push_back(TPageRef{std::move(url), a.Line});
        } else {
          FOut.Refs.push_back(TPageRef{Trim(Value(a)), a.Line});
        }
      }
    }
  }

  // Whether the tree builder reads a start tag by the HTML rules rather than those of svg/math.
  bool StartsHtml() const {
    if (FForeign.Empty()) return true;
    const TOpen& top = FForeign.Top();
    return top.Ns == TNs::Html || top.HtmlPoint || (top.TextPoint && Tag() != "mglyph" && Tag() != "malignmark") ||
           (top.Name == "annotation-xml" && top.Ns == TNs::MathMl && Tag() == "svg");
  }
  // Closes svg/math elements up to the nearest HTML element or integration point.
  void BreakOut() {
    FlushStyleText();
    while (!FForeign.Empty() && FForeign.Top().Ns != TNs::Html && !FForeign.Top().HtmlPoint &&
           !FForeign.Top().TextPoint)
      FForeign.Pop();
  }
  bool IsFontBreakingOut() const { return Tag() == "font" && (Attr("color") || Attr("face") || Attr("size")); }

  void StartTag() {
    FlushStyleText();
    bool html = StartsHtml();
    if (!html && (BreaksOutOfForeign(Tag()) || IsFontBreakingOut())) {
      BreakOut();
      html = true;
    }
    if (!html) {
      TOpen e{FTag, FForeign.Top().Ns, false, false};
      ReadElement(e.Ns);
      if (e.Ns == TNs::Svg) e.HtmlPoint = OneOf(Tag(), {"foreignobject", "desc", "title"});
      if (e.Ns == TNs::MathMl) {
        e.TextPoint = OneOf(Tag(), {"mi", "mo", "mn", "ms", "mtext"});
        const TAttr* encoding = Tag() == "annotation-xml" ? Attr("encoding") : nullptr;
        if (encoding) {
          std::string v = Value(*encoding);
          e.HtmlPoint = EqualsNoCase(v, "text/html") || EqualsNoCase(v, "application/xhtml+xml");
        }
      }
      if (!FSelfClosing) FForeign.Push(std::move(e));
      return;
    }
    if (Tag() == "svg" || Tag() == "math") {
      TNs ns = Tag() == "svg" ? TNs::Svg : TNs::MathMl;
      ReadElement(ns);
      if (!FSelfClosing) FForeign.Push(TOpen{FTag, ns, false, false});
      return;
    }
    if (Tag() == "image") FTag = "img";  // the tree builder renames it
    ReadElement(TNs::Html);
    if (!FForeign.Empty() && !IsVoid(Tag())) FForeign.Push(TOpen{FTag, TNs::Html, false, false});
    switch (ContentAfter(Tag())) {
      case TContent::Markup:
        break;
      case TContent::PlainText:
        FP = FEnd;
        break;
      case TContent::RawText: {
        const char* start = FP;
        FP = FindEndTag(FP);
        if (Tag() == "style" && start != FP) {
          std::string css;
          AppendText(start, FP, TText::Raw, css);
          AddCss(css, LineAt(start));
        }
        break;
      }
      case TContent::ScriptData:
        FP = ScriptEnd(FP);
        break;
    }
  }

  // Closes the element at i and those inside it. (End tags that close nothing are ignored: the
  // text around them stays one.)
  void CloseTo(long i) {
    FlushStyleText();
    FForeign.PopTo(size_t(i));
  }

  void EndTag() {
    if (FForeign.Empty()) return;
    if (FForeign.Top().Ns != TNs::Html) {
      if (Tag() == "br" || Tag() == "p") {
        BreakOut();
      } else if (long i = FForeign.ForeignMatch(FTag); i >= 0) {
        return CloseTo(i);
      }
      if (FForeign.Empty()) return;
    }
    // The HTML rules. An element opened before the svg/math is not known: an end tag that
    // closes nothing here is ignored.
    if (long i = FForeign.HtmlMatch(FTag, IsSpecialHtml(Tag())); i >= 0) CloseTo(i);
  }

  // Whether an end tag of the element named FTag starts at p ("</" at p).
  bool IsEndTagAt(const char* p) const {
    if (size_t(FEnd - p) < FTag.size() + 3 || p[1] != '/') return false;
    return EqualsNoCase(std::string_view(p + 2, FTag.size()), FTag) && EndsTagName(p[2 + FTag.size()]);
  }
  // The start of the end tag that closes raw text from p on (FEnd when none does).
  const char* FindEndTag(const char* p) const {
    while (p < FEnd) {
      const char* lt = static_cast<const char*>(std::memchr(p, '<', size_t(FEnd - p)));
      if (!lt) return FEnd;
      if (IsEndTagAt(lt)) return lt;
      p = lt + 1;
    }
    return FEnd;
  }
  // Whether "script" followed by a tag name's end starts at p (after "<" or "</").
  bool IsScriptWordAt(const char* p) const {
    return FEnd - p > 6 && EqualsNoCase(std::string_view(p, 6), "script") && EndsTagName(p[6]);
  }
  // The start of the end tag that closes a script from p on: "<!--" starts escaped text, in
  // which "<script" starts text where "</script>" does not end the script until "</script"
  // or "-->" ends the double escape.
  const char* ScriptEnd(const char* p) const {
    enum { Data, Escaped, EscapedDash, EscapedDashDash, Double, DoubleDash, DoubleDashDash } s = Data;
    while (p < FEnd) {
      char c = *p;
      if (s == Data) {
        const char* lt = static_cast<const char*>(std::memchr(p, '<', size_t(FEnd - p)));
        if (!lt) return FEnd;
        if (IsEndTagAt(lt)) return lt;
        p = lt + 1;
        if (FEnd - p >= 3 && p[0] == '!' && p[1] == '-' && p[2] == '-') {
          p += 3;
          s = EscapedDashDash;
        }
        continue;
      }
      bool dbl = s >= Double;
      if (c == '-') {
        s = s == Escaped ? EscapedDash : s == Double ? DoubleDash : dbl ? DoubleDashDash : EscapedDashDash;
        ++p;
      } else if (c == '>' && (s == EscapedDashDash || s == DoubleDashDash)) {
        s = Data;
        ++p;
      } else if (c == '<') {
        if (!dbl && IsEndTagAt(p)) return p;
        ++p;
        if (!dbl && p < FEnd && IsAsciiLetter(*p)) {
          const char* w = p;
          while (p < FEnd && IsAsciiLetter(*p)) ++p;
          s = p - w == 6 && IsScriptWordAt(w) ? Double : Escaped;
        } else if (dbl && p < FEnd && *p == '/') {
          ++p;
          const char* w = p;
          while (p < FEnd && IsAsciiLetter(*p)) ++p;
          s = p - w == 6 && IsScriptWordAt(w) ? Escaped : Double;
        } else {
          s = dbl ? Double : Escaped;
        }
      } else {
        s = dbl ? Double : Escaped;
        ++p;
      }
    }
    return FEnd;
  }
};

}  // namespace

std::vector<std::string> SrcsetUrls(const std::string& srcset) {
  std::vector<std::string> urls;
  size_t i = 0, n = srcset.size();
  while (i < n) {
    while (i < n && (IsHtmlSpace(srcset[i]) || srcset[i] == ',')) ++i;
    if (i >= n) break;
    size_t start = i;
    while (i < n && !IsHtmlSpace(srcset[i])) ++i;
    std::string url = srcset.substr(start, i - start);
    if (!url.empty() && url.back() == ',') {
      // "a.png,b.png": a trailing comma ends the candidate; it has no descriptors.
      while (!url.empty() && url.back() == ',') url.pop_back();
    } else {
      // Descriptors run to the next comma outside parentheses.
      int parens = 0;
      for (; i < n; ++i) {
        char c = srcset[i];
        if (c == '(') ++parens;
        if (c == ')' && parens > 0) --parens;
        if (c == ',' && parens == 0) break;
      }
    }
    if (!url.empty()) urls.push_back(std::move(url));
  }
  return urls;
}

THtmlRefs FindHtmlRefs(const std::string& utf8) { return THtmlScanner(utf8).Run(); }
