// Protects the bytes of the script file INKFORGE.IFX that every Inkfolio's viewer reads, and
// the places of the build's temporary archive.
#include <gtest/gtest.h>

#include "base/Streams.h"
#include "tests/support/TempDir.h"
#include "wizard/BuildScript.h"

namespace {

ProjectSettings Minimal() {
  ProjectSettings s;
  s.Title = "My Pages";
  s.PageFolder = "/pages";
  s.DefaultPage = "index.htm";
  s.TargetFile = "/out/site";
  return s;
}

// The script as written to disk.
std::string ScriptBytes(const ProjectSettings& s) {
  TTempDir dir;
  TStringList lines;
  lines.Add("left over from an earlier build");
  BuildScriptLines(s, lines);
  lines.SaveToFile(dir / "INKFORGE.IFX");
  return dir.Read("INKFORGE.IFX");
}

TEST(BuildScript, FileBytes) {
  struct Case {
    const char* name;
    ProjectSettings settings;
    std::string bytes;
  };
  ProjectSettings all = Minimal();
  all.Title = "Caf\xC3\xA9 pages";  // é: one byte 0xE9 on disk
  all.Prompt = "Open?";
  all.InitText = "Wait \xC2\xA7 here";  // a "§" inside a text is just a character
  all.AccessPassword = "s3cret";
  all.FinishedMessage = "Bye";
  ProjectSettings emptyTexts = Minimal();  // present but empty: written as they are
  emptyTexts.Prompt = "";
  emptyTexts.InitText = "";
  Case cases[] = {
      {"nothing optional: the marker on lines 3, 6 and 7, the default text on line 5", Minimal(),
       "Inkfolio Script 1.0\r\nMy Pages\r\n\xA7\r\nindex.htm\r\n"
       "Initializing the pages data... Please wait.\r\n\xA7\r\n\xA7\r\n"},
      {"everything given, in Windows-1252", all,
       "Inkfolio Script 1.0\r\nCaf\xE9 pages\r\nOpen?\r\nindex.htm\r\nWait \xA7 here\r\n"
       "s3cret\r\nBye\r\n"},
      {"present but empty texts", emptyTexts,
       "Inkfolio Script 1.0\r\nMy Pages\r\n\r\nindex.htm\r\n\r\n\xA7\r\n\xA7\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ScriptBytes(c.settings), c.bytes);
  }
}

TEST(BuildScript, NeitherFolderNorTargetInTheScript) {
  TStringList lines;
  BuildScriptLines(Minimal(), lines);
  ASSERT_EQ(lines.Count(), 7);
  for (const auto& line : lines.Lines()) {
    EXPECT_EQ(line.find("/pages"), std::string::npos);
    EXPECT_EQ(line.find("/out"), std::string::npos);
  }
}

TEST(BuildScript, ArchivePlaces) {
  struct Case {
    std::string target, dir, archive;
  } cases[] = {
      {"/out/site", "/out", "/out/KTEMP.ZIP"},
      {"/site", "", "/KTEMP.ZIP"},                 // in the root, beside the target
      {"site", "", "KTEMP.ZIP"},                   // no folder: the current folder
      {"out/site", "out", "out/KTEMP.ZIP"},        // relative folders stay relative
      {"/a//site", "/a/", "/a//KTEMP.ZIP"},        // one "/" removed, no more
      {"/out/", "/out", "/out/KTEMP.ZIP"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    EXPECT_EQ(ArchiveDir(c.target), c.dir);
    EXPECT_EQ(TempArchivePath(c.target), c.archive);
  }
  EXPECT_EQ(ScriptFilePath("/pages"), "/pages/INKFORGE.IFX");
}

}  // namespace
