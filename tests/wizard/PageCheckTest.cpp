// Protects the page check: on a site with one planted fault of every kind it reports each
// fault once, with its line and reason, and nothing that works (remote addresses, fragments,
// data:, encoded names that exist); what is packed with and without sub-folders; <base>;
// page encodings; and failures reported as failures.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

#include "base/Cp1252.h"
#include "tests/support/FaultInjector.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TempDir.h"
#include "wizard/HtmlRefs.h"
#include "wizard/PageCheck.h"
#include "wizard/PageText.h"

namespace {

using TLines = std::vector<std::string>;

// The problems as lines; pages read on one thread and on several must give the same.
TLines Check(const std::string& folder, bool subFolders) {
  // Holds the lines of the one-thread pass; the four-thread pass is compared with them and they
  // are what the function returns.
  TLines first;
  // One thread must come first, so that `first` is filled before the four-thread pass is compared
  // with it; in the other order the comparison would be against an empty list.
  for (int workers : {1, 4}) {
    // A new check object for each pass, so the second run starts from nothing the first left
    // behind.
    TPageCheck check(folder, subFolders);
    check.Workers = workers;
    TLines lines;
    // FormatProblem gives each problem the "page:line: reference: reason" form that the expected
    // lists below spell out.
    for (const TPageProblem& p : check.Run()) lines.push_back(FormatProblem(p));
    if (workers == 1) first = lines;
    else EXPECT_EQ(lines, first) << "pages read on " << workers << " threads";
  }
  return first;
}

// Builds UTF-16 little-endian text from plain ASCII: the FF FE byte order mark, then each byte
// followed by a zero byte, so "<p" becomes FF FE 3C 00 70 00. It holds only for 7-bit input.
std::string Utf16Le(const std::string& ascii) {
  std::string out = "\xFF\xFE";
  for (char c : ascii) out += std::string{c, '\0'};
  return out;
}

// Plants one page folder, "site", with one fault of every kind, beside files that lie just outside
// it.
class PageCheck : public ::testing::Test {
protected:
  void SetUp() override {
    dir.Write("site/index.html",
              "<!DOCTYPE html>\n"
              "<html><head><link rel=\"stylesheet\" href=\"style.css\">\n"
              "<style>/* url(commented-out.png) */ body { background: url(\"photo.jpg\") }</style>\n"
              "</head><body>\n"
              "<img src=\"images/logo.png\">\n"
              "<img src=\"missing.png\">\n"
              "<a href=\"../outside.html\">out</a>\n"
              "<img src=\"Photo.JPG\">\n"
              "<img src=\"/abs/a.png\">\n"
              "<a href=\"file:///home/me/site/index.html\">f</a>\n"
              "<img src=\"C:\\site\\a.png\"> <img src=\"images\\logo.png\">\n"
              "<a href=\"http://example.com/x.png\">r</a> <a href=\"https://e.com/\"></a> <a href=\"mailto:a@b.c\"></a>\n"
              "<img src=\"data:image/png;base64,AAAA\"> <a href=\"javascript:void(0)\"></a> "
              "<script src=\"//cdn.example.com/j.js\"></script>\n"
              "<a href=\"#top\">t</a> <a href=\"page2.html#sec\">p</a> <a href=\"page2.html?x=1#y\">q</a> <a href=\"\">s</a>\n"
              "<a href=\"my%20page.html\">m</a> <a href=\"caf%C3%A9.html\">c</a> <a href=\"a&amp;b.html\">amp</a>\n"
              "<img srcset=\"photo.jpg 1x, photo.jpg 2x\" src=\"photo.jpg\"> <div style=\"background:url(photo.jpg)\"></div>\n"
              "<a href=\"./page2.html\">.</a> <a href=\"images/../page2.html\">..</a> <a href=\".\">folder</a>\n"
              "<img src=\"images/.secret.png\">\n"
              "<img src=\".hidden/x.png\">\n"
              "<img src=\"images/out.png\">\n"
              "<img src=\"images/Logo.png\">\n"
              "<a href=\"images/\">pictures</a>\n"
              "</body></html>\n");
    dir.Write("site/style.css",
              "body { background: url(photo.jpg); }\n"
              "/* url(gone.gif) */\n"
              ".a { background: url('gone.gif') }\n"
              "@import \"print.css\";\n"
              ".b { background: url(images/logo.png) }\n");
    // A page one folder down: its "../" references resolve from images/, and it is read only when
    // sub-folders are checked.
    dir.Write("site/images/gallery.html",
              "<a href=\"../index.html\">home</a> <img src=\"logo.png\">\n"
              "<img src=\"../missing.png\"> <img src=\"../../outside.html\">\n");
    // Single-byte text, where E9 is é: the link resolves to the UTF-8 named café.html and is not
    // reported, while the image is reported under a UTF-8 name, so page text is decoded before
    // names are compared.
    dir.Write("site/latin.htm", "<a href=\"caf\xE9.html\">c</a>\n<img src=\"\xE9t\xE9.png\">\n");
    dir.Write("site/wide.htm", Utf16Le("<p>\n<img src=\"gone16.png\">"));
    // All planted files are empty; outside.html and outside.png lie beside the page folder, not in
    // it.
    for (const char* name : {"site/images/logo.png", "site/photo.jpg", "site/page2.html", "site/my page.html",
                             "site/caf\xC3\xA9.html", "site/a&b.html", "site/images/.secret.png",
                             "site/.hidden/x.png", "outside.html", "outside.png"})
      dir.Write(name, "");
    // A link inside images/ whose end lies outside the page folder.
    std::filesystem::create_symlink("../../outside.png", dir / "site/images/out.png");
  }
  TTempDir dir;
};

// Without sub-folders, any reference into a sub-folder is reported as not packed, ahead of every
// other reason: images/Logo.png gets that reason rather than the letter-case one.
TEST_F(PageCheck, ReportsEachPlantedFaultOnceWithoutSubFolders) {
  TLines expected = {
      "index.html:5: images/logo.png: lies in a sub-folder that is not packed",
      "index.html:6: missing.png: missing",
      "index.html:7: ../outside.html: outside the page folder",
      "index.html:8: Photo.JPG: exists only in another letter case (photo.jpg)",
      "index.html:9: /abs/a.png: absolute path",
      "index.html:10: file:///home/me/site/index.html: file:// address",
      "index.html:11: C:\\site\\a.png: Windows drive or backslash path",
      "index.html:11: images\\logo.png: Windows drive or backslash path",
      "index.html:18: images/.secret.png: lies in a sub-folder that is not packed",
      "index.html:19: .hidden/x.png: lies in a sub-folder that is not packed",
      "index.html:20: images/out.png: lies in a sub-folder that is not packed",
      "index.html:21: images/Logo.png: lies in a sub-folder that is not packed",
      "index.html:22: images/: lies in a sub-folder that is not packed",
      "latin.htm:2: \xC3\xA9t\xC3\xA9.png: missing",
      "style.css:3: gone.gif: missing",
      "style.css:4: print.css: missing",
      "style.css:5: images/logo.png: lies in a sub-folder that is not packed",
      "wide.htm:2: gone16.png: missing",
  };
  // Each expected line appears once, although photo.jpg and images/logo.png are referenced several
  // times.
  EXPECT_EQ(Check(dir / "site", false), expected);
}

TEST_F(PageCheck, ReportsEachPlantedFaultOnceWithSubFolders) {
  TLines expected = {
      "images/gallery.html:2: ../missing.png: missing",
      "images/gallery.html:2: ../../outside.html: outside the page folder",
      "index.html:6: missing.png: missing",
      "index.html:7: ../outside.html: outside the page folder",
      "index.html:8: Photo.JPG: exists only in another letter case (photo.jpg)",
      "index.html:9: /abs/a.png: absolute path",
      "index.html:10: file:///home/me/site/index.html: file:// address",
      "index.html:11: C:\\site\\a.png: Windows drive or backslash path",
      "index.html:11: images\\logo.png: Windows drive or backslash path",
      "index.html:18: images/.secret.png: hidden file, not packed",
      "index.html:19: .hidden/x.png: lies in a sub-folder that is not packed",
      "index.html:20: images/out.png: outside the page folder",
      "index.html:21: images/Logo.png: exists only in another letter case (images/logo.png)",
      "latin.htm:2: \xC3\xA9t\xC3\xA9.png: missing",
      "style.css:3: gone.gif: missing",
      "style.css:4: print.css: missing",
      "wide.htm:2: gone16.png: missing",
  };
  // The page folder given with a trailing "/" is the same folder.
  EXPECT_EQ(Check(dir / "site/", true), expected);
}

// Compares the set the check takes as packed with what the archive writer gathers.
TEST_F(PageCheck, PacksWhatTheArchiveWriterGathers) {
  // The dot file is packed at the top level but is missing from the nested set.
  dir.Write("site/.htaccess", "");
  dir.Write("site/deep/a/b.txt", "");
  // A link leaving the folder is absent from both sets.
  std::filesystem::create_symlink("../outside.png", dir / "site/link-out.png");
  // A link to a file inside the folder is packed under the link's own name when sub-folders are
  // on.
  std::filesystem::create_symlink("../photo.jpg", dir / "site/images/link-in.jpg");
  // A link back to the page folder; its deep/loop entry is not followed.
  std::filesystem::create_symlink("..", dir / "site/deep/loop");
  // A broken link is absent from both sets.
  std::filesystem::create_symlink("nothing", dir / "site/broken.png");

  // Only files at the top level of the folder: no sub-folder entry and no link leading out.
  std::set<std::string> flat = {".htaccess", "a&b.html", "caf\xC3\xA9.html", "index.html", "latin.htm",
                                "my page.html", "page2.html", "photo.jpg", "style.css", "wide.htm"};
  // A link leading out of the page folder is never packed, with or without sub-folders.
  EXPECT_EQ(TPageCheck(dir / "site", false).PackedFiles(), flat);

  // Hidden files, hidden folders and the two links from the fixture that lead out are missing here
  // too.
  std::set<std::string> nested = {"a&b.html", "caf\xC3\xA9.html", "deep/a/b.txt", "images/gallery.html",
                                  "images/link-in.jpg", "images/logo.png", "index.html", "latin.htm",
                                  "my page.html", "page2.html", "photo.jpg", "style.css", "wide.htm"};
  // A link back to a folder being searched is not entered, as the writer does not.
  EXPECT_EQ(TPageCheck(dir / "site", true).PackedFiles(), nested);
}

// Each case puts one page, b.html, at the root with images/logo.png and images/gallery.html beside
// it.
TEST_F(PageCheck, BaseMovesTheOtherAddresses) {
  struct Case {
    const char* name;
    std::string page;
    TLines expected;
  } cases[] = {
      {"a local folder", "<base href=\"images/\"><img src=\"logo.png\"><img src=\"gone.png\">",
       {"b.html:1: gone.png: missing"}},
      {"a page in a folder", "<base href=\"images/gallery.html\"><img src=\"logo.png\">", {}},
      {"a remote site", "<base href=\"https://example.com/\"><img src=\"gone.png\"><img src=\"/x.png\">", {}},
      {"a remote site, a file: address still told",
       "<base href=\"https://example.com/\"><img src=\"file:///x.png\">", {"b.html:1: file:///x.png: file:// address"}},
      {"the root", "<base href=\"/\">\n<img src=\"gone.png\"><img src=\"C:/x.png\">",
       {"b.html:1: /: absolute path", "b.html:2: C:/x.png: Windows drive or backslash path"}},
      {"outside", "<base href=\"../../\"><img src=\"gone.png\">", {"b.html:1: ../../: outside the page folder"}},
      {"only a fragment", "<base href=\"#x\"><img src=\"gone.png\">", {"b.html:1: gone.png: missing"}},
  };
  // A fresh folder per case, so the pages of one case never satisfy another case's references.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TTempDir site;
    site.Write("b.html", c.page);
    site.Write("images/logo.png", "");
    site.Write("images/gallery.html", "");
    // Sub-folders are on, so files under images/ count as packed and resolve through the base.
    EXPECT_EQ(Check(site.Path(), true), c.expected);
  }
}

