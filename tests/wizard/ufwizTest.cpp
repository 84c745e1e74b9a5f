// Protects the wizard window on a real display: its handlers driven through clicks and keys on
// the real widgets, the Next checks and their messages, Back, the radio invariants, Cancel, a
// project loaded on the first page, a whole walk to a real build and the done page, and a
// window that stays responsive while a large folder is packed.
#include <gtest/gtest.h>

#include <FL/Fl_Browser.H>
#include <FL/Fl_Check_Button.H>

#include <sys/stat.h>
#include <unistd.h>

#include "base/FileSystem.h"
#include "base/Streams.h"
#include "tests/support/TempDir.h"
#include "ui/Application.h"
#include "tests/support/ScriptedDialogs.h"
#include "ui/Dialogs.h"
#include "wizard/ufwiz.h"
// Last: X11's headers define macros (Button1, a mouse button, among them) that clash with
// names of the form.
#include "tests/ui/FltkDriver.h"
#undef Button1

namespace {

// Fixture for the wizard tests. Each test gets a temp folder holding a three-file site folder and
// an empty out folder, dialogs answered from d's script, and a wizard already shown on the
// display.
class FwizTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The display is opened before any form exists, and the PPI is fixed so the window's pixel
    // sizes checked in InitialState do not depend on the real screen.
    fltk_test::OpenDisplay();
    Application.SetScreenPPI(96);
    // The title is set before the wizard is built. The window label "Inkforge Wizard 1.0" and the
    // Cancel question both contain it.
    Application.Title = "Inkforge Wizard";
    // Of the three files, only the .htm and .html pages are later listed on the default-page step;
    // style.css is not.
    dir.Write("site/index.htm", "<html><body>Hello</body></html>\n");
    dir.Write("site/about.html", "<html><body>About</body></html>\n");
    dir.Write("site/style.css", "body { color: teal }\n");
    // The out folder is the parent of the target dir/out/site that the walks type in, so a build
    // has a folder to write into.
    CreateDir(dir / "out");
    NewWizard();
  }
  // A fresh wizard window on the screen, started with a project file when one is given.
  void NewWizard(const std::string& project = "") {
    // Resetting first lets a second call in one test, as in ProjectLoadedOnTheFirstPage, replace
    // the earlier form.
    Application.Reset();
    // The lambda gives the viewer file path. CreateBuildsTheInkfolioAndShowsTheDonePage checks
    // that the target's size is this file's size plus the archive size.
    w = Application.CreateForm<Tfwiz>([] { return std::string(INK_VIEWER_PADDED); });
    // The project is opened before Show, so the first page already shows copen chosen and tfich
    // enabled.
    if (!project.empty()) w->OpenProjectFile(project);
    w->Show();
    // Ten short waits of 0.02 give the window about 0.2 seconds to map and draw. Repaint then
    // forces a full draw, so PixelAt reads real pixels.
    for (int i = 0; i < 10; ++i) Fl::wait(0.02);
    fltk_test::Repaint(*w);
  }
  void TearDown() override {
    // TearDown runs before the members are destroyed, so the form is reset while d and the temp
    // folder still exist.
    Application.Reset();
    Application.SetScreenPPI(0);
  }

  // Button1 is the button the tests use as Next. On the summary page it is hidden and bcreate
  // shows in its place.
  void Next() { fltk_test::Click(w->Button1); }
  // Types text into an edit field as the user does (its old text replaced).
  void Type(TEdit* edit, const std::string& text) {
    // TypeText sends keys to the window, so they reach whichever widget has focus. If focus cannot
    // be taken, the ASSERT leaves only this helper, not the whole test.
    ASSERT_TRUE(edit->take_focus());
    // The field is cleared first, so the typed text replaces the old text instead of being added
    // to it.
    edit->value("");
    fltk_test::TypeText(w, text);
  }
  // Answers every page with the keyboard and the mouse up to the summary page; subFolders
  // ticks "Include the files of the sub-folders".
  void WalkToSummary(const std::string& folder, bool subFolders = false) {
    // The pages run welcome, title, prompt, init text, folder; each Next here moves one page.
    Next();
    Type(w->Titre, "My Pages");
    Next();
    Next();
    Next();
    Type(w->rep, folder);
    if (subFolders) {
      ASSERT_TRUE(w->sousdossiers->visible_r());
      fltk_test::Click(w->sousdossiers);
      ASSERT_TRUE(w->sousdossiers->value());
    }
    // Moving on from the folder page fills the list of pages in fichiers.
    Next();
    ASSERT_EQ(w->page->PageIndex(), wpDefaultPage);
    w->fichiers->select(w->fichiers->Items()[0] == "about.html" ? 2 : 1);
    // select() does not fire the browser's callback, so the callback is called by hand for the
    // wizard to register the choice.
    w->fichiers->do_callback();
    Next();
    Next();
    Next();
    // The page after the three Next calls is the target page.
    Type(w->fichier, dir / "out/site");
    Next();
    // If the summary is not reached, the last dialog's text explains which check stopped the walk.
    ASSERT_EQ(w->page->PageIndex(), wpSummary) << (d.Shown.empty() ? "" : d.Shown.back().Text);
  }
  // 50 MB that do not compress.
  static void WriteBigFile(const std::string& path) {
    // The file is written as 50 blocks of 1 MiB (1 << 20), enough to keep the packing stage
    // running for a while.
    TFileStream big(path, fmCreate);
    std::string block(1 << 20, '\0');
    uint32_t x = 2463534242u;
    for (int mb = 0; mb < 50; ++mb) {
      for (char& c : block) {
        // An xorshift generator fills each byte, so the data has no repeats for a compressor to
        // shrink.
        x ^= x << 13, x ^= x >> 17, x ^= x << 5;
        c = char(x);
      }
      big.WriteBuffer(block.data(), long(block.size()));
    }
  }
  // Scans every dialog shown so far for an error icon. The build tests use it to prove a run had
  // no failure.
  bool ErrorShown() const {
    for (const auto& s : d.Shown)
      if (s.Icon == TMsgIcon::Error) return true;
    return false;
  }

  // Members are built in declaration order. d therefore exists before use{d} takes it, and while
  // use lives, the wizard's messages land in d.Shown and take their answers from d.Answers.
  TScriptedDialogs d;
  TDialogsScope use{d};
  TTempDir dir;
  // Created by Application.CreateForm; each NewWizard call replaces it.
  Tfwiz* w = nullptr;
};

