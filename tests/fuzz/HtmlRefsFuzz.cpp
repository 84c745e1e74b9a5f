// libFuzzer target for the page check's HTML reading: arbitrary bytes never crash it, and it
// finds the same references on the same lines as the HTML5 parser gumbo, compared sorted and
// each once (the tree builder moves and copies elements), on inputs without the markup whose
// handling is known to differ. Empty references are left out: gumbo leaves the position of a
// missing value unset.
#include <gumbo.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "tests/wizard/GumboRefs.h"
#include "wizard/HtmlRefs.h"

namespace {
using TFound = std::vector<std::pair<std::string, int>>;

// gumbo gives every element of a name it does not know one tag: an end tag of any unknown name
// closes any open unknown element. Whether start and end tags of two such names occur.
bool HasTwoUnknownNames(const std::string& html) {
  std::string first;
  for (size_t i = 0; (i = html.find('<', i)) != std::string::npos; ++i) {
    size_t b = i + 1 + (i + 1 < html.size() && html[i + 1] == '/');
    if (b >= html.size() || !std::isalpha(static_cast<unsigned char>(html[b]))) continue;
    size_t e = b;
    while (e < html.size() && !std::strchr(" \t\n\r\f/>", html[e])) ++e;
    std::string name = html.substr(b, e - b);
    for (char& c : name) c = char(std::tolower(static_cast<unsigned char>(c)));
    if (gumbo_tagn_enum(name.data(), unsigned(name.size())) != GUMBO_TAG_UNKNOWN) continue;
    if (first.empty()) first = name;
    else if (name != first) return true;
  }
  return false;
}

// gumbo's numbers of character references wrap around past 32 bits (and give bytes that are
// not UTF-8). Whether a reference has that many digits.
bool HasLongNumericReference(const std::string& html) {
  for (size_t i = 0; (i = html.find("&#", i)) != std::string::npos; i += 2) {
    size_t d = i + 2 + (i + 2 < html.size() && (html[i + 2] == 'x' || html[i + 2] == 'X'));
    size_t e = d;
    while (e < html.size() && std::isxdigit(static_cast<unsigned char>(html[e]))) ++e;
    if (e - d >= 8) return true;
  }
  return false;
}

// Inside svg/math gumbo closes an element only on an end tag written "</name>" exactly, and it
// predates the rule that </p> and </br> leave svg/math. Whether svg or math occurs with such
// end tags.
bool HasForeignLooseEndTag(const std::string& lower) {
  if (lower.find("<svg") == std::string::npos && lower.find("<math") == std::string::npos) return false;
  if (lower.find("</p") != std::string::npos || lower.find("</br") != std::string::npos) return true;
  for (size_t i = 0; (i = lower.find("</", i)) != std::string::npos; i += 2) {
    size_t e = i + 2;
    if (e >= lower.size() || !std::isalpha(static_cast<unsigned char>(lower[e]))) continue;
    while (e < lower.size() && !std::strchr(" \t\n\r\f/>", lower[e])) ++e;
    if (e < lower.size() && lower[e] != '>') return true;
  }
  return false;
}

// gumbo drops a NUL that starts an attribute's name (U+FFFD in the standard). Whether a NUL
// follows what may end an attribute.
bool HasNulStartingName(const std::string& html) {
  for (size_t i = 1; i < html.size(); ++i)
    if (html[i] == '\0' && std::strchr(" \t\n\r\f\"'/", html[i - 1])) return true;
  return false;
}

// Tags a tree builder may drop or merge (see the header of HtmlRefs.cpp), and gumbo's faults:
// unknown elements, long numeric references, loose end tags in svg/math, NUL in names.
bool HasKnownDifference(const std::string& html) {
  std::string lower(html);
  for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
  static const char* const kMarkers[] = {"<select", "<html", "<body", "<frame", "<form", "<caption", "<col",
                                         "<tbody", "<thead", "<tfoot", "<tr", "<td", "<th", "<head"};
  for (const char* m : kMarkers)
    if (lower.find(m) != std::string::npos) return true;
  return HasTwoUnknownNames(html) || HasLongNumericReference(html) || HasForeignLooseEndTag(lower) ||
         HasNulStartingName(html);
}

TFound Listed(const THtmlRefs& r) {
  TFound found;
  if (r.Base && !r.Base->Url.empty()) found.emplace_back("<base> " + r.Base->Url, r.Base->Line);
  for (const TPageRef& ref : r.Refs)
    if (!ref.Url.empty()) found.emplace_back(ref.Url, ref.Line);
  std::sort(found.begin(), found.end(),
            [](const auto& a, const auto& b) { return std::tie(a.second, a.first) < std::tie(b.second, b.first); });
  found.erase(std::unique(found.begin(), found.end()), found.end());
  return found;
}

void Print(const char* who, const TFound& found) {
  std::fprintf(stderr, "%s:\n", who);
  for (const auto& f : found) std::fprintf(stderr, "  %d: [%s]\n", f.second, f.first.c_str());
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string html(reinterpret_cast<const char*>(data), size);
  TFound ours = Listed(FindHtmlRefs(html));
  if (size > 4096 || HasKnownDifference(html)) return 0;  // gumbo's time grows with the depth squared
  TFound gumbo = Listed(GumboHtmlRefs(html));
  if (ours != gumbo) {
    Print("FindHtmlRefs", ours);
    Print("gumbo", gumbo);
    std::abort();
  }
  return 0;
}
