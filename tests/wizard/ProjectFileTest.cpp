// Protects the project file: its nine lines on disk, loading into the page widgets with
// every refusal and what each one leaves changed.
#include <gtest/gtest.h>

#include "base/Exceptions.h"
#include "tests/support/FaultInjector.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TempDir.h"
#include "wizard/ProjectFile.h"

namespace {

// This is the caption expected on the loader's message boxes.
const char* const kTitle = "Inkforge Wizard";

// The widget states of one optional value, to compare whole.
struct ChoiceState {
  bool no, yes, enabled;
  TFieldColor color;
  std::string text;
  // Comparing every widget state lets one EXPECT_EQ check a whole optional value, and operator<<
  // below makes gtest print both sides when they differ.
  bool operator==(const ChoiceState& o) const {
    return no == o.no && yes == o.yes && enabled == o.enabled && color == o.color &&
           text == o.text;
  }
};
ChoiceState StateOf(const TOptionalChoice& c) {
  return {c.No.Checked(), c.Yes.Checked(), c.Edit.Enabled(), c.Edit.Color(), c.Edit.Text()};
}
std::ostream& operator<<(std::ostream& os, const ChoiceState& s) {
  return os << "{no=" << s.no << " yes=" << s.yes << " enabled=" << s.enabled
            << " color=" << int(s.color) << " text=\"" << s.text << "\"}";
}
// These are the states loading gives an absent value. They use the button-face colour, while a
// fresh model's edit is silver, so a loaded value can be told from one never touched.
const ChoiceState kAbsentAfterLoad{true, false, false, TFieldColor::fcBtnFace, ""};
ChoiceState PresentAfterLoad(const std::string& text) {
  return {false, true, true, TFieldColor::fcWindow, text};
}

class ProjectFileTest : public ::testing::Test {
protected:
  // "site" holds two page files and one non-page. "elsewhere" holds a page that "site" lacks.
  void SetUp() override {
    pages = dir / "site";
    dir.Write("site/index.htm", "<html>");
    dir.Write("site/notes.txt", "text");
    dir.Write("site/about.html", "<html>");
    dir.Write("elsewhere/other.htm", "<html>");
  }
  // Fills every value of m, with all four optional values present.
  void FillAll(TWizardModel& m) {
    // The text is non-ASCII but fits Windows-1252, so saving it succeeds.
    m.Titre.SetText("My pages é§");
    m.prompt.SetText("Open the pages?");
    m.Fields.Prompt.SelectYes(true);
    m.init.SetText("Preparing…");
    m.Fields.InitText.SelectYes(true);
    m.rep.SetText(pages);
    // The list must show the folder before SetFileName, which only accepts a listed name.
    m.fichiers.SetDirectory(pages);
    m.fichiers.SetFileName("index.htm");
    m.passe.SetText("secret");
    m.Fields.AccessPassword.SelectYes(true);
    m.tmessage.SetText("Bye");
    m.Fields.FinishedMessage.SelectYes(true);
    m.fichier.SetText(dir / "out.exe");
  }

  // Writes a project file from its lines, each followed by eol.
  std::string WriteProject(const std::vector<std::string>& lines, const std::string& eol = "\r\n") {
    std::string text;
    for (const auto& l : lines) text += l + eol;
    // Each call writes p.ifp, replacing the project written before.
    return dir.Write("p.ifp", text);
  }

