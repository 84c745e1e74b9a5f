// Protects the viewer with its real archive reader on Inkfolios built by the fixture script:
// the pages reach the browser, and damaged or foreign archives end in the right message with
// nothing left behind.
#include "viewer/uhtml.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "base/FileSystem.h"
#include "base/Streams.h"
#include "tests/support/FakeBrowser.h"
#include "tests/support/TempDir.h"
#include "tests/viewer/ViewerFakes.h"

namespace {

// Length of the viewer bytes written by TInkfolio; TRealRun places the archive offset 512 bytes
// before this end, at 3,584.
constexpr long long kFakeViewerLength = 4096;

struct TInkfolio {
  TTempDir work;
  std::string exe;
  // Builds pages + script into an Inkfolio behind a stand-in viewer of 4,096 bytes.
  TInkfolio(const std::string& env = "", const std::string& password = "-",
            const std::string& prompt = "-") {
    // Three pages: notes.txt is 20,000 bytes so it forms a long run of one byte value in the built
    // file.
    work.Write("pages/index.htm", "<html><body>Hi</body></html>\n");
    work.Write("pages/style.css", "body{}\n");
    work.Write("pages/notes.txt", std::string(20000, 'n'));
    work.Write("viewer", std::string(kFakeViewerLength, '\x7f'));
    exe = work / "site";
    // env is put before "sh" so variables such as ZIPPASSWORD or ZIPLEVEL reach the script; the
    // arguments give the viewer, the pages folder, the output file, the title, the prompt, the
    // default page, the loading text and the password, each quoted.
    std::string cmd = env + " sh " INK_SOURCE_DIR "/tests/viewer/make-inkfolio.sh '" + (work / "viewer") +
                      "' '" + (work / "pages") + "' '" + exe + "' 'Site' '" + prompt +
                      "' index.htm 'Loading' '" + password + "' -";
    // std::system returns 0 only when the build script succeeded; a failure is reported here
    // rather than later as a confusing viewer result.
    EXPECT_EQ(std::system(cmd.c_str()), 0);
  }
};

struct TRealRun {
  TTempDir tmpdir;
  TFakeView view;
  TScriptedDialogs dialogs;
  std::unique_ptr<Tfhtml> form;
  std::string extractDir;
  TRealRun(const std::string& exe, const TFakeBrowser& browser) {
    // TMPDIR points at tmpdir before the form is built, so the extraction folder is made there and
    // an empty tmpdir proves the clean-up; the destructor unsets it.
    setenv("TMPDIR", tmpdir.Path().c_str(), 1);
    form = std::make_unique<Tfhtml>(view, dialogs, CreateViewerUnZip(dialogs));
    form->OwnExe = exe;
    form->ArchiveOffset = kFakeViewerLength - 512;
    form->Xdg = browser.Dirs();
    // The browsers in these tests run 0.3 s, longer than this, so none of them triggers the extra
    // dialog shown when the browser ends quickly.
    form->QuickExitSeconds = 0.1;
  }
  ~TRealRun() { unsetenv("TMPDIR"); }
  void Run() {
    form->FormShow();
    extractDir = form->ExtractDir;
    // The timer is armed only when start-up got as far as the full extraction; after a refusal or
    // an error there is no timer event to send.
    if (view.TimerOn) form->ticTimer();
  }
};

TEST(TfhtmlWithReader, PagesReachTheBrowserAndNothingRemains) {
  TInkfolio ink("", "pw", "Open?");
  TFakeBrowser browser(0.3);
  TRealRun run(ink.exe, browser);
  run.dialogs.Answers = {TScriptedDialogs::Yes(), TScriptedDialogs::Ok("pw")};
  run.Run();
  EXPECT_EQ(browser.Args(), "--new-window\nfile://" + run.extractDir + "/index.htm\n");
  // Only the pages were present while the browser ran: the script and the archive copy were
  // already removed.
  EXPECT_EQ(browser.Seen(), "index.htm\nnotes.txt\nstyle.css\n");
  ASSERT_FALSE(run.view.Progress.empty());
  EXPECT_EQ(run.view.Progress.back(), 100);
  // Exactly the two dialogs answered: the question and the password.
  EXPECT_EQ(run.dialogs.Shown.size(), 2u);
  EXPECT_TRUE(run.tmpdir.List().empty());
}

TEST(TfhtmlWithReader, PromptReachesTheDialogWhole) {
  const std::string prompt = "Write to info@example.com before reading? @@ & 100%";
  TInkfolio ink("", "-", prompt);
  TFakeBrowser browser(0.3);
  TRealRun run(ink.exe, browser);
  run.dialogs.Answers = {TScriptedDialogs::Yes()};
  run.Run();
  ASSERT_FALSE(run.dialogs.Shown.empty());
  // Log entries read kind|title|text; the prompt must arrive with its "@", "@@", "&" and "%"
  // unchanged.
  EXPECT_EQ(run.dialogs.Log()[0], "ask|Site|" + prompt);
  EXPECT_TRUE(browser.Ran());
  EXPECT_TRUE(run.tmpdir.List().empty());
}

TEST(TfhtmlWithReader, WrongPasswordLeavesNoPageExtracted) {
  TInkfolio ink("", "pw");
  TFakeBrowser browser(0.3);
  TRealRun run(ink.exe, browser);
  bool pageSeen = false;
  // Checked at each dialog, so a page extracted before or during the password prompt would be
  // caught.
  run.dialogs.OnShow = [&](const TScriptedDialogs::TShown&) {
    pageSeen = pageSeen || FileExists(run.form->ExtractDir + "/index.htm");
  };
  // The password differs only in case from "pw", so the comparison must be case-sensitive for this
  // test to pass.
  run.dialogs.Answers = {TScriptedDialogs::Ok("PW")};
  run.Run();
  EXPECT_FALSE(pageSeen);
  EXPECT_FALSE(browser.Ran());
  EXPECT_TRUE(run.tmpdir.List().empty());
}

TEST(TfhtmlWithReader, ForeignDamagedOrMissingArchivesAreReported) {
  struct Case {
    const char* name;
    std::string env;
    int cut;  // bytes cut from the end of the executable
    std::string expectedStart;
  };
  // Only the start of each message is compared because the rest depends on the file that failed.
  const Case cases[] = {
      {"archive under another password", "ZIPPASSWORD=OTHER1", 0,
       "message!|Erreur de l'application|Ne peut ouvrir le fichier "},
      {"truncated executable", "", 40, "message!|Erreur de l'application|Incomplete Zip File"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TInkfolio ink(c.env);
    if (c.cut) {
      auto b = ReadFileBytes(ink.exe);
      // Cutting 40 bytes removes the end of the archive, which the reader reports as an incomplete
      // zip file.
      WriteFileBytes(ink.exe, b.data(), b.size() - c.cut);
    }
    TFakeBrowser browser(0.3);
    TRealRun run(ink.exe, browser);
    run.Run();
    ASSERT_EQ(run.dialogs.Shown.size(), 1u);
    EXPECT_EQ(run.dialogs.Log()[0].substr(0, c.expectedStart.size()), c.expectedStart);
    EXPECT_FALSE(browser.Ran());
    EXPECT_TRUE(run.tmpdir.List().empty());
  }
}

TEST(TfhtmlWithReader, PageFailingItsCrcIsNotShown) {
  // The 20,000-byte run of notes.txt has to appear in the built file for the byte flip below to
  // land inside the entry's data.
  TInkfolio ink("ZIPLEVEL=-0");
  // Damage one stored byte of notes.txt: 20,000 'n' make a long run to hit.
  auto b = ReadFileBytes(ink.exe);
  std::string s(b.begin(), b.end());
  size_t at = s.find("notes.txt");
  ASSERT_NE(at, std::string::npos);
  // at is the first occurrence of the name; 9 skips "notes.txt" and the further 1,012 bytes reach
  // well into the 20,000-byte run, where XOR with 0x20 changes the stored byte so the entry's CRC
  // no longer matches.
  b[at + 9 + 12 + 1000] ^= 0x20;
  WriteFileBytes(ink.exe, b);
  TFakeBrowser browser(0.3);
  TRealRun run(ink.exe, browser);
  run.Run();
  // Only the damaged page is missing and no dialog is shown: a page failing its CRC is skipped
  // silently while the others open.
  EXPECT_EQ(browser.Seen(), "index.htm\nstyle.css\n");
  EXPECT_TRUE(run.dialogs.Shown.empty());
  EXPECT_TRUE(run.tmpdir.List().empty());
}

}  // namespace
