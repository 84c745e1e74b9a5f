// Protects the settings report: its lines for absent and present values, rebuilding, and the
// saved text file.
#include <gtest/gtest.h>

#include "base/Exceptions.h"
#include "tests/support/TempDir.h"
#include "wizard/SettingsReport.h"

namespace {

class SettingsReportTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The site folder holds a real page; the test file then sets the title, the folder, the
    // default page and a target path, and leaves every optional choice at No.
    dir.Write("site/index.htm", "<html>");
    m.Titre.SetText("My pages");
    m.rep.SetText(dir / "site");
    m.fichiers.SetDirectory(dir / "site");
    m.fichiers.SetFileName("index.htm");
    m.fichier.SetText("/home/me/out.exe");
  }
  TTempDir dir;
  TWizardModel m;
};

// Start, "Rapport", eight "o" lines, one blank line and the end line make twelve. The folder line
// shows the path exactly as it was set.
TEST_F(SettingsReportTest, TwelveLinesWhenNothingOptionalIsGiven) {
  TStringList report;
  BuildSettingsReport(m.Fields, report);
  EXPECT_EQ(report.Lines(), (std::vector<std::string>{
                                "<-- Start setting -->",
                                "Rapport",
                                "o Title : My pages",
                                "o Display confirmation prompt : No",
                                "o Personnal initialization text : No",
                                "o Files directory : " + dir / "site",
                                "o Default page : index.htm",
                                "o Password protection : No",
                                "o Display finished message : No",
                                "o Inkfolio file : /home/me/out.exe",
                                "",
                                "<-- End settings -->",
                            }));
}

// The report is built once before and once after ticking the sub-folders box. Comparing the whole
// list proves that the only change is one line at index 6, right after "o Files directory" (index
// 5) and before the default page.
TEST_F(SettingsReportTest, SubFoldersAddOneLineAfterTheFolder) {
  TStringList off, on;
  BuildSettingsReport(m.Fields, off);
  m.sousdossiers.SetChecked(true);
  BuildSettingsReport(m.Fields, on);
  std::vector<std::string> expected = off.Lines();
  expected.insert(expected.begin() + 6, "o Include the files of the sub-folders : Yes");
  EXPECT_EQ(on.Lines(), expected);
}

// Each of the four optional values switches its answer from No to Yes and adds one indented line
// below it, so 12 + 4 = 16 lines.
TEST_F(SettingsReportTest, SixteenLinesWithEveryValueAndRebuiltNotAppended) {
  m.prompt.SetText("Go?");
  m.Fields.Prompt.SelectYes(true);
  m.init.SetText("Wait");
  m.Fields.InitText.SelectYes(true);
  m.passe.SetText("s3cret");
  m.Fields.AccessPassword.SelectYes(true);
  m.tmessage.SetText("Bye");
  m.Fields.FinishedMessage.SelectYes(true);
  TStringList report;
  BuildSettingsReport(m.Fields, report);
  // Building twice into the same list must still give 16 lines, so the builder replaces the list's
  // content instead of appending to it.
  BuildSettingsReport(m.Fields, report);  // Back and Next again
  EXPECT_EQ(report.Lines(), (std::vector<std::string>{
                                "<-- Start setting -->",
                                "Rapport",
                                "o Title : My pages",
                                "o Display confirmation prompt : Yes",
                                "  Confirmation prompt : Go?",
                                "o Personnal initialization text : Yes",
                                "  Initialization : Wait",
                                "o Files directory : " + dir / "site",
                                "o Default page : index.htm",
                                "o Password protection : Yes",
                                "  Password : s3cret",
                                "o Display finished message : Yes",
                                "  Message text : Bye",
                                "o Inkfolio file : /home/me/out.exe",
                                "",
                                "<-- End settings -->",
                            }));
}

TEST_F(SettingsReportTest, SavesWindows1252WithCrLf) {
  m.passe.SetText("é§");
  m.Fields.AccessPassword.SelectYes(true);
  TStringList report;
  BuildSettingsReport(m.Fields, report);
  SaveReport(report, dir / "r.txt");
  std::string bytes = dir.Read("r.txt");
  // Each of the two non-ASCII password characters must be written as a single Windows-1252 byte,
  // between CR LF line ends.
  EXPECT_NE(bytes.find("\r\n  Password : \xE9\xA7\r\n"), std::string::npos);
  // The first 23 bytes are the 21 characters of the first line plus CR LF.
  EXPECT_EQ(bytes.substr(0, 23), "<-- Start setting -->\r\n");
  // The last 24 bytes are CR LF, the 20-character end line and its own CR LF, so the file ends
  // with a line break.
  EXPECT_EQ(bytes.substr(bytes.size() - 24), "\r\n<-- End settings -->\r\n");

  // Ω has no Windows-1252 byte, so the second save must throw ECodePageError and leave the first
  // save's file unchanged byte for byte.
  m.Titre.SetText("Ω");
  BuildSettingsReport(m.Fields, report);
  EXPECT_THROW(SaveReport(report, dir / "r.txt"), ECodePageError);
  EXPECT_EQ(dir.Read("r.txt"), bytes);
}

// The dialog that saves the report needs an existing folder and asks before replacing a file.
TEST(ReportDialog, AsksBeforeOverwriting) {
  TFileDialogOptions o = ReportSaveDialogOptions();
  EXPECT_EQ(o.Title, "Save the settings as ...");
  EXPECT_EQ(o.Filter, "Text files (*.txt)|*.txt|All files (*.*)|*.*");
  EXPECT_TRUE(o.PathMustExist && o.OverwritePrompt);
}

}  // namespace