  TTempDir dir;
  std::string pages;
  TScriptedDialogs dialogs;
};

// The lines are the header, then title, prompt, init text, folder, default page, password,
// finished message and target file.
TEST_F(ProjectFileTest, SaveWritesNineCrLfLines) {
  TWizardModel m;
  FillAll(m);
  std::string path = dir / "p.ifp";
  SaveProject(m.Fields, path);
  // é and § are single Windows-1252 bytes; the ellipsis is 0x85.
  EXPECT_EQ(dir.Read("p.ifp"), "Inkforge Wizard project\r\n"
                               "My pages \xE9\xA7\r\n"
                               "Open the pages?\r\n"
                               "Preparing\x85\r\n" +
                                   pages + "\r\n"
                                   "index.htm\r\n"
                                   "secret\r\n"
                                   "Bye\r\n" +
                                   dir / "out.exe" + "\r\n");
}

// Each optional value left on "no" is written as "#", even when its edit holds text. The folder,
// page and target lines are empty.
TEST_F(ProjectFileTest, SaveWithEveryOptionalValueAbsentWritesHashes) {
  TWizardModel m;
  m.Titre.SetText("T");
  m.prompt.SetText("typed but not chosen");  // "no" selected: not saved
  SaveProject(m.Fields, dir / "p.ifp");
  EXPECT_EQ(dir.Read("p.ifp"), "Inkforge Wizard project\r\nT\r\n#\r\n#\r\n\r\n\r\n#\r\n#\r\n\r\n");
}

// The sub-folders option is a tenth line "+", written only when on: a nine-line project
// stays nine lines, and older readers, which read nine, see the same project.
TEST_F(ProjectFileTest, SubFoldersAreATenthLineOnlyWhenOn) {
  TWizardModel m;
  FillAll(m);
  SaveProject(m.Fields, dir / "nine.ifp");
  m.sousdossiers.SetChecked(true);
  SaveProject(m.Fields, dir / "ten.ifp");
  EXPECT_EQ(dir.Read("ten.ifp"), dir.Read("nine.ifp") + "+\r\n");

  TWizardModel ten, nine;
  // The option is checked beforehand, to show that loading a file without a tenth line turns it
  // off rather than leaving it on.
  nine.sousdossiers.SetChecked(true);  // loading a nine-line file turns it off
  ASSERT_TRUE(LoadProject(ten.Fields, dir / "ten.ifp", dialogs));
  ASSERT_TRUE(LoadProject(nine.Fields, dir / "nine.ifp", dialogs));
  EXPECT_TRUE(ten.sousdossiers.Checked());
  EXPECT_TRUE(ReadSettings(ten.Fields).SubFolders);
  EXPECT_FALSE(nine.sousdossiers.Checked());
  // Saving what was loaded gives the same bytes, so the option survives a load and save either
  // way.
  SaveProject(ten.Fields, dir / "ten2.ifp");
  SaveProject(nine.Fields, dir / "nine2.ifp");
  EXPECT_EQ(dir.Read("ten2.ifp"), dir.Read("ten.ifp"));
  EXPECT_EQ(dir.Read("nine2.ifp"), dir.Read("nine.ifp"));

  // Only "+" turns it on; anything else in the tenth line, or after it, is no option.
  for (const char* tenth : {"", "-", "+ ", "yes", "#"}) {
    // A "+" in an eleventh line is present each time, showing that only the tenth line is looked
    // at.
    WriteProject({projtext::Header, "T", "#", "#", pages, "index.htm", "#", "#", "t", tenth, "+"});
    TWizardModel other;
    ASSERT_TRUE(LoadProject(other.Fields, dir / "p.ifp", dialogs));
    EXPECT_FALSE(other.sousdossiers.Checked()) << tenth;
  }
}

TEST_F(ProjectFileTest, RoundTripKeepsValuesAndWidgetStates) {
  struct Case {
    const char* name;
    bool prompt, init, password, message;
  } cases[] = {
      {"all present", true, true, true, true},
      {"all absent", false, false, false, false},
      {"mixed", true, false, false, true},
  };
  // After FillAll, the values a case leaves off are switched to "no", which also clears their
  // text.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TWizardModel saved;
    FillAll(saved);
    if (!c.prompt) saved.Fields.Prompt.SelectNo();
    if (!c.init) saved.Fields.InitText.SelectNo();
    if (!c.password) saved.Fields.AccessPassword.SelectNo();
    if (!c.message) saved.Fields.FinishedMessage.SelectNo();
    SaveProject(saved.Fields, dir / "p.ifp");

    TWizardModel loaded;
    EXPECT_TRUE(LoadProject(loaded.Fields, dir / "p.ifp", dialogs));
    // A clean round trip shows no message.
    EXPECT_TRUE(dialogs.Shown.empty());
    ProjectSettings a = ReadSettings(saved.Fields), b = ReadSettings(loaded.Fields);
    EXPECT_EQ(b.Title, a.Title);
    EXPECT_EQ(b.Prompt, a.Prompt);
    EXPECT_EQ(b.InitText, a.InitText);
    EXPECT_EQ(b.PageFolder, a.PageFolder);
    EXPECT_EQ(b.DefaultPage, "index.htm");
    EXPECT_EQ(b.AccessPassword, a.AccessPassword);
    EXPECT_EQ(b.FinishedMessage, a.FinishedMessage);
    EXPECT_EQ(b.TargetFile, a.TargetFile);
    EXPECT_EQ(StateOf(loaded.Fields.Prompt), StateOf(saved.Fields.Prompt));
    EXPECT_EQ(StateOf(loaded.Fields.InitText), StateOf(saved.Fields.InitText));
    EXPECT_EQ(StateOf(loaded.Fields.AccessPassword), StateOf(saved.Fields.AccessPassword));
    EXPECT_EQ(StateOf(loaded.Fields.FinishedMessage), StateOf(saved.Fields.FinishedMessage));
    // Loading selects "yes" without moving the focus to the edit.
    EXPECT_FALSE(loaded.prompt.Focused);  // loading runs on the first page
  }
}