TEST_F(FwizTest, InitialState) {
  EXPECT_EQ(w->label(), std::string("Inkforge Wizard 1.0"));
  EXPECT_EQ(w->w(), 442);
  EXPECT_EQ(w->h(), 314);
  EXPECT_EQ(w->page->PageCount(), 12);
  EXPECT_EQ(w->page->PageIndex(), wpWelcome);
  EXPECT_FALSE(Enabled(w->bprec));
  EXPECT_TRUE(w->Button1->visible());
  EXPECT_FALSE(w->bcreate->visible());
  EXPECT_TRUE(Enabled(w->bannul));
  EXPECT_TRUE(w->cnew->Checked());
  // Each of these edits starts disabled and silver until the radio choice that goes with it is
  // picked.
  for (TEdit* e : {w->tfich, w->prompt, w->init, w->passe, w->tmessage}) {
    EXPECT_FALSE(Enabled(e));
    EXPECT_EQ(e->Color(), clSilver);
  }
  EXPECT_FALSE(Enabled(w->bopen));
  EXPECT_EQ(w->Titre->MaxLength(), 50);
  EXPECT_EQ(w->init->MaxLength(), 70);
  EXPECT_EQ(w->panel->BackgroundColor(), clTeal);
  EXPECT_EQ(w->settings->Color(), clSilver);
  EXPECT_EQ(w->mpop.Items().at(0).Caption, "Save as ...");
  // The side panel shows teal around its picture.
  EXPECT_EQ(fltk_test::PixelAt(*w, w->panel->x() + 4, w->panel->y() + w->panel->h() - 4), clTeal);
}