// Trailing spaces and a newline are dropped, %20 is decoded, a query and fragment are cut, a bad
// escape such as "100%" stays as written, and a colon after "./" is no scheme.
TEST(PageCheckClassify, TakesAddressesAsABrowserDoes) {
  struct Case {
    const char* ref;
    TRefClass::TKind kind;
    std::string path;
    TRefProblem reason;
  } cases[] = {
      {"", TRefClass::Ignored, "", TRefProblem::Missing},
      {"  #top", TRefClass::Ignored, "", TRefProblem::Missing},
      {"?q=1", TRefClass::Ignored, "", TRefProblem::Missing},
      {"http://example.com/a.png", TRefClass::Remote, "", TRefProblem::Missing},
      {"HTTPS://example.com/", TRefClass::Remote, "", TRefProblem::Missing},
      {"mailto:me@example.com", TRefClass::Remote, "", TRefProblem::Missing},
      {"data:text/plain,a\\b", TRefClass::Remote, "", TRefProblem::Missing},
      {"javascript:go('a\\\\b')", TRefClass::Remote, "", TRefProblem::Missing},
      {"tel:+331", TRefClass::Remote, "", TRefProblem::Missing},
      {"//cdn.example.com/x.js", TRefClass::Remote, "", TRefProblem::Missing},
      {"a.png", TRefClass::Local, "a.png", TRefProblem::Missing},
      {" sub/a%20b.png?v=2#x ", TRefClass::Local, "sub/a b.png", TRefProblem::Missing},
      {"100%.png", TRefClass::Local, "100%.png", TRefProblem::Missing},
      {"a\n.png", TRefClass::Local, "a.png", TRefProblem::Missing},
      {"a.png#x\\y", TRefClass::Local, "a.png", TRefProblem::Missing},
      {"./x:y.png", TRefClass::Local, "./x:y.png", TRefProblem::Missing},
      {"/a.png", TRefClass::Wrong, "", TRefProblem::Absolute},
      {"file:///C:/a.png", TRefClass::Wrong, "", TRefProblem::FileUrl},
      {"FILE:/home/a.png", TRefClass::Wrong, "", TRefProblem::FileUrl},
      {"C:\\a.png", TRefClass::Wrong, "", TRefProblem::WindowsPath},
      {"d:/a.png", TRefClass::Wrong, "", TRefProblem::WindowsPath},
      {"c|/a.png", TRefClass::Wrong, "", TRefProblem::WindowsPath},
      {"images\\a.png", TRefClass::Wrong, "", TRefProblem::WindowsPath},
      {"\\\\server\\share\\a.png", TRefClass::Wrong, "", TRefProblem::WindowsPath},
  };
  // Path is compared only for Local results and Reason only for Wrong ones; the other fields of a
  // row are not looked at.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ref);
    TRefClass r = ClassifyReference(c.ref);
    EXPECT_EQ(r.Kind, c.kind);
    if (c.kind == TRefClass::Local) {
      EXPECT_EQ(r.Path, c.path);
    }
    if (c.kind == TRefClass::Wrong) {
      EXPECT_EQ(r.Reason, c.reason);
    }
  }
}