TEST_F(ProjectFileTest, HashAndEmptyOptionalLines) {
  // "#" reads as absent even where the user had chosen "yes"; an empty line is a present,
  // empty value.
  TWizardModel m;
  m.prompt.SetText("earlier");
  m.Fields.Prompt.SelectYes(true);
  WriteProject({"Inkforge Wizard project", "T", "#", "", pages, "index.htm", "#", "", "x"});
  ASSERT_TRUE(LoadProject(m.Fields, dir / "p.ifp", dialogs));
  // The prompt's earlier "yes" and text are replaced by the absent state.
  EXPECT_EQ(StateOf(m.Fields.Prompt), kAbsentAfterLoad);
  EXPECT_EQ(StateOf(m.Fields.InitText), PresentAfterLoad(""));
  EXPECT_EQ(StateOf(m.Fields.AccessPassword), kAbsentAfterLoad);
  EXPECT_EQ(StateOf(m.Fields.FinishedMessage), PresentAfterLoad(""));

  // A prompt whose text is "#" is saved as absent.
  TWizardModel hash;
  FillAll(hash);
  // A saved "#" cannot be told from absence, so the prompt comes back absent.
  hash.prompt.SetText("#");
  SaveProject(hash.Fields, dir / "h.ifp");
  TWizardModel back;
  ASSERT_TRUE(LoadProject(back.Fields, dir / "h.ifp", dialogs));
  EXPECT_FALSE(ReadSettings(back.Fields).Prompt.has_value());
}

TEST_F(ProjectFileTest, EveryKindOfLineEndLoadsAlike) {
  std::string longTitle(120, 'T');  // far over the typing limit: taken whole
  const std::vector<std::string> lines = {"Inkforge Wizard project", longTitle, "Q?", "#", pages,
                                          "about.html", "pw", "#", "t.exe"};
  // CRLF, LF alone and CR alone must split the lines the same way.
  for (const char* eol : {"\r\n", "\n", "\r"}) {
    // PrintToString shows the line end escaped in the failure trace.
    SCOPED_TRACE(testing::PrintToString(std::string(eol)));
    WriteProject(lines, eol);
    TWizardModel m;
    ASSERT_TRUE(LoadProject(m.Fields, dir / "p.ifp", dialogs));
    ProjectSettings s = ReadSettings(m.Fields);
    EXPECT_EQ(s.Title, longTitle);
    EXPECT_EQ(s.Prompt, "Q?");
    EXPECT_FALSE(s.InitText.has_value());
    EXPECT_EQ(s.PageFolder, pages);
    EXPECT_EQ(s.DefaultPage, "about.html");
    EXPECT_EQ(s.AccessPassword, "pw");
    EXPECT_FALSE(s.FinishedMessage.has_value());
    EXPECT_EQ(s.TargetFile, "t.exe");
  }
  EXPECT_TRUE(dialogs.Shown.empty());
}