TEST_F(FwizTest, NextChecksShowTheirMessagesOnTheRealWidgets) {
  // Choosing copen enables tfich, gives it the window colour and moves focus to it.
  fltk_test::Click(w->copen);
  EXPECT_TRUE(Enabled(w->tfich));
  EXPECT_EQ(w->tfich->Color(), clWindow);
  EXPECT_EQ(Fl::focus(), w->tfich);
  // Each blocked Next adds exactly one message to d and keeps the page. All six messages are
  // compared in order at the end.
  Next();
  Type(w->tfich, dir / "none.ifp");
  Next();
  // Switching back to cnew disables tfich again, so the next Next passes without a project file.
  fltk_test::Click(w->cnew);
  EXPECT_FALSE(Enabled(w->tfich));
  Next();
  Next();  // no title
  Type(w->Titre, "T");
  Next();
  Next();
  Next();
  Next();  // no folder
  Type(w->rep, dir / "nothing/here");
  Next();
  // The trailing slash is accepted and then stripped from the folder, as the next check shows.
  Type(w->rep, dir / "site/");
  Next();
  EXPECT_EQ(w->rep->Text(), dir / "site");
  Next();  // no page chosen
  EXPECT_EQ(d.Texts(), (std::vector<std::string>{
                           "Please select a project file or create one.",
                           "The file " + dir / "none.ifp" + " was not found.",
                           "Please type a title for the Inkfolio.",
                           "Please select a directory.",
                           "Cannot create the directory :\r" + dir / "nothing/here" + ".",
                           "Please select a page.",
                       }));
  EXPECT_EQ(w->page->PageIndex(), wpDefaultPage);
  // Only the two HTML pages are listed, with about.html first.
  EXPECT_EQ(w->fichiers->Items(), (std::vector<std::string>{"about.html", "index.htm"}));
  w->fichiers->select(2);
  w->fichiers->do_callback();
  Next();
  Next();
  Next();
  // This is the fourth Next from the default page, taken on the target page while its field is
  // still empty.
  Next();  // no target
  EXPECT_EQ(d.Shown.back().Text, "Select an executable file to create.");
  EXPECT_EQ(w->page->PageIndex(), wpTarget);
}

TEST_F(FwizTest, RadioChoicesSwitchTheirFields) {
  Next();
  Type(w->Titre, "T");
  Next();
  fltk_test::Click(w->coui);
  EXPECT_TRUE(Enabled(w->prompt));
  EXPECT_EQ(w->prompt->Color(), clWindow);
  EXPECT_EQ(Fl::focus(), w->prompt);
  fltk_test::TypeText(w, "Sure?");
  // Choosing cnon disables the prompt, turns it clBtnFace and clears the text typed into it.
  fltk_test::Click(w->cnon);
  EXPECT_FALSE(Enabled(w->prompt));
  EXPECT_EQ(w->prompt->Color(), clBtnFace);
  EXPECT_EQ(w->prompt->Text(), "");
  EXPECT_TRUE(w->cnon->Checked());
  EXPECT_FALSE(w->coui->Checked());
  fltk_test::Click(w->coui);  // chosen but left empty: Next turns it into "No prompt."
  Next();
  EXPECT_EQ(w->page->PageIndex(), wpInitText);
  // After Next, the empty "yes" choice has been switched back to cnon with no message shown.
  EXPECT_TRUE(w->cnon->Checked());
  EXPECT_FALSE(Enabled(w->prompt));
  EXPECT_TRUE(d.Shown.empty());
}

