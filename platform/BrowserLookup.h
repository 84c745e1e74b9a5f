// The user's web browser, looked up in the freedesktop MIME associations: for each web-page
// extension its MIME type, the application associated with that type in mimeapps.list, and
// that application's Exec command from its desktop entry.
#pragma once
#include <string>
#include <vector>

// The XDG base folders that the lookup reads, most important first.
struct TXdgDirs {
  std::string ConfigHome;               // $XDG_CONFIG_HOME or ~/.config
  std::vector<std::string> ConfigDirs;  // $XDG_CONFIG_DIRS or /etc/xdg
  std::string DataHome;                 // $XDG_DATA_HOME or ~/.local/share
  std::vector<std::string> DataDirs;    // $XDG_DATA_DIRS or /usr/local/share:/usr/share
  std::vector<std::string> CurrentDesktops;  // $XDG_CURRENT_DESKTOP, lower-cased, ":"-split
  // The folders of the running environment.
  static TXdgDirs FromEnvironment();
};

// Extensions tried in order, each with its MIME type ("class name").
const std::vector<std::string>& BrowserExtensions();
// The MIME type of an extension (".htm"), from the shared MIME globs of the data folders,
// else the built-in table; "" when unknown.
std::string MimeTypeOfExtension(const TXdgDirs& dirs, const std::string& ext);

// The command of the application that opens a MIME type: first the default application
// ([Default Applications]), then the applications otherwise associated with it ([Added
// Associations] and the desktop entries' MimeType lists); the first desktop entry found with a
// non-empty Exec command gives the result, cleaned by CleanBrowserCommand; "" when none.
std::string FindMimeApplication(const TXdgDirs& dirs, const std::string& mime);

// For each extension in order: first the default application of its MIME type
// ([Default Applications]), then the applications otherwise associated with it ([Added
// Associations] and the desktop entries' MimeType lists); the first desktop entry found with
// a non-empty Exec command gives the result, cleaned by CleanBrowserCommand. Returns the empty
// text when no extension gives a command. The Exec value's escapes are already expanded.
std::string FindBrowser(const TXdgDirs& dirs);
inline std::string FindBrowser() { return FindBrowser(TXdgDirs::FromEnvironment()); }

// The browser FindBrowser finds, and whether it runs in a sandbox with a private /tmp (a snap
// or a Flatpak: its desktop entry has X-SnapInstanceName or X-Flatpak, or its Exec goes
// through /snap/bin/ or "flatpak run"), so that it cannot read files of ours in /tmp.
struct TBrowserCommand {
  std::string Command;     // cleaned, "" when none was found
  bool Sandboxed = false;
};
TBrowserCommand FindBrowserCommand(const TXdgDirs& dirs);

// Removes every "%" with the character after it, looking again at the same position; the
// last character is never examined, so a final "%" stays. Stops at a NUL byte.
std::string CleanBrowserCommand(const std::string& command);

// Program and arguments of a cleaned browser command, split by the Exec quoting rules.
// Empty words (left by a removed field code in quotes) are dropped. False when the command
// is malformed or empty.
bool SplitBrowserCommand(const std::string& command, std::string& program,
                         std::vector<std::string>& arguments);

// The path of a desktop entry file by its id ("firefox-esr.desktop"), searched in the
// applications folders of the data folders; "" when none exists.
std::string FindDesktopFile(const TXdgDirs& dirs, const std::string& id);
