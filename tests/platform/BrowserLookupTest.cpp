// Protects the browser lookup: which association wins, the cleaning of field codes and the
// splitting of Exec commands.
#include "platform/BrowserLookup.h"
#include "platform/DesktopEntry.h"

#include <gtest/gtest.h>

#include "tests/support/TempDir.h"

namespace {

// Each fixture owns a fresh temporary folder, and Dirs maps every XDG role to a sub-folder of it,
// so a case path such as "config/mimeapps.list" lands in ConfigHome and "share2/..." in the second
// data folder.
struct TXdgFixture {
  TTempDir tmp;
  TXdgDirs Dirs() const {
    TXdgDirs d;
    d.ConfigHome = tmp / "config";
    d.ConfigDirs = {tmp / "etcxdg"};
    d.DataHome = tmp / "data";
    d.DataDirs = {tmp / "share1", tmp / "share2"};
    return d;
  }
  // Writes a desktop entry under dataDir/applications/id with the group header, type and name
  // already in place; body supplies Exec and any further keys.
  void App(const std::string& dataDir, const std::string& id, const std::string& body) {
    tmp.Write(dataDir + "/applications/" + id, "[Desktop Entry]\nType=Application\nName=X\n" + body);
  }
};

// The expected string is the cleaned Exec value: field codes are removed but the spaces around
// them stay, so "webby --new %u" comes back as "webby --new ".
TEST(BrowserLookup, PicksTheFirstAssociationThatHasACommand) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> files;  // relative path, content
    std::string expected;
  };
  // Ends right after "Exec=", so whatever a case appends is the command itself, followed by any
  // extra keys on later lines.
  const std::string app = "[Desktop Entry]\nType=Application\nExec=";
  const Case cases[] = {
      {"default in config home",
       {{"config/mimeapps.list", "[Default Applications]\ntext/html=web.desktop\n"},
        {"share1/applications/web.desktop", app + "webby --new %u\n"}},
       "webby --new "},
      {"config home beats system data folders",
       {{"config/mimeapps.list", "[Default Applications]\ntext/html=mine.desktop;\n"},
        {"share1/applications/mimeapps.list", "[Default Applications]\ntext/html=sys.desktop\n"},
        {"share1/applications/mine.desktop", app + "mine %U\n"},
        {"share2/applications/sys.desktop", app + "sys %U\n"}},
       "mine "},
      {"missing default falls to the next listed one",
       {{"config/mimeapps.list", "[Default Applications]\ntext/html=gone.desktop;there.desktop\n"},
        {"data/applications/there.desktop", app + "there\n"}},
       "there"},
      {"no default: added association (second choice)",
       {{"etcxdg/mimeapps.list", "[Added Associations]\ntext/html=added.desktop;\n"},
        {"share2/applications/added.desktop", app + "added %f\n"}},
       "added "},
      {"no list at all: an entry declaring the type",
       {{"share1/applications/decl.desktop", app + "decl %u\nMimeType=text/plain;text/html;\n"}},
       "decl "},
      {"removed association is skipped",
       {{"config/mimeapps.list", "[Removed Associations]\ntext/html=decl.desktop;\n"},
        {"share1/applications/decl.desktop", app + "decl\nMimeType=text/html;\n"},
        {"share1/applications/other.desktop", app + "other\nMimeType=text/html;\n"}},
       "other"},
      {"hidden entry is skipped",
       {{"config/mimeapps.list", "[Default Applications]\ntext/html=h.desktop;v.desktop\n"},
        {"share1/applications/h.desktop", app + "hidden\nHidden=true\n"},
        {"share1/applications/v.desktop", app + "visible\n"}},
       "visible"},
      {".htm type without application, .html type with one",
       {{"share1/mime/globs2", "50:application/x-htm:*.htm\n50:text/html:*.html\n"},
        {"config/mimeapps.list", "[Default Applications]\ntext/html=web.desktop\n"},
        {"share1/applications/web.desktop", app + "webby\n"}},
       "webby"},
      {"escapes of the value are expanded",
       {{"config/mimeapps.list", "[Default Applications]\ntext/html=q.desktop\n"},
        {"share1/applications/q.desktop", app + "\"/opt/my browser/run\" \"%u\"\n"}},
       "\"/opt/my browser/run\" \"\""},
      {"vendor sub-folder id",
       {{"config/mimeapps.list", "[Default Applications]\ntext/html=acme-web.desktop\n"},
        {"share1/applications/acme/web.desktop", app + "acmeweb\n"}},
       "acmeweb"},
      {"nothing registered", {}, ""},
  };
  // A new fixture per case keeps the files of one case from deciding the next; "nothing
  // registered" writes no files and expects an empty command.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TXdgFixture fx;
    for (const auto& f : c.files) fx.tmp.Write(f.first, f.second);
    EXPECT_EQ(FindBrowser(fx.Dirs()), c.expected);
  }
}