TEST_F(FwizTest, KeyboardAloneMovesThePages) {
  // Alt+N works like Next, and the title page gives focus to Titre so typing needs no click.
  fltk_test::PressKey(w, 'n', "n", FL_ALT);  // Alt+N
  EXPECT_EQ(w->page->PageIndex(), wpTitle);
  EXPECT_EQ(Fl::focus(), w->Titre);
  fltk_test::TypeText(w, "Keys");
  // Enter presses the default button, which moves on like Next.
  fltk_test::PressKey(w, FL_Enter, "\r");  // the default button
  EXPECT_EQ(w->page->PageIndex(), wpPrompt);
  fltk_test::PressKey(w, 'b', "b", FL_ALT);  // Alt+B
  EXPECT_EQ(w->page->PageIndex(), wpTitle);
}

TEST_F(FwizTest, BackFromTheSummaryShowsNextAgain) {
  WalkToSummary(dir / "site");
  EXPECT_FALSE(w->Button1->visible());
  EXPECT_TRUE(w->bcreate->visible());
  EXPECT_EQ(w->settings->Count(), 12);
  EXPECT_EQ(w->settings->Lines()[5], "o Files directory : " + dir / "site");
  // Back from the summary returns to the target page and swaps bcreate for Button1 again.
  fltk_test::Click(w->bprec);
  EXPECT_EQ(w->page->PageIndex(), wpTarget);
  EXPECT_TRUE(w->Button1->visible());
  EXPECT_FALSE(w->bcreate->visible());
  Next();
  EXPECT_EQ(w->settings->Count(), 12);  // rebuilt, not appended to
}

TEST_F(FwizTest, ReportIsSavedWithTheMemosLineBreaks) {
  const std::string folder = dir / "a-folder-whose-name-is-wider-than-the-memo-of-the-summary-page";
  // substr removes the temp path and its separator to get a relative path for Write. The folder
  // needs an HTML page so the page step of the walk can pass.
  dir.Write(folder.substr(dir.Path().size() + 1) + "/index.htm", "<html>");
  WalkToSummary(folder);
  // The save dialog's answer is queued before the click, because the dialog is shown during the
  // menu click.
  d.Answers.push_back(TScriptedDialogs::Ok(dir / "report.txt"));
  // Item 0 is "Save as ...", as checked in InitialState.
  w->mpop.Click(0);
  TStringList saved;
  saved.LoadFromFile(dir / "report.txt");
  // The file matches the memo's wrapped lines, not its 12 logical lines.
  EXPECT_EQ(saved.Lines(), w->settings->WrappedLines());
  // The folder's line is wider than the memo, so it is saved over more than one line.
  EXPECT_GT(saved.Count(), w->settings->Count());
}

TEST_F(FwizTest, CancelThenNoLeavesEverything) {
  Next();
  Type(w->Titre, "Kept");
  // The No answer must be queued before the click that asks the question.
  d.Answers.push_back(TScriptedDialogs::No());
  fltk_test::Click(w->bannul);
  EXPECT_EQ(d.Shown.back().Text, "Do you wish to close Inkforge Wizard ?");
  // After No, nothing changes: the application runs on, and the page and the typed title stay as
  // they were.
  EXPECT_FALSE(Application.Terminated());
  EXPECT_TRUE(w->shown());
  EXPECT_EQ(w->page->PageIndex(), wpTitle);
  EXPECT_EQ(w->Titre->Text(), "Kept");
  d.Answers.push_back(TScriptedDialogs::Yes());
  fltk_test::Click(w->bannul);
  EXPECT_TRUE(Application.Terminated());
}

