// Protects the build of an Inkfolio: the output is the viewer followed by the whole archive of
// the page folder's own files (script included, sub-folders left out), the window sees the
// steps in order, and no temporary file outlives a build, whether it succeeded or failed.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <random>

#include "base/Exceptions.h"
#include "base/FileSystem.h"
#include "base/Streams.h"
#include "tests/support/FaultInjector.h"
#include "tests/support/TempDir.h"
#include "wizard/BuildScript.h"
#include "wizard/InkfolioBuilder.h"

namespace {

// Records what the build does to the window, one word per call.
class TRecordingView : public TBuildView {
public:
  // Holds the window calls in order, each switch followed by on or off, so a test can compare the
  // whole sequence.
  std::vector<std::string> Calls;
  // Stays -1 until the first SetGauge. Only that call is logged, as "gauge", and later calls just
  // update the value, so the logged sequence does not depend on how many percentages a build
  // reports.
  int Gauge = -1;
  // Holds the programs the done page asks to start, kept apart from Calls.
  std::vector<std::string> Started;
  void SetCreateEnabled(bool e) override { Add("create", e); }
  void SetCancelEnabled(bool e) override { Add("cancel", e); }
  void SetCancelCaption(const std::string& c) override { Calls.push_back("caption " + c); }
  void SetBackVisible(bool v) override { Add("back", v); }
  void ShowPage(int page) override { Calls.push_back("page " + std::to_string(page)); }
  void SetTimer(TBuildTimer t, bool e) override { Add(t == TBuildTimer::tic ? "tic" : "clic", e); }
  void SetAnimationPlaying(bool p) override { Add("anim", p); }
  void ToggleLamp(TBuildLamp l) override { Calls.push_back("LED" + std::to_string(int(l))); }
  void SetGauge(int percent) override {
    if (Gauge < 0) Calls.push_back("gauge");
    Gauge = percent;
  }
  void SetJauge(int step) override { Calls.push_back("jauge " + std::to_string(step)); }
  void StartProgram(const std::string& path) override { Started.push_back(path); }
  void Terminate() override { Calls.push_back("terminate"); }
  void ReleaseWizard() override { Calls.push_back("release"); }

private:
  void Add(const std::string& what, bool on) { Calls.push_back(what + (on ? " on" : " off")); }
};

// A fixed seed gives the same bytes on every run; the two seeds used keep the viewer and the
// picture different.
std::string RandomBytes(size_t n, unsigned seed) {
  std::mt19937 gen(seed);
  std::string s(n, '\0');
  for (auto& c : s) c = char(gen() & 0xFF);
  return s;
}

// Runs a shell command; returns its standard output, the exit status in *status.
std::string Shell(const std::string& cmd, int* status = nullptr) {
  std::string out;
  // popen reads only the command's standard output; callers redirect stderr themselves where it
  // must stay silent.
  FILE* p = popen(cmd.c_str(), "r");
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  int rc = pclose(p);
  // A normal exit gives its code; a death by signal gives -1.
  if (status) *status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  return out;
}

// The page folder holds four files at top level and one in sub/, which must not be packed. The
// viewer is the ELF magic followed by 5000 random bytes, and the target is out/site.
class InkfolioBuilderTest : public ::testing::Test {
public:  // the failure cases arrange through the fixture
  void SetUp() override {
    viewerBytes = "\x7F" "ELF" + RandomBytes(5000, 1);
    viewer = dir.Write("viewer/inkfolio-viewer.padded", viewerBytes);
    pages = dir / "pages";
    dir.Write("pages/index.htm", "<html><body><img src=\"pic.png\">Hello</body></html>\n");
    dir.Write("pages/style.css", std::string(3000, 'a') + "body { color: red }\n");
    dir.Write("pages/pic.png", RandomBytes(20000, 2));
    dir.Write("pages/README", "no extension");
    dir.Write("pages/sub/inner.htm", "not packed");
    settings.Title = "Test Pages";
    settings.PageFolder = pages;
    settings.DefaultPage = "index.htm";
    settings.TargetFile = dir / "out/site";
    // The empty file makes the out folder exist, so the target's folder is there.
    dir.Write("out/.keep", "");
  }

  std::unique_ptr<TInkfolioBuilder> Builder() {
    // Both callbacks read the fixture's current settings and viewer when they are called; a viewer
    // file that is gone is handed over as an empty path.
    auto b = std::make_unique<TInkfolioBuilder>(
        view, [this] { return settings; }, [this] { return FileExists(viewer) ? viewer : std::string(); });
    return b;
  }

