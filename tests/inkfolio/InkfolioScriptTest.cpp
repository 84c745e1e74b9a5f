// Protects the script file shared by the build and the viewer: the seven lines in order, the
// absent marker as the byte 0xA7, Windows-1252 with CR LF, and every line read back by name.
#include <gtest/gtest.h>

#include "base/Streams.h"
#include "inkfolio/InkfolioScript.h"
#include "tests/support/TempDir.h"

namespace {

TEST(InkfolioScript, WrittenLinesComeBackByName) {
  TTempDir dir;
  TScriptValues v;
  v.Title = "Caf\xC3\xA9 pages";  // é
  v.DefaultPage = "index.htm";
  v.InitText = "Loading \xE2\x82\xAC";  // €
  v.Password = "";                      // present and empty: not the marker
  v.FinishedMessage = "Bye";
  TStringList lines;
  WriteScriptLines(v, lines);
  const std::string path = dir / inkfolio::ScriptFileName;
  lines.SaveToFile(path);
  EXPECT_EQ(dir.Read(inkfolio::ScriptFileName),
            "Inkfolio Script 1.0\r\nCaf\xE9 pages\r\n\xA7\r\nindex.htm\r\nLoading \x80\r\n\r\nBye\r\n");

  TScriptReader script;
  script.LoadFromFile(path);
  struct Case {
    TScriptLine line;
    std::optional<std::string> value;
  } cases[] = {
      {TScriptLine::Header, std::string(inkfolio::ScriptHeader)},
      {TScriptLine::Title, v.Title},
      {TScriptLine::Prompt, std::nullopt},
      {TScriptLine::DefaultPage, v.DefaultPage},
      {TScriptLine::InitText, v.InitText},
      {TScriptLine::Password, v.Password},
      {TScriptLine::FinishedMessage, v.FinishedMessage},
  };
  static_assert(sizeof(cases) / sizeof(cases[0]) == kScriptLineCount);
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.line));
    EXPECT_EQ(script.Value(c.line), c.value);
    EXPECT_EQ(script.Present(c.line), c.value.has_value());
  }
  EXPECT_EQ(script.Text(TScriptLine::Prompt), inkfolio::AbsentMarker);

  // A short script: the lines it lacks are empty, and count as present.
  TStringList shortScript;
  shortScript.Add("anything");
  TScriptReader partial(shortScript);
  EXPECT_EQ(partial.Value(TScriptLine::Password), std::string());
  EXPECT_EQ(inkfolio::ArchiveOffset(1114112), 1114112 - 512);
}

}  // namespace