TEST_F(FwizTest, ProjectLoadedOnTheFirstPage) {
  // The project file uses CRLF lines. The test checks that the 2nd line lands in Titre, the 3rd in
  // prompt, the 5th in rep, the 6th as the chosen page and the 9th in fichier.
  const std::string project = dir.Write(
      "p.ifp", "Inkforge Wizard project\r\nLoaded\r\nSure?\r\n#\r\n" + dir / "site" +
                   "\r\nabout.html\r\npw\r\n#\r\n" + dir / "t" + "\r\n");
  fltk_test::Click(w->copen);
  d.Answers.push_back(TScriptedDialogs::Ok(project));
  // bopen shows the open dialog titled "Open a project file", and the chosen path goes into tfich.
  fltk_test::Click(w->bopen);
  EXPECT_EQ(w->tfich->Text(), project);
  EXPECT_EQ(d.Shown.back().Text, "Open a project file");
  // This Next loads the project and lands on the title page with every field filled.
  Next();
  EXPECT_EQ(w->page->PageIndex(), wpTitle);
  EXPECT_EQ(w->Titre->Text(), "Loaded");
  EXPECT_TRUE(w->coui->Checked());
  EXPECT_TRUE(Enabled(w->prompt));
  EXPECT_EQ(w->prompt->Color(), clWindow);
  EXPECT_EQ(w->prompt->Text(), "Sure?");
  EXPECT_TRUE(w->cja->Checked());
  EXPECT_EQ(w->rep->Text(), dir / "site");
  EXPECT_EQ(w->fichier->Text(), dir / "t");
  EXPECT_EQ(w->fichiers->Items().at(size_t(w->fichiers->ItemIndex())), "about.html");

  // A wrong header is told, and the next page follows as for a new project.
  NewWizard(dir.Write("bad.ifp", "Inkforge Wizard Project\r\nX\r\n"));
  // The bad header differs only in the case of "Project". It is still put into tfich, and the
  // check happens on Next.
  EXPECT_TRUE(w->copen->Checked());
  EXPECT_TRUE(Enabled(w->tfich));
  Next();
  EXPECT_EQ(d.Shown.back().Text, "This file is not an Inkforge Wizard project !");
  EXPECT_EQ(w->page->PageIndex(), wpTitle);
  // Nothing is loaded from the rejected file, so the title stays empty.
  EXPECT_EQ(w->Titre->Text(), "");
}

TEST_F(FwizTest, FolderAndAboutGoThroughTheirHooks) {
  int about = 0;
  w->OnAbout = [&] { ++about; };
  // A true return from the hook puts the chosen folder into rep; bs is the button that calls it.
  w->OnChooseFolder = [&](std::string& folder) {
    folder = dir / "site";
    return true;
  };
  fltk_test::Click(w->babout);
  EXPECT_EQ(about, 1);
  Next();
  Type(w->Titre, "T");
  Next();
  Next();
  Next();
  fltk_test::Click(w->bs);
  EXPECT_EQ(w->rep->Text(), dir / "site");
}

// Create first checks the pages: problems are listed in one question; "Back" builds nothing,
// "Create anyway" builds. The sub-folders box on the folder's page packs the tree.
TEST_F(FwizTest, CreateListsThePagesProblemsFirst) {
  // index.htm now refers to an image that exists in a sub-folder and a page that does not. Exactly
  // one problem, the missing gone.htm, is expected.
  dir.Write("site/index.htm", "<html><body><img src=\"images/logo.png\"><a href=\"gone.htm\">x</a></body></html>\n");
  dir.Write("site/images/logo.png", "png");
  WalkToSummary(dir / "site", true);
  const auto& shown = w->settings->Lines();
  EXPECT_NE(std::find(shown.begin(), shown.end(), "o Include the files of the sub-folders : Yes"), shown.end());

  // No answers "Back" in the list question: the page, the enabled Create button and the absent
  // target all stay as before.
  d.Answers.push_back(TScriptedDialogs::No());
  fltk_test::Click(w->bcreate);
  ASSERT_FALSE(d.Shown.empty());
  const auto& asked = d.Shown.back();
  EXPECT_EQ(asked.Kind, TScriptedDialogs::TKind::List);
  EXPECT_EQ(asked.Text, "The check of the pages found 1 problem: a reference that will not work inside the Inkfolio.");
  EXPECT_EQ(asked.Lines, (std::vector<std::string>{"index.htm:1: gone.htm: missing", "Create anyway", "Back"}));
  EXPECT_EQ(w->page->PageIndex(), wpSummary);
  EXPECT_TRUE(Enabled(w->bcreate));
  EXPECT_FALSE(FileExists(dir / "out/site"));

  // Yes answers "Create anyway", and the build runs to the done page.
  d.Answers.push_back(TScriptedDialogs::Yes());
  fltk_test::Click(w->bcreate);
  ASSERT_TRUE(fltk_test::WaitFor([&] { return w->page->PageIndex() == wpDone; }, 60));
  EXPECT_TRUE(FileExists(dir / "out/site"));
  // Only the two list questions were shown; any further message would be printed.
  EXPECT_EQ(d.Shown.size(), 2u) << d.Shown.back().Text;
  EXPECT_FALSE(w->avis->Fl_Widget::visible());  // nothing to tell
}

