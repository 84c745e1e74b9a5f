// Protects the wizard's pages without a display: every Next check with its message and what it
// leaves in the fields, moving on and back with the buttons' states, the radio invariants, the
// project loaded from the first page, the report of the summary page and Cancel.
#include <gtest/gtest.h>

#include <functional>

#include "base/FileSystem.h"
#include "base/StringList.h"
#include "tests/support/TempDir.h"
#include "tests/support/ScriptedDialogs.h"
#include "wizard/ProjectFile.h"
#include "wizard/WizardPages.h"

namespace {

using TModel = TWizardPagesModel;

class WizardPagesTest : public ::testing::Test {
protected:
  void SetUp() override {
    // site holds two pages and a picture. deep holds a page only in its sub-folder, which the
    // folder check must not count.
    dir.Write("site/index.htm", "<html>");
    dir.Write("site/about.html", "<html>");
    dir.Write("site/pic.png", "png");
    dir.Write("deep/sub/page.htm", "<html>");  // pages in a sub-folder only
  }
  // A fresh wizard on page 0.
  std::unique_ptr<TModel> Wizard(TScriptedDialogs& dialogs) {
    auto m = std::make_unique<TModel>(dialogs);
    // FormShow puts the new wizard on page 0.
    m->Pages.FormShow();
    return m;
  }
  // Passes the pages up to `page` with answers that every check accepts.
  void WalkTo(TModel& m, int page) {
    // The fields of later pages are filled before walking, so each check accepts them when its
    // page is reached.
    m.Widgets.Titre.SetText("Title");
    m.Widgets.rep.SetText(dir / "site");
    m.Widgets.fichier.SetText(dir / "out");
    while (m.Pages.PageIndex() < page) {
      // The page list exists only after the folder check, so the default page is chosen on that
      // page itself.
      if (m.Pages.PageIndex() == wpDefaultPage) m.Widgets.fichiers.SetFileName("index.htm");
      const int before = m.Pages.PageIndex();
      m.Pages.Button1Click();
      // A failed ASSERT only leaves WalkTo, so the calling test goes on from the page where the
      // wizard stopped.
      ASSERT_EQ(m.Pages.PageIndex(), before + 1) << "refused on page " << before;
    }
  }
  std::string Project(const std::vector<std::string>& lines) {
    std::string text;
    // Every line, the last one included, ends in CR LF.
    for (const auto& l : lines) text += l + "\r\n";
    return dir.Write("p.ifp", text);
  }
  std::vector<std::string> GoodProject() {
    return {"Inkforge Wizard project", "Loaded", "Sure?", "#", dir / "site", "about.html", "pw", "#",
            dir / "loaded-out"};
  }
  TTempDir dir;
};

TEST_F(WizardPagesTest, EveryRefusalShowsItsMessageAndStays) {
  using TStep = std::function<void(TModel&, const TTempDir&)>;
  struct Case {
    const char* name;
    int page;
    TStep arrange;
    std::string message;
    // A null check means that the refusal changes no other field that this test looks at.
    TStep check;  // the fields that the refusal changes
  } cases[] = {
      {"no project file", wpWelcome, [](TModel& m, const TTempDir&) { m.Pages.OpenProjectFile(""); },
       "Please select a project file or create one.",
       [](TModel& m, const TTempDir&) { EXPECT_TRUE(m.tfich.Focused); }},
      {"project file missing", wpWelcome,
       [](TModel& m, const TTempDir& d) { m.Pages.OpenProjectFile(d / "none.ifp"); },
       "The file " + dir / "none.ifp" + " was not found.",
       [](TModel& m, const TTempDir&) {
         EXPECT_EQ(m.tfich.Text(), "");
         EXPECT_TRUE(m.tfich.Focused);
       }},
      {"project file is a folder", wpWelcome,
       [](TModel& m, const TTempDir& d) { m.Pages.OpenProjectFile(d / "site"); },
       "The file " + dir / "site" + " was not found.", nullptr},
      {"no title", wpTitle, [](TModel& m, const TTempDir&) { m.Widgets.Titre.SetText(""); },
       "Please type a title for the Inkfolio.",
       [](TModel& m, const TTempDir&) { EXPECT_TRUE(m.Widgets.Titre.Focused); }},
      {"no folder", wpFolder, [](TModel& m, const TTempDir&) { m.Widgets.rep.SetText(""); },
       "Please select a directory.", nullptr},
      {"folder two levels deep", wpFolder,
       [](TModel& m, const TTempDir& d) { m.Widgets.rep.SetText(d / "a/b"); },
       "Cannot create the directory :\r" + dir / "a/b" + ".",
       [](TModel& m, const TTempDir& d) {
         // A folder that cannot be created (a/b, with a missing) sends the field back to the
         // current folder and creates nothing.
         EXPECT_EQ(m.Widgets.rep.Text(), GetCurrentDir());
         EXPECT_FALSE(DirectoryExists(d / "a"));
       }},
      {"the chooser's answer with nothing selected", wpFolder,
       [](TModel& m, const TTempDir&) { m.Widgets.rep.SetText("?"); },
       "Cannot create the directory :\r?.",
       [](TModel& m, const TTempDir&) {
         EXPECT_EQ(m.Widgets.rep.Text(), GetCurrentDir());
         EXPECT_FALSE(DirectoryExists("?")) << "a valid name on Linux, never made";
       }},
      {"new folder one level deep", wpFolder,
       [](TModel& m, const TTempDir& d) { m.Widgets.rep.SetText(d / "new/"); },
       "The directory " + dir / "new" + " does not contain page files !\rPlease select another path.",
       [](TModel& m, const TTempDir& d) {
         // A new folder one level deep is created and kept, but it holds no pages, so the field is
         // cleared. The message names the folder without the trailing slash.
         EXPECT_EQ(m.Widgets.rep.Text(), "");
         EXPECT_TRUE(DirectoryExists(d / "new"));  // stays on disk
       }},
      {"pages in a sub-folder only", wpFolder,
       [](TModel& m, const TTempDir& d) { m.Widgets.rep.SetText(d / "deep"); },
       "The directory " + dir / "deep" + " does not contain page files !\rPlease select another path.",
       [](TModel& m, const TTempDir&) { EXPECT_EQ(m.Widgets.rep.Text(), ""); }},
      {"no page selected", wpDefaultPage,
       [](TModel& m, const TTempDir&) { m.Widgets.fichiers.SetItemIndex(-1); }, "Please select a page.",
       nullptr},
      {"no target", wpTarget, [](TModel& m, const TTempDir&) { m.Widgets.fichier.SetText(""); },
       "Select an executable file to create.", nullptr},
  };
  // Each case gets a fresh wizard and fresh dialogs, so exactly one message per case can be
  // asserted.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TScriptedDialogs d;
    auto m = Wizard(d);
    WalkTo(*m, c.page);
    c.arrange(*m, dir);
    // The target is read just before Next, so a refusal on another page can be shown to leave it
    // alone.
    const std::string target = m->Widgets.fichier.Text();
    m->Pages.Button1Click();
    EXPECT_EQ(m->Pages.PageIndex(), c.page);
    ASSERT_EQ(d.Shown.size(), 1u);
    EXPECT_EQ(d.Shown[0].Text, c.message);
    EXPECT_EQ(d.Shown[0].Caption, "Inkforge Wizard");
    EXPECT_EQ(d.Shown[0].Icon, TMsgIcon::NoIcon);
    if (c.check) c.check(*m, dir);
    // On the target page the target field is the one the case empties, so it is not compared
    // there.
    if (c.page != wpTarget) {
      EXPECT_EQ(m->Widgets.fichier.Text(), target);  // other fields untouched
    }
  }
}

