// Protects the optional-value choices, the page-file mask and the folder file list.
#include <gtest/gtest.h>

#include "base/WildcardMatch.h"

#include "base/FileSystem.h"
#include "tests/support/TempDir.h"
#include "wizard/PageWidgets.h"

// A fresh choice has "no" checked and a disabled silver edit, so Value is absent. SelectYes must
// check "yes", enable the edit and give it the window colour, and Value then reads the edit text.
TEST(OptionalChoice, YesEnablesAndNoEmptiesAndDisables) {
  TRadioModel no(true), yes;
  TEditModel edit(false, TFieldColor::fcSilver);
  TOptionalChoice choice(no, yes, edit);
  EXPECT_FALSE(choice.Value().has_value());

  choice.SelectYes(/*focus=*/true);
  EXPECT_TRUE(yes.Checked());
  EXPECT_FALSE(no.Checked());
  EXPECT_TRUE(edit.Enabled());
  EXPECT_EQ(edit.Color(), TFieldColor::fcWindow);
  EXPECT_TRUE(edit.Focused);
  edit.SetText("Hello");
  EXPECT_EQ(choice.Value(), "Hello");

  // SelectNo clears the text as well as disabling the edit, so Value is absent again even though
  // the edit held "Hello".
  choice.SelectNo();
  EXPECT_TRUE(no.Checked());
  EXPECT_FALSE(yes.Checked());
  EXPECT_EQ(edit.Text(), "");
  EXPECT_FALSE(edit.Enabled());
  EXPECT_EQ(edit.Color(), TFieldColor::fcBtnFace);
  EXPECT_FALSE(choice.Value().has_value());
}

// Passing false to SelectYes enables the edit but leaves the input focus where it was.
TEST(OptionalChoice, YesOnFirstPageDoesNotTakeTheFocus) {
  TRadioModel no(true), yes;
  TEditModel edit(false, TFieldColor::fcSilver);
  TOptionalChoice choice(no, yes, edit);
  choice.SelectYes(/*focus=*/false);
  EXPECT_TRUE(edit.Enabled());
  EXPECT_FALSE(edit.Focused);
}

// Each case pairs a name with whether the two-pattern page mask must accept it. Matching ignores
// case and covers the whole name, so "a.htm.bak" and "a.shtml" fail. "*" may match nothing, so
// ".htm" is a page.
TEST(FileMask, MatchesPageNamesIgnoringCase) {
  struct Case {
    const char* name;
    bool match;
  } cases[] = {
      {"index.htm", true},    {"INDEX.HTM", true},  {"b.html", true},     {"B.HtMl", true},
      {".htm", true},         {"été.HTML", true},   {"a.htmx", false},    {"a.htm.bak", false},
      {"htm", false},         {"a.ht", false},      {"a.shtml", false},    {"notes.txt", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(MatchesMask(c.name, "*.htm;*.html"), c.match);
  }
  // In UTF-8 "é" is two bytes, so a byte-wise '?' would refuse this name.
  EXPECT_TRUE(MatchesMask("é.htm", "?.htm"));  // '?' is one character, not one byte
  EXPECT_FALSE(MatchesMask("ab.htm", "?.htm"));
  EXPECT_TRUE(MatchesMask("a.b.c", "*.*"));
  // An empty mask matches no name at all.
  EXPECT_FALSE(MatchesMask("abc", ""));
}

// The "pages" folder mixes pages with a text file and a folder named like a page. OnChange counts
// the list's notifications.
class FileListTest : public ::testing::Test {
protected:
  void SetUp() override {
    dir.Write("pages/index.htm", "<html>");
    dir.Write("pages/B.HTML", "<html>");
    dir.Write("pages/notes.txt", "x");
    // Writing the inner file makes "folder.htm" a directory, which matches the mask by name but
    // must not be listed.
    dir.Write("pages/folder.htm/inner.htm", "<html>");  // a folder, and a page below it
    dir.Write("other/index.htm", "<html>");
    dir.Write("other/c.htm", "<html>");
    list.OnChange = [this] { ++changes; };
  }
  TTempDir dir;
  TFileListModel list;
  int changes = 0;
};

// A new list is empty until it has a folder. It then lists only that folder's own page files,
// leaving out the sub-folder and its page, and nothing is selected.
TEST_F(FileListTest, ListsMatchingFilesOfThatFolderOnly) {
  EXPECT_EQ(list.Mask(), "*.htm;*.html");
  EXPECT_TRUE(list.Items().empty());
  list.SetDirectory(dir / "pages");
  EXPECT_EQ(list.Items(), (std::vector<std::string>{"B.HTML", "index.htm"}));
  EXPECT_EQ(list.ItemIndex(), -1);
  EXPECT_EQ(list.FileName(), "");
  EXPECT_GT(changes, 0);
}

// Setting the same folder again, or an empty path, is ignored and keeps the selection. Setting
// another folder relists it and clears the selection, even when that folder holds a file of the
// same name.
TEST_F(FileListTest, SameOrEmptyFolderKeepsTheSelection) {
  list.SetDirectory(dir / "pages");
  list.SetFileName("index.htm");
  list.SetDirectory(dir / "pages");
  list.SetDirectory("");
  EXPECT_EQ(list.Directory(), dir / "pages");
  EXPECT_EQ(list.FileName(), "index.htm");

  list.SetDirectory(dir / "other");
  EXPECT_EQ(list.Items(), (std::vector<std::string>{"c.htm", "index.htm"}));
  EXPECT_EQ(list.ItemIndex(), -1);
}

// SetFileName finds the name regardless of case and keeps the listed spelling. An unlisted name
// throws with the name at the end of the message, and the earlier selection stays.
TEST_F(FileListTest, SelectingAMissingNameRaisesAndKeepsTheSelection) {
  list.SetDirectory(dir / "pages");
  list.SetFileName("b.html");  // only the letter case differs
  EXPECT_EQ(list.FileName(), "B.HTML");
  for (const char* name : {"notes.txt", "missing.htm", "", "folder.htm"}) {
    SCOPED_TRACE(name);
    try {
      list.SetFileName(name);
      ADD_FAILURE() << "no error";
    } catch (const EInvalidFileName& e) {
      EXPECT_EQ(std::string(e.what()), std::string("Nom de fichier incorrect - ") + name);
    }
    EXPECT_EQ(list.FileName(), "B.HTML");
  }
}

// A folder that does not exist lists nothing without throwing, and selecting in the empty list
// raises EListError.
TEST_F(FileListTest, UnreadableFolderListsNothing) {
  list.SetDirectory(dir / "gone");
  EXPECT_TRUE(list.Items().empty());
  EXPECT_THROW(list.SetFileName("index.htm"), EListError);
}
