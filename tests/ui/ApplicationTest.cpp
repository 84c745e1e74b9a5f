// Protects the application object on real windows: main-form rules, the loop's end,
// timers, modal forms, release, scaling and the error box for uncaught exceptions.
#include <gtest/gtest.h>

#include "base/Exceptions.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/ui/FltkDriver.h"
#include "ui/Application.h"
#include "ui/Controls.h"
#include "ui/Dialogs.h"
#include "ui/Forms.h"
#include "ui/Timer.h"

namespace {

// Each test starts from a reset application object with a fixed title and 96 pixels per inch, and
// its dialogs go to the scripted double; TearDown resets the object again and sets the resolution
// to 0.
class ApplicationTest : public ::testing::Test {
protected:
  void SetUp() override {
    fltk_test::OpenDisplay();
    Application.Reset();
    // The error box takes this title as its caption, as the uncaught-exception test checks.
    Application.Title = "Inkforge Wizard";
    // A fixed resolution makes form sizes predictable; the scaling test changes it per case.
    Application.SetScreenPPI(96);
  }
  void TearDown() override {
    Application.Reset();
    Application.SetScreenPPI(0);
  }
  TScriptedDialogs dialogs;
  // Declared after dialogs, so it is constructed after the double and destroyed before it, and
  // never refers to a destroyed object.
  TDialogsScope scope{dialogs};
};

// The first form created becomes main. Releasing it leaves no main form, and the next form created
// takes that place even though an older form still exists.
TEST_F(ApplicationTest, FirstFormIsMainAndAFormCreatedWithoutOneBecomesIt) {
  auto* splash = Application.CreateForm<TForm>(200, 100, "splash");
  auto* start = Application.CreateForm<TForm>(200, 100, "start");
  EXPECT_EQ(Application.MainForm(), splash);

  // Release does not destroy the form at once, so the loop is run until the form count drops to
  // one.
  splash->Release();
  ASSERT_TRUE(fltk_test::WaitFor([&] { return Application.Forms().size() == 1; }));
  EXPECT_EQ(Application.MainForm(), nullptr) << "the start form does not become main";

  auto* wiz = Application.CreateForm<TForm>(200, 100, "wizard");
  EXPECT_EQ(Application.MainForm(), wiz);
  EXPECT_NE(Application.MainForm(), start);
}

TEST_F(ApplicationTest, ClosingTheMainFormEndsRunAndDestroysOwnedForms) {
  auto* main = Application.CreateForm<TForm>(200, 100, "main");
  auto* other = Application.CreateForm<TForm>(200, 100, "other");
  other->Show();
  main->Show();
  bool otherDestroyed = false;
  other->OnDestroy = [&] { otherDestroyed = true; };
  // Run blocks until the loop ends, so only a timer can close the main form once Run has started;
  // 30 ms gives the forms time to be shown.
  TTimer closer;
  closer.SetInterval(30);
  closer.SetOnTimer([&] { main->do_callback(); });  // the window manager's close box
  Application.Run();
  EXPECT_TRUE(Application.Terminated());
  // Closing the main form also destroyed the other form, leaving the application with no forms.
  EXPECT_TRUE(otherDestroyed);
  EXPECT_TRUE(Application.Forms().empty());
}

TEST_F(ApplicationTest, ClosingAnotherFormOnlyHidesIt) {
  auto* main = Application.CreateForm<TForm>(200, 100, "main");
  auto* other = Application.CreateForm<TForm>(200, 100, "other");
  main->Show();
  other->Show();
  // Closing a form that is not main hides it and leaves the loop running.
  other->do_callback();
  EXPECT_FALSE(Application.Terminated());
  EXPECT_FALSE(other->shown());
  EXPECT_TRUE(main->shown());
}

TEST_F(ApplicationTest, RunReturnsAtOnceWithoutMainForm) {
  // With no main form, Run has nothing to wait for and does not mark the application terminated.
  Application.Run();
  EXPECT_FALSE(Application.Terminated());
}

TEST_F(ApplicationTest, TimerFiresRepeatedlyAndStopsWhenDisabledOrDestroyed) {
  int ticks = 0;
  TTimer t;
  t.SetInterval(10);
  t.SetOnTimer([&] {
    // The handler turns the timer off on its own third tick.
    if (++ticks == 3) t.SetEnabled(false);
  });
  EXPECT_TRUE(t.Running());
  ASSERT_TRUE(fltk_test::WaitFor([&] { return ticks >= 3; }));
  // The predicate never holds, so this only runs the loop for 0.1 s, about ten more intervals; a
  // timer still running would push ticks past 3.
  fltk_test::WaitFor([] { return false; }, 0.1);
  EXPECT_EQ(ticks, 3) << "disabled in its own handler";
  EXPECT_FALSE(t.Running());

  // A timer without handler or with Interval 0 does not run; destroying one stops it.
  TTimer idle;
  EXPECT_FALSE(idle.Running());
  int late = 0;
  {
    TTimer shortLived;
    shortLived.SetInterval(10);
    shortLived.SetOnTimer([&] { ++late; });
    // Interval 0 stops the timer even though it has a handler. Setting 10 again restarts it, and
    // the destructor at the end of the block must stop it before any tick.
    shortLived.SetInterval(0);
    EXPECT_FALSE(shortLived.Running());
    shortLived.SetInterval(10);
  }
  fltk_test::WaitFor([] { return false; }, 0.1);
  EXPECT_EQ(late, 0);
}

TEST_F(ApplicationTest, TimerMayDestroyItselfInItsHandler) {
  auto* t = new TTimer;
  int ticks = 0;
  t->SetInterval(10);
  t->SetOnTimer([&] {
    ++ticks;
    delete t;
  });
  // 0.15 s is about fifteen intervals, so exactly one tick shows the deletion stopped the timer
  // without a crash.
  fltk_test::WaitFor([] { return false; }, 0.15);
  EXPECT_EQ(ticks, 1);
}

TEST_F(ApplicationTest, UncaughtExceptionOfAHandlerShowsTheErrorBox) {
  TTimer t;
  t.SetInterval(10);
  t.SetOnTimer([&] {
    // Disabled before throwing, so exactly one error box appears, as the size check requires.
    t.SetEnabled(false);
    throw EFOpenError("/nowhere/x.htm");
  });
  // The exception leaves the handler and is caught around it, then reported as an error message
  // with the application title as caption.
  ASSERT_TRUE(fltk_test::WaitFor([&] { return !dialogs.Shown.empty(); }));
  ASSERT_EQ(dialogs.Shown.size(), 1u);
  EXPECT_EQ(dialogs.Shown[0].Kind, TScriptedDialogs::TKind::Message);
  EXPECT_EQ(dialogs.Shown[0].Text, "Ne peut ouvrir le fichier /nowhere/x.htm");
  EXPECT_EQ(dialogs.Shown[0].Caption, "Inkforge Wizard");
  EXPECT_EQ(dialogs.Shown[0].Icon, TMsgIcon::Error);
}

TEST_F(ApplicationTest, ShowModalReturnsTheResultSetByAButtonOrCancelOnClose) {
  auto* main = Application.CreateForm<TForm>(200, 100, "main");
  main->Show();
  auto* dlg = Application.CreateForm<TForm>(200, 100, "modal");
  dlg->begin();
  auto* ok = new TButton(10, 10, 80, 25, "OK");
  dlg->end();
  ok->OnClick = [&] { dlg->ModalResult = mrOk; };
  {
    // Polls every 20 ms until the dialog is the modal window, then clicks OK inside ShowModal's
    // loop.
    fltk_test::TLater click([&] {
      if (Fl::modal() != dlg) return false;
      fltk_test::Click(ok);
      return true;
    });
    // ShowModal returns once a button has set ModalResult, and hides the dialog.
    EXPECT_EQ(dlg->ShowModal(), mrOk);
  }
  EXPECT_FALSE(dlg->shown());
  {
    fltk_test::TLater close([&] {
      if (Fl::modal() != dlg) return false;
      dlg->do_callback();
      return true;
    });
    // Closing a modal form without a result gives mrCancel.
    EXPECT_EQ(dlg->ShowModal(), mrCancel);
  }
  // The modal form is not main, because main was created first, so closing it does not end the
  // application.
  EXPECT_FALSE(Application.Terminated());
}

TEST_F(ApplicationTest, ReleaseInsideOwnHandlerIsSafe) {
  auto* main = Application.CreateForm<TForm>(200, 100, "main");
  auto* form = new TForm(200, 100, "transient");
  form->begin();
  auto* b = new TButton(10, 10, 80, 25, "Go");
  form->end();
  bool destroyed = false;
  form->OnDestroy = [&] { destroyed = true; };
  // Release is called from inside the button's own click handler, while the form and the button
  // are still in use.
  b->OnClick = [&] { form->Release(); };
  form->Show();
  fltk_test::Click(b);
  EXPECT_FALSE(destroyed) << "still alive until the pending messages are handled";
  ASSERT_TRUE(fltk_test::WaitFor([&] { return destroyed; }));
  // Releasing a form that is not main leaves the main form unchanged.
  EXPECT_EQ(Application.MainForm(), main);
}

TEST_F(ApplicationTest, FormSizeFollowsScreenResolution) {
  struct Case {
    int ppi, design, scaled;
  } cases[] = {{96, 400, 400}, {120, 400, 500}, {144, 275, 412}, {72, 73, 54}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ppi);
    Application.SetScreenPPI(c.ppi);
    TForm f(c.design, c.design, "scaled");
    EXPECT_EQ(f.w(), c.scaled);
    EXPECT_EQ(f.h(), c.scaled);
  }
}