  // The archive part of the output, written to a file of its own for the oracle.
  std::string ArchiveOf(const std::string& output, int64_t viewerSize) {
    std::string bytes = dir.Read(output.substr(dir.Path().size() + 1));
    return dir.Write("check/archive.zip", bytes.substr(size_t(viewerSize)));
  }
  std::vector<std::string> EntryNames(const std::string& archive) {
    // -Z1 prints one entry name per line, and sorting makes the comparison independent of the
    // order inside the archive.
    std::string list = Shell("unzip -Z1 '" + archive + "'");
    std::vector<std::string> names;
    size_t start = 0;
    for (size_t nl; (nl = list.find('\n', start)) != std::string::npos; start = nl + 1)
      names.push_back(list.substr(start, nl - start));
    std::sort(names.begin(), names.end());
    return names;
  }
  // Files of the page folder and the target's folder, to see that nothing was left behind.
  std::vector<std::string> Leftovers() {
    // Names are matched by substring anywhere under dir, so the user's own files under these names
    // count too; tests remove them before calling this.
    std::vector<std::string> out;
    for (const auto& name : dir.List())
      if (name.find("INKFORGE.IFX") != std::string::npos || name.find("KTEMP.ZIP") != std::string::npos ||
          name.find(".inkforge-kept") != std::string::npos)
        out.push_back(name);
    return out;
  }

