// Protects the loading and checking of a project file for the headless build: each refusal
// gives the wizard's own message, and what passes is what the wizard's pages would pass.
#include <gtest/gtest.h>

#include "base/Exceptions.h"
#include "tests/support/TempDir.h"
#include "wizard/HeadlessProject.h"

namespace {

class HeadlessProjectTest : public ::testing::Test {
protected:
  void SetUp() override {
    dir.Write("site/index.htm", "<html>");
    dir.Write("site/Other.HTML", "<html>");
    dir.Write("site/pic.png", "png");
  }
  // A project file of nine lines; "" in a slot writes an empty line.
  std::string Project(std::vector<std::string> lines, const std::string& name = "p.ifp") {
    std::string text;
    for (const auto& l : lines) text += l + "\r\n";
    return dir.Write(name, text);
  }
  std::vector<std::string> Good() {
    return {"Inkforge Wizard project", "Title", "#", "#", dir / "site", "index.htm", "#", "#",
            dir / "out"};
  }
  // The message of the refusal, "" when the project passes.
  std::string Refusal(const std::string& path, const std::string& target = "") {
    try {
      PrepareProject(path, target);
      return "";
    } catch (const Exception& e) {
      return e.what();
    }
  }
  TTempDir dir;
};

TEST_F(HeadlessProjectTest, Refusals) {
  struct Case {
    const char* name;
    int line;  // 0-based line to replace, -1 for none
    std::string value;
    std::string message;
  } cases[] = {
      {"not a project", 0, "inkforge wizard project", "This file is not an Inkforge Wizard project !"},
      {"folder gone", 4, dir / "gone", "The directory " + dir / "gone" +
                                           " does not exist. You will be going to select another path"},
      {"default page not in the folder", 5, "missing.htm", "Nom de fichier incorrect - missing.htm"},
      {"no default page", 5, "", "Nom de fichier incorrect - "},
      {"no title", 1, "", "Please type a title for the Inkfolio."},
      {"no target", 8, "", "Select an executable file to create."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto lines = Good();
    if (c.line >= 0) lines[size_t(c.line)] = c.value;
    EXPECT_EQ(Refusal(Project(lines)), c.message);
  }
  EXPECT_EQ(Refusal(dir / "none.ifp"), "The file " + dir / "none.ifp" + " was not found.");
  // A folder without any page says so, not that the default page is an incorrect name.
  dir.Write("bare/pic.png", "png");
  auto lines = Good();
  lines[4] = dir / "bare";
  EXPECT_EQ(Refusal(Project(lines)),
            "The directory " + dir / "bare" + " does not contain page files !\rPlease select another path.");
}

TEST_F(HeadlessProjectTest, WhatPasses) {
  auto lines = Good();
  lines[2] = "";               // prompt chosen but empty: absent
  lines[3] = "Loading...";     // initialisation text
  lines[4] = dir / "site/";    // one trailing "/" is dropped, the default page kept
  lines[5] = "other.html";     // the list's own spelling is taken
  lines[6] = "pw";
  lines[7] = "";               // finished message chosen but empty: absent
  ProjectSettings s = PrepareProject(Project(lines));
  EXPECT_EQ(s.Title, "Title");
  EXPECT_FALSE(s.Prompt);
  EXPECT_EQ(s.InitText, std::optional<std::string>("Loading..."));
  EXPECT_EQ(s.PageFolder, dir / "site");
  EXPECT_EQ(s.DefaultPage, "Other.HTML");
  EXPECT_EQ(s.AccessPassword, std::optional<std::string>("pw"));
  EXPECT_FALSE(s.FinishedMessage);
  EXPECT_EQ(s.TargetFile, dir / "out");

  // -o replaces the target, and stands in for a missing one.
  lines = Good();
  lines[8] = "";
  EXPECT_EQ(PrepareProject(Project(lines), dir / "other").TargetFile, dir / "other");
  // A short file: the missing lines read as empty, the first refusal is the wizard's.
  EXPECT_EQ(Refusal(Project({"Inkforge Wizard project", "T", "#", "#", dir / "site", "index.htm"})),
            "Select an executable file to create.");
}

}  // namespace
