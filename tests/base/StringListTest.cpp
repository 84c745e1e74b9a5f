// Protects the line rules of text files and the Windows-1252 conversion at the file boundary.
#include <gtest/gtest.h>

#include "base/Cp1252.h"
#include "base/Exceptions.h"
#include "base/StringList.h"
#include "tests/support/TempDir.h"

// A lone CR or LF ends a line and CR LF together counts once, but LF CR counts twice. A NUL cuts
// the text and drops all that follows. No final line end is needed.
TEST(StringList, SplitsAtEveryKindOfLineEnd) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::string> lines;
  } cases[] = {
      {"crlf", "a\r\nb\r\n", {"a", "b"}},
      {"lf only", "a\nb\n", {"a", "b"}},
      {"cr only", "a\rb\r", {"a", "b"}},
      {"lf then cr is two ends", "a\n\rb", {"a", "", "b"}},
      {"no final end", "a\r\nb", {"a", "b"}},
      {"empty lines kept", "\r\n\r\nx", {"", "", "x"}},
      {"nul ends the text", std::string("a\r\nb\0c\r\nd", 9), {"a", "b"}},
      {"empty", "", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TStringList list;
    list.SetText(c.text);
    EXPECT_EQ(list.Lines(), c.lines);
  }
}

TEST(StringList, WritesCrLfAfterEveryLine) {
  TStringList list;
  list.Add("x");
  list.Add("");
  // The last line also gets its CR LF, so an empty last line shows as a second pair.
  EXPECT_EQ(list.GetText(), "x\r\n\r\n");
}

TEST(StringList, SavesWindows1252AndLoadsItBack) {
  TTempDir dir;
  TStringList list;
  list.Add("café §");
  list.Add("€ and œ");
  list.SaveToFile(dir / "t.txt");
  // Each character becomes a single Windows-1252 byte, and each line ends with CR LF.
  EXPECT_EQ(dir.Read("t.txt"), "caf\xE9 \xA7\r\n\x80 and \x9C\r\n");
  TStringList back;
  back.LoadFromFile(dir / "t.txt");
  EXPECT_EQ(back.Lines(), list.Lines());
}

TEST(StringList, RefusesCharactersWindows1252CannotHold) {
  TTempDir dir;
  TStringList list;
  list.Add("snow \u2603");
  try {
    list.SaveToFile(dir / "t.txt");
    FAIL() << "saved";
  } catch (const ECodePageError& e) {
    // The refusal names the code point that has no Windows-1252 byte.
    EXPECT_NE(std::string(e.what()).find("U+2603"), std::string::npos);
  }
  // The conversion fails before any file is created, so the folder stays empty.
  EXPECT_TRUE(dir.List().empty()) << "nothing written when a character cannot be held";
}

TEST(StringList, IndexErrorsAreListErrors) {
  TStringList list;
  EXPECT_THROW(list[0], EListError);
  // Unlike the index operator, LineOrEmpty gives an empty string for an index out of range.
  EXPECT_EQ(list.LineOrEmpty(5), "");
}

TEST(Cp1252, EveryByteRoundTrips) {
  std::string all;
  // Bytes 1 to 255 are covered; 0 is left out.
  for (int b = 1; b < 256; ++b) all += char(b);
  EXPECT_EQ(Utf8ToCp1252(Cp1252ToUtf8(all)), all);
  EXPECT_THROW(Utf8ToCp1252("\xC3"), ECodePageError);  // cut UTF-8 sequence
}

TEST(Format, FillsDirectivesInOrder) {
  EXPECT_EQ(Format("Ne peut ouvrir le fichier %s", {"/x"}), "Ne peut ouvrir le fichier /x");
  // Directives take the arguments in order, and %% writes a single percent sign without using an
  // argument.
  EXPECT_EQ(Format("%d%% of %s", {"5", "y"}), "5% of y");
  EXPECT_STREQ(EFCreateError("/a").what(), "Ne peut créer le fichier /a");
}
