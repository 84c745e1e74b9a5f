// Browser lookup over mimeapps.list, the shared MIME globs and desktop entries.
#include "platform/BrowserLookup.h"

#include <algorithm>
#include <cstdlib>
#include <set>

#include "base/FileSystem.h"
#include "base/Paths.h"
#include "base/Streams.h"
#include "platform/DesktopEntry.h"

namespace {

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

std::vector<std::string> SplitColon(const std::string& s) {
  std::vector<std::string> out;
  size_t pos = 0;
  while (pos <= s.size()) {
    size_t end = s.find(':', pos);
    if (end == std::string::npos) end = s.size();
    if (end > pos) out.push_back(s.substr(pos, end - pos));
    pos = end + 1;
  }
  return out;
}

std::string Join(const std::string& dir, const std::string& name) {
  return IncludeTrailingPathDelimiter(dir) + name;
}

// MIME types of the web-page extensions when the glob files do not name them.
const std::pair<const char*, const char*> kBuiltInTypes[] = {
    {".htm", "text/html"}, {".html", "text/html"}, {".shtml", "text/html"}, {".shtm", "text/html"}};

// The mimeapps.list files in order of precedence: desktop-specific lists before the plain
// one in each folder; config folders before the data folders' applications folders.
std::vector<std::string> MimeAppsLists(const TXdgDirs& dirs) {
  std::vector<std::string> folders;
  folders.push_back(dirs.ConfigHome);
  for (const auto& d : dirs.ConfigDirs) folders.push_back(d);
  folders.push_back(Join(dirs.DataHome, "applications"));
  for (const auto& d : dirs.DataDirs) folders.push_back(Join(d, "applications"));
  std::vector<std::string> files;
  for (const auto& f : folders) {
    if (f.empty() || f == "applications") continue;
    for (const auto& desktop : dirs.CurrentDesktops) files.push_back(Join(f, desktop + "-mimeapps.list"));
    files.push_back(Join(f, "mimeapps.list"));
  }
  return files;
}

std::vector<std::string> ApplicationFolders(const TXdgDirs& dirs) {
  std::vector<std::string> folders;
  if (!dirs.DataHome.empty()) folders.push_back(Join(dirs.DataHome, "applications"));
  for (const auto& d : dirs.DataDirs) folders.push_back(Join(d, "applications"));
  return folders;
}

// A program that starts its application in a sandbox: the word that follows must be "run".
const char* const kSandboxLaunchers[] = {"flatpak", "snap"};

// True when the Exec words start the application in a sandbox.
bool ExecIsSandboxed(const std::string& exec) {
  std::vector<std::string> words;
  if (!SplitExecCommand(exec, words)) return false;
  for (size_t i = 0; i < words.size(); ++i) {
    if (words[i].rfind("/snap/bin/", 0) == 0) return true;
    for (const char* launcher : kSandboxLaunchers)
      if (ExtractFileName(words[i]) == launcher && i + 1 < words.size() && words[i + 1] == "run") return true;
  }
  return false;
}

// The Exec command of a desktop entry that may be started ("" otherwise), and whether it
// starts a sandboxed application.
TBrowserCommand ExecOfDesktopFile(const std::string& path) {
  TKeyFile kf;
  if (!kf.LoadFromFile(path)) return {};
  const std::string group = "Desktop Entry";
  if (kf.Value(group, "Hidden") == "true") return {};
  std::string type = kf.Value(group, "Type");
  if (!type.empty() && type != "Application") return {};
  TBrowserCommand c;
  c.Command = UnescapeKeyValue(kf.Value(group, "Exec"));
  c.Sandboxed = kf.HasKey(group, "X-SnapInstanceName") || kf.HasKey(group, "X-Flatpak") ||
                ExecIsSandboxed(c.Command);
  return c;
}

// Applications named for a MIME type by the [Default Applications] groups (first choice) or
// by the [Added Associations] groups and the desktop entries' own MimeType lists (second
// choice); those listed under [Removed Associations] of a more important file are skipped.
std::vector<std::string> AssociatedApplications(const TXdgDirs& dirs, const std::string& mime,
                                                bool defaults) {
  std::vector<std::string> ids;
  std::set<std::string> removed;
  for (const auto& file : MimeAppsLists(dirs)) {
    TKeyFile kf;
    if (!kf.LoadFromFile(file)) continue;
    const char* group = defaults ? "Default Applications" : "Added Associations";
    for (const auto& id : SplitListValue(kf.Value(group, mime)))
      if (!removed.count(id)) ids.push_back(id);
    for (const auto& id : SplitListValue(kf.Value("Removed Associations", mime))) removed.insert(id);
  }
  if (!defaults) {
    // Desktop entries that declare the type themselves, in folder order.
    for (const auto& folder : ApplicationFolders(dirs)) {
      std::vector<TDirEntry> entries;
      if (!ListDirectory(folder, entries)) continue;
      std::sort(entries.begin(), entries.end(),
                [](const TDirEntry& a, const TDirEntry& b) { return a.Name < b.Name; });
      for (const auto& e : entries) {
        if (e.IsDirectory || ExtractFileExt(e.Name) != ".desktop" || removed.count(e.Name)) continue;
        TKeyFile kf;
        if (!kf.LoadFromFile(Join(folder, e.Name))) continue;
        auto types = SplitListValue(kf.Value("Desktop Entry", "MimeType"));
        if (std::find(types.begin(), types.end(), mime) != types.end()) ids.push_back(e.Name);
      }
    }
  }
  return ids;
}

}  // namespace