// Each entry is found as the default for text/html; only the sandbox flag varies, set by the
// X-SnapInstanceName or X-Flatpak keys or by the shape of the command, while "flatpak --version"
// and a path merely containing "snap" stay plain.
TEST(BrowserLookup, SnapAndFlatpakBrowsersAreSandboxed) {
  struct Case {
    const char* name;
    std::string entry;
    bool sandboxed;
  };
  const Case cases[] = {
      {"plain browser", "Exec=/usr/bin/firefox-esr %u\n", false},
      {"snap by key", "Exec=firefox %u\nX-SnapInstanceName=firefox\n", true},
      {"snap by path",
       "Exec=env BAMF_DESKTOP_FILE_HINT=/var/lib/snapd/desktop/applications/firefox_firefox.desktop "
       "/snap/bin/firefox %u\n",
       true},
      {"flatpak by key", "Exec=firefox %u\nX-Flatpak=org.mozilla.firefox\n", true},
      {"flatpak run",
       "Exec=/usr/bin/flatpak run --branch=stable --arch=x86_64 --command=firefox --file-forwarding "
       "org.mozilla.firefox @@u %u @@\n",
       true},
      {"flatpak without run", "Exec=flatpak --version\n", false},
      {"a folder named snap", "Exec=/opt/snap/bin/browser %u\n", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TXdgFixture fx;
    fx.tmp.Write("config/mimeapps.list", "[Default Applications]\ntext/html=web.desktop\n");
    fx.App("share1", "web.desktop", c.entry);
    const TBrowserCommand found = FindBrowserCommand(fx.Dirs());
    // A command is found in every case, so a false Sandboxed means the entry was judged plain, not
    // that the lookup failed.
    EXPECT_FALSE(found.Command.empty());
    EXPECT_EQ(found.Sandboxed, c.sandboxed);
  }
  // With no files at all the command is empty and Sandboxed is false.
  TXdgFixture none;
  EXPECT_FALSE(FindBrowserCommand(none.Dirs()).Sandboxed);
}

TEST(BrowserLookup, ExtensionsAreTriedInOrder) {
  EXPECT_EQ(BrowserExtensions(), (std::vector<std::string>{".htm", ".html", ".shtml", ".shtm"}));
  TXdgFixture fx;
  // The weight decides between globs for the same pattern, not the line order: 60 beats 10
  // although it comes second.
  fx.tmp.Write("share1/mime/globs2", "10:text/x-low:*.htm\n60:text/x-high:*.htm\n");
  EXPECT_EQ(MimeTypeOfExtension(fx.Dirs(), ".htm"), "text/x-high");
  // No glob covers ".shtm", so the type comes from the built-in table.
  EXPECT_EQ(MimeTypeOfExtension(fx.Dirs(), ".shtm"), "text/html");  // built-in table
}

// A "%" and the character after it are dropped together; a "%" in the last position is kept; the
// result ends at an embedded NUL, so "ab\0%1" gives "ab" and not three bytes.
TEST(BrowserLookup, CleaningRemovesFieldCodes) {
  const std::pair<std::string, std::string> cases[] = {
      {"firefox %u", "firefox "},
      {"\"C:\\Browser\\b.exe\" \"%1\"", "\"C:\\Browser\\b.exe\" \"\""},
      {"run %f -x", "run  -x"},
      {"tail%", "tail%"},       // last character never examined
      {"%%u", "u"},             // "%%" removed, then position looked at again
      {"a%1%2b", "ab"},
      {std::string("ab\0%1", 5), "ab"},
      {"", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.first);
    EXPECT_EQ(CleanBrowserCommand(c.first), c.second);
  }
}

// Double quotes group a word and may start or end inside one, so pre"fix mid"post is a single
// word; inside quotes a backslash escapes '"' and '\'; an unclosed quote fails and leaves no
// words; an empty quoted pair is an empty word.
TEST(DesktopEntry, ExecCommandSplitsByQuotingRules) {
  struct Case {
    std::string command;
    bool ok;
    std::vector<std::string> words;
  };
  const Case cases[] = {
      {"firefox --new-window", true, {"firefox", "--new-window"}},
      {"  spaced\t out  ", true, {"spaced", "out"}},
      {"\"/opt/My Browser/run\" -a", true, {"/opt/My Browser/run", "-a"}},
      {"\"say \\\"hi\\\"\" \"back\\\\slash\"", true, {"say \"hi\"", "back\\slash"}},
      {"pre\"fix mid\"post", true, {"prefix midpost"}},
      {"x \"\"", true, {"x", ""}},
      {"\"open", false, {}},
      {"", true, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    std::vector<std::string> words;
    EXPECT_EQ(SplitExecCommand(c.command, words), c.ok);
    EXPECT_EQ(words, c.words);
  }
  // Unlike SplitExecCommand, empty arguments are dropped here: the quoted "" vanishes and only -x
  // remains.
  std::string program;
  std::vector<std::string> args;
  ASSERT_TRUE(SplitBrowserCommand("\"/opt/b r/run\" \"\" -x ", program, args));
  EXPECT_EQ(program, "/opt/b r/run");
  EXPECT_EQ(args, (std::vector<std::string>{"-x"}));
  // A command of blanks alone has no program and fails.
  EXPECT_FALSE(SplitBrowserCommand("  ", program, args));
}

TEST(DesktopEntry, KeyFileGroupsValuesAndLists) {
  TKeyFile kf;
  kf.SetText("# c\n[A]\nk=1\nk=2\n[Desktop Entry]\r\nExec = run\\sit\\\\ %u \r\n");
  EXPECT_EQ(kf.Value("A", "k"), "1");
  EXPECT_EQ(UnescapeKeyValue(kf.Value("Desktop Entry", "Exec")), "run it\\ %u");
  // An escaped semicolon stays inside its item, and empty items from ";;" are dropped.
  EXPECT_EQ(SplitListValue("a.desktop;b\\;c.desktop;;"),
            (std::vector<std::string>{"a.desktop", "b;c.desktop"}));
}

}  // namespace
