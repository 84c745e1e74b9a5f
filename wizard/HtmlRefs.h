// The addresses an HTML page refers to, read with the HTML5 parser gumbo: the attributes that
// load or link a file, the url(...) values of <style> elements and style attributes.
#pragma once
#include <optional>
#include <string>
#include <vector>

struct TPageRef {
  std::string Url;  // entities decoded, white space around it removed
  int Line = 0;
};

struct THtmlRefs {
  // In document order: href, src, srcset (each candidate), poster (video), data (object),
  // background (body and table cells), url(...) in <style> and style attributes. The href of
  // <base> is not among them.
  std::vector<TPageRef> Refs;
  // The href of the first <base> element that has one: the other addresses are relative to it.
  std::optional<TPageRef> Base;
  // Set when elements are nested so deeply (beyond kMaxNesting) that the page was not parsed:
  // the parser's time grows with the square of the depth. The line where the depth was passed.
  int TooDeepAt = 0;
};

// Nesting beyond this depth is not parsed; browsers themselves stop nesting at a few hundred.
constexpr int kMaxNesting = 10000;

// The references of a page given as UTF-8 (any bytes are accepted). Never fails.
THtmlRefs FindHtmlRefs(const std::string& utf8);

// The addresses of a srcset attribute: candidates separated by commas, each an address and
// optional descriptors ("1x", "480w"), which are dropped.
std::vector<std::string> SrcsetUrls(const std::string& srcset);