TXdgDirs TXdgDirs::FromEnvironment() {
  TXdgDirs d;
  std::string home = Env("HOME");
  d.ConfigHome = Env("XDG_CONFIG_HOME");
  if (d.ConfigHome.empty() && !home.empty()) d.ConfigHome = Join(home, ".config");
  d.ConfigDirs = SplitColon(Env("XDG_CONFIG_DIRS"));
  if (d.ConfigDirs.empty()) d.ConfigDirs = {"/etc/xdg"};
  d.DataHome = Env("XDG_DATA_HOME");
  if (d.DataHome.empty() && !home.empty()) d.DataHome = Join(home, ".local/share");
  d.DataDirs = SplitColon(Env("XDG_DATA_DIRS"));
  if (d.DataDirs.empty()) d.DataDirs = {"/usr/local/share", "/usr/share"};
  for (const auto& desktop : SplitColon(Env("XDG_CURRENT_DESKTOP")))
    d.CurrentDesktops.push_back(LowerCase(desktop));
  return d;
}

const std::vector<std::string>& BrowserExtensions() {
  static const std::vector<std::string> kExtensions = {".htm", ".html", ".shtml", ".shtm"};
  return kExtensions;
}

std::string MimeTypeOfExtension(const TXdgDirs& dirs, const std::string& ext) {
  // globs2 lines are "weight:type:glob"; the heaviest match of the most important folder wins.
  std::vector<std::string> folders;
  if (!dirs.DataHome.empty()) folders.push_back(dirs.DataHome);
  for (const auto& d : dirs.DataDirs) folders.push_back(d);
  const std::string glob = "*" + ext;
  for (const auto& folder : folders) {
    std::vector<uint8_t> bytes;
    try {
      bytes = ReadFileBytes(Join(folder, "mime/globs2"));
    } catch (const std::exception&) {
      continue;
    }
    std::string text(bytes.begin(), bytes.end()), best;
    int bestWeight = -1;
    size_t pos = 0;
    while (pos < text.size()) {
      size_t end = text.find('\n', pos);
      if (end == std::string::npos) end = text.size();
      std::string line = text.substr(pos, end - pos);
      pos = end + 1;
      if (line.empty() || line[0] == '#') continue;
      size_t c1 = line.find(':'), c2 = line.find(':', c1 + 1);
      if (c1 == std::string::npos || c2 == std::string::npos) continue;
      size_t c3 = line.find(':', c2 + 1);
      std::string pattern = line.substr(c2 + 1, c3 == std::string::npos ? std::string::npos : c3 - c2 - 1);
      if (LowerCase(pattern) != glob) continue;
      int weight = std::atoi(line.substr(0, c1).c_str());
      if (weight > bestWeight) {
        bestWeight = weight;
        best = line.substr(c1 + 1, c2 - c1 - 1);
      }
    }
    if (!best.empty()) return best;
  }
  for (const auto& t : kBuiltInTypes)
    if (ext == t.first) return t.second;
  return "";
}

std::string FindDesktopFile(const TXdgDirs& dirs, const std::string& id) {
  if (id.empty() || id.find('/') != std::string::npos) return "";
  for (const auto& folder : ApplicationFolders(dirs)) {
    std::string path = Join(folder, id);
    if (FileExists(path)) return path;
    // An id "vendor-app.desktop" may stand for the file vendor/app.desktop.
    std::string sub = id;
    for (size_t dash = sub.find('-'); dash != std::string::npos; dash = sub.find('-', dash + 1)) {
      std::string candidate = sub;
      candidate[dash] = '/';
      if (FileExists(Join(folder, candidate))) return Join(folder, candidate);
    }
  }
  return "";
}

// The first application of a MIME type, with its Exec command cleaned: the default ones first,
// then the others associated with it.
static TBrowserCommand MimeApplication(const TXdgDirs& dirs, const std::string& mime) {
  for (bool defaults : {true, false}) {
    for (const auto& id : AssociatedApplications(dirs, mime, defaults)) {
      std::string path = FindDesktopFile(dirs, id);
      if (path.empty()) continue;
      TBrowserCommand found = ExecOfDesktopFile(path);
      if (found.Command.empty()) continue;
      found.Command = CleanBrowserCommand(found.Command);
      return found;
    }
  }
  return {};
}

std::string FindMimeApplication(const TXdgDirs& dirs, const std::string& mime) {
  return MimeApplication(dirs, mime).Command;
}

std::string FindBrowser(const TXdgDirs& dirs) { return FindBrowserCommand(dirs).Command; }

TBrowserCommand FindBrowserCommand(const TXdgDirs& dirs) {
  for (const auto& ext : BrowserExtensions()) {
    std::string mime = MimeTypeOfExtension(dirs, ext);
    if (mime.empty()) continue;
    TBrowserCommand found = MimeApplication(dirs, mime);
    if (!found.Command.empty()) return found;
  }
  return {};
}

std::string CleanBrowserCommand(const std::string& command) {
  std::string s = command.substr(0, command.find('\0'));
  size_t i = 0;
  while (i + 1 < s.size()) {
    if (s[i] == '%')
      s.erase(i, 2);
    else
      ++i;
  }
  return s;
}

bool SplitBrowserCommand(const std::string& command, std::string& program,
                         std::vector<std::string>& arguments) {
  std::vector<std::string> words;
  program.clear();
  arguments.clear();
  if (!SplitExecCommand(command, words)) return false;
  words.erase(std::remove(words.begin(), words.end(), std::string()), words.end());
  if (words.empty()) return false;
  program = words[0];
  arguments.assign(words.begin() + 1, words.end());
  return true;
}