// A project file written by a Linux editor (UTF-8, with or without a byte-order mark) and one
// written by the wizard (Windows-1252) give the same values; Windows-1252 bytes that are no
// valid UTF-8 stay Windows-1252.
TEST_F(ProjectFileTest, Utf8AndWindows1252ProjectsGiveTheSameTitle) {
  // The first case spells this title in Windows-1252 bytes, and the other two in UTF-8.
  const std::string title = "Café pages – “déjà vu”";
  struct Case {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"Windows-1252", "Caf\xE9 pages \x96 \x93" "d\xE9j\xE0 vu\x94"},
      {"UTF-8", title},
      {"UTF-8 with a byte-order mark", title},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Only the case named for the mark gets the three UTF-8 byte-order-mark bytes in front, which
    // must not spoil the header check.
    std::string text = std::string(c.name).find("mark") != std::string::npos ? "\xEF\xBB\xBF" : "";
    for (const std::string& l : {std::string("Inkforge Wizard project"), c.bytes, std::string("#"), std::string("#"),
                                 pages, std::string("index.htm"), std::string("#"), std::string("#"), std::string("t")})
      text += l + "\r\n";
    dir.Write("p.ifp", text);
    TWizardModel m;
    ASSERT_TRUE(LoadProject(m.Fields, dir / "p.ifp", dialogs));
    // The widget holds the same text whatever the file's encoding.
    EXPECT_EQ(m.Titre.Text(), title);
    EXPECT_EQ(m.fichier.Text(), "t");
  }
  EXPECT_TRUE(dialogs.Shown.empty());
}

// Only the nine lines of the format are read: the rest of a huge file is never loaded.
TEST_F(ProjectFileTest, OnlyTheFirstTenLinesAreRead) {
  std::string text = "Inkforge Wizard project\r\nT\r\n#\r\n#\r\n" + pages + "\r\nindex.htm\r\n#\r\n#\r\nt\r\n";
  // Five million line feeds follow a complete project.
  text += std::string(5000000, '\n');
  dir.Write("p.ifp", text);
  TWizardModel m;
  // The injector counts file operations. At most two reads of p.ifp show that the loader stops
  // after the lines it needs.
  TFaultInjector faults;
  ASSERT_TRUE(LoadProject(m.Fields, dir / "p.ifp", dialogs));
  EXPECT_EQ(m.fichier.Text(), "t");
  EXPECT_LE(faults.Calls(TFileOp::Read, "p.ifp"), 2);
}

// A NUL byte before the end of the ninth line is said to be what it is, instead of the
// loading going on with empty lines ("The directory  does not exist").
TEST_F(ProjectFileTest, NulByteIsRefusedAsNoTextFile) {
  // The explicit length keeps the NUL and the bytes after it in the string.
  dir.Write("p.ifp", std::string("Inkforge Wizard project\r\nTi\0tle\r\n#\r\n", 35));
  TWizardModel m;
  try {
    LoadProject(m.Fields, dir / "p.ifp", dialogs);
    ADD_FAILURE() << "the NUL byte went unnoticed";
  } catch (const Exception& e) {
    EXPECT_EQ(std::string(e.what()), "The project file " + (dir / "p.ifp") + " holds a NUL byte in line 2: it is not a text file.");
  }
  // The refusal is thrown rather than shown, and the title line was not applied.
  EXPECT_TRUE(dialogs.Shown.empty());
  EXPECT_EQ(m.Titre.Text(), "");
}

