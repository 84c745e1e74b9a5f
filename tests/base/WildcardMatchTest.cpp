// Protects WildcardMatch: stars, single characters, sets, negation, case and malformed sets.
#include <gtest/gtest.h>

#include <string>

#include "base/WildcardMatch.h"

namespace {
struct Case {
  const char* pattern;
  const char* name;
  bool match;
};
}  // namespace

TEST(WildcardMatch, Table) {
  const Case cases[] = {
      // "*.*" against the names the directory search hands it (no extension: "." appended)
      {"*.*", "readme.", true},
      {"*.*", "archive.tar.gz", true},
      {"*.*", "readme", false},
      {"*.*", ".profile", true},
      // sets and ranges, case ignored
      {"[a-c]*.htm", "Book.HTM", true},
      {"[a-c]*.htm", "apple.htm", true},
      {"[a-c]*.htm", "c.htm", true},
      {"[a-c]*.htm", "dog.htm", false},
      {"[a-c]*.htm", "book.html", false},
      {"[0-9][0-9].txt", "42.txt", true},
      {"[0-9][0-9].txt", "4a.txt", false},
      {"[xyz]", "Y", true},
      {"[-_]x", "-x", true},
      {"[-_]x", "_x", true},
      {"[z-a]", "m", false},  // a reversed range holds nothing
      // negation with ! and ^
      {"[!a]*", "apple", false},
      {"[!a]*", "Apple", false},
      {"[!a]*", "banana", true},
      {"[!a]*", "", false},
      {"[^a]*", "Avocado", false},
      {"[^a]*", "x", true},
      {"[!a-c]x", "dx", true},
      {"[!a-c]x", "Bx", false},
      // malformed sets never match
      {"[]", "]", false},
      {"[]", "", false},
      {"[a-", "a", false},
      {"[a-]", "a", false},
      {"[a-]", "-", false},
      {"[abc", "a", false},
      {"[!]", "x", false},
      {"*[", "abc[", false},
      {"a*[b-", "ab", false},
      // stars and question marks
      {"*", "", true},
      {"*", "anything.at.all", true},
      {"", "", true},
      {"", "a", false},
      {"?", "", false},
      {"?.htm", "a.htm", true},
      {"?.htm", "ab.htm", false},
      {"*?", "", false},
      {"*?", "a", true},
      {"**?*", "ab", true},
      {"a*b*c", "aXbYc", true},
      {"a*b*c", "aXbYcb", false},
      {"*a", "banana", true},
      {"*a", "bananas", false},
      {"*.htm", "index.htm.bak", false},
      {"*an*s", "bananas", true},
      {"a]", "a]", true},
      // letter case, also of Latin-1 letters, and ? taking one whole (UTF-8) character
      {"INDEX.HTML", "index.html", true},
      {"caf?.htm", "Café.htm", true},
      {"caf?.htm", "Cafe.htm", true},
      {"[éè]t?", "Été", true},
      {"ÉCOLE*", "école.htm", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("pattern \"") + c.pattern + "\" name \"" + c.name + "\"");
    EXPECT_EQ(WildcardMatch(c.pattern, c.name), c.match);
  }
}

TEST(WildcardMatch, ManyStarsOnALongNameFinishQuickly) {
  // Trying every split of the name for each star would take ages here.
  std::string name(250, 'a');
  EXPECT_FALSE(WildcardMatch("*a*a*a*a*a*a*a*a*a*a*b", name));
  EXPECT_TRUE(WildcardMatch("*a*a*a*a*a*a*a*a*a*a*", name));
}
