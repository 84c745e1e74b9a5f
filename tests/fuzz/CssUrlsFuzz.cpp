// libFuzzer target for the CSS address finder of the page check: arbitrary bytes never crash
// it, lines only grow and stay within the text, and an address never comes out of a comment
// put around the whole text.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "wizard/CssUrls.h"

namespace {
[[noreturn]] void Broken(const char* what) {
  std::fprintf(stderr, "css urls: %s\n", what);
  std::abort();
}

int LineEnds(const std::string& text) {
  int n = 0;
  for (size_t i = 0; i < text.size(); ++i)
    if (text[i] == '\n' || (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n'))) ++n;
  return n;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string css(reinterpret_cast<const char*>(data), size);
  int last = 5;
  for (const TCssUrl& u : FindCssUrls(css, 5)) {
    if (u.Url.empty()) Broken("an empty address");
    if (u.Line < last) Broken("a line went back");
    last = u.Line;
  }
  if (last > 5 + LineEnds(css)) Broken("a line past the end");
  if (css.find("*/") == std::string::npos && !FindCssUrls("/*" + css + "*/").empty())
    Broken("an address from inside a comment");
  return 0;
}
