// Protects the viewer's flow with a stand-in archive reader: the archive copy, the prompts and
// their exact texts, the browser launch and its address, and that nothing is left behind.
#include "viewer/uhtml.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>

#include "base/DosTime.h"
#include "base/Exceptions.h"
#include "base/Paths.h"
#include "base/FileSystem.h"
#include "tests/support/FakeBrowser.h"
#include "tests/support/TempDir.h"
#include "tests/viewer/ViewerFakes.h"

namespace {

// Compared with lines that hold text or are empty, this value is what the cases use to leave the
// prompt, the password or the finished message unset.
const std::string kMarker = "\xA7";  // the absent marker as the script file holds it

// Seven script lines (Windows-1252) with CR LF.
std::string Script(const std::vector<std::string>& lines) {
  std::string s;
  // Every line ends with CR LF, including the last.
  for (const auto& l : lines) s += l + "\r\n";
  return s;
}

// A reader that "extracts" entries from a table; the fate of each entry mirrors the real
// reader's outcomes.
class TTableUnZip : public TViewerUnZip {
public:
  // Good writes the entry; BadCheckByte skips it but still counts it as extracted; BadCrc skips it
  // and does not count it.
  enum TFate { Good, BadCheckByte, BadCrc };
  struct TEntry {
    std::string Name, Data;
    TFate Fate = Good;
  };
  std::vector<TEntry> Entries;
  std::string CopySeen;          // bytes of the archive copy at the first UnZip
  std::string ThrowOnFullRun;    // message of an error raised by the full extraction
  bool FullRunFails = false;     // every entry fails its CRC in the full extraction
  std::vector<std::string> Runs; // "script" or "all", in order

  // The script run (DoAll false) handles only the names in FilesList, the full run handles every
  // entry; the return value counts selected entries minus those failing their CRC.
  int UnZip() override {
    // Only the first run records the archive copy, which is the one the viewer made from its own
    // file.
    if (CopySeen.empty()) {
      auto b = ReadFileBytes(ZipName);
      CopySeen.assign(b.begin(), b.end());
    }
    Runs.push_back(DoAll ? "all" : "script");
    // The run is recorded before the throw, so Runs still shows the failed full run.
    if (DoAll && !ThrowOnFullRun.empty()) throw Exception(ThrowOnFullRun);
    int count = 0;
    long long total = 0, done = 0;
    // total covers only the selected entries, so when every selected entry is written the last
    // report has done equal to total.
    for (const auto& e : Entries) total += Selected(e) ? e.Data.size() : 0;
    for (const auto& e : Entries) {
      if (!Selected(e)) continue;
      ++count;
      if (e.Fate == BadCheckByte) continue;
      if (e.Fate == BadCrc || (DoAll && FullRunFails)) {
        --count;
        continue;
      }
      WriteFileBytes(DestDir + "/" + e.Name, e.Data);
      done += e.Data.size();
      // Progress is reported only after each written entry, so skipped entries add nothing to
      // done.
      if (OnTotalPercentDone) OnTotalPercentDone(PercentOf(done, total));
    }
    return count;
  }
  void FillList(TStringList& lines) override {
    // Each listed line is the entry name followed by "#", then a tab, a date, a tab and a time.
    for (const auto& e : Entries) lines.Add(e.Name + "#\t01/02/03\t 1:00am");
  }

private:
  bool Selected(const TEntry& e) const {
    if (DoAll) return true;
    // Names match case-insensitively through SameText.
    for (const auto& p : FilesList.Lines())
      if (SameText(p, e.Name)) return true;
    return false;
  }
};

struct TViewerRun {
  TTempDir tmp;          // holds the fake executable
  TTempDir tmpdir;       // $TMPDIR of the viewer
  TFakeView view;
  TScriptedDialogs dialogs;
  // Points into the reader owned by form after the move below; valid only while form lives.
  TTableUnZip* reader = nullptr;
  std::unique_ptr<Tfhtml> form;
  std::string exeBytes;
  std::string extractDir;

