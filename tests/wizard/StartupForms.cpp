// Protects the wizard's start-up on real windows: the splash, the start window with its viewer
// store, the directory chooser, the about box and its sound, and the program's entry in its
// order (timing, main window, "Create a new one.", the end, temporary files deleted).
// The wizard window first: the X11 headers that the chooser's tree and the driver bring in
// define macros (Always, Button1) that clash with names of the wizard window's headers.
#include "wizard/ufwiz.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <stdexcept>

#include "base/FileSystem.h"
#include "base/FormDescription.h"
#include "base/Paths.h"
#include "tests/support/TempDir.h"
#include "tests/ui/FltkDriver.h"
#include "tests/widgets/DirTreeFakes.h"
#include "ui/Application.h"
#include "tests/support/FaultInjector.h"
#include "tests/support/ScriptedDialogs.h"
#include "ui/Dialogs.h"
#include "wizard/Startup.h"
#include "wizard/ufabout.h"
#include "wizard/ufrep.h"
#include "wizard/ufsplash.h"
#include "wizard/ufstart.h"

namespace {

using Clock = std::chrono::steady_clock;

// Reads the whole file in binary mode. A file that cannot be opened gives an empty string, so size
// checks on a file not yet written simply fail.
std::string FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Every test runs with its own temporary folder (TMPDIR), so that the files the stores
// restore can be seen and their removal checked.
class StartupTest : public ::testing::Test {
protected:
  // Every test starts from a reset application with a fixed title, 96 PPI and the taskbar button
  // shown, on an open display.
  void SetUp() override {
    fltk_test::OpenDisplay();
    Application.Reset();
    Application.Title = "Inkforge Wizard";
    Application.SetScreenPPI(96);
    Application.SetShowInTaskbar(true);
    // The old TMPDIR and whether it existed at all are kept apart, so TearDown can tell an empty
    // value from an unset variable.
    const char* old = std::getenv("TMPDIR");
    FOldTmp = old ? old : "";
    FHadTmp = old != nullptr;
    setenv("TMPDIR", tmp.Path().c_str(), 1);
  }
  void TearDown() override {
    // The application is reset before TMPDIR is restored, so forms that delete their stores on
    // destruction still see the test's folder.
    Application.Reset();
    Application.SetScreenPPI(0);
    // An unset TMPDIR is unset again rather than set to an empty string.
    if (FHadTmp)
      setenv("TMPDIR", FOldTmp.c_str(), 1);
    else
      unsetenv("TMPDIR");
  }
  // Runs the loop until pred holds (true) or seconds pass (false).
  static bool WaitFor(const std::function<bool()>& pred, double seconds = 10) {
    return fltk_test::WaitFor(pred, seconds);
  }
  // Calls action from the loop as soon as pred holds.
  struct TWhen {
    std::function<bool()> Pred;
    std::function<void()> Action;
    bool Done = false;
  };
  // Each call adds one watcher and reinstalls the same 10 ms timer handler. On every tick the
  // pending watchers are checked in the order they were added, and each action runs at most once
  // because Done is set before it is called.
  void When(std::function<bool()> pred, std::function<void()> action) {
    FWhens.push_back({std::move(pred), std::move(action)});
    FWatch.SetInterval(10);
    FWatch.SetOnTimer([this] {
      for (TWhen& w : FWhens)
        if (!w.Done && w.Pred()) {
          // Done is set before Action runs, so an action that spins the loop itself (WaitFor, a
          // modal window) cannot trigger the same watcher a second time.
          w.Done = true;
          w.Action();
        }
    });
  }