TEST_F(ProjectFileTest, WrongHeaderIsRefusedWithFieldsUnchanged) {
  // The header is compared exactly, so a change of case, a trailing space or an empty line is
  // refused.
  const char* headers[] = {"inkforge wizard project", "Inkforge Wizard Project",
                           "INKFORGE WIZARD PROJECT", "Inkforge Wizard project ", ""};
  for (const char* header : headers) {
    SCOPED_TRACE(header);
    TWizardModel m;
    FillAll(m);
    ProjectSettings before = ReadSettings(m.Fields);
    ChoiceState promptBefore = StateOf(m.Fields.Prompt);
    WriteProject({header, "New", "#", "#", pages, "about.html", "#", "#", "new.exe"});
    dialogs.Shown.clear();
    // A wrong header makes LoadProject return false after one message box with no icon. No later
    // line is applied.
    EXPECT_FALSE(LoadProject(m.Fields, dir / "p.ifp", dialogs));
    ASSERT_EQ(dialogs.Shown.size(), 1u);
    EXPECT_EQ(dialogs.Shown[0].Text, "This file is not an Inkforge Wizard project !");
    EXPECT_EQ(dialogs.Shown[0].Caption, kTitle);
    EXPECT_EQ(dialogs.Shown[0].Icon, TMsgIcon::None);
    ProjectSettings after = ReadSettings(m.Fields);
    EXPECT_EQ(after.Title, before.Title);
    EXPECT_EQ(after.DefaultPage, before.DefaultPage);
    EXPECT_EQ(after.TargetFile, before.TargetFile);
    EXPECT_EQ(StateOf(m.Fields.Prompt), promptBefore);
  }
}

TEST_F(ProjectFileTest, MissingFolderIsToldAndEmptied) {
  // The list still shows the folder of an earlier step, which holds the default page: the
  // page is selected there and the loading goes on.
  TWizardModel m;
  // The list is left showing "elsewhere", as if from an earlier step.
  m.fichiers.SetDirectory(dir / "elsewhere");
  std::string gone = dir / "gone";
  WriteProject({"Inkforge Wizard project", "T", "#", "#", gone, "other.htm", "pw", "#", "t.exe"});
  ASSERT_TRUE(LoadProject(m.Fields, dir / "p.ifp", dialogs));
  EXPECT_EQ(dialogs.Texts(), std::vector<std::string>{"The directory " + gone +
                                                      " does not exist. You will be going to "
                                                      "select another path"});
  EXPECT_EQ(dialogs.Shown[0].Caption, kTitle);
  EXPECT_EQ(m.rep.Text(), "");
  EXPECT_EQ(m.fichiers.FileName(), "other.htm");
  EXPECT_EQ(m.fichier.Text(), "t.exe");
}