  explicit TViewerRun(const std::string& script, const TFakeBrowser* browser = nullptr) {
    auto r = std::make_unique<TTableUnZip>();
    reader = r.get();
    reader->Entries = {{"INKFORGE.IFX", script}, {"index.htm", "<html>hi</html>"},
                       {"pic.png", std::string(3000, 'p')}};
    // Set before the form is built so the viewer's temporary folder is under tmpdir.
    setenv("TMPDIR", tmpdir.Path().c_str(), 1);
    form = std::make_unique<Tfhtml>(view, dialogs, std::move(r));
    // A "viewer" of 1,024 bytes whose last 512 start the copy, then a stand-in archive.
    exeBytes = std::string(512, 'v') + std::string(508, '\0') + "tail" + "ARCHIVE";
    // exeBytes is 512 + 508 + 4 = 1,024 bytes of viewer followed by "ARCHIVE"; with the offset at
    // 512 the copy is exeBytes.substr(512), checked in the first test.
    form->OwnExe = tmp.Write("site", exeBytes);
    form->ArchiveOffset = 512;
    // A name that does not exist, so no fallback program starts unless a test sets a real one.
    form->FallbackOpener = "no-such-opener-ink";
    form->QuickExitSeconds = 0.2;
    if (browser) form->Xdg = browser->Dirs();
    else form->Xdg = TXdgDirs{tmp / "c", {}, tmp / "d", {}, {}};
  }
  ~TViewerRun() { unsetenv("TMPDIR"); }

