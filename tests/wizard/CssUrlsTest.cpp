// Protects the CSS address finder: url(...) and @import strings with their escapes and lines,
// and nothing taken from comments, other strings, other functions or broken urls.
#include <gtest/gtest.h>

#include "wizard/CssUrls.h"

namespace {

using TFound = std::vector<std::pair<std::string, int>>;

// Keeps only each address and its line, so cases compare as pairs.
TFound Find(const std::string& css, int firstLine = 1) {
  TFound found;
  for (const TCssUrl& u : FindCssUrls(css, firstLine)) found.emplace_back(u.Url, u.Line);
  return found;
}

TEST(CssUrls, FindsAddressesAsTheBrowserReadsThem) {
  struct Case {
    const char* name;
    std::string css;
    TFound expected;
    int firstLine = 1;
  } cases[] = {
      {"unquoted", "a{background:url(img/a.png)}", {{"img/a.png", 1}}},
      {"quoted, spaces inside the parentheses", "a{b:url( \"b c.png\" ) url( 'd.png' )}", {{"b c.png", 1}, {"d.png", 1}}},
      {"function name in any case", "a{b:URL(x.png) Url(y.png)}", {{"x.png", 1}, {"y.png", 1}}},
      {"spaces around an unquoted url", "a{b:url(  x.png  )}", {{"x.png", 1}}},
      {"@import string and url", "@import \"base.css\";\n@import url(print.css) print;\n@IMPORT 'c.css';",
       {{"base.css", 1}, {"print.css", 2}, {"c.css", 3}}},
      {"@import after a comment", "@import /* screen */ \"s.css\";", {{"s.css", 1}}},
      {"escaped space", "a{b:url(a\\ b.png)}", {{"a b.png", 1}}},
      {"hex escape ends at one space", "a{b:url(\"\\61 .png\")}", {{"a.png", 1}}},
      {"hex escape to a non-ASCII letter", "a{b:url(caf\\E9 .png)}", {{"caf\xC3\xA9.png", 1}}},
      {"escaped quote in a string", "a{b:url('it\\'s.png')}", {{"it's.png", 1}}},
      {"string continued over a line", "@import \"a\\\nb.css\";\na{b:url(c.png)}", {{"ab.css", 1}, {"c.png", 3}}},
      {"line ends: LF, CR LF, lone CR, comment", "\n\r\n/*\n*/\ra{b:url(x.png)}", {{"x.png", 5}}},
      {"a form feed is no line end", "\fa{b:url(x.png)}", {{"x.png", 1}}},
      {"first line given", "\na{b:url(x.png)}", {{"x.png", 8}}, 7},
      {"comment hides", "/* url(no.png) */ a{b:url(yes.png)}", {{"yes.png", 1}}},
      {"unclosed comment hides the rest", "a{b:url(yes.png)} /* url(no.png)", {{"yes.png", 1}}},
      {"string hides", "a:after{content:\"url(no.png)\"} a{b:url(yes.png)}", {{"yes.png", 1}}},
      {"other functions", "a{b:myurl(no.png) -url(no.png) c:10url(no.png)} #url(no.png) a{b:url(yes.png)}",
       {{"yes.png", 1}}},
      {"an escaped name is still url", "a{b:\\75rl(x.png)}", {{"x.png", 1}}},
      {"bad url: space inside", "a{b:url(a b.png) url(c.png)}", {{"c.png", 1}}},
      {"bad url: quote or parenthesis inside", "a{b:url(a\"b.png) c:url(a(b.png) d:url(ok.png)}", {{"ok.png", 1}}},
      {"no comment inside an unquoted url", "a{b:url(a/*b*/.png)}", {{"a/*b*/.png", 1}}},
      {"unclosed url at the end", "a{b:url(x.png", {{"x.png", 1}}},
      {"unclosed string at the end", "a{b:url(\"x.png", {{"x.png", 1}}},
      {"empty url", "a{b:url() c:url(\"\")}", {}},
      {"data: kept for the caller", "a{b:url(data:image/png;base64,AAAA)}", {{"data:image/png;base64,AAAA", 1}}},
      {"a lone backslash at the end", "a{b:url(x\\", {}},
      {"url( at the very end", "a{b:url(", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Find(c.css, c.firstLine), c.expected);
  }
}

// Has no assertions: it passes if the finder returns on arbitrary input. Since 131 is odd, (i *
// 131 + 7) % 256 runs through all 256 byte values, each 16 times in 4096, and the string ends with
// an unclosed url(.
TEST(CssUrls, AcceptsAnyBytes) {
  std::string bytes;
  for (int i = 0; i < 4096; ++i) bytes += char((i * 131 + 7) % 256);
  bytes += "url(";
  FindCssUrls(bytes);
  const char withNul[] = "\0url(\0)\xFF\\";
  // sizeof - 1 drops the terminator but keeps the embedded NUL bytes in the string.
  FindCssUrls(std::string(withNul, sizeof withNul - 1));
}

}  // namespace