TEST_F(ProjectFileTest, MissingDefaultPageEndsLoadingAfterLineSix) {
  struct Case {
    const char* name;
    std::string folder, page;
    size_t messages;
  } cases[] = {
      {"page not in folder", pages, "missing.htm", 0},
      {"folder gone", dir / "gone", "index.htm", 1},
      {"page is not a page file", pages, "notes.txt", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TWizardModel m;
    m.passe.SetText("old pw");
    m.Fields.AccessPassword.SelectYes(true);
    m.fichier.SetText("old.exe");
    dialogs.Shown.clear();
    WriteProject({"Inkforge Wizard project", "New title", "Q", "#", c.folder, c.page, "#",
                  "Bye", "new.exe"});
    try {
      LoadProject(m.Fields, dir / "p.ifp", dialogs);
      ADD_FAILURE() << "no error";
    } catch (const EInvalidFileName& e) {
      EXPECT_EQ(std::string(e.what()), "Nom de fichier incorrect - " + c.page);
    }
    EXPECT_EQ(dialogs.Shown.size(), c.messages);
    // Lines 2 to 5 applied...
    EXPECT_EQ(m.Titre.Text(), "New title");
    EXPECT_EQ(StateOf(m.Fields.Prompt), PresentAfterLoad("Q"));
    // When the folder is gone, its line was emptied after the message.
    EXPECT_EQ(m.rep.Text(), c.messages ? "" : c.folder);
    // ...lines 7 to 9 not.
    EXPECT_EQ(StateOf(m.Fields.AccessPassword), PresentAfterLoad("old pw"));
    EXPECT_EQ(StateOf(m.Fields.FinishedMessage),
              (ChoiceState{true, false, false, TFieldColor::fcSilver, ""}));
    EXPECT_EQ(m.fichier.Text(), "old.exe");
  }
}

TEST_F(ProjectFileTest, ShortFileReadsMissingLinesAsEmpty) {
  WriteProject({"Inkforge Wizard project", "T", "#", "#", pages, "index.htm"});
  TWizardModel m;
  m.fichier.SetText("old.exe");
  ASSERT_TRUE(LoadProject(m.Fields, dir / "p.ifp", dialogs));
  EXPECT_EQ(StateOf(m.Fields.AccessPassword), PresentAfterLoad(""));
  EXPECT_EQ(StateOf(m.Fields.FinishedMessage), PresentAfterLoad(""));
  EXPECT_EQ(m.fichier.Text(), "");

  // Only the header: the empty folder line is told, the empty page name is not listed.
  WriteProject({"Inkforge Wizard project"});
  TWizardModel h;
  // Here the folder line is empty, and the empty page name is then refused.
  EXPECT_THROW(LoadProject(h.Fields, dir / "p.ifp", dialogs), EInvalidFileName);
}

// An empty target makes the last line empty, so the file ends with two CRLF.
TEST_F(ProjectFileTest, EmptyTargetEndsTheFileWithTwoLineEnds) {
  TWizardModel m;
  FillAll(m);
  m.fichier.SetText("");
  SaveProject(m.Fields, dir / "p.ifp");
  std::string bytes = dir.Read("p.ifp");
  EXPECT_EQ(bytes.substr(bytes.size() - 4), "\r\n\r\n");
  TWizardModel back;
  // The stale text shows that the empty last line is applied, not skipped.
  back.fichier.SetText("stale");
  ASSERT_TRUE(LoadProject(back.Fields, dir / "p.ifp", dialogs));
  EXPECT_EQ(back.fichier.Text(), "");
}

// A title outside Windows-1252, or holding a line break, makes SaveProject throw before the
// existing file changes.
TEST_F(ProjectFileTest, UnsavableValuesLeaveTheFileAlone) {
  struct Case {
    const char* name;
    std::string title;
  } cases[] = {
      {"outside Windows-1252", "Ω pages"},
      {"line break", "two\nlines"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = dir.Write("keep.ifp", "old");
    TWizardModel m;
    FillAll(m);
    m.Titre.SetText(c.title);
    EXPECT_THROW(SaveProject(m.Fields, path), Exception);
    EXPECT_EQ(dir.Read("keep.ifp"), "old");
  }
  TWizardModel m;
  // A lone CR also counts as a line break, and the message names the title.
  m.Titre.SetText("two\rlines");
  try {
    SaveProject(m.Fields, dir / "new.ifp");
    ADD_FAILURE() << "no error";
  } catch (const Exception& e) {
    EXPECT_EQ(std::string(e.what()),
              "The title holds a line break and cannot be saved in a project file.");
  }
}

// A missing project file raises EFOpenError. Saving into folders that do not exist raises
// EStreamError.
TEST_F(ProjectFileTest, FileErrorsRaise) {
  TWizardModel m;
  EXPECT_THROW(LoadProject(m.Fields, dir / "none.ifp", dialogs), EFOpenError);
  EXPECT_THROW(SaveProject(m.Fields, dir / "no/such/folder/p.ifp"), EStreamError);
}

// The two filters differ only in the case of one letter. Opening needs an existing file, and
// saving asks before overwriting.
TEST(ProjectDialogs, FiltersDifferInOneLetter) {
  TFileDialogOptions open = ProjectOpenDialogOptions(), save = ProjectSaveDialogOptions();
  EXPECT_EQ(open.Filter, "Inkforge Wizard Project (*.ifp)|*.ifp|All files (*.*)|*.*");
  EXPECT_EQ(save.Filter, "Inkforge Wizard project (*.ifp)|*.ifp|All files (*.*)|*.*");
  EXPECT_TRUE(open.FileMustExist && open.PathMustExist && !open.OverwritePrompt);
  EXPECT_TRUE(!save.FileMustExist && save.PathMustExist && save.OverwritePrompt);
}

}  // namespace