// The build's notices (files it passes over) are listed on the done page.
TEST_F(FwizTest, DonePageListsTheBuildsNotices) {
  // symlink returns 0 on success. The link in the site folder is passed over by the build and
  // reported as a notice.
  ASSERT_EQ(symlink("/etc/hostname", (dir / "site/host").c_str()), 0);
  WalkToSummary(dir / "site");
  fltk_test::Click(w->bcreate);
  ASSERT_TRUE(fltk_test::WaitFor([&] { return w->page->PageIndex() == wpDone; }, 60));
  EXPECT_TRUE(w->avis->visible_r());
  ASSERT_EQ(w->avis->size(), 1);
  EXPECT_NE(std::string(w->avis->text(1)).find("host is not packed"), std::string::npos) << w->avis->text(1);
}

TEST_F(FwizTest, CreateBuildsTheInkfolioAndShowsTheDonePage) {
  WalkToSummary(dir / "site");
  fltk_test::Click(w->bcreate);
  // These checks run right after the click returns, so the build is still going: the progress page
  // shows, the buttons are disabled and the animation plays.
  EXPECT_EQ(w->page->PageIndex(), wpProgress);
  EXPECT_FALSE(Enabled(w->bcreate));
  EXPECT_FALSE(Enabled(w->bannul));
  EXPECT_FALSE(w->bprec->visible());
  EXPECT_TRUE(w->anim->Playing());
  ASSERT_TRUE(fltk_test::WaitFor([&] { return w->page->PageIndex() == wpDone; }, 60));
  EXPECT_FALSE(ErrorShown()) << d.Shown.back().Text;
  EXPECT_EQ(w->bannul->label(), std::string("Exit"));
  EXPECT_TRUE(Enabled(w->bannul));
  EXPECT_FALSE(w->anim->Playing());
  EXPECT_FALSE(w->bcreate->visible());
  EXPECT_FALSE(w->Button1->visible());
  // At the end all three LEDs are lit, Gauge is at 100 and jauge at 3.
  EXPECT_TRUE(w->LED1->Lit() && w->LED2->Lit() && w->LED3->Lit());
  EXPECT_EQ(w->Gauge->Position(), 100);
  EXPECT_EQ(w->jauge->Position(), 3);

  const std::string target = dir / "out/site";
  const int64_t viewer = FileSizeOf(INK_VIEWER_PADDED);
  // The target is the viewer file followed by the archive, so its size is their sum.
  EXPECT_EQ(FileSizeOf(target), viewer + w->Builder->ArchiveSize());
  EXPECT_GT(w->Builder->ArchiveSize(), 0);
  // The working files INKFORGE.IFX in the source folder and KTEMP.ZIP in the out folder are gone
  // after the build.
  EXPECT_FALSE(FileExists(dir / "site/INKFORGE.IFX"));
  EXPECT_FALSE(FileExists(dir / "out/KTEMP.ZIP"));
  EXPECT_EQ(w->Builder->Script()[3], "index.htm");

  // "Exit" asks like Cancel.
  d.Answers.push_back(TScriptedDialogs::No());
  fltk_test::Click(w->bannul);
  EXPECT_EQ(d.Shown.back().Text, "Do you wish to close Inkforge Wizard ?");
  EXPECT_FALSE(Application.Terminated());

  // "Create a new one." releases the window and asks for a fresh one.
  bool fresh = false;
  w->OnNewWizard = [&] { fresh = true; };
  // bnew calls OnNewWizard and hides this window.
  fltk_test::Click(w->bnew);
  EXPECT_TRUE(fresh);
  EXPECT_FALSE(w->shown());
}

