// Protects the memo's word wrapping: where lines break, what survives a break, UTF-8.
#include <gtest/gtest.h>

#include "ui/WrapText.h"

// Widths are given in characters and turned into pixels at 7 per character, so width 9 is 63
// pixels: "one two" (7 characters, 49 px) fits, but adding " three" does not, so the break falls
// at the last space that fits. The UTF-8 case only fits its first word (3 characters, 5 bytes) in
// 4 characters if the measure counts characters rather than bytes.
TEST(WrapText, BreaksWhereTheMemoShowsIt) {
  struct Case {
    const char* name;
    std::string line;
    int widthChars;
    std::vector<std::string> expected;
  } cases[] = {
      {"fits", "short line", 10, {"short line"}},
      {"break at last space that fits", "one two three four", 9, {"one two", "three", "four"}},
      {"space just past the width", "abcd efgh", 4, {"abcd", "efgh"}},
      {"spaces at the break vanish", "abc    def", 5, {"abc", "def"}},
      {"long word cut between characters", "abcdefghij", 4, {"abcd", "efgh", "ij"}},
      {"long word after a short one", "ab cdefghij", 4, {"ab", "cdef", "ghij"}},
      {"path without spaces", "/home/user/sites/my pages/index.html", 12,
       {"/home/user/s", "ites/my", "pages/index.", "html"}},
      {"UTF-8 never split", "\xC3\xA9t\xC3\xA9 \xC3\xA0 Paris", 4,
       {"\xC3\xA9t\xC3\xA9", "\xC3\xA0", "Pari", "s"}},
      {"empty line kept", "", 5, {""}},
      {"width of one character", "ab c", 1, {"a", "b", "c"}},
  };
  const TTextMeasure measure = FixedPitchMeasure(7);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each source line is passed as a one-element list; WrapLines returns the wrapped pieces of
    // all of them in order.
    EXPECT_EQ(WrapLines({c.line}, c.widthChars * 7, measure), c.expected);
  }
}

TEST(WrapText, EveryWrappedLineFitsAndKeepsTheWords) {
  const std::string text =
      "Page folder : /srv/www/a rather long folder name/with several parts/inside it";
  const TTextMeasure measure = FixedPitchMeasure(6);
  // Widths run 6, 13, 20 and so on up to 118, starting at one character (6 px) so even the
  // narrowest case can hold a piece.
  for (int width = 6; width <= 120; width += 7) {
    SCOPED_TRACE(width);
    const auto lines = WrapLines({text}, width, measure);
    std::string joined;
    for (const auto& l : lines) {
      // No wrapped line may measure more than the width, including pieces cut from a word longer
      // than the width.
      EXPECT_LE(measure(l), std::max(width, 6));
      joined += l;
    }
    std::string noSpaces;
    for (char c : text)
      if (c != ' ') noSpaces += c;
    // Spaces are dropped from both sides because a break may remove them; what remains must match
    // exactly, so no character was lost or repeated.
    joined.erase(std::remove(joined.begin(), joined.end(), ' '), joined.end());
    EXPECT_EQ(joined, noSpaces);
  }
}

TEST(WrapText, KeepsLinesApartAndIgnoresNoWidth) {
  const TTextMeasure measure = FixedPitchMeasure(10);
  // Each input line wraps on its own: at 30 px (3 characters) "aa bb" splits in two, and the empty
  // line stays as an empty line between the others.
  EXPECT_EQ(WrapLines({"aa bb", "", "cc"}, 30, measure),
            (std::vector<std::string>{"aa", "bb", "", "cc"}));
  // A width of 0 returns the line unwrapped rather than cutting it to nothing.
  EXPECT_EQ(WrapLines({"aa bb"}, 0, measure), (std::vector<std::string>{"aa bb"}));
}