TEST_F(ApplicationTest, FormIsCentredOnTheScreen) {
  TForm f(300, 200, "centred");
  f.Show();
  int sx, sy, sw, sh;
  Fl::screen_work_area(sx, sy, sw, sh);
  // The tolerance of 1 allows for integer halving of odd sizes.
  EXPECT_NEAR(f.x() + f.w() / 2, sx + sw / 2, 1);
  EXPECT_NEAR(f.y() + f.h() / 2, sy + sh / 2, 1);
}

// The skip-taskbar state as the window manager reads it from the window.
bool SkipsTaskbar(Fl_Window* w) {
  Atom state = XInternAtom(fl_display, "_NET_WM_STATE", False);
  Atom skip = XInternAtom(fl_display, "_NET_WM_STATE_SKIP_TASKBAR", False);
  Atom type;
  int format;
  unsigned long n = 0, after = 0;
  unsigned char* data = nullptr;
  bool found = false;
  // Reads up to 64 atoms from the start of _NET_WM_STATE. If the property is missing or the read
  // fails, found stays false.
  if (XGetWindowProperty(fl_display, fl_xid(w), state, 0, 64, False, XA_ATOM, &type, &format,
                         &n, &after, &data) == Success && data) {
    for (unsigned long i = 0; i < n; ++i)
      if (reinterpret_cast<Atom*>(data)[i] == skip) found = true;
    // The buffer is allocated by Xlib and must be released with XFree.
    XFree(data);
  }
  return found;
}

TEST_F(ApplicationTest, TaskbarStateReachesShownAndLaterForms) {
  TForm a(100, 100, "a");
  a.Show();
  EXPECT_FALSE(SkipsTaskbar(&a));
  Application.SetShowInTaskbar(false);
  // Changing the setting updates a form that is already shown, forms shown later take it on, and
  // switching it back clears it on both.
  EXPECT_TRUE(SkipsTaskbar(&a));
  TForm b(100, 100, "b");
  b.Show();
  EXPECT_TRUE(SkipsTaskbar(&b));
  Application.SetShowInTaskbar(true);
  EXPECT_FALSE(SkipsTaskbar(&a));
  EXPECT_FALSE(SkipsTaskbar(&b));
}

}  // namespace
