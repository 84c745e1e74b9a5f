// The addresses an HTML page refers to, read by an HTML5 tokenizer of our own: the attributes
// that load or link a file, the url(...) values of <style> elements and style attributes.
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
};

// The references of a page given as UTF-8 (any bytes are accepted; those that are not UTF-8
// read as U+FFFD). Never fails; the time is linear in the page's length, however deeply its
// elements nest.
THtmlRefs FindHtmlRefs(const std::string& utf8);

// The addresses of a srcset attribute: candidates separated by commas, each an address and
// optional descriptors ("1x", "480w"), which are dropped.
std::vector<std::string> SrcsetUrls(const std::string& srcset);