  // Start-up, then the timer's event if it was armed.
  void Run() {
    form->FormShow();
    extractDir = form->ExtractDir;
    if (view.TimerOn) form->ticTimer();
  }
  bool NothingLeft() const { return tmpdir.List().empty(); }
};

// Seven lines: header, title, prompt unset, default page, loading text, password unset, finished
// message unset.
const std::string kPlainScript =
    Script({"Inkfolio Script 1.0", "My Pages", kMarker, "index.htm", "Loading...", kMarker, kMarker});

TEST(Tfhtml, PlainInkfolioOpensTheDefaultPageAndLeavesNothing) {
  TFakeBrowser browser(0.5);
  TViewerRun run(kPlainScript, &browser);
  run.form->FormShow();
  const std::string dir = run.form->ExtractDir;
  // The extraction folder lies directly in TMPDIR and its name starts with "ifx".
  EXPECT_EQ(dir.substr(0, run.tmpdir.Path().size() + 4), run.tmpdir.Path() + "/ifx");
  EXPECT_EQ(run.reader->CopySeen, run.exeBytes.substr(512));
  EXPECT_EQ(run.reader->Runs, std::vector<std::string>{"script"});
  // No progress is recorded by the script-only run.
  EXPECT_TRUE(run.view.Progress.empty());  // the script-only run leaves the bar alone
  EXPECT_EQ(run.view.AppTitle, "My Pages");
  EXPECT_EQ(run.view.Caption, "My Pages");
  EXPECT_EQ(run.view.Text, "Loading...");
  EXPECT_TRUE(run.view.Playing);
  // 300 by 162 pixels at the default resolution; at 144 ppi the same form is 450 by 243, a factor
  // of 1.5.
  EXPECT_EQ(run.view.Width, 300);
  EXPECT_EQ(run.view.Height, 162);
  ASSERT_TRUE(run.view.TimerOn);
  EXPECT_FALSE(FileExists(dir + "/INKFORGE.IFX"));  // read and deleted at once
  EXPECT_TRUE(FileExists(dir + "/INKFORGE.ZIP"));

  // The timer event runs the full extraction, shows the pages and cleans up.
  run.form->ticTimer();
  EXPECT_EQ(browser.Args(), "--new-window\nfile://" + dir + "/index.htm\n");
  EXPECT_EQ(browser.Seen(), "index.htm\npic.png\n");  // script and archive copy gone already
  EXPECT_EQ(run.view.Progress.back(), 100);
  EXPECT_EQ(run.view.PaintedProgress, 100);
  EXPECT_FALSE(run.view.Playing);
  EXPECT_TRUE(run.view.Hidden);
  // The form is hidden and repainted as hidden before the browser starts, not merely flagged.
  EXPECT_TRUE(run.view.PaintedHidden);  // not left on screen while the browser runs
  EXPECT_FALSE(run.view.AppVisible);
  EXPECT_TRUE(run.dialogs.Shown.empty());  // nothing set: not one dialog
  EXPECT_TRUE(run.view.Terminated);
  EXPECT_TRUE(run.NothingLeft());
}

TEST(Tfhtml, FormIsScaledToTheScreenResolution) {
  TViewerRun run(kPlainScript);
  run.view.Ppi = 144;
  run.form->FormShow();
  EXPECT_EQ(run.view.Width, 450);
  EXPECT_EQ(run.view.Height, 243);
}

TEST(Tfhtml, PromptsDecideWhetherThePagesAreShown) {
  struct Case {
    const char* name;
    std::string prompt, password;
    std::vector<TScriptedDialogs::TAnswerSpec> answers;  // the question's, then the password's
    bool shown;
    std::vector<std::string> dialogs;
  };
  using D = TScriptedDialogs;
  // Log entries read kind|title|text; "ask" is the question, "input" the password box and
  // "message!" the error message.
  const std::string ask = "ask|My Pages|Read on?";
  const std::string input = "input|Password protection|Please enter the password :";
  const std::string wrong =
      "message!|Erreur|Password incorrect. You may be not allowed to access to this Inkfolio.";
  const Case cases[] = {
      {"confirmation refused", "Read on?", kMarker, {D::No()}, false, {ask}},
      {"confirmation accepted", "Read on?", kMarker, {D::Yes()}, true, {ask}},
      {"confirmation closed counts as yes", "Read on?", kMarker, {D::Closed()}, true, {ask}},
      {"right password", kMarker, "Se\xE7ret", {D::Ok("Se\xC3\xA7ret")}, true, {input}},
      {"wrong password", kMarker, "Secret", {D::Ok("secret")}, false, {input, wrong}},
      {"cancelled password", kMarker, "Secret", {D::Cancel()}, false, {input, wrong}},
      {"empty password line, empty answer", kMarker, "", {D::Ok("")}, true, {input}},
      {"empty password line, cancelled", kMarker, "", {D::Cancel()}, true, {input}},
      {"both, refused first", "Read on?", "pw", {D::No()}, false, {ask}},
      {"both, then right", "Read on?", "pw", {D::Yes(), D::Ok("pw")}, true, {ask, input}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TFakeBrowser browser(0.3);
    TViewerRun run(Script({"Inkfolio Script 1.0", "My Pages", c.prompt, "index.htm", "Wait", c.password,
                           kMarker}),
                   &browser);
    run.dialogs.Answers.assign(c.answers.begin(), c.answers.end());
    run.Run();
    EXPECT_EQ(run.dialogs.Log(), c.dialogs);
    EXPECT_EQ(browser.Ran(), c.shown);
    // Two runs are the script run then the full run; a refusal stops after the script run, so no
    // page is extracted.
    EXPECT_EQ(run.reader->Runs.size(), c.shown ? 2u : 1u);  // refused: no page extracted
    EXPECT_TRUE(run.view.Terminated);
    EXPECT_TRUE(run.NothingLeft());
  }
}

TEST(Tfhtml, MissingScriptLinesReadAsEmptyAndCountAsSet) {
  TFakeBrowser browser(0.3);
  // Only the header and title are given; the five missing lines read as empty, and empty counts as
  // set, so both the question and the password box appear.
  TViewerRun run(Script({"anything", "Short"}), &browser);
  run.dialogs.Answers = {TScriptedDialogs::Yes(), TScriptedDialogs::Ok("")};
  run.Run();
  // The empty default page names no page: that ends the viewer instead of opening a folder.
  EXPECT_EQ(run.dialogs.Log(),
            (std::vector<std::string>{"ask|Short|", "input|Password protection|Please enter the password :",
                                      "message!|Short|" + Format(viewer::kPageNotInInkfolio, {""})}));
  EXPECT_FALSE(browser.Ran());
  EXPECT_TRUE(run.NothingLeft());
}

TEST(Tfhtml, DefaultPageMustBeAnExtractedPage) {
  struct Case {
    const char* name;
    std::string page;
    std::vector<TTableUnZip::TEntry> more;  // entries beside the script, index.htm and pic.png
  };
  // Each page names something other than a file extracted directly into the folder: paths leading
  // outside, a sub-folder, the folder itself, a missing entry, the deleted script, or an entry
  // skipped for its check byte.
  const Case cases[] = {
      {"climbs out", "../../outside.htm", {}},
      {"absolute", "/etc/passwd", {}},
      {"in a sub-folder", "sub/index.htm", {}},
      {"the folder itself", ".", {}},
      {"not in the archive", "nothere.htm", {}},
      {"the script, deleted before", "INKFORGE.IFX", {}},
      {"skipped for its check byte", "locked.htm", {{"locked.htm", "x", TTableUnZip::BadCheckByte}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TFakeBrowser browser(0.3);
    TViewerRun run(Script({"h", "T", kMarker, c.page, "t", kMarker, kMarker}), &browser);
    // A BadCheckByte entry is counted by UnZip but never written, so it must still be refused as
    // the default page.
    for (const auto& e : c.more) run.reader->Entries.push_back(e);
    run.Run();
    EXPECT_EQ(run.dialogs.Log(),
              std::vector<std::string>{"message!|T|" + Format(viewer::kPageNotInInkfolio, {c.page})});
    EXPECT_FALSE(browser.Ran());
    EXPECT_TRUE(run.view.Terminated);
    EXPECT_TRUE(run.NothingLeft());
  }
}

TEST(Tfhtml, AddressesOfOddNamesArePercentEncoded) {
  TFakeBrowser browser(0.3);
  const std::string page = "caf\xC3\xA9 a#b%c?.html";
  // The script names the page in Windows-1252 while the entry name is UTF-8; the address must hold
  // the UTF-8 bytes percent-encoded, along with the space, "#", "%" and "?".
  TViewerRun run(Script({"h", "T", kMarker, "caf\xE9 a#b%c?.html", "t", kMarker, kMarker}), &browser);
  run.reader->Entries.push_back({page, "<p>odd</p>"});
  run.Run();
  // Each byte outside the allowed set becomes %XX, so "#" becomes %23 and the UTF-8 pair becomes
  // two escapes.
  EXPECT_EQ(browser.Args(), "--new-window\nfile://" + run.extractDir + "/caf%C3%A9%20a%23b%25c%3F.html\n");
  EXPECT_TRUE(run.NothingLeft());
}

TEST(Tfhtml, StaleBrowserRegistrationFallsBackToTheOpener) {
  // A registered browser whose program is gone.
  TFakeBrowser opener(0.3);
  TFakeBrowser stale(0.3, "%u");
  // The registration's Exec names a program that does not exist, so starting the registered
  // browser fails.
  stale.Home().Write("data/applications/fakebrowser.desktop",
                     "[Desktop Entry]\nType=Application\nName=Gone\nExec=/nonexistent/ink-browser %u\n");
  {
    TViewerRun run(kPlainScript, &stale);
    run.form->FallbackOpener = opener.Home() / "bin/fake browser";
    run.Run();
    // The fallback opener gets only the address, without "--new-window".
    EXPECT_EQ(opener.Args(), "file://" + run.extractDir + "/index.htm\n");
    EXPECT_TRUE(run.dialogs.Shown.empty());
    EXPECT_TRUE(run.NothingLeft());
  }
  {
    TViewerRun run(kPlainScript, &stale);  // and no opener either: said clearly
    run.Run();
    EXPECT_EQ(run.dialogs.Log(), std::vector<std::string>{"message!|My Pages|" +
                                                          Format(viewer::kBrowserNotStarted, {SysErrorMessage(ENOENT)})});
    EXPECT_TRUE(run.NothingLeft());
  }
}

TEST(Tfhtml, SandboxedBrowsersAndServeGetThePagesOverLoopback) {
  struct Case {
    const char* name;
    std::string entry;
    bool serve;
  };
  const Case cases[] = {
      {"Flatpak browser", "X-Flatpak=org.example.Browser\n", false},
      {"snap browser", "X-SnapInstanceName=browser\n", false},
      {"--serve with an ordinary browser", "", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TFakeBrowser browser(0.2, "%u", c.entry);
    TViewerRun run(kPlainScript, &browser);
    run.form->Serve = c.serve;
    run.Run();
    const std::string origin = browser.Origin();
    ASSERT_EQ(origin.substr(0, 17), "http://127.0.0.1:");
    EXPECT_NE(browser.Args().find("/index.htm\n"), std::string::npos) << browser.Args();
    EXPECT_EQ(browser.Fetched(), "<html>hi</html>");
    // The probe requests the browser sends must get exactly these statuses in this order.
    EXPECT_EQ(browser.Probes(), "404\n400\n404\n");
    EXPECT_TRUE(run.dialogs.Shown.empty());
    EXPECT_TRUE(run.NothingLeft());
    // The server stopped with the clean-up.
    EXPECT_NE(std::system(("curl -s -o /dev/null " + origin.substr(0, origin.size() - 1) + "/").c_str()), 0);
  }
}

TEST(Tfhtml, KilledViewersLeaveNoPagesForTheNextOne) {
  TFakeBrowser browser(0.3);
  TViewerRun run(kPlainScript, &browser);
  // Left by a viewer that was killed: unlocked. Held by one that still runs: locked.
  run.tmpdir.Write("ifxDEAD/secret.htm", "<p>left</p>");
  // The leftover folder has no lock, so the viewer treats it as abandoned and removes it.
  chmod((run.tmpdir / "ifxDEAD").c_str(), 0700);
  // This folder stays locked for the whole test, so the viewer must leave it and its page alone.
  TLockedTempFolder alive;
  ASSERT_NE(alive.Create("ifx"), "");
  run.tmpdir.Write(ExtractFileName(alive.Path()) + "/index.htm", "<p>in use</p>");
  run.Run();
  EXPECT_TRUE(browser.Ran());
  // Only the locked folder and its page remain; the dead one and the run's own folder are gone.
  EXPECT_EQ(run.tmpdir.List(), (std::vector<std::string>{ExtractFileName(alive.Path()),
                                                        ExtractFileName(alive.Path()) + "/index.htm"}));
}

TEST(Tfhtml, FinishedMessageFollowsTheBrowserAndPagesStayUntilThen) {
  TFakeBrowser browser(0.5);
  // The seventh line is the finished message, shown as a plain "message" after the browser ends.
  TViewerRun run(Script({"h", "Title", kMarker, "index.htm", "t", kMarker, "Bye now"}), &browser);
  bool pagesPresent = false;
  // Recorded when the message appears: the pages must still exist at that moment and be gone only
  // afterwards.
  run.dialogs.OnShow = [&](const TScriptedDialogs::TShown&) { pagesPresent = FileExists(run.extractDir + "/index.htm"); };
  run.Run();
  EXPECT_EQ(run.dialogs.Log(), std::vector<std::string>{"message|Title|Bye now"});
  EXPECT_TRUE(pagesPresent);
  EXPECT_TRUE(run.NothingLeft());
}

TEST(Tfhtml, BrowserThatEndsAtOnceKeepsThePagesUntilTheUserIsDone) {
  TFakeBrowser browser(0);
  TViewerRun run(kPlainScript, &browser);
  // The browser ends at once, well within 10 s, so the viewer shows the pages-open message and
  // waits for the user before removing anything.
  run.form->QuickExitSeconds = 10;
  bool pagesPresent = false;
  run.dialogs.OnShow = [&](const TScriptedDialogs::TShown&) { pagesPresent = FileExists(run.extractDir + "/pic.png"); };
  run.Run();
  EXPECT_TRUE(browser.Ran());
  ASSERT_EQ(run.dialogs.Shown.size(), 1u);
  EXPECT_EQ(run.dialogs.Log()[0], std::string("messagei|My Pages|") + viewer::kPagesOpenInBrowser);
  EXPECT_TRUE(pagesPresent);
  EXPECT_TRUE(run.NothingLeft());
}

TEST(Tfhtml, NoBrowserFallsBackToTheOpenerOrSaysSo) {
  {
    // Neither a registered browser nor an existing fallback opener: the run ends with the
    // no-browser message.
    TViewerRun run(kPlainScript);
    run.Run();
    EXPECT_EQ(run.dialogs.Log(), std::vector<std::string>{std::string("message!|My Pages|") + viewer::kNoBrowser});
    EXPECT_TRUE(run.view.Terminated);
    EXPECT_TRUE(run.NothingLeft());
  }
  {
    TFakeBrowser opener(0.3);  // used as the fallback program, not registered
    TViewerRun run(kPlainScript);
    run.form->FallbackOpener = opener.Home() / "bin/fake browser";
    run.Run();
    EXPECT_EQ(opener.Args(), "file://" + run.extractDir + "/index.htm\n");
    EXPECT_TRUE(run.dialogs.Shown.empty());
    EXPECT_TRUE(run.NothingLeft());
  }
}

TEST(Tfhtml, LongAddressesArePassedWhole) {
  TFakeBrowser browser(0.3);
  const std::string page = std::string(250, 'p') + ".htm";  // the address passes 255
  TViewerRun run(Script({"h", "T", kMarker, page, "t", kMarker, kMarker}), &browser);
  run.reader->Entries.push_back({page, "<p>long</p>"});
  run.Run();
  EXPECT_EQ(browser.Args(), "--new-window\nfile://" + run.extractDir + "/" + page + "\n");
}

TEST(Tfhtml, ExtractionFailuresAreShownAndCleanedUp) {
  struct Case {
    const char* name;
    TTableUnZip::TFate scriptFate;
    bool pagesFail;          // every page fails its CRC in the full run
    std::string throwOnFull;
    std::string expected;    // the one dialog, "" for the file-open case checked below
  };
  const Case cases[] = {
      {"script fails its CRC", TTableUnZip::BadCrc, false, "",
       "message!|Inkfolio 1.0|Error : please verify disk space."},
      {"script check byte mismatch", TTableUnZip::BadCheckByte, false, "", ""},
      {"no page extracted", TTableUnZip::Good, true, "", "message!|My Pages|Error : please verify disk space"},
      {"reader error in the full run", TTableUnZip::Good, false, "Premature end of file reached",
       "message!|My Pages|Premature end of file reached"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TFakeBrowser browser(0.3);
    TViewerRun run(kPlainScript, &browser);
    run.reader->Entries[0].Fate = c.scriptFate;
    run.reader->ThrowOnFullRun = c.throwOnFull;
    run.reader->FullRunFails = c.pagesFail;
    run.Run();
    ASSERT_EQ(run.dialogs.Shown.size(), 1u);
    if (c.expected.empty()) {
      // 59 characters cover "message!|" (9), "Erreur de l'application|" (24) and "Ne peut ouvrir
      // le fichier " (26); the rest names the file.
      EXPECT_EQ(run.dialogs.Log()[0].substr(0, 59),
                "message!|Erreur de l'application|Ne peut ouvrir le fichier ");
    } else {
      EXPECT_EQ(run.dialogs.Log()[0], c.expected);
    }
    EXPECT_FALSE(browser.Ran());
    EXPECT_TRUE(run.view.Terminated);
    EXPECT_TRUE(run.NothingLeft());
  }
}

TEST(Tfhtml, ClosingTheViewerEarlyLeavesNothing) {
  TViewerRun run(kPlainScript);
  run.form->FormShow();
  ASSERT_TRUE(run.view.TimerOn);
  // Destroying the form before the timer event must still remove the extraction folder.
  run.form.reset();  // the window closed before the timer fired
  EXPECT_TRUE(run.NothingLeft());
}

TEST(Tfhtml, RelativeTempFolderIsMadeAbsoluteAtStart) {
  TFakeBrowser browser(0.3);
  TViewerRun run(kPlainScript, &browser);
  const std::string cwd = GetCurrentDir();
  ChDir(ExtractFileDir(run.tmpdir.Path()));
  // A relative TMPDIR only resolves under tmpdir from the parent folder set just above.
  setenv("TMPDIR", ExtractFileName(run.tmpdir.Path()).c_str(), 1);
  run.form->FormShow();
  // The working folder changes after start-up, so the full run and the clean-up only reach the
  // folder if its path was made absolute at start.
  ChDir(run.tmp.Path());  // somewhere else by the time of the full run and the clean-up
  const std::string dir = run.form->ExtractDir;
  run.form->ticTimer();
  ChDir(cwd);
  EXPECT_EQ(dir.substr(0, run.tmpdir.Path().size() + 4), run.tmpdir.Path() + "/ifx");
  EXPECT_EQ(browser.Args(), "--new-window\nfile://" + dir + "/index.htm\n");
  EXPECT_TRUE(run.dialogs.Shown.empty());
  EXPECT_TRUE(run.NothingLeft());
}

TEST(Tfhtml, StripTrailingBackslashRemovesOneSeparator) {
  // Exactly one trailing "/" is removed; a path without one and the empty string come back
  // unchanged.
  EXPECT_EQ(StripTrailingBackslash("/tmp/ifx1A/"), "/tmp/ifx1A");
  EXPECT_EQ(StripTrailingBackslash("/tmp/ifx1A"), "/tmp/ifx1A");
  EXPECT_EQ(StripTrailingBackslash(""), "");
}

}  // namespace
