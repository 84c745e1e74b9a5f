// Protects the FLTK dialogs, answered on real windows: the Yes/No box and its "&Oui"/"&Non"
// buttons (by key, by click, by xdotool through the X server), the close box, message-box
// captions and icons, the input box and the file dialogs' name rules.
#include <gtest/gtest.h>

#include <FL/Fl_File_Chooser.H>
#include <FL/Fl_File_Input.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Return_Button.H>

#include <cstdlib>

#include "tests/support/TempDir.h"
#include "tests/ui/FltkDriver.h"
#include "ui/Application.h"
#include "ui/Dialogs.h"



using fltk_test::FindByLabel;
using fltk_test::TLater;

namespace {

class DialogsTest : public ::testing::Test {
protected:
  void SetUp() override {
    fltk_test::OpenDisplay();
    SetDialogs(nullptr);
    Application.Title = "Inkforge Wizard";
  }
  // A key left down on the X server would answer the dialogs of the tests that follow.
  void TearDown() override { EXPECT_EQ(fltk_test::HeldKeys(), std::vector<std::string>{}); }
};

// Runs `answer` on the dialog captioned `caption` once it is up.
TLater AnswerDialog(const std::string& caption, std::function<void(Fl_Window*)> answer) {
  return TLater([caption, answer] {
    Fl_Window* m = fltk_test::FrontWindow();
    if (!m || !m->label() || caption != m->label()) return false;
    answer(m);
    return true;
  });
}

TEST_F(DialogsTest, YesNoButtonsAreOuiAndNonAndAnswerByKeyOrClick) {
  struct Case {
    const char* name;
    std::function<void(Fl_Window*)> act;
    TAnswer expected;
  } cases[] = {
      {"key o", [](Fl_Window* w) { fltk_test::PressKey(w, 'o', "o"); }, TAnswer::Yes},
      {"key alt+n", [](Fl_Window* w) { fltk_test::PressKey(w, 'n', "n", FL_ALT); },
       TAnswer::No},
      {"click &Oui", [](Fl_Window* w) { fltk_test::Click(FindByLabel(w, "&Oui")); },
       TAnswer::Yes},
      {"click &Non", [](Fl_Window* w) { fltk_test::Click(FindByLabel(w, "&Non")); },
       TAnswer::No},
      {"Enter takes the default &Oui", [](Fl_Window* w) { fltk_test::PressKey(w, FL_Enter, "\r"); },
       TAnswer::Yes},
      {"close box", [](Fl_Window* w) { w->do_callback(); }, TAnswer::Closed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bool sawButtons = false;
    TLater later = AnswerDialog("Inkforge Wizard", [&](Fl_Window* w) {
      sawButtons = FindByLabel(w, "&Oui") && FindByLabel(w, "&Non") && !FindByLabel(w, "OK");
      c.act(w);
    });
    EXPECT_EQ(Dialogs().AskYesNo("Inkforge Wizard", "Do you wish to close Inkforge Wizard ?",
                                 TMsgIcon::NoIcon),
              c.expected);
    EXPECT_TRUE(later.Done());
    EXPECT_TRUE(sawButtons);
  }
}

TEST_F(DialogsTest, EscapeDoesNotAnswerTheQuestion) {
  int escapes = 0;
  TLater later = AnswerDialog("Q", [&](Fl_Window* w) {
    fltk_test::PressKey(w, FL_Escape, "\x1b");
    escapes += Fl::modal() == w;  // still up
    fltk_test::PressKey(w, 'n', "n");
  });
  EXPECT_EQ(Dialogs().AskYesNo("Q", "Sure ?", TMsgIcon::Question), TAnswer::No);
  EXPECT_EQ(escapes, 1);
}

TEST_F(DialogsTest, YesNoAnsweredThroughTheXServerWithXdotool) {
  if (std::system("command -v xdotool >/dev/null 2>&1") != 0) GTEST_SKIP() << "no xdotool";
  // xdotool waits for the box to be mapped, focuses it and presses Alt+N as a user would.
  // The box closes on the press, so the keys are let go by a second xdotool: one that loses
  // its window in the middle of a key sequence stops there, leaving the keys held.
  fltk_test::TBackground xdotool(
      "timeout 10 xdotool search --sync --onlyvisible --name '^Xdotool question$' "
      "windowfocus --sync keydown alt+n >/dev/null 2>&1; "
      "timeout 5 xdotool keyup n alt >/dev/null 2>&1");
  TLater guard([] { return false; }, 15);  // closes the box if xdotool never answers
  EXPECT_EQ(Dialogs().AskYesNo("Xdotool question", "Answer me", TMsgIcon::NoIcon), TAnswer::No);
  EXPECT_EQ(xdotool.Finish(10), 0);
}

TEST_F(DialogsTest, MessageBoxCaptionsAndIcons) {
  struct Case {
    std::string caption;
    TMsgIcon icon;
    std::string shownCaption;
    const char* iconSymbol;
  } cases[] = {
      {"Inkforge Wizard", TMsgIcon::NoIcon, "Inkforge Wizard", nullptr},
      {"", TMsgIcon::Error, "Erreur", "X"},
      {"", TMsgIcon::Warning, "Avertissement", "!"},
      {"", TMsgIcon::NoIcon, "Inkforge Wizard", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shownCaption);
    bool checked = false;
    TLater later = AnswerDialog(c.shownCaption, [&](Fl_Window* w) {
      EXPECT_TRUE(FindByLabel(w, "Process Aborted"));
      for (const char* s : {"X", "!", "i", "?"})
        EXPECT_EQ(FindByLabel(w, s) != nullptr, c.iconSymbol && std::string(s) == c.iconSymbol)
            << s;
      checked = true;
      fltk_test::Click(FindByLabel(w, "OK"));
    });
    Dialogs().MessageBox(c.caption, "Process Aborted", c.icon);
    EXPECT_TRUE(checked);
  }
}

TEST_F(DialogsTest, InputBoxShowsTypingAndHonoursCancel) {
  // Typed text is added to the default; OK returns it.
  std::string value = "ab";
  TLater typeOk = AnswerDialog("Password", [](Fl_Window* w) {
    EXPECT_TRUE(FindByLabel(w, "OK"));
    EXPECT_TRUE(FindByLabel(w, "Annuler"));
    fltk_test::PressKey(w, FL_End);
    fltk_test::TypeText(w, "cd");
    fltk_test::PressKey(w, FL_Enter, "\r");
  });
  EXPECT_TRUE(Dialogs().InputBox("Password", "Enter the password :", value));
  EXPECT_EQ(value, "abcd");

  // Cancel by button and by Escape leave the value alone.
  for (int byEscape = 0; byEscape < 2; ++byEscape) {
    SCOPED_TRACE(byEscape ? "Escape" : "Annuler");
    TLater cancel = AnswerDialog("Password", [byEscape](Fl_Window* w) {
      fltk_test::TypeText(w, "zz");
      if (byEscape)
        fltk_test::PressKey(w, FL_Escape, "\x1b");
      else
        fltk_test::Click(FindByLabel(w, "Annuler"));
    });
    std::string kept = "keep";
    EXPECT_FALSE(Dialogs().InputBox("Password", "Enter the password :", kept));
    EXPECT_EQ(kept, "keep");
  }
}

TEST_F(DialogsTest, InputBoxTakesAtMost255Characters) {
  std::string value(300, 'x');
  TLater later = AnswerDialog("Long", [](Fl_Window* w) {
    fltk_test::PressKey(w, FL_End);
    fltk_test::TypeText(w, "yyy");
    fltk_test::PressKey(w, FL_Enter, "\r");
  });
  EXPECT_TRUE(Dialogs().InputBox("Long", "Text", value));
  EXPECT_EQ(value, std::string(255, 'x'));
}

bool IsFileChooser(Fl_Window* w) {
  return fltk_test::FindWidget(
             w, [](Fl_Widget* x) { return dynamic_cast<Fl_File_Input*>(x) != nullptr; }) !=
         nullptr;
}

// Types a name into the file chooser captioned `title` and presses its OK button.
void ChooseInFileChooser(Fl_Window* w, const std::string& path) {
  auto* input = static_cast<Fl_File_Input*>(fltk_test::FindWidget(
      w, [](Fl_Widget* x) { return dynamic_cast<Fl_File_Input*>(x) != nullptr; }));
  ASSERT_TRUE(input);
  input->value(path.c_str());
  Fl_Widget* ok = fltk_test::FindWidget(
      w, [](Fl_Widget* x) { return dynamic_cast<Fl_Return_Button*>(x) != nullptr; });
  ASSERT_TRUE(ok);
  ok->do_callback();
}

TEST_F(DialogsTest, SaveDialogAddsDefaultExtAndAsksBeforeOverwriting) {
  TTempDir dir;
  const std::string existing = dir.Write("old.txt", "x");
  TFileDialogOptions o;
  o.Title = "Save the settings as ...";
  o.Filter = "Text files (*.txt)|*.txt|All files (*.*)|*.*";
  o.DefaultExt = "*.txt";
  o.FileName = "*.txt";
  o.InitialDir = dir.Path();
  o.PathMustExist = true;
  o.OverwritePrompt = true;

  // A new name without extension gets ".txt".
  TLater pick = AnswerDialog(o.Title, [&](Fl_Window* w) { ChooseInFileChooser(w, dir / "report"); });
  ASSERT_TRUE(Dialogs().SaveFile(o));
  EXPECT_EQ(o.FileName, dir / "report.txt");

  // An existing file: "&Non" shows the chooser again (then cancelled), "&Oui" accepts.
  int stage = 0;
  TLater flow([&] {
    Fl_Window* m = fltk_test::FrontWindow();
    if (!m || !m->label()) return false;
    if (stage == 0 && IsFileChooser(m)) { ChooseInFileChooser(m, existing); stage = 1; return false; }
    if (stage == 1 && FindByLabel(m, "&Non")) {
      EXPECT_TRUE(FindByLabel(m, existing + " existe déjà.\nVoulez-vous le remplacer ?"));
      fltk_test::Click(FindByLabel(m, "&Non"));
      stage = 2;
      return false;
    }
    if (stage == 2 && IsFileChooser(m)) { m->do_callback(); return true; }  // its close box: cancel
    return false;
  });
  EXPECT_FALSE(Dialogs().SaveFile(o));
  EXPECT_EQ(stage, 2);

  stage = 0;
  TLater accept([&] {
    Fl_Window* m = fltk_test::FrontWindow();
    if (!m || !m->label()) return false;
    if (stage == 0 && IsFileChooser(m)) { ChooseInFileChooser(m, existing); stage = 1; return false; }
    if (stage == 1 && FindByLabel(m, "&Oui")) { fltk_test::Click(FindByLabel(m, "&Oui")); return true; }
    return false;
  });
  ASSERT_TRUE(Dialogs().SaveFile(o));
  EXPECT_EQ(o.FileName, existing);
}

TEST_F(DialogsTest, OpenDialogWithMustExistRefusesAMissingFile) {
  TTempDir dir;
  const std::string real = dir.Write("site.ifp", "x");
  TFileDialogOptions o;
  o.Title = "Open a project";
  o.Filter = "Inkforge project (*.ifp)|*.ifp";
  o.InitialDir = dir.Path();
  o.FileMustExist = true;
  int stage = 0;
  TLater flow([&] {
    Fl_Window* m = fltk_test::FrontWindow();
    if (!m) return false;
    if (stage == 0 && IsFileChooser(m)) {
      ChooseInFileChooser(m, dir / "missing.ifp");
      stage = 1;
    } else if (stage == 1 && !IsFileChooser(m)) {
      EXPECT_TRUE(FindByLabel(m, dir / "missing.ifp" + "\nFichier introuvable.\nVérifiez le nom du fichier."));
      fltk_test::Click(FindByLabel(m, "OK"));
      stage = 2;
    } else if (stage == 2 && IsFileChooser(m)) {
      ChooseInFileChooser(m, real);
      return true;
    }
    return false;
  });
  ASSERT_TRUE(Dialogs().OpenFile(o));
  EXPECT_EQ(stage, 2);
  EXPECT_EQ(o.FileName, real);
}

}  // namespace