TEST_F(FwizTest, WindowAnswersWhileALargeFolderIsPacked) {
  WriteBigFile(dir / "site/big.bin");
  WalkToSummary(dir / "site");
  int ticks = 0, ticksWhileBuilding = 0;
  TTimer ticker;
  // The timer fires every 20. Its ticks count only while LED1 is lit and LED2 is not, which is the
  // packing stage.
  ticker.SetInterval(20);
  ticker.SetOnTimer([&] {
    ++ticks;
    if (w->page->PageIndex() == wpProgress && w->LED1->Lit() && !w->LED2->Lit()) ++ticksWhileBuilding;
  });
  int aboutDuringBuild = 0;
  w->OnAbout = [&] {
    if (w->page->PageIndex() == wpProgress && !w->LED3->Lit()) ++aboutDuringBuild;
  };
  // The callback declines by returning false until packing has started and the gauge has moved. It
  // then clicks About exactly once and returns true.
  fltk_test::TLater about([&] {
    if (!(w->LED1->Lit() && w->Gauge->Position() > 0 && !w->LED2->Lit())) return false;
    fltk_test::Click(w->babout);
    return true;
  }, 120);
  fltk_test::Click(w->bcreate);
  ASSERT_TRUE(fltk_test::WaitFor([&] { return w->page->PageIndex() == wpDone; }, 180));
  EXPECT_FALSE(ErrorShown());
  // Exactly one About click was handled during the build, so the button kept working.
  EXPECT_EQ(aboutDuringBuild, 1);
  EXPECT_GT(ticksWhileBuilding, 5) << "the timer did not run while the folder was packed";
  // The random 50 MiB does not compress, so the target must be bigger than 50 << 20 bytes.
  EXPECT_GT(FileSizeOf(dir / "out/site"), int64_t(50) << 20);
}

TEST_F(FwizTest, ClosingDuringABuildStopsItAndLeavesNothing) {
  WriteBigFile(dir / "site/big.bin");
  WalkToSummary(dir / "site");
  // The window is closed only once packing is under way, so the build is stopped mid-pack.
  fltk_test::TLater close([&] {
    if (!(w->LED1->Lit() && w->Gauge->Position() > 0)) return false;
    w->Close();  // the close box
    return true;
  }, 120);
  fltk_test::Click(w->bcreate);
  // LED3 lights even when a build is stopped, so the test waits for it.
  ASSERT_TRUE(fltk_test::WaitFor([&] { return w->LED3->Lit(); }, 180));
  EXPECT_TRUE(Application.Terminated());
  EXPECT_TRUE(w->LED1->Lit());
  EXPECT_FALSE(w->LED2->Lit());  // stopped while packing
  EXPECT_FALSE(ErrorShown());
  // A stopped build leaves neither the target nor either working file behind.
  EXPECT_FALSE(FileExists(dir / "out/site"));
  EXPECT_FALSE(FileExists(dir / "out/KTEMP.ZIP"));
  EXPECT_FALSE(FileExists(dir / "site/INKFORGE.IFX"));
}

}  // namespace