  TTempDir dir;
  std::string viewerBytes, viewer, pages;
  ProjectSettings settings;
  TRecordingView view;
};

TEST_F(InkfolioBuilderTest, OutputIsTheViewerFollowedByTheWholeArchive) {
  // 100,000 bytes is longer than the new output, so the size check below shows that no tail of the
  // old file is left.
  dir.Write("out/site", std::string(100000, 'x'));  // an older, longer Inkfolio: replaced
  auto b = Builder();
  // bcreateClick sets up the window and starts the tic timer; ticTimer runs the build.
  b->bcreateClick();
  b->ticTimer();
  ASSERT_TRUE(b->Complete());

  const std::string out = settings.TargetFile;
  EXPECT_EQ(b->ViewerSize(), int64_t(viewerBytes.size()));
  EXPECT_EQ(FileSizeOf(out), b->ViewerSize() + b->ArchiveSize());
  EXPECT_EQ(dir.Read("out/site").substr(0, viewerBytes.size()), viewerBytes);
  // The output must be executable.
  EXPECT_EQ(FileGetMode(out), 0755);
  EXPECT_EQ(Leftovers(), std::vector<std::string>{});

  std::string archive = ArchiveOf(out, b->ViewerSize());
  // sub/inner.htm is left out, README is packed although it has no extension, and the generated
  // script INKFORGE.IFX is added.
  EXPECT_EQ(EntryNames(archive),
            (std::vector<std::string>{"INKFORGE.IFX", "README", "index.htm", "pic.png", "style.css"}));
  int status = 0;
  // Testing with the expected password must pass and testing with a wrong one must fail, which
  // shows the entries are encrypted with that password.
  Shell("unzip -qq -t -P MQRV5T '" + archive + "' >/dev/null 2>&1", &status);
  EXPECT_EQ(status, 0) << "the archive does not test clean with the password";
  Shell("unzip -qq -t -P wrong '" + archive + "' >/dev/null 2>&1", &status);
  EXPECT_NE(status, 0) << "the entries are not encrypted";
  // The script's lines end in CR LF and carry the title, the default page and the default
  // initialisation text.
  EXPECT_EQ(Shell("unzip -p -P MQRV5T '" + archive + "' INKFORGE.IFX"),
            "Inkfolio Script 1.0\r\nTest Pages\r\n\xA7\r\nindex.htm\r\n"
            "Initializing the pages data... Please wait.\r\n\xA7\r\n\xA7\r\n");
  EXPECT_EQ(Shell("unzip -p -P MQRV5T '" + archive + "' pic.png"), dir.Read("pages/pic.png"));
  // style.css, 3000 repeated bytes plus a rule, is stored deflated: grep -c counts one line.
  EXPECT_EQ(Shell("unzip -Zv '" + archive + "' style.css | grep -c 'deflated'"), "1\n");

  const std::vector<std::string> expected = {
      "create off", "cancel off", "back off", "anim on", "page 10", "tic on",  // Create
      "tic off", "LED1", "gauge", "LED2", "jauge 1", "jauge 2", "jauge 3",    // the build
      "LED3", "clic on"};                                                     // its clean-up
  EXPECT_EQ(view.Calls, expected);
  // Gauge ends at 100, however many percentages came before it.
  EXPECT_EQ(view.Gauge, 100);

  // From here only the done page's calls are compared: benvoiClick starts the output as a program
  // and terminates.
  view.Calls.clear();
  b->clicTimer();
  b->benvoiClick();
  EXPECT_EQ(view.Calls, (std::vector<std::string>{"clic off", "anim off", "page 11", "caption Exit",
                                                  "cancel on", "terminate"}));
  EXPECT_EQ(view.Started, std::vector<std::string>{out});
  // bnewClick ends by releasing the wizard.
  b->bnewClick();
  EXPECT_EQ(view.Calls.back(), "release");
}

TEST_F(InkfolioBuilderTest, TargetInsideThePageFolderIsPackedToo) {
  // The entry "site" holds exactly the viewer's bytes. So the target held only the viewer when the
  // folder was packed, and it got the archive afterwards.
  settings.TargetFile = pages + "/site";  // the archive is written there as well
  auto b = Builder();
  // ticTimer alone runs the build; the window setup of bcreateClick is not needed for it.
  b->ticTimer();
  ASSERT_TRUE(b->Complete());
  std::string archive = ArchiveOf(settings.TargetFile, b->ViewerSize());
  EXPECT_EQ(EntryNames(archive), (std::vector<std::string>{"INKFORGE.IFX", "README", "index.htm",
                                                           "pic.png", "site", "style.css"}));
  EXPECT_EQ(Shell("unzip -p -P MQRV5T '" + archive + "' site"), viewerBytes);
  EXPECT_EQ(Leftovers(), std::vector<std::string>{});
}

TEST_F(InkfolioBuilderTest, TargetWithoutFolderGoesWithItsArchiveToTheCurrentFolder) {
  std::string cwd = GetCurrentDir();
  ChDir(dir / "out");
  settings.TargetFile = "site";
  auto b = Builder();
  // The current folder is restored even when ticTimer throws, so later tests do not run inside
  // out/.
  try {
    b->ticTimer();
  } catch (...) {
    ChDir(cwd);
    throw;
  }
  ChDir(cwd);
  EXPECT_TRUE(b->Complete());
  EXPECT_EQ(FileSizeOf(dir / "out/site"), b->ViewerSize() + b->ArchiveSize());
  EXPECT_EQ(Leftovers(), std::vector<std::string>{});
}

// Failures: the error passes on after the clean-up, which leaves no temporary file, puts the
// user's own files back, lights the last lamp and starts the done page's timer.
TEST_F(InkfolioBuilderTest, FailuresCleanUp) {
  struct Case {
    const char* name;
    std::function<void(InkfolioBuilderTest&)> arrange;
    std::string message;
    bool viewerWritten;  // the target holds the viewer alone afterwards
  } cases[] = {
      {"the script cannot be written (a folder INKFORGE.IFX stands in the page folder)",
       [](InkfolioBuilderTest& t) {
         // A folder under the script's name makes creating the script fail after the viewer has
         // already been written to the target.
         DeleteFile(t.pages + "/INKFORGE.IFX");
         t.dir.Write("pages/INKFORGE.IFX/x", "");
       },
       "Ne peut créer le fichier " + pages + "/INKFORGE.IFX", true},
      {"the viewer program is gone",
       [](InkfolioBuilderTest& t) { DeleteFile(t.viewer); },
       "Ne peut ouvrir le fichier " + dir / "out/site", false},
      {"the target's folder is missing",
       [](InkfolioBuilderTest& t) { t.settings.TargetFile = t.dir / "none/site"; },
       "Destination Directory " + dir / "none/" + " doesn't exists...", false},
      {"the target is the temporary archive",
       [](InkfolioBuilderTest& t) { t.settings.TargetFile = t.dir / "out/KTEMP.ZIP"; },
       "The Inkfolio cannot be written to " + dir / "out/KTEMP.ZIP" +
           ": the build uses that file for its own temporary data.", false},
      {"the target is the script",
       [](InkfolioBuilderTest& t) { t.settings.TargetFile = t.pages + "/INKFORGE.IFX"; },
       "The Inkfolio cannot be written to " + pages + "/INKFORGE.IFX" +
           ": the build uses that file for its own temporary data.", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    view.Calls.clear();
    // Every case starts with no target and with the user's files under both temporary names, to
    // see that they survive.
    DeleteFile(dir / "out/site");
    dir.Write("pages/INKFORGE.IFX", "the user's own");  // kept through every failure
    dir.Write("out/KTEMP.ZIP", "the user's own zip");
    c.arrange(*this);
    auto b = Builder();
    try {
      b->ticTimer();
      ADD_FAILURE() << "the build did not fail";
    } catch (const Exception& e) {
      // A find result of 0 means the message starts with the expected text; what follows may vary.
      EXPECT_EQ(std::string(e.what()).find(c.message), 0u) << e.what();
    }
    EXPECT_FALSE(b->Complete());
    // The ASSERT guards the end() - 2 below; the last two calls are the clean-up's lamp and timer.
    ASSERT_GE(view.Calls.size(), 2u);
    EXPECT_EQ(std::vector<std::string>(view.Calls.end() - 2, view.Calls.end()),
              (std::vector<std::string>{"LED3", "clic on"}));
    if (c.viewerWritten) {
      EXPECT_EQ(dir.Read("out/site"), viewerBytes);
    } else {
      EXPECT_FALSE(FileExists(dir / "out/site"));
    }
    // When the script's name is still a file, it must hold the user's content, not the build's.
    if (FileExists(pages + "/INKFORGE.IFX")) {
      EXPECT_EQ(dir.Read("pages/INKFORGE.IFX"), "the user's own");
    }
    EXPECT_EQ(dir.Read("out/KTEMP.ZIP"), "the user's own zip");
    // RemoveTree also removes the folder that the first case made.
    RemoveTree(pages + "/INKFORGE.IFX");
    RemoveTree(dir / "out/KTEMP.ZIP");
    EXPECT_EQ(Leftovers(), std::vector<std::string>{});
    // Restore what a case changed.
    viewer = dir.Write("viewer/inkfolio-viewer.padded", viewerBytes);
    settings.TargetFile = dir / "out/site";
  }
}

TEST_F(InkfolioBuilderTest, UsersOwnFilesComeBackAfterSuccessAndWhenStoppedMidway) {
  const std::string mine = "Notes the user keeps under this name";
  for (bool stop : {false, true}) {
    SCOPED_TRACE(stop ? "stopped while packing" : "success");
    dir.Write("pages/INKFORGE.IFX", mine);
    dir.Write("out/KTEMP.ZIP", "an archive of the user's");
    auto b = Builder();
    // A stopped build must then remove the incomplete target.
    b->RemoveIncompleteTarget = true;
    int calls = 0;
    // When stop is set, the fourth call throws EUserCanceled and stops the build partway; on
    // success no call throws.
    b->ProcessMessages = [&] {
      if (stop && ++calls == 4) throw EUserCanceled("stopped");  // inside the writer
    };
    if (stop) EXPECT_THROW(b->ticTimer(), EUserCanceled);
    else b->ticTimer();
    EXPECT_EQ(b->Complete(), !stop);
    EXPECT_EQ(FileExists(settings.TargetFile), !stop) << "an incomplete target stayed";
    EXPECT_EQ(dir.Read("pages/INKFORGE.IFX"), mine);
    EXPECT_EQ(dir.Read("out/KTEMP.ZIP"), "an archive of the user's");
    if (!stop) {
      // The archive holds the script, not the user's file of that name.
      std::string archive = ArchiveOf(settings.TargetFile, b->ViewerSize());
      EXPECT_EQ(Shell("unzip -p -P MQRV5T '" + archive + "' INKFORGE.IFX").substr(0, 19), "Inkfolio Script 1.0");
      // Five entries, as in the first test, so the user's file did not add one.
      EXPECT_EQ(EntryNames(archive).size(), 5u);
    }
    std::vector<std::string> names = dir.List();
    // No kept copy under an .inkforge-kept name remains after either outcome.
    EXPECT_EQ(std::count_if(names.begin(), names.end(),
                            [](const std::string& n) { return n.find(".inkforge-kept") != std::string::npos; }),
              0);
  }
}

// The file system fails half-way (disk full, I/O error): the build raises, removes the
// incomplete target and its temporary files, and gives the user's own files back.
TEST_F(InkfolioBuilderTest, FileSystemFaultsLeaveNoPartialTarget) {
  const std::string writeError = "Erreur d'écriture du flux";
  struct Case {
    const char* name;
    TFault fault;
    std::string message;  // the start of the error's text ("" when any stream error will do)
  } cases[] = {
      {"a write of the archive fails while zipping", {TFileOp::Write, 2, ENOSPC, "KTEMP.ZIP"}, ""},
      {"the disk stays full while zipping", {TFileOp::Write, 1, ENOSPC, "KTEMP.ZIP", true}, ""},
      {"the archive's close fails", {TFileOp::Close, 1, EIO, "KTEMP.ZIP"}, writeError},
      {"the script cannot be written", {TFileOp::Write, 1, ENOSPC, "INKFORGE.IFX"}, writeError},
      {"the script's close fails", {TFileOp::Close, 1, EIO, "INKFORGE.IFX"}, writeError},
      {"the archive cannot be read back", {TFileOp::Read, 1, EIO, "KTEMP.ZIP"}, "Erreur de lecture du flux"},
      {"a write fails while appending", {TFileOp::Write, 2, EIO, "out/site"}, writeError},
      {"the target's close fails after appending", {TFileOp::Close, 2, EIO, "out/site"}, writeError},
      {"the viewer's copy cannot be written", {TFileOp::Write, 1, ENOSPC, "out/site"}, "Erreur E/S 28"},
      {"the user's script cannot be moved aside", {TFileOp::Rename, 1, EACCES, "INKFORGE.IFX"},
       "Erreur E/S 13: cannot move " + pages + "/INKFORGE.IFX aside"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    view.Calls.clear();
    dir.Write("pages/INKFORGE.IFX", "the user's own");
    dir.Write("out/KTEMP.ZIP", "the user's own zip");
    auto b = Builder();
    b->RemoveIncompleteTarget = true;
    {
      // Faults are armed only inside this block; the checks after it read files outside it.
      TFaultInjector faults;
      faults.Add(c.fault);
      try {
        b->ticTimer();
        ADD_FAILURE() << "the build did not fail";
      } catch (const Exception& e) {
        if (c.message.empty()) {
          // An empty message accepts any stream error, whatever its text.
          EXPECT_NE(dynamic_cast<const EStreamError*>(&e), nullptr) << e.what();
        } else {
          EXPECT_EQ(std::string(e.what()).find(c.message), 0u) << e.what();
        }
      }
      // At least one fault fired, so the error came from the armed operation.
      EXPECT_GE(faults.Fired(), 1);
    }
    EXPECT_FALSE(b->Complete());
    // With RemoveIncompleteTarget set, no part of the target may stay.
    EXPECT_FALSE(FileExists(settings.TargetFile)) << "a partial target stayed";
    EXPECT_EQ(std::vector<std::string>(view.Calls.end() - 2, view.Calls.end()),
              (std::vector<std::string>{"LED3", "clic on"}));
    EXPECT_EQ(dir.Read("pages/INKFORGE.IFX"), "the user's own");
    EXPECT_EQ(dir.Read("out/KTEMP.ZIP"), "the user's own zip");
    // The user's files are removed before Leftovers is called, because it would count them by
    // name.
    DeleteFile(pages + "/INKFORGE.IFX");
    DeleteFile(dir / "out/KTEMP.ZIP");
    EXPECT_EQ(Leftovers(), std::vector<std::string>{});
  }
}

// The last rename of a build puts the user's INKFORGE.IFX back; when it fails, the whole
// Inkfolio stays but the build says where the user's file waits instead of reporting success.
TEST_F(InkfolioBuilderTest, AFileThatCannotBePutBackIsReported) {
  dir.Write("pages/INKFORGE.IFX", "the user's own");
  auto b = Builder();
  b->RemoveIncompleteTarget = true;
  std::string message;
  {
    TFaultInjector faults;
    // This fails the second rename that touches INKFORGE.IFX; the first rename moves the user's
    // file aside.
    faults.Add(TFault(TFileOp::Rename, 2, EACCES, "INKFORGE.IFX", true));
    try {
      b->ticTimer();
    } catch (const Exception& e) {
      message = e.what();
    }
  }
  // The build is complete and the target whole although ticTimer threw; only putting the user's
  // file back failed.
  EXPECT_TRUE(b->Complete());
  EXPECT_EQ(FileSizeOf(settings.TargetFile), b->ViewerSize() + b->ArchiveSize());
  std::vector<std::string> kept;
  // The user's file waits as INKFORGE.IFX inside a folder whose name starts with .inkforge-kept-.
  // Exactly one such file must exist, and the message names its full path.
  for (const auto& name : dir.List())
    if (name.find("/.inkforge-kept-") != std::string::npos && name.find("/INKFORGE.IFX") != std::string::npos)
      kept.push_back(name);
  ASSERT_EQ(kept.size(), 1u) << message;
  EXPECT_EQ(dir.Read(kept[0]), "the user's own");
  EXPECT_EQ(message, "The Inkfolio was written, but your own file could not be put back; it is kept as " +
                         (dir / kept[0]) + ".");
  // Both the script and the temporary archive are gone.
  EXPECT_FALSE(FileExists(pages + "/INKFORGE.IFX")) << "the script stayed";
  EXPECT_FALSE(FileExists(dir / "out/KTEMP.ZIP"));
}

}  // namespace
