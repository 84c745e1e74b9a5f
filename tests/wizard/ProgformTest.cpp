// Protects the copier's progress form on a real window: its layout, the label, the bar
// following the copy, its release afterwards, and the copier's questions answered through
// the scripted dialogs.
#include <gtest/gtest.h>

#include <FL/Fl.H>
#include <FL/x.H>

#include "base/FileSystem.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TempDir.h"
#include "ui/Application.h"
#include "ui/Dialogs.h"
#include "wizard/prgform.h"

namespace {

// Records what the form showed while the copy ran.
class TRecordingView : public TProgformView {
public:
  // The view copies what the form showed right away, because the form is gone once the copy ends.
  void Show(const std::string& caption, const std::string& label) override {
    TProgformView::Show(caption, label);
    Caption = Form()->Caption();
    Label = Form()->LFilename->Caption();
    Shown = Form()->shown() != 0;
  }
  // Each position is read back from the bar, so it records what the bar held rather than what was
  // asked.
  void SetPosition(int percent) override {
    TProgformView::SetPosition(percent);
    Positions.push_back(Form()->ProgressBar1->Position());
  }
  std::string Caption, Label;
  bool Shown = false;
  std::vector<int> Positions;
};

class ProgformTest : public ::testing::Test {
protected:
  // A display must be open before real windows can be built. The fixed 96 PPI keeps the checked
  // pixel sizes stable, and TearDown sets the value back to 0.
  void SetUp() override {
    fl_open_display();
    Application.SetScreenPPI(96);
  }
  void TearDown() override { Application.SetScreenPPI(0); }
};

TEST_F(ProgformTest, LayoutOfTheForm) {
  Tprogform f;
  EXPECT_EQ(f.w(), 275);
  EXPECT_EQ(f.h(), 73);
  EXPECT_EQ(f.Caption(), "progform");
  EXPECT_EQ(f.LFilename->x(), 8);
  EXPECT_EQ(f.LFilename->y(), 16);
  EXPECT_EQ(f.ProgressBar1->x(), 8);
  EXPECT_EQ(f.ProgressBar1->y(), 32);
  EXPECT_EQ(f.ProgressBar1->w(), 257);
  EXPECT_EQ(f.ProgressBar1->h(), 13);
  // A maximum of 100 makes each bar position a percentage.
  EXPECT_EQ(f.ProgressBar1->Max(), 100);
}

TEST_F(ProgformTest, ShowsTheCopyAndIsReleasedAfterwards) {
  TTempDir dir;
  // The source is just over three 8192-byte chunks, so the bar gets several updates.
  const std::string from = dir.Write("a/x.exe", std::string(3 * 8192 + 100, 'x'));
  TRecordingView view;
  TScriptedDialogs dialogs;
  TCopyFile copy;
  copy.CopyFrom = from;
  copy.CopyTo = dir / "b/y.exe";
  copy.ShowFileNames = true;
  copy.Caption = "Copying";
  copy.Dialogs = &dialogs;
  copy.ProgressView = &view;
  // Folder b does not exist, so the copier asks one yes/no question before copying, and this
  // answer lets it go on.
  dialogs.Answers.push_back(TScriptedDialogs::Yes());  // create the missing folder b
  const size_t formsBefore = Application.Forms().size();
  copy.Execute();
  EXPECT_TRUE(FileExists(dir / "b/y.exe"));
  EXPECT_TRUE(view.Shown);
  EXPECT_EQ(view.Caption, "Copying");
  EXPECT_EQ(view.Label, "x.exe -> y.exe");
  // The bar climbs with the copy and is set to 100 once more at the end.
  EXPECT_EQ(view.Positions, (std::vector<int>{33, 66, 100, 100}));
  // After Execute the view holds no form, and the application's form list is back to its earlier
  // size.
  EXPECT_EQ(view.Form(), nullptr);
  EXPECT_EQ(Application.Forms().size(), formsBefore) << "released after the copy";
  ASSERT_EQ(dialogs.Shown.size(), 1u);
  EXPECT_EQ(dialogs.Shown[0].Kind, TScriptedDialogs::TKind::YesNo);
}

// Answering No ends the copy before any form is shown or file written. The question is followed by
// a second message, the warning.
TEST_F(ProgformTest, NoToTheFolderQuestionShowsProcessAbortedAndNoForm) {
  TTempDir dir;
  TRecordingView view;
  TScriptedDialogs dialogs;
  TCopyFile copy;
  copy.CopyFrom = dir.Write("x.exe", "data");
  copy.CopyTo = dir / "missing/y.exe";
  copy.Dialogs = &dialogs;
  copy.ProgressView = &view;
  dialogs.Answers.push_back(TScriptedDialogs::No());
  copy.Execute();
  EXPECT_FALSE(view.Shown);
  EXPECT_FALSE(FileExists(dir / "missing/y.exe"));
  ASSERT_EQ(dialogs.Shown.size(), 2u);
  EXPECT_EQ(dialogs.Shown[1].Text, "Process Aborted");
  EXPECT_EQ(dialogs.Shown[1].Icon, TMsgIcon::Warning);
}

}  // namespace
