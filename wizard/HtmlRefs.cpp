// Reading the references of an HTML page with gumbo: a walk over the parsed tree with a table
// of the attributes that name files; the depth guard that keeps the parser's time bounded.
#include "wizard/HtmlRefs.h"

#include <gumbo.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <initializer_list>

#include "wizard/CssUrls.h"

namespace {

bool IsHtmlSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }
bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

std::string Trim(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && IsHtmlSpace(s[b])) ++b;
  while (e > b && IsHtmlSpace(s[e - 1])) --e;
  return s.substr(b, e - b);
}

// The attributes that load or link a file, and the elements that give them that meaning
// (none listed: every element).
struct TRefAttribute {
  const char* Name;
  std::initializer_list<GumboTag> Elements;
  bool Srcset;
};
const TRefAttribute kRefAttributes[] = {
    {"href", {}, false},
    {"src", {}, false},
    {"srcset", {GUMBO_TAG_IMG, GUMBO_TAG_SOURCE}, true},
    {"poster", {GUMBO_TAG_VIDEO}, false},
    {"data", {GUMBO_TAG_OBJECT}, false},
    {"background", {GUMBO_TAG_BODY, GUMBO_TAG_TABLE, GUMBO_TAG_TR, GUMBO_TAG_TD, GUMBO_TAG_TH}, false},
};

const TRefAttribute* RefAttribute(const GumboElement& element, const char* name) {
  for (const TRefAttribute& a : kRefAttributes) {
    if (std::strcmp(a.Name, name) != 0) continue;
    if (a.Elements.size() == 0 ||
        std::find(a.Elements.begin(), a.Elements.end(), element.tag) != a.Elements.end())
      return &a;
  }
  return nullptr;
}

int LineOf(const GumboAttribute& a, const GumboElement& e) {
  if (a.value_start.line) return int(a.value_start.line);
  return a.name_start.line ? int(a.name_start.line) : int(e.start_pos.line);
}

void AddCss(THtmlRefs& out, const char* css, int line) {
  for (TCssUrl& u : FindCssUrls(css, line)) out.Refs.push_back(TPageRef{Trim(u.Url), u.Line});
}

void ReadElement(const GumboElement& e, THtmlRefs& out) {
  for (unsigned i = 0; i < e.attributes.length; ++i) {
    const auto& a = *static_cast<const GumboAttribute*>(e.attributes.data[i]);
    int line = LineOf(a, e);
    if (std::strcmp(a.name, "style") == 0) {
      AddCss(out, a.value, line);
    } else if (e.tag == GUMBO_TAG_BASE && std::strcmp(a.name, "href") == 0) {
      if (!out.Base) out.Base = TPageRef{Trim(a.value), line};
    } else if (const TRefAttribute* ref = RefAttribute(e, a.name)) {
      if (ref->Srcset) {
        for (std::string& url : SrcsetUrls(a.value)) out.Refs.push_back(TPageRef{std::move(url), line});
      } else {
        out.Refs.push_back(TPageRef{Trim(a.value), line});
      }
    }
  }
  if (e.tag == GUMBO_TAG_STYLE) {
    for (unsigned i = 0; i < e.children.length; ++i) {
      const auto* child = static_cast<const GumboNode*>(e.children.data[i]);
      if (child->type == GUMBO_NODE_TEXT || child->type == GUMBO_NODE_WHITESPACE)
        AddCss(out, child->v.text.text, int(child->v.text.start_pos.line));
    }
  }
}

// Elements that never hold others, or that the parser closes by itself when the next one of
// their kind starts: they add no depth.
bool AddsNoDepth(const std::string& tag) {
  static const char* const kFlat[] = {
      "area", "base", "br", "col", "embed", "hr", "img", "input", "keygen", "link", "meta", "param",
      "source", "track", "wbr", "p", "li", "dt", "dd", "tr", "td", "th", "option", "optgroup",
      "thead", "tbody", "tfoot", "colgroup", "rb", "rt", "rp"};
  for (const char* t : kFlat)
    if (tag == t) return true;
  return false;
}
bool HoldsRawText(const std::string& tag) {
  static const char* const kRaw[] = {"script", "style", "textarea", "title", "xmp",
                                     "iframe", "noembed", "noframes", "plaintext"};
  for (const char* t : kRaw)
    if (tag == t) return true;
  return false;
}

std::string TagName(const std::string& html, size_t at) {
  std::string tag;
  while (at < html.size() && !IsHtmlSpace(html[at]) && html[at] != '/' && html[at] != '>')
    tag += char(std::tolower(static_cast<unsigned char>(html[at++])));
  return tag;
}

// A quick count of open elements over the raw text (start tags less end tags, comments and
// raw text stepped over): the line where it passes kMaxNesting, 0 when it never does. It
// over-counts only elements left open on purpose, which the parser nests as well.
int DeepNestingLine(const std::string& html) {
  int depth = 0, line = 1;
  size_t i = 0, n = html.size();
  auto skipTo = [&](const char* end) {
    size_t at = html.find(end, i);
    size_t stop = at == std::string::npos ? n : at + std::strlen(end);
    line += int(std::count(html.begin() + long(i), html.begin() + long(stop), '\n'));
    i = stop;
  };
  while (i < n) {
    char c = html[i];
    if (c == '\n') ++line;
    if (c != '<' || i + 1 >= n) {
      ++i;
      continue;
    }
    bool end = html[i + 1] == '/';
    if (html.compare(i, 4, "<!--") == 0) {
      skipTo("-->");
    } else if (i + 1 + end < n && IsAsciiLetter(html[i + 1 + end])) {
      std::string tag = TagName(html, i + 1 + end);
      skipTo(">");
      bool selfClosed = i >= 2 && html[i - 2] == '/';
      if (end) {
        if (!AddsNoDepth(tag)) depth = std::max(0, depth - 1);
      } else if (HoldsRawText(tag)) {
        skipTo(("</" + tag).c_str());
      } else if (!selfClosed && !AddsNoDepth(tag) && ++depth > kMaxNesting) {
        return line;
      }
    } else {
      ++i;
    }
  }
  return 0;
}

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

THtmlRefs FindHtmlRefs(const std::string& utf8) {
  THtmlRefs out;
  if (int line = DeepNestingLine(utf8)) {
    out.TooDeepAt = line;
    return out;
  }
  GumboOptions options = kGumboDefaultOptions;
  options.max_errors = 0;  // the parser's error records would copy the open elements each time
  GumboOutput* output = gumbo_parse_with_options(&options, utf8.data(), utf8.size());
  // Depth first in document order, with a stack of our own: no recursion on deep pages.
  std::vector<const GumboNode*> stack{output->root};
  while (!stack.empty()) {
    const GumboNode* node = stack.back();
    stack.pop_back();
    if (node->type != GUMBO_NODE_ELEMENT && node->type != GUMBO_NODE_TEMPLATE) continue;
    const GumboElement& e = node->v.element;
    ReadElement(e, out);
    for (unsigned i = e.children.length; i-- > 0;)
      stack.push_back(static_cast<const GumboNode*>(e.children.data[i]));
  }
  gumbo_destroy_output(&options, output);
  return out;
}
