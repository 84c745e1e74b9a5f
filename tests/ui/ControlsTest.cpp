// Protects the controls on a real form: radio pairs, edit length and colour, the file list
// box and its "Nom de fichier incorrect" error, the memo's wrapped lines, the notebook's
// page change, the progress bar's range and the pop-up menu.
#include <gtest/gtest.h>

#include <FL/fl_draw.H>

#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TempDir.h"
#include "tests/ui/FltkDriver.h"
#include "ui/Application.h"
#include "ui/Controls.h"
#include "ui/Dialogs.h"
#include "ui/FileListBox.h"
#include "ui/Forms.h"
#include "ui/Memo.h"

namespace {

// Each test gets a fresh 500 × 400 form at 96 pixels per inch. Controls created with new before
// form->end() are added to that form.
class ControlsTest : public ::testing::Test {
protected:
  void SetUp() override {
    fltk_test::OpenDisplay();
    Application.SetScreenPPI(96);
    form = std::make_unique<TForm>(500, 400, "controls");
  }
  void TearDown() override { Application.SetScreenPPI(0); }
  std::unique_ptr<TForm> form;
};

TEST_F(ControlsTest, RadioPairSelectsOneAndRunsTheHandlerOnSelection) {
  auto* no = new TRadioButton(10, 10, 100, 20, "no");
  auto* yes = new TRadioButton(10, 40, 100, 20, "yes");
  auto* edit = new TEdit(120, 40, 200, 22);
  form->end();
  // Pair links the two buttons so that checking one unchecks the other.
  TRadioButton::Pair(*no, *yes);
  std::vector<std::string> calls;
  no->OnClick = [&] {
    calls.push_back("no");
    SetEnabled(edit, yes->Checked());
    edit->SetColor(clBtnFace);
  };
  yes->OnClick = [&] {
    calls.push_back("yes");
    SetEnabled(edit, yes->Checked());
    edit->SetColor(clWindow);
  };
  form->Show();

  // Setting the check in code also runs the handler: it records "no" and disables the edit.
  no->SetChecked(true);
  EXPECT_TRUE(no->Checked());
  EXPECT_FALSE(yes->Checked());
  EXPECT_FALSE(Enabled(edit));
  EXPECT_EQ(edit->Color(), clBtnFace);

  fltk_test::Click(yes);  // a user's click
  EXPECT_TRUE(yes->Checked());
  EXPECT_FALSE(no->Checked());
  EXPECT_TRUE(Enabled(edit));
  EXPECT_EQ(edit->Color(), clWindow);

  fltk_test::Click(yes);  // clicking the selected one keeps it and runs nothing
  yes->SetChecked(true);
  EXPECT_TRUE(yes->Checked());
  // Clicking the selected button or checking it again added nothing, so only one call per real
  // change is recorded.
  EXPECT_EQ(calls, (std::vector<std::string>{"no", "yes"}));
}

TEST_F(ControlsTest, EditKeepsAtMostMaxLengthCharacters) {
  auto* edit = new TEdit(10, 10, 200, 22);
  form->end();
  form->Show();
  int changes = 0;
  edit->OnChange = [&] { ++changes; };
  edit->SetMaxLength(5);
  // Text longer than the limit is cut to its first five characters.
  edit->SetText("abcdefgh");
  EXPECT_EQ(edit->Text(), "abcde");
  edit->SetText("");
  edit->take_focus();
  // Typed keys beyond the limit are dropped, so nine keys leave five characters.
  fltk_test::TypeText(form.get(), "123456789");
  EXPECT_EQ(edit->Text(), "12345");
  // Both SetText and typing report changes, but the exact count is not fixed.
  EXPECT_GE(changes, 2);
}

TEST_F(ControlsTest, FileListBoxListsMatchingFilesAndRejectsOthers) {
  TTempDir dir;
  for (const char* f : {"index.htm", "B.HTML", "a.html", "notes.txt", ".hidden.htm",
                        "page.htm.bak"})
    dir.Write(f, "x");
  dir.Write("sub.htm/inner.htm", "x");  // a folder: never listed
  auto* list = new TFileListBox(10, 10, 200, 150);
  form->end();
  list->SetMask("*.htm;*.html");
  list->SetDirectory(dir.Path());
  // Matching ignores case (B.HTML is listed), and the sort ignores case too, since a byte-order
  // sort would put B first. Dot files, other extensions and folders are left out.
  EXPECT_EQ(list->Items(), (std::vector<std::string>{"a.html", "B.HTML", "index.htm"}));

  list->SetFileName("index.htm");
  // index.htm is the third item, so its index is 2.
  EXPECT_EQ(list->ItemIndex(), 2);
  EXPECT_EQ(list->FileName(), dir / "index.htm");

  struct Case {
    const char* name;
  } bad[] = {{"notes.txt"}, {"missing.htm"}, {"INDEX.HTM"}, {".hidden.htm"}};
  for (const auto& c : bad) {
    SCOPED_TRACE(c.name);
    try {
      list->SetFileName(c.name);
      ADD_FAILURE() << "no error";
    } catch (const EInvalidFileName& e) {
      EXPECT_EQ(std::string(e.what()), std::string("Nom de fichier incorrect - ") + c.name);
    }
    EXPECT_EQ(list->ItemIndex(), 2) << "selection unchanged";
  }

  // The same folder again keeps list and selection; another folder re-reads.
  dir.Write("late.htm", "x");
  // The same folder is not read again, so the new file is missing until Update.
  list->SetDirectory(dir.Path());
  EXPECT_EQ(list->Items().size(), 3u);
  EXPECT_EQ(list->ItemIndex(), 2);
  list->Update();
  EXPECT_EQ(list->Items().size(), 4u);
  list->SetDirectory(dir / "sub.htm");
  EXPECT_EQ(list->Items(), (std::vector<std::string>{"inner.htm"}));
  // A folder that does not exist gives an empty list, without an error.
  list->SetDirectory(dir / "gone");
  EXPECT_TRUE(list->Items().empty());
}

TEST_F(ControlsTest, FileListBoxErrorReachesTheErrorBoxFromAHandler) {
  TScriptedDialogs dialogs;
  TDialogsScope use(dialogs);
  Application.Title = "Inkforge Wizard";
  auto* list = new TFileListBox(10, 10, 200, 150);
  form->end();
  TTempDir dir;
  list->SetDirectory(dir.Path());
  // FireEvent runs the call as an event handler would, so the exception about the missing name in
  // the empty folder ends up in the error box instead of reaching the test.
  FireEvent([&] { list->SetFileName("default.htm"); });
  ASSERT_EQ(dialogs.Shown.size(), 1u);
  EXPECT_EQ(dialogs.Shown[0].Text, "Nom de fichier incorrect - default.htm");
  EXPECT_EQ(dialogs.Shown[0].Icon, TMsgIcon::Error);
}

TEST_F(ControlsTest, MemoWrappedLinesFitItsWidthWithItsFont) {
  auto* memo = new TMemo(10, 10, 260, 200);
  form->end();
  form->Show();
  // The spaces in the path are the only places where it can be wrapped.
  const std::string path = "Page folder : /home/someone/Documents/web sites/holiday pictures 2023/pages";
  memo->Add("<-- Start setting -->");
  memo->Add(path);
  memo->Add("");
  const auto lines = memo->WrappedLines();
  ASSERT_GT(lines.size(), 3u) << "the long path is shown on more than one line";
  EXPECT_EQ(lines.front(), "<-- Start setting -->");
  EXPECT_EQ(lines.back(), "");
  // Selects the memo's own font so that fl_width measures text as the memo draws it.
  fl_font(memo->labelfont(), memo->labelsize());
  std::string joined;
  for (size_t i = 1; i + 1 < lines.size(); ++i) {
    EXPECT_LE(fl_width(lines[i].c_str()), memo->TextWidth()) << lines[i];
    joined += lines[i] + " ";
  }
  // The pieces joined with single spaces give back the path, so breaks fall only at spaces and
  // each break removes just one space.
  EXPECT_EQ(joined, path + " ");

  // A narrower memo wraps into more lines; without word wrap the lines stay as stored.
  memo->size(150, 200);
  EXPECT_GT(memo->WrappedLines().size(), lines.size());
  memo->WordWrap = false;
  EXPECT_EQ(memo->WrappedLines(), memo->Lines());
  // Insert in front, as the report does with its first line.
  memo->Insert(0, "first");
  EXPECT_EQ(memo->Lines().front(), "first");
  form->redraw();
  Fl::flush();  // drawing the memo must not disturb its lines
  // The inserted "first" and the three added lines make four.
  EXPECT_EQ(memo->Count(), 4);
}

TEST_F(ControlsTest, NotebookShowsOnePageAndReportsChanges) {
  auto* book = new TNotebook(0, 0, 500, 300);
  std::vector<Fl_Group*> pages;
  for (int i = 0; i < 3; ++i) {
    // The label created next goes into the page returned here, until end closes it.
    pages.push_back(book->AddPage("p" + std::to_string(i)));
    new TLabel(10, 10, 100, 20, "page " + std::to_string(i));
    pages.back()->end();
  }
  form->end();
  std::vector<int> changes;
  book->OnPageChanged = [&] { changes.push_back(book->PageIndex()); };
  EXPECT_EQ(book->PageIndex(), 0);
  book->SetPageIndex(2);
  book->SetPageIndex(2);   // same page: no event
  book->SetPageIndex(7);   // out of range: ignored
  book->SetPageIndex(-1);
  // Only the first call changed the page, so only one event is recorded.
  EXPECT_EQ(changes, std::vector<int>{2});
  for (int i = 0; i < 3; ++i) EXPECT_EQ(pages[size_t(i)]->visible() != 0, i == 2) << i;
}

TEST_F(ControlsTest, ProgressBarClampsToItsRange) {
  auto* bar = new TProgressBar(8, 32, 257, 13);
  form->end();
  struct Case {
    int set, got;
  } cases[] = {{0, 0}, {57, 57}, {100, 100}, {140, 100}, {-3, 0}};
  for (const auto& c : cases) {
    bar->SetPosition(c.set);
    EXPECT_EQ(bar->Position(), c.got);
    // The underlying widget's value follows the clamped position too.
    EXPECT_EQ(int(bar->value()), c.got);
  }
}

TEST_F(ControlsTest, PopupMenuRunsTheChosenItem) {
  TPopupMenu menu;
  int saved = 0;
  menu.Add("Save as ...", [&] { ++saved; });
  menu.Click(0);
  // An index with no item does nothing, so saved is counted only once.
  menu.Click(5);
  EXPECT_EQ(saved, 1);
  // An exception in an item reaches the error box, not the caller.
  TScriptedDialogs dialogs;
  TDialogsScope use(dialogs);
  menu.Add("Broken", [] { throw EFCreateError("/ro/report.txt"); });
  // The item throws, yet Click returns normally and the error is shown in the box.
  menu.Click(1);
  ASSERT_EQ(dialogs.Shown.size(), 1u);
  EXPECT_EQ(dialogs.Shown[0].Text, "Ne peut créer le fichier /ro/report.txt");
}

TEST_F(ControlsTest, HiddenMultiLineTextIsALineList) {
  auto* sa = new TMultiLineText(0, 0, 10, 10);
  form->end();
  // The control starts hidden and is used only to hold lines.
  EXPECT_FALSE(sa->visible());
  // Empty strings are kept as lines of their own.
  sa->SetLines({"a", "", "c"});
  sa->Add("d");
  EXPECT_EQ(sa->Lines(), (std::vector<std::string>{"a", "", "c", "d"}));
  EXPECT_EQ(sa->Count(), 4);
  sa->Clear();
  EXPECT_TRUE(sa->Lines().empty());
}

}  // namespace