TEST_F(WizardPagesTest, TrailingSlashRule) {
  dir.Write("site2/index.htm", "<html>");
  dir.Write("site2/about.html", "<html>");
  struct Case {
    std::string typed, stored;
  } cases[] = {
      {dir / "site/", dir / "site"},
      {dir / "site2//", dir / "site2/"},  // two: one stays, and the folder is the same
      {dir / "site", dir / "site"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    TScriptedDialogs d;
    auto m = Wizard(d);
    WalkTo(*m, wpFolder);
    m->Widgets.rep.SetText(c.typed);
    m->Pages.Button1Click();
    EXPECT_EQ(m->Pages.PageIndex(), wpDefaultPage);
    EXPECT_EQ(m->Widgets.rep.Text(), c.stored);
    // The list holds only the pages, sorted, so pic.png is left out.
    EXPECT_EQ(m->Widgets.fichiers.Items(), (std::vector<std::string>{"about.html", "index.htm"}));
  }
}

TEST_F(WizardPagesTest, FolderCheckReadsTheFolderAgain) {
  dir.Write("later/readme.txt", "no pages yet");
  TScriptedDialogs d;
  auto m = Wizard(d);
  WalkTo(*m, wpFolder);
  m->Widgets.rep.SetText(dir / "later");
  m->Pages.Button1Click();
  EXPECT_EQ(m->Pages.PageIndex(), wpFolder);
  // The second try must list the folder again instead of reusing the first, empty result.
  dir.Write("later/index.html", "<html>");  // the user adds a page and tries again
  m->Widgets.rep.SetText(dir / "later");
  m->Pages.Button1Click();
  EXPECT_EQ(m->Pages.PageIndex(), wpDefaultPage);
}

TEST_F(WizardPagesTest, EmptyYesChoicesBecomeNoWithoutAMessage) {
  TScriptedDialogs d;
  auto m = Wizard(d);
  WalkTo(*m, wpPrompt);
  // The null entries stand for the folder page and the default-page page, which lie between the
  // initialization text and the password. Six Nexts from wpPrompt reach wpTarget.
  TOptionalChoice* choices[] = {&m->Widgets.Fields.Prompt, &m->Widgets.Fields.InitText, nullptr,
                                nullptr, &m->Widgets.Fields.AccessPassword,
                                &m->Widgets.Fields.FinishedMessage};
  for (TOptionalChoice* c : choices) {
    // Yes is chosen with its field left empty. Next must turn it back to No, disable the field and
    // grey it, without any message.
    if (c) c->SelectYes(true);
    if (m->Pages.PageIndex() == wpDefaultPage) m->Widgets.fichiers.SetFileName("index.htm");
    m->Pages.Button1Click();
    if (!c) continue;
    EXPECT_TRUE(c->No.Checked());
    EXPECT_FALSE(c->Edit.Enabled());
    EXPECT_EQ(c->Edit.Color(), TFieldColor::fcBtnFace);
  }
  EXPECT_EQ(m->Pages.PageIndex(), wpTarget);
  EXPECT_TRUE(d.Shown.empty());
}

TEST_F(WizardPagesTest, NextAndBackMoveOnePageAndSwitchTheButtons) {
  TScriptedDialogs d;
  auto m = Wizard(d);
  TWizardViewModel& v = m->View;
  EXPECT_EQ(v.Page, wpWelcome);
  EXPECT_FALSE(v.BackEnabled);
  EXPECT_TRUE(v.NextVisible);
  EXPECT_FALSE(v.CreateVisible);
  // Back on page 0 does nothing.
  m->Pages.bprecClick();  // nothing below page 0
  EXPECT_EQ(m->Pages.PageIndex(), wpWelcome);

  WalkTo(*m, wpTarget);
  EXPECT_TRUE(v.BackEnabled);
  EXPECT_TRUE(v.NextVisible);
  EXPECT_FALSE(v.CreateVisible);
  m->Pages.Button1Click();
  EXPECT_EQ(v.Page, wpSummary);
  EXPECT_FALSE(v.NextVisible);
  EXPECT_TRUE(v.CreateVisible);
  // Button1Click is still reachable, for example by Enter, while Next is hidden on the summary
  // page, and it must not move on.
  m->Pages.Button1Click();  // Enter on the summary page: Next is hidden there
  EXPECT_EQ(v.Page, wpSummary);

  m->Pages.bprecClick();
  EXPECT_EQ(v.Page, wpTarget);
  EXPECT_TRUE(v.NextVisible);
  EXPECT_FALSE(v.CreateVisible);
  while (m->Pages.PageIndex() > wpWelcome) m->Pages.bprecClick();
  EXPECT_FALSE(v.BackEnabled);
  // Going back all the way keeps the fields and shows no message, since Back runs no check.
  EXPECT_EQ(m->Widgets.Titre.Text(), "Title");  // Back checks and changes nothing
  EXPECT_TRUE(d.Shown.empty());
}

TEST_F(WizardPagesTest, ProjectChoiceSwitchesTheFileField) {
  TScriptedDialogs d;
  auto m = Wizard(d);
  EXPECT_FALSE(m->tfich.Enabled());
  EXPECT_FALSE(m->bopen.Enabled());
  EXPECT_EQ(m->tfich.Color(), TFieldColor::fcSilver);

  // The radio buttons are set by hand before each handler, in the way a click leaves them.
  m->copen.SetChecked(true);
  m->cnew.SetChecked(false);
  m->Pages.copenClick();
  EXPECT_TRUE(m->tfich.Enabled());
  EXPECT_TRUE(m->bopen.Enabled());
  EXPECT_EQ(m->tfich.Color(), TFieldColor::fcWindow);
  EXPECT_TRUE(m->tfich.Focused);

  m->tfich.SetText("/some/path.ifp");
  m->cnew.SetChecked(true);
  m->copen.SetChecked(false);
  m->Pages.cnewClick();
  EXPECT_FALSE(m->tfich.Enabled());
  EXPECT_FALSE(m->bopen.Enabled());
  EXPECT_EQ(m->tfich.Color(), TFieldColor::fcBtnFace);
  // Disabling the file field keeps its text. Next with a new project does not check that file.
  EXPECT_EQ(m->tfich.Text(), "/some/path.ifp");  // kept in the disabled field
  m->Pages.Button1Click();  // a new project: no check of the file
  EXPECT_EQ(m->Pages.PageIndex(), wpTitle);
}

TEST_F(WizardPagesTest, YesChoiceTakesTheFocusExceptOnTheFirstPage) {
  TScriptedDialogs d;
  auto m = Wizard(d);
  TOptionalChoice& prompt = m->Widgets.Fields.Prompt;
  prompt.Yes.SetChecked(true);
  prompt.No.SetChecked(false);
  // On page 0, Yes enables its field but moves no focus, so a project loaded there does not take
  // the focus away from the page.
  m->Pages.YesClick(prompt);  // as a loading on page 0 does
  EXPECT_TRUE(prompt.Edit.Enabled());
  EXPECT_FALSE(m->Widgets.prompt.Focused);

  WalkTo(*m, wpPrompt);
  m->Pages.YesClick(prompt);
  EXPECT_TRUE(m->Widgets.prompt.Focused);
  m->Widgets.prompt.SetText("typed");
  prompt.No.SetChecked(true);
  prompt.Yes.SetChecked(false);
  m->Pages.NoClick(prompt);
  // No clears the typed text, disables the field and greys it.
  EXPECT_EQ(m->Widgets.prompt.Text(), "");
  EXPECT_FALSE(m->Widgets.prompt.Enabled());
  EXPECT_EQ(m->Widgets.prompt.Color(), TFieldColor::fcBtnFace);
}

TEST_F(WizardPagesTest, LoadingAProjectOnTheFirstPage) {
  TScriptedDialogs d;
  auto m = Wizard(d);
  m->Pages.OpenProjectFile(Project(GoodProject()));
  // The project is read when Next leaves page 0, and its values fill the fields of the later
  // pages.
  m->Pages.Button1Click();
  EXPECT_EQ(m->Pages.PageIndex(), wpTitle);
  EXPECT_TRUE(d.Shown.empty());
  ProjectSettings s = ReadSettings(m->Widgets.Fields);
  EXPECT_EQ(s.Title, "Loaded");
  EXPECT_EQ(s.Prompt, std::optional<std::string>("Sure?"));
  EXPECT_EQ(s.DefaultPage, "about.html");
  EXPECT_EQ(s.AccessPassword, std::optional<std::string>("pw"));
  EXPECT_EQ(s.TargetFile, dir / "loaded-out");
  EXPECT_FALSE(m->Widgets.prompt.Focused);  // loading on page 0 moves no focus
  EXPECT_TRUE(m->Widgets.Titre.Focused);    // page 1 takes it

  // The loaded selection survives the folder check and page 5.
  while (m->Pages.PageIndex() < wpPassword) m->Pages.Button1Click();
  EXPECT_EQ(m->Widgets.fichiers.FileName(), "about.html");
}

TEST_F(WizardPagesTest, LoadedFolderWithATrailingSlashKeepsTheSelection) {
  auto lines = GoodProject();
  lines[4] = dir / "site/";
  TScriptedDialogs d;
  auto m = Wizard(d);
  m->Pages.OpenProjectFile(Project(lines));
  while (m->Pages.PageIndex() < wpPassword) m->Pages.Button1Click();
  EXPECT_TRUE(d.Shown.empty());
  // A trailing slash in the loaded folder is dropped, as when it is typed, and the loaded
  // selection stays.
  EXPECT_EQ(m->Widgets.rep.Text(), dir / "site");
  EXPECT_EQ(m->Widgets.fichiers.FileName(), "about.html");
}

TEST_F(WizardPagesTest, WrongHeaderIsToldThenPageOneAsANewProject) {
  auto lines = GoodProject();
  // The header is compared case-sensitively, so "wizard" in lower case is rejected.
  lines[0] = "Inkforge wizard project";
  TScriptedDialogs d;
  auto m = Wizard(d);
  m->Widgets.Titre.SetText("Mine");
  m->Pages.OpenProjectFile(Project(lines));
  m->Pages.Button1Click();
  EXPECT_EQ(m->Pages.PageIndex(), wpTitle);
  // A wrong header is reported, then the wizard goes on to page 1 as with a new project, keeping
  // the fields already typed.
  EXPECT_EQ(d.Texts(), (std::vector<std::string>{"This file is not an Inkforge Wizard project !"}));
  EXPECT_EQ(m->Widgets.Titre.Text(), "Mine");
}

TEST_F(WizardPagesTest, LoadingErrorStopsTheMove) {
  auto lines = GoodProject();
  lines[5] = "missing.htm";
  TScriptedDialogs d;
  auto m = Wizard(d);
  m->Pages.OpenProjectFile(Project(lines));
  // A default page missing from the folder makes Next throw. Fields are filled in file order, so
  // the title is already set while the later target is not.
  EXPECT_THROW(m->Pages.Button1Click(), EInvalidFileName);
  EXPECT_EQ(m->Pages.PageIndex(), wpWelcome);
  EXPECT_EQ(m->Widgets.Titre.Text(), "Loaded");  // set before the error
  EXPECT_EQ(m->Widgets.fichier.Text(), "");      // not reached
}

TEST_F(WizardPagesTest, SummaryReportIsRebuiltEachTime) {
  TScriptedDialogs d;
  auto m = Wizard(d);
  WalkTo(*m, wpSummary);
  // Going back and forward rebuilds the summary, so it keeps 12 lines instead of doubling.
  EXPECT_EQ(m->View.Report.Count(), 12);
  EXPECT_EQ(m->View.Report[0], "<-- Start setting -->");
  m->Pages.bprecClick();
  m->Pages.Button1Click();
  EXPECT_EQ(m->View.Report.Count(), 12);
  EXPECT_EQ(m->View.Report[2], "o Title : Title");
}

TEST_F(WizardPagesTest, ReportIsSavedAsTheMemoShowsIt) {
  TScriptedDialogs d;
  auto m = Wizard(d);
  WalkTo(*m, wpSummary);
  // The memo's lines are replaced, so the saved file must hold them as they are now shown, each
  // ending in CR LF, not a fresh report.
  m->View.Report.Clear();
  m->View.Report.Add("one wrapped");
  m->View.Report.Add("line");
  d.Answers.push_back(TScriptedDialogs::Ok(dir / "report.txt"));
  m->Pages.bssClick();
  ASSERT_EQ(d.Shown.size(), 1u);
  EXPECT_EQ(d.Shown[0].Text, "Save the settings as ...");
  EXPECT_EQ(dir.Read("report.txt"), "one wrapped\r\nline\r\n");
  d.Answers.push_back(TScriptedDialogs::Cancel());
  m->Pages.bssClick();  // cancelled: nothing written
  EXPECT_EQ(dir.Read("report.txt"), "one wrapped\r\nline\r\n");
}

TEST_F(WizardPagesTest, FileDialogsFillTheirFields) {
  TScriptedDialogs d;
  auto m = Wizard(d);
  // The answers are used in order: the project to open, the executable, a cancelled executable
  // dialog, then the project to save.
  d.Answers = {TScriptedDialogs::Ok(dir / "p.ifp"), TScriptedDialogs::Ok(dir / "site.exe"),
               TScriptedDialogs::Cancel(), TScriptedDialogs::Ok(dir / "saved.ifp")};
  m->Pages.bopenClick();
  EXPECT_EQ(m->tfich.Text(), dir / "p.ifp");
  m->Pages.bseClick();
  EXPECT_EQ(m->Widgets.fichier.Text(), dir / "site.exe");
  m->Pages.bseClick();  // cancelled: the field stays
  EXPECT_EQ(m->Widgets.fichier.Text(), dir / "site.exe");
  m->Widgets.Titre.SetText("T");
  m->Pages.bsaveClick();
  // 26 bytes are the 23-character header, CR LF and the title "T".
  EXPECT_EQ(dir.Read("saved.ifp").substr(0, 26), "Inkforge Wizard project\r\nT");
  ASSERT_EQ(d.Shown.size(), 4u);
  EXPECT_EQ(d.Shown[0].File.Filter, "Inkforge Wizard Project (*.ifp)|*.ifp|All files (*.*)|*.*");
  EXPECT_EQ(d.Shown[1].Text, "Save the Inkfolio");
  EXPECT_EQ(d.Shown[1].File.Filter, "Executables (*.exe)|*.exe|All files (*.*)|*.*");
  EXPECT_TRUE(d.Shown[1].File.OverwritePrompt);
  EXPECT_EQ(d.Shown[3].Text, "Save the project");

  // ChosenFolder gives the chooser's answer directly, and Opened records the folders that
  // "explore" opened.
  m->View.ChosenFolder = dir / "site";
  m->Pages.bsClick();
  EXPECT_EQ(m->Widgets.rep.Text(), dir / "site");
  m->Pages.bexploreClick();
  m->Widgets.rep.SetText("");
  // With the folder field empty, "explore" opens the current folder.
  m->Pages.bexploreClick();  // no folder yet: the current one
  EXPECT_EQ(m->View.Opened, (std::vector<std::string>{dir / "site", GetCurrentDir()}));
}

TEST_F(WizardPagesTest, CancelAsksAndOnlyYesEnds) {
  TScriptedDialogs d;
  auto m = Wizard(d);
  WalkTo(*m, wpPassword);
  m->Widgets.passe.SetText("kept");
  // No and a closed box both keep the wizard, on its page and with its fields. Only the third
  // answer, Yes, ends it. Each press asks the same Yes/No question.
  d.Answers = {TScriptedDialogs::No(), TScriptedDialogs::Closed(), TScriptedDialogs::Yes()};
  m->Pages.bannulClick();
  m->Pages.bannulClick();
  EXPECT_FALSE(m->View.Terminated);
  EXPECT_EQ(m->Pages.PageIndex(), wpPassword);
  EXPECT_EQ(m->Widgets.passe.Text(), "kept");
  m->Pages.bannulClick();
  EXPECT_TRUE(m->View.Terminated);
  ASSERT_EQ(d.Shown.size(), 3u);
  EXPECT_EQ(d.Shown[0].Kind, TScriptedDialogs::TKind::YesNo);
  EXPECT_EQ(d.Shown[0].Text, "Do you wish to close Inkforge Wizard ?");
  EXPECT_EQ(d.Shown[0].Caption, "Inkforge Wizard");
  EXPECT_EQ(d.Shown[0].Icon, TMsgIcon::NoIcon);
}

}  // namespace