// Valid UTF-8 is kept and a UTF-8 BOM dropped; other bytes are read as CP1252, where 80 is the
// euro sign.
TEST(PageCheckText, DecodesThePageEncodings) {
  EXPECT_EQ(PageTextToUtf8("caf\xC3\xA9"), "caf\xC3\xA9");
  EXPECT_EQ(PageTextToUtf8("\xEF\xBB\xBF" "a"), "a");
  EXPECT_EQ(PageTextToUtf8("caf\xE9 \x80"), "caf\xC3\xA9 \xE2\x82\xAC");
  // UTF-16 LE: D83D followed by DE00 is a surrogate pair for U+1F600. The length is given because
  // the text holds zero bytes.
  EXPECT_EQ(PageTextToUtf8(std::string("\xFF\xFE" "a\0\xE9\0=\xD8\x00\xDE\x0A\0", 12)), "a\xC3\xA9\xF0\x9F\x98\x80\n");
  // UTF-16 BE ending on a lone high surrogate yields U+FFFD.
  EXPECT_EQ(PageTextToUtf8(std::string("\xFE\xFF\0a\xD8\x00", 6)), "a\xEF\xBF\xBD");
  // A byte order mark followed by a single odd byte gives one U+FFFD and no "a".
  EXPECT_EQ(PageTextToUtf8("\xFF\xFE" "a"), "\xEF\xBF\xBD");
}

