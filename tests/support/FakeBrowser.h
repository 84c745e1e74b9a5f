// A fake web browser registered through a temporary XDG config/data home: a shell script that
// records its arguments and the files beside the page it was given, then waits or exits. Given
// an http address, it fetches the page (Fetched) and tries the server with what a hostile page
// would send (Probes).
#pragma once
#include <string>
#include <sys/stat.h>

#include "platform/BrowserLookup.h"
#include "tests/support/TempDir.h"

class TFakeBrowser {
public:
  // sleepSeconds: how long the browser "runs" before it ends. exec: the Exec line's
  // arguments after the program.
  // extraEntry: more lines of the desktop entry ("X-Flatpak=org.example.Browser\n").
  explicit TFakeBrowser(double sleepSeconds = 0, const std::string& execArgs = "--new-window %u",
                        const std::string& extraEntry = "") {
    const std::string script = FHome / "bin/fake browser";
    FHome.Write("bin/fake browser",
                "#!/bin/sh\n"
                "rec='" + FHome.Path() + "'\n"
                "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$rec/args.tmp\"\n"
                "last=''; for a in \"$@\"; do last=\"$a\"; done\n"
                "p=\"${last#file://}\"\n"
                "ls -A \"$(dirname \"$p\")\" > \"$rec/seen.tmp\" 2>/dev/null\n"
                "case \"$last\" in http://*)\n"
                "  base=\"${last%/*}\"; origin=\"${base%/*}\"; name=\"${last##*/}\"\n"
                "  curl -s -o \"$rec/fetched\" \"$last\"\n"
                "  { curl -s -o /dev/null -w '%{http_code}\\n' \"$origin/$name\"\n"
                "    curl -s -o /dev/null -w '%{http_code}\\n' -H 'Host: evil.example' \"$last\"\n"
                "    curl -s -o /dev/null -w '%{http_code}\\n' --path-as-is \"$base/../$name\"\n"
                "  } > \"$rec/probes\"\n"
                "  echo \"$origin\" > \"$rec/origin\";;\n"
                "esac\n"
                "mv \"$rec/seen.tmp\" \"$rec/seen\"; mv \"$rec/args.tmp\" \"$rec/args\"\n"
                "sleep " + std::to_string(sleepSeconds) + "\n");
    chmod(script.c_str(), 0755);
    FHome.Write("config/mimeapps.list", "[Default Applications]\ntext/html=fakebrowser.desktop;\n");
    FHome.Write("data/applications/fakebrowser.desktop",
                "[Desktop Entry]\nType=Application\nName=Fake\nExec=\"" + script + "\" " + execArgs + "\n" + extraEntry);
  }
  TXdgDirs Dirs() const {
    TXdgDirs d;
    d.ConfigHome = FHome / "config";
    d.ConfigDirs = {FHome / "none"};
    d.DataHome = FHome / "data";
    d.DataDirs = {FHome / "none"};
    return d;
  }
  // Sets the XDG variables of this process (for programs started from it).
  void Export() const {
    setenv("XDG_CONFIG_HOME", (FHome / "config").c_str(), 1);
    setenv("XDG_CONFIG_DIRS", (FHome / "none").c_str(), 1);
    setenv("XDG_DATA_HOME", (FHome / "data").c_str(), 1);
    setenv("XDG_DATA_DIRS", (FHome / "none").c_str(), 1);
  }
  bool Ran() const { return !FHome.Read("args").empty(); }
  std::string Args() const { return FHome.Read("args"); }   // one per line
  std::string Seen() const { return FHome.Read("seen"); }   // ls -A of the page's folder
  std::string Fetched() const { return FHome.Read("fetched"); }  // the page fetched over http
  // Statuses of requests without the token, with another Host, and with "..", one per line.
  std::string Probes() const { return FHome.Read("probes"); }
  std::string Origin() const { return FHome.Read("origin"); }    // http://127.0.0.1:PORT
  const TTempDir& Home() const { return FHome; }

private:
  TTempDir FHome;
};