  TTempDir tmp;
  TScriptedDialogs dialogs;
  // Declared after dialogs, so the scope is built after it and destroyed before it: the scripted
  // dialogs are in place for the whole test.
  TDialogsScope scope{dialogs};

private:
  std::string FOldTmp;
  bool FHadTmp = false;
  std::vector<TWhen> FWhens;
  TTimer FWatch;
};

// --- the splash

TEST_F(StartupTest, SplashShowsItsTextsThenReleasesItselfAndShowsTheStartWindow) {
  // A plain TForm stands in as the window that the splash shows once its time is up.
  auto* splash = Application.CreateForm<Tfsplash>();
  auto* next = Application.CreateForm<TForm>(200, 100, "next");
  splash->SetStartForm(next);
  EXPECT_EQ(splash->w(), 333);
  EXPECT_EQ(splash->h(), 190);
  EXPECT_FALSE(splash->border());
  EXPECT_EQ(splash->LabelEffect1->Caption(), "Inkforge Wizard");
  EXPECT_EQ(splash->LabelEffect1->ColourScheme(), csGold);
  EXPECT_EQ(splash->LabelEffect1->ColourHighlight(), clYellow);
  EXPECT_NE(fltk_test::FindByLabel(splash, Tfsplash::kText), nullptr);
  EXPECT_FALSE(splash->Image1->Bitmap().Empty()) << "the picture is compiled in";
  // 3000 ms is the splash's display time. The timer stays off until the splash is shown.
  EXPECT_EQ(splash->tic.Interval(), 3000u);
  EXPECT_FALSE(splash->tic.Enabled());

  bool destroyed = false;
  splash->OnDestroy = [&] { destroyed = true; };
  splash->Show();
  EXPECT_TRUE(splash->tic.Enabled()) << "shown: the timer runs";
  // The handler is called directly, so the test does not wait the 3 seconds.
  splash->ticTimer();  // as when the 3000 ms are over
  EXPECT_TRUE(next->visible());
  // The splash releases itself, so its destruction happens later in the loop and has to be waited
  // for.
  ASSERT_TRUE(WaitFor([&] { return destroyed; }));
  // With the splash gone and only a plain form created after it, no main window remains.
  EXPECT_EQ(Application.MainForm(), nullptr) << "the application has no main window then";
}

// --- the start window

TEST_F(StartupTest, StartWindowRestoresTheViewerAndDeletesItWhenDestroyed) {
  // The factory returns nullptr because this test never runs the timer that would call it.
  auto* start = Application.CreateForm<Tfstart>([] { return nullptr; });
  const std::string viewer = start->ViewerFileName();
  ASSERT_FALSE(viewer.empty());
  // Creating the start window restores the viewer into TMPDIR under a "~fs" name ending in ".exe",
  // byte for byte equal to INK_VIEWER_PADDED.
  EXPECT_EQ(ExtractFilePath(viewer), tmp.Path() + "/");
  EXPECT_EQ(ExtractFileName(viewer).substr(0, 3), "~fs");
  EXPECT_EQ(ExtractFileExt(viewer), ".exe");
  EXPECT_EQ(FileBytes(viewer), FileBytes(INK_VIEWER_PADDED));
  EXPECT_EQ(start->w(), 331);
  EXPECT_EQ(start->h(), 61);
  EXPECT_FALSE(start->border());
  EXPECT_EQ(start->g->Caption(), "Starting the wizard...");
  EXPECT_EQ(start->tic.Interval(), 80u);
  // Destroying the window deletes the restored viewer, leaving the temporary folder empty.
  delete start;
  EXPECT_FALSE(FileExists(viewer));
  EXPECT_TRUE(tmp.List().empty());
}

TEST_F(StartupTest, StartWindowHidesTheTaskbarButtonThenShowsAWizardWindowAsMain) {
  // Created first, this form becomes the main window, as the splash does in the program.
  auto* splash = Application.CreateForm<TForm>(100, 100, "splash");  // the main window
  TForm* wizard = nullptr;
  int made = 0;
  auto* start = Application.CreateForm<Tfstart>([&] {
    ++made;
    EXPECT_TRUE(Application.ShowInTaskbar()) << "the button is back before the wizard window";
    return wizard = Application.CreateForm<TForm>(300, 200, "wizard");
  });
  // Releasing the main window and waiting until only the start window remains reproduces the state
  // after the splash. The wizard window must then become the main window.
  splash->Release();
  ASSERT_TRUE(WaitFor([] { return Application.Forms().size() == 1; }));
  // Showing the start window hides the taskbar button and starts its 80 ms timer. The lambda above
  // checks that the button is back before the factory builds the wizard window.
  start->Show();
  EXPECT_FALSE(Application.ShowInTaskbar());
  EXPECT_TRUE(start->tic.Enabled());
  ASSERT_TRUE(WaitFor([&] { return wizard && wizard->visible(); }));
  // The timer is stopped on its first tick, so the factory runs exactly once.
  EXPECT_EQ(made, 1);
  EXPECT_FALSE(start->visible());
  EXPECT_FALSE(start->tic.Enabled());
  EXPECT_TRUE(Application.ShowInTaskbar());
  EXPECT_EQ(Application.MainForm(), wizard) << "created while there was no main window";
}

TEST_F(StartupTest, AWizardWindowThatCannotBeMadeIsReportedAndEndsTheProgram) {
  // The factory throws. Its message must reach a dialog as it is, and the program must end instead
  // of staying on a hidden start window.
  auto* start = Application.CreateForm<Tfstart>([]() -> TForm* { throw std::runtime_error("no wizard today"); });
  start->Show();
  ASSERT_TRUE(WaitFor([&] { return Application.Terminated(); }));
  EXPECT_EQ(dialogs.Texts(), std::vector<std::string>{"no wizard today"});
  EXPECT_FALSE(start->visible());
}

TEST_F(StartupTest, AMissingFormResourceFailsTheStartWindow) {
  // An unknown form resource name makes the constructor throw. The empty folder shows that no
  // viewer file is left behind.
  EXPECT_THROW(Tfstart([] { return nullptr; }, "NO_SUCH_FORM"), EFormDescriptionError);
  EXPECT_TRUE(tmp.List().empty());
}

// --- the directory chooser

class ChooserTest : public StartupTest {
protected:
  void SetUp() override {
    StartupTest::SetUp();
    // The fixture's directory tree and fake drives feed the chooser.
    disk = MakeDirTreeFixture(tree, drives);
    // A shown main window exists first, so the chooser is an ordinary secondary form.
    Application.CreateForm<TForm>(300, 200, "wizard")->Show();  // the main window
    rep = Application.CreateForm<Tfrep>(&drives);
  }
  // Presses a button of the chooser once it is up.
  void PressWhenShown(std::function<void()> press) {
    // The press waits for both the window and its tree, since the tree is read after the window
    // appears.
    When([this] { return rep->visible() && rep->rep->TreeReady(); }, std::move(press));
  }
  TTempDir tree;
  TFakeDrives drives;
  std::string disk;
  Tfrep* rep = nullptr;
};

TEST_F(ChooserTest, LooksAsDesigned) {
  EXPECT_EQ(rep->w(), 297);
  EXPECT_EQ(rep->h(), 327);
  EXPECT_EQ(rep->Caption(), "Select a directory");
  EXPECT_NE(fltk_test::FindByLabel(rep, Tfrep::kText), nullptr);
  EXPECT_EQ(rep->bok->Caption(), "&Ok");
  EXPECT_EQ(rep->bcancel->Caption(), "&Cancel");
  EXPECT_TRUE(rep->rep->AllowNetwork());
  EXPECT_TRUE(rep->rep->ReadOnStart);
}

TEST_F(ChooserTest, OkWithNothingSelectedGivesAQuestionMark) {
  std::string folder;
  PressWhenShown([this] {
    EXPECT_EQ(rep->rep->Selected(), nullptr);
    // With no node selected, OK must still close the chooser with success and give "?" as the
    // folder.
    fltk_test::Click(rep->bok);
  });
  EXPECT_TRUE(rep->Execute(folder));
  EXPECT_EQ(folder, "?");
}

TEST_F(ChooserTest, OkGivesTheSelectedFolderAndCancelOrCloseChangeNothing) {
  const std::string alpha = tree / "disk/Alpha/two";  // no trailing "/"
  // Execute takes the folder to open in and returns the chosen one through the same string.
  std::string folder = alpha;
  PressWhenShown([this] { fltk_test::Click(rep->bok); });
  ASSERT_TRUE(rep->Execute(folder));
  // OK without a new click keeps the folder the chooser opened at, returned with a trailing "/".
  EXPECT_EQ(folder, alpha + "/") << "opened at the field's folder, case kept, trailing /";

  struct Case {
    const char* name;
    std::function<void(Tfrep&)> close;
  } cases[] = {
      {"Cancel", [](Tfrep& r) { fltk_test::Click(r.bcancel); }},
      {"close box", [](Tfrep& r) { r.do_callback(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string kept = tree / "disk/gamma";
    When([this] { return rep->visible() && rep->rep->TreeReady(); },
         [this, &c] {
           rep->rep->SelectDir(tree / "disk/beta");
           c.close(*rep);
         });
    EXPECT_FALSE(rep->Execute(kept));
    EXPECT_EQ(kept, tree / "disk/gamma");
  }
  // Unlike the wizard window's close box, the chooser's close box must not end the program.
  EXPECT_FALSE(Application.Terminated()) << "closing the chooser does not end the program";
}

// --- the about box

// Sends the sound device's output to a file: an ALSA configuration whose default device is
// the file plugin over the null device.
class AboutTest : public StartupTest {
protected:
  void SetUp() override {
    StartupTest::SetUp();
    // The file plugin writes the samples to this path in raw form, so the test can compare them
    // with the WAV's data.
    output = alsa / "played.raw";
    const std::string conf = alsa.Write("asound.conf",
                                        "pcm.!default { type file slave.pcm { type null } file \"" +
                                            output + "\" format \"raw\" }\n");
    // The variable points ALSA at this configuration for the whole test.
    setenv("ALSA_CONFIG_PATH", conf.c_str(), 1);
  }
  void TearDown() override {
    // ALSA_CONFIG_PATH is removed before the base restores TMPDIR and resets the application.
    unsetenv("ALSA_CONFIG_PATH");
    StartupTest::TearDown();
  }
  TTempDir alsa;
  std::string output;
};

TEST_F(AboutTest, CarriesItsSoundAndDeletesItWhenDestroyed) {
  // The about box is made with new rather than through Application, so that deleting it below
  // checks the removal of the sound file directly.
  auto* about = new Tfabout();
  const std::string sound = about->SoundFileName();
  ASSERT_FALSE(sound.empty());
  EXPECT_EQ(ExtractFilePath(sound), tmp.Path() + "/");
  EXPECT_EQ(ExtractFileExt(sound), ".wav");
  // The sound is stored uncompressed, and the restored file must parse as a 16-bit WAV with more
  // than 20000 bytes of samples.
  EXPECT_FALSE(about->fs->GetCompress()) << "stored uncompressed";
  const std::string bytes = FileBytes(sound);
  TWaveSound wave;
  ASSERT_TRUE(ParseWave(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), wave));
  EXPECT_EQ(wave.BitsPerSample, 16u);
  EXPECT_GT(wave.Size, 20000u) << "a sound of some length";
  EXPECT_EQ(about->w(), 326);
  EXPECT_EQ(about->h(), 283);
  EXPECT_EQ(about->Caption(), "About Inkforge Wizard");
  EXPECT_NE(fltk_test::FindByLabel(about, Tfabout::kVersion), nullptr);
  EXPECT_EQ(about->Label1->labelfont(), FL_HELVETICA_BOLD);
  delete about;
  // Destroying the box deletes the restored sound, leaving the temporary folder empty.
  EXPECT_FALSE(FileExists(sound));
  EXPECT_TRUE(tmp.List().empty());
}

TEST_F(AboutTest, EachOpeningPlaysTheSoundFromItsStartAndOkStopsIt) {
  auto* about = Application.CreateForm<Tfabout>();
  const std::string wav = FileBytes(about->SoundFileName());
  TWaveSound wave;
  ASSERT_TRUE(ParseWave(reinterpret_cast<const uint8_t*>(wav.data()), wav.size(), wave));
  // The sample bytes of the WAV are what the raw output must start with.
  const std::string samples(reinterpret_cast<const char*>(wave.Samples), wave.Size);

  for (int opening = 1; opening <= 2; ++opening) {
    SCOPED_TRACE(opening);
    // The output file is deleted before each opening, so its first bytes come from that opening
    // alone.
    DeleteFile(output);
    // OK once the device has had the sound's first samples.
    When([&] { return about->visible() && FileBytes(output).size() >= 4096; },
         [about] { fltk_test::Click(about->Button1); });
    EXPECT_EQ(about->ShowModal(), mrOk);
    EXPECT_TRUE(about->SoundStarted());
    EXPECT_FALSE(about->wav.Playing()) << "OK stops the sound";
    const std::string played = FileBytes(output);
    ASSERT_GE(played.size(), 4096u) << "the sound went to the device again";
    // Matching the first 4096 bytes on the second opening too shows that playback restarts from
    // the first sample instead of resuming where OK stopped it.
    EXPECT_EQ(played.substr(0, 4096), samples.substr(0, 4096)) << "from its start";
    EXPECT_FALSE(about->visible());
  }
}

// --- the program's entry

class ProgramTest : public StartupTest {
protected:
  void SetUp() override {
    StartupTest::SetUp();
    MakeDirTreeFixture(tree, drives);
    // The program's chooser reads the fake drives instead of the real ones.
    options.Drives = &drives;
  }
  TTempDir tree;
  TFakeDrives drives;
  TStartupOptions options;
};

TEST_F(ProgramTest, WindowsComeInTheirOrderAndTheWizardAbout3SecondsAfterStart) {
  const auto started = Clock::now();
  auto since = [&] { return std::chrono::duration<double>(Clock::now() - started).count(); };
  double splashGone = -1, wizardShown = -1;
  TStartupForms seen;
  TForm* wizard = nullptr;
  // The factory records the forms the program made, and times when the wizard window first
  // appears.
  options.CreateWizard = [&](const TStartupForms& forms) {
    seen = forms;
    wizard = Application.CreateForm<TForm>(300, 200, "wizard");
    wizard->OnShow = [&] { wizardShown = since(); };
    return wizard;
  };
  // The splash is up first, with the start window, chooser and about box made, hidden.
  When([] { return Application.MainForm() && Application.MainForm()->visible(); }, [&] {
    auto* splash = dynamic_cast<Tfsplash*>(Application.MainForm());
    ASSERT_NE(splash, nullptr);
    // Four forms: the splash, the start window, the chooser and the about box.
    ASSERT_EQ(Application.Forms().size(), 4u);
    for (TForm* f : Application.Forms()) {
      if (f != splash) {
        EXPECT_FALSE(f->visible()) << f->Caption();
      }
    }
    EXPECT_EQ(Application.Title, "Inkforge Wizard");
    EXPECT_STREQ(splash->xclass(), "inkforge") << "the desktop entry's StartupWMClass";
    // The splash's destruction time is taken from the moment the splash is seen, so it measures
    // the 3000 ms display.
    splash->OnDestroy = [&] { splashGone = since(); };
  });
  // Then the wizard window alone, the main window; its close box ends the program.
  std::vector<std::string> visible;
  When([&] { return wizard && wizard->visible() && !seen.Start->visible(); }, [&] {
    EXPECT_EQ(Application.MainForm(), wizard);
    for (TForm* f : Application.Forms()) {
      if (f->visible()) visible.push_back(f->Caption());
    }
    // The close box of the main window ends RunWizardProgram, which must then return 0.
    wizard->do_callback();
  });

  EXPECT_EQ(RunWizardProgram(options), 0);
  ASSERT_GT(wizardShown, 0) << "the wizard window was shown";
  // The splash must have stayed at least about 3000 ms. The wizard window comes after it.
  EXPECT_GT(splashGone, 2.9);
  EXPECT_GE(wizardShown, splashGone);
  EXPECT_GT(wizardShown, 3.0);
  // 3.08 is the splash's 3 s plus one 80 ms tick of the start window, with 5 s of slack for a slow
  // machine.
  EXPECT_LT(wizardShown, 3.08 + 5) << "a loaded machine may be slow, not this slow";
  EXPECT_EQ(visible, std::vector<std::string>{"wizard"});
  EXPECT_NE(seen.Rep, nullptr);
  EXPECT_NE(seen.About, nullptr);
  EXPECT_TRUE(dialogs.Shown.empty()) << "closing the wizard window asks nothing";
  EXPECT_TRUE(Application.Forms().empty());
  // At the end no form remains, and both restored stores have been deleted.
  EXPECT_TRUE(tmp.List().empty()) << "the viewer and the sound are deleted at the end";
}

TEST_F(ProgramTest, CreateANewOneGivesAFreshWizardWindowAsMainWindow) {
  std::vector<TForm*> wizards;
  Tfstart* start = nullptr;
  options.CreateWizard = [&](const TStartupForms& forms) {
    start = forms.Start;
    wizards.push_back(Application.CreateForm<TForm>(300, 200, "wizard"));
    return wizards.back();
  };
  When([] { return Application.MainForm() && Application.MainForm()->visible(); },
       [] { static_cast<Tfsplash*>(Application.MainForm())->ticTimer(); });  // no need to wait 3 s
  // "Create a new one.": the wizard window releases itself and shows the start window.
  When([&] { return wizards.size() == 1 && wizards[0]->visible() && !start->visible(); }, [&] {
    // The first wizard window releases itself as "Create a new one." does, then the start window
    // is shown again and builds the next one.
    wizards[0]->Release();
    start->Show();
  });
  When([&] { return wizards.size() == 2 && wizards[1]->visible() && !start->visible(); }, [&] {
    EXPECT_EQ(Application.MainForm(), wizards[1]);
    // Four forms: the start window, the chooser, the about box and the second wizard window. Both
    // the splash and the first wizard window are gone.
    EXPECT_EQ(Application.Forms().size(), 4u) << "the first wizard window is gone";
    wizards[1]->do_callback();
  });
  EXPECT_EQ(RunWizardProgram(options), 0);
  EXPECT_EQ(wizards.size(), 2u);
  EXPECT_TRUE(tmp.List().empty());
}

TEST_F(ProgramTest, AStoreThatCannotBeRestoredIsReportedAndLeavesNothing) {
  struct Case {
    const char* name;
    const char* path;  // what the failing write goes to
  } cases[] = {{"the viewer", ".exe"}, {"the about sound", ".wav"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from a reset application and an empty list of shown dialogs.
    Application.Reset();
    dialogs.Shown.clear();
    options.CreateWizard = [](const TStartupForms&) -> TForm* {
      ADD_FAILURE() << "no wizard window after a failed start";
      return nullptr;
    };
    TFaultInjector faults;
    // The first write to a matching file fails with ENOSPC.
    faults.Add(TFault(TFileOp::Write, 1, ENOSPC, c.path, true));
    // A store that cannot be restored makes the program return 1 after one message, with no wizard
    // window built.
    EXPECT_EQ(RunWizardProgram(options), 1);
    EXPECT_EQ(faults.Fired(), 1);
    ASSERT_EQ(dialogs.Shown.size(), 1u);
    EXPECT_EQ(dialogs.Shown[0].Caption, "Inkforge Wizard");
    EXPECT_EQ(dialogs.Shown[0].Text, "Erreur d'\xC3\xA9" "criture du flux") << "the framework's write error";
    EXPECT_TRUE(Application.Forms().empty());
    // The partly written file is removed, so nothing is left in TMPDIR.
    EXPECT_TRUE(tmp.List().empty()) << "the partly restored file is deleted";
  }
}

// --- the program with the real wizard window

class RealWizardTest : public ProgramTest {
protected:
  void SetUp() override {
    ProgramTest::SetUp();
    options.CreateWizard = [this](const TStartupForms& forms) {
      start = forms.Start;
      // The real wizard window is built through CreateWizardWindow with the forms the program
      // made.
      wizards.push_back(static_cast<Tfwiz*>(CreateWizardWindow(forms, "")));
      return wizards.back();
    };
    // No need to wait 3 seconds for the splash.
    When([] { return Application.MainForm() && Application.MainForm()->visible(); },
         [] { static_cast<Tfsplash*>(Application.MainForm())->ticTimer(); });
  }
  // The wizard window n (from 1) is up, alone.
  bool Up(size_t n) const { return wizards.size() == n && wizards.back()->visible() && !start->visible(); }
  Tfstart* start = nullptr;
  std::vector<Tfwiz*> wizards;
};

TEST_F(RealWizardTest, CreateANewOneGivesPage0WithEveryFieldInitialAsTheMainWindow) {
  // The first window is changed on page 0, on its fields and on its page, then "Create a new one."
  // is pressed from the done page.
  When([this] { return Up(1); }, [this] {
    Tfwiz* w = wizards[0];
    fltk_test::Click(w->Button1);  // page 0: a new project
    w->Titre->SetText("Changed");
    w->rep->SetText("/somewhere");
    w->page->SetPageIndex(wpDone);  // as after a build
    w->bnew->OnClick();  // "Create a new one."
  });
  When([this] { return Up(2); }, [this] {
    Tfwiz* w = wizards[1];
    EXPECT_EQ(Application.MainForm(), w);
    // The new window starts over: page 0 with a new project chosen and empty fields, so nothing
    // carries over from the released window.
    EXPECT_EQ(w->page->PageIndex(), wpWelcome);
    EXPECT_TRUE(w->cnew->value());
    EXPECT_EQ(w->Titre->Text(), "");
    EXPECT_EQ(w->rep->Text(), "");
    EXPECT_EQ(w->fichier->Text(), "");
    EXPECT_EQ(Application.Forms().size(), 4u) << "the first wizard window is gone";
    w->do_callback();  // its close box ends the program
  });
  EXPECT_EQ(RunWizardProgram(options), 0);
  EXPECT_EQ(wizards.size(), 2u);
  EXPECT_TRUE(dialogs.Shown.empty()) << "closing the wizard window asks nothing";
  EXPECT_TRUE(tmp.List().empty());
}

TEST_F(RealWizardTest, TheChoosersQuestionMarkIsRefusedOnPage4AndNeverMade) {
  bool chose = false;
  When([this] { return Up(1); }, [this] {
    Tfwiz* w = wizards[0];
    fltk_test::Click(w->Button1);
    w->Titre->SetText("Pages");
    // Page 1 plus three more Nexts reach wpFolder, page 4.
    for (int i = 0; i < 3; ++i) fltk_test::Click(w->Button1);
    ASSERT_EQ(w->page->PageIndex(), wpFolder);
    // The "..." button's callback is run from a zero-delay timeout, so the modal chooser runs
    // outside this watcher's action.
    Fl::add_timeout(0, [](void* b) { static_cast<Fl_Widget*>(b)->do_callback(); }, w->bs);  // "..."
  });
  // The modal chooser is found by its caption. Waiting inside the action for its tree keeps OK
  // from being pressed before the tree is read.
  When([] { return Fl::modal() && Fl::modal()->label() && std::string(Fl::modal()->label()) == "Select a directory"; },
       [&] {
         auto* rep = static_cast<Tfrep*>(Fl::modal());
         ASSERT_TRUE(WaitFor([rep] { return rep->rep->TreeReady(); }));
         EXPECT_EQ(rep->rep->Selected(), nullptr);
         fltk_test::Click(rep->bok);
         chose = true;
       });
  When([&] { return chose && !Fl::modal(); }, [this] {
    Tfwiz* w = wizards[0];
    EXPECT_EQ(w->rep->Text(), "?");
    // "?" is refused on page 4: the wizard stays there, resets the field to the current folder and
    // reports that the folder cannot be created.
    fltk_test::Click(w->Button1);  // Next on page 4
    EXPECT_EQ(w->page->PageIndex(), wpFolder);
    EXPECT_EQ(w->rep->Text(), GetCurrentDir());
    w->do_callback();
  });
  EXPECT_EQ(RunWizardProgram(options), 0);
  EXPECT_TRUE(chose);
  EXPECT_EQ(dialogs.Texts(), std::vector<std::string>{"Cannot create the directory :\r?."});
  // "?" is a valid folder name on Linux, so its absence proves that nothing was created.
  EXPECT_FALSE(DirectoryExists("?"));
}

}  // namespace