TEST_F(PageCheck, FailuresAreReportedAsFailures) {
  // A page that cannot be read stops the check with its name, also when pages are read on
  // several threads (the failure is met in page order).
  for (int workers : {1, 4}) {
    SCOPED_TRACE(workers);
    TFaultInjector faults;
    // Injects EIO into a read of style.css. With four workers other pages may be read first, yet
    // the error reported is still this one.
    faults.FailNth(TFileOp::Read, 1, EIO, "style.css");
    TPageCheck check(dir / "site", false);
    check.Workers = workers;
    try {
      check.Run();
      FAIL() << "a read error passed";
    } catch (const EPageCheckError& e) {
      EXPECT_EQ(std::string(e.what()).rfind("Cannot check the page style.css: ", 0), 0u) << e.what();
    }
  }
  // A page folder that cannot be listed is no empty folder.
  try {
    TPageCheck(dir / "none", false).Run();
    FAIL() << "a missing folder passed";
  } catch (const EPageCheckError& e) {
    // A folder that cannot be listed throws with this exact text instead of giving an empty
    // result.
    EXPECT_EQ(std::string(e.what()), "Cannot list the page folder " + dir / "none");
  }
  // The progress can stop the check, and sees every page.
  TPageCheck check(dir / "site", true);
  std::vector<size_t> seen;
  // Progress is reported once before the first page (done = 0) and once after each page, always
  // with the same total.
  check.OnProgress = [&](size_t done, size_t total) {
    seen.push_back(done);
    EXPECT_EQ(total, 9u);
  };
  check.Run();
  EXPECT_EQ(seen, (std::vector<size_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
  EXPECT_EQ(check.PagesRead(), 9u);
  // An exception thrown from the callback leaves Run unchanged, on one thread and on several.
  check.OnProgress = [](size_t done, size_t) {
    if (done == 2) throw EUserCanceled("stop");
  };
  for (int workers : {1, 4}) {
    check.Workers = workers;
    EXPECT_THROW(check.Run(), EUserCanceled);
  }
}

// A folder with no page or style sheet among its files has nothing to check, on any number of
// threads.
TEST(PageCheckNoPages, FindsNothing) {
  TTempDir dir;
  dir.Write("site/a.png", "");
  // Zero workers is accepted as well.
  for (int workers : {0, 1, 4}) {
    TPageCheck check(dir / "site", false);
    check.Workers = workers;
    EXPECT_TRUE(check.Run().empty());
    EXPECT_EQ(check.PagesRead(), 0u);
  }
}

// However deeply a page nests its elements, its references are checked.
TEST(PageCheckDeepPage, ChecksItsReferences) {
  TTempDir site;
  std::string deep = "<p>\n";
  for (int i = 0; i < 200000; ++i) deep += "<div>";
  site.Write("deep.html", deep + "\n<img src=a.png>");
  EXPECT_EQ(Check(site.Path(), false), TLines{"deep.html:3: a.png: missing"});
}

}  // namespace

namespace {
// The wizard's question: none for a clean folder; otherwise one list of every problem, whose
// answer decides; a page that cannot be read is listed too.
TEST(ConfirmPageCheck, AsksOnlyWhenThereAreProblems) {
  TTempDir dir;
  dir.Write("clean/index.htm", "<a href=\"index.htm\">me</a><a href=\"https://example.com/\">x</a>");
  TScriptedDialogs none;
  // A link to the page itself and a remote link are no problems, so no dialog is shown and the
  // answer is yes.
  EXPECT_TRUE(ConfirmPageCheck(dir / "clean", false, none));
  EXPECT_TRUE(none.Shown.empty());

  dir.Write("bad/index.htm", "<img src=\"a.png\">\n<img src=\"/b.png\">");
  for (bool anyway : {true, false}) {
    TScriptedDialogs d;
    // The scripted answer decides the result: Yes gives true, No gives false.
    d.Answers.push_back(anyway ? TScriptedDialogs::Yes() : TScriptedDialogs::No());
    EXPECT_EQ(ConfirmPageCheck(dir / "bad", false, d), anyway);
    ASSERT_EQ(d.Shown.size(), 1u);
    EXPECT_EQ(d.Shown[0].Caption, "Check of the pages");
    EXPECT_EQ(d.Shown[0].Text,
              "The check of the pages found 2 problems: references that will not work inside the Inkfolio.");
    // The problem lines come first, followed by the two choices.
    EXPECT_EQ(d.Shown[0].Lines, (TLines{"index.htm:1: a.png: missing", "index.htm:2: /b.png: absolute path",
                                        "Create anyway", "Back"}));
  }

  dir.Write("unreadable/index.htm", "<p>");
  chmod((dir / "unreadable/index.htm").c_str(), 0);
  // Run only where the permission really blocks the read, which it does not for root.
  if (access((dir / "unreadable/index.htm").c_str(), R_OK) != 0) {  // root reads anything
    TScriptedDialogs d;
    d.Answers.push_back(TScriptedDialogs::No());
    EXPECT_FALSE(ConfirmPageCheck(dir / "unreadable", false, d));
    ASSERT_EQ(d.Shown.size(), 1u);
    // The unreadable page is named in the first line of the list.
    EXPECT_NE(d.Shown[0].Lines[0].find("index.htm"), std::string::npos);
  }
}
}  // namespace
