// The page check: which files will be packed, how a page's addresses are taken, and why a
// local address will not find its file inside the Inkfolio.
#include "wizard/PageCheck.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <thread>

#include "base/FileSystem.h"
#include "base/OrderedWork.h"
#include "base/Paths.h"
#include "base/Streams.h"
#include "base/Uri.h"
#include "zip/VCLZip.h"
#include "wizard/CssUrls.h"
#include "wizard/HtmlRefs.h"
#include "wizard/PageText.h"
#include "zip/DirSearch.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kCannotList = "Cannot list the page folder %s";
constexpr const char* kCannotRead = "Cannot check the page %s: %s";
constexpr size_t kPagesAhead = 64;  // pages read but not yet judged: their addresses only

struct TReasonText {
  TRefProblem Reason;
  const char* Text;
};
constexpr TReasonText kReasonTexts[] = {
    {TRefProblem::Missing, "missing"},
    {TRefProblem::NotPackedFolder, "lies in a sub-folder that is not packed"},
    {TRefProblem::Outside, "outside the page folder"},
    {TRefProblem::OtherCase, "exists only in another letter case"},
    {TRefProblem::Hidden, "hidden file, not packed"},
    {TRefProblem::Absolute, "absolute path"},
    {TRefProblem::FileUrl, "file:// address"},
    {TRefProblem::WindowsPath, "Windows drive or backslash path"},
};

enum class TContentKind { Other, Page, StyleSheet };
struct TExtensionKind {
  const char* Extension;
  TContentKind Kind;
};
constexpr TExtensionKind kCheckedFiles[] = {
    {".htm", TContentKind::Page},   {".html", TContentKind::Page},  {".shtm", TContentKind::Page},
    {".shtml", TContentKind::Page}, {".xhtml", TContentKind::Page}, {".css", TContentKind::StyleSheet},
};

TContentKind KindOf(const std::string& name) {
  std::string ext = LowerCase(ExtractFileExt(name));
  for (const TExtensionKind& k : kCheckedFiles)
    if (ext == k.Extension) return k.Kind;
  return TContentKind::Other;
}

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsSchemeChar(char c) {
  return IsAsciiLetter(c) || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
}

// What a browser keeps of an address: C0 controls and spaces around it dropped, tabs and
// line breaks inside removed.
std::string CleanAddress(const std::string& ref) {
  size_t b = 0, e = ref.size();
  while (b < e && static_cast<unsigned char>(ref[b]) <= ' ') ++b;
  while (e > b && static_cast<unsigned char>(ref[e - 1]) <= ' ') --e;
  std::string out = ref.substr(b, e - b);
  out.erase(std::remove_if(out.begin(), out.end(), [](char c) { return c == '\t' || c == '\n' || c == '\r'; }),
            out.end());
  return out;
}

// The scheme of an absolute address in lower case ("" when there is none).
std::string SchemeOf(const std::string& ref) {
  size_t colon = ref.find(':');
  if (colon == std::string::npos || colon == 0 || !IsAsciiLetter(ref[0])) return "";
  for (size_t i = 1; i < colon; ++i)
    if (!IsSchemeChar(ref[i])) return "";
  return LowerCase(ref.substr(0, colon));
}

std::vector<std::string> SplitPath(const std::string& path) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    size_t slash = path.find('/', start);
    parts.push_back(path.substr(start, slash - start));
    if (slash == std::string::npos) return parts;
    start = slash + 1;
  }
}

std::string Join(const std::vector<std::string>& segments) {
  std::string out;
  for (const std::string& s : segments) out += (out.empty() ? "" : "/") + s;
  return out;
}

// Folds path (relative, "/" between names) onto the folder dir as an address is resolved:
// "." dropped, ".." climbing one folder, empty names skipped. False when it climbs out of the
// page folder. folder tells whether it names a folder (ends in "/", "." or "..").
bool Resolve(const std::vector<std::string>& dir, const std::string& path,
             std::vector<std::string>& out, bool& folder) {
  out = dir;
  folder = false;
  for (const std::string& name : SplitPath(path)) {
    folder = name.empty() || name == "." || name == "..";
    if (name == "..") {
      if (out.empty()) return false;
      out.pop_back();
    } else if (!folder) {
      out.push_back(name);
    }
  }
  return true;
}

bool Exists(const std::string& path) {
  std::error_code ec;
  return fs::exists(path, ec);
}
bool IsFolder(const std::string& path) {
  std::error_code ec;
  return fs::is_directory(path, ec);
}
bool IsLink(const std::string& path) {
  std::error_code ec;
  return fs::is_symlink(path, ec);
}
std::string Canonical(const std::string& path) {
  std::error_code ec;
  fs::path p = fs::canonical(path, ec);
  return ec ? std::string() : p.string();
}

// What a page's <base href> makes of its other addresses.
enum class TBaseMode { Page, Remote, Broken };

}  // namespace

const char* RefProblemText(TRefProblem reason) {
  for (const TReasonText& r : kReasonTexts)
    if (r.Reason == reason) return r.Text;
  return "";
}

std::string FormatProblem(const TPageProblem& p) {
  std::string ref = p.Reference;
  for (char& c : ref)
    if (c == '\n' || c == '\r' || c == '\t') c = ' ';
  std::string line = p.Page + ":" + IntToStr(p.Line) + ": " + ref + ": " + RefProblemText(p.Reason);
  if (p.Reason == TRefProblem::OtherCase) line += " (" + p.Found + ")";
  return line;
}

TRefClass ClassifyReference(const std::string& written) {
  TRefClass c;
  std::string ref = CleanAddress(written);
  size_t end = ref.find_first_of("?#");
  std::string path = ref.substr(0, end);
  auto wrong = [&](TRefProblem reason) {
    c.Kind = TRefClass::Wrong;
    c.Reason = reason;
    return c;
  };
  // "C:\..." or "C:/..." (or "C|" of old file addresses): a one-letter scheme is a drive.
  if (path.size() >= 2 && IsAsciiLetter(path[0]) && (path[1] == ':' || path[1] == '|'))
    return wrong(TRefProblem::WindowsPath);
  std::string scheme = SchemeOf(path);
  if (scheme == "file") return wrong(TRefProblem::FileUrl);
  if (!scheme.empty() || path.compare(0, 2, "//") == 0) {
    c.Kind = TRefClass::Remote;
    return c;
  }
  if (path.find('\\') != std::string::npos) return wrong(TRefProblem::WindowsPath);
  if (path.empty()) return c;  // the page itself
  if (path[0] == '/') return wrong(TRefProblem::Absolute);
  c.Kind = TRefClass::Local;
  // A "%" not followed by two hex digits stays as it is, as browsers keep it.
  if (!PercentDecode(path, c.Path)) c.Path = path;
  return c;
}

TPageCheck::TPageCheck(const std::string& folder, bool subFolders)
    : FFolder(ExcludeTrailingPathDelimiter(folder)), FSubFolders(subFolders) {
  if (FFolder.empty()) FFolder = "/";
}

std::string TPageCheck::PathOf(const TSegments& target) const {
  std::string rel = Join(target);
  if (rel.empty()) return FFolder;
  return (FFolder == "/" ? "" : FFolder) + "/" + rel;
}

bool TPageCheck::LeavesFolder(const std::string& path) {
  std::string real = Canonical(path);
  if (real.empty()) return true;
  std::string root = FCanonical == "/" ? "" : FCanonical;
  return real != FCanonical && real.compare(0, root.size() + 1, root + "/") != 0;
}

// What the archive writer gathers: every file directly in the folder; with sub-folders also
// those below it, except hidden names and links that lead out of the folder, to the writer's
// depth and never twice round a loop of links.
void TPageCheck::Gather(const std::string& relFolder, std::vector<std::string>& open) {
  std::vector<TDirEntry> items;
  std::string folder = IncludeTrailingPathDelimiter(FFolder) + relFolder;
  if (!ListDirectory(folder, items)) {
    if (relFolder.empty()) throw EPageCheckError(Format(kCannotList, {FFolder}));
    return;  // the writer gathers nothing there either
  }
  for (const TDirEntry& e : items) {
    if (FSubFolders && e.Name[0] == '.') continue;
    std::string path = folder + e.Name;
    if (FSubFolders && IsLink(path) && LeavesFolder(path)) continue;
    if (e.IsDirectory) {
      if (!FSubFolders || open.size() >= TDirSearch::kMaxLevels) continue;
      std::string id = Canonical(path);
      bool loop = false;
      for (const std::string& o : open) loop = loop || o == id;
      if (loop) continue;
      open.push_back(id);
      Gather(relFolder + e.Name + "/", open);
      open.pop_back();
    } else if (TVCLZip::CheckSource(path, FCanonical) == TVCLZip::TSourceCheck::Ok) {
      FPacked.insert(relFolder + e.Name);  // exactly what the writer will take
    }
  }
}

const std::set<std::string>& TPageCheck::PackedFiles() {
  if (!FGathered) {
    FPacked.clear();
    FCanonical = Canonical(FFolder);
    std::vector<std::string> open{FCanonical};
    Gather("", open);
    FGathered = true;
  }
  return FPacked;
}

// Whether target (a file or a folder that exists) is packed; reason says why not.
bool TPageCheck::Packable(const TSegments& target, bool folder, TRefProblem& reason) {
  if (target.empty()) return true;  // the page folder itself
  if (!FSubFolders) {
    reason = folder || target.size() > 1 ? TRefProblem::NotPackedFolder : TRefProblem::Missing;
    return !folder && FPacked.count(Join(target));
  }
  TSegments prefix;
  for (size_t i = 0; i < target.size(); ++i) {
    prefix.push_back(target[i]);
    bool last = i + 1 == target.size();
    if (target[i][0] == '.') {
      reason = last && !folder ? TRefProblem::Hidden : TRefProblem::NotPackedFolder;
      return false;
    }
    std::string path = PathOf(prefix);
    if (IsLink(path) && LeavesFolder(path)) {
      reason = TRefProblem::Outside;
      return false;
    }
  }
  if (folder) return true;
  reason = TRefProblem::NotPackedFolder;  // deeper than the writer goes
  return FPacked.count(Join(target)) > 0;
}

// The same names with each one matched ignoring letter case where the exact one is missing;
// "" when a name has no match.
std::string TPageCheck::FindInOtherCase(const TSegments& target) {
  TSegments found;
  for (const std::string& name : target) {
    found.push_back(name);
    if (Exists(PathOf(found))) continue;
    found.pop_back();
    const std::map<std::string, std::string>* names = NamesByLowerCase(PathOf(found));
    if (!names) return "";
    auto match = names->find(LowerCase(name));
    if (match == names->end()) return "";
    found.push_back(match->second);
  }
  return Join(found);
}

// A site refers to many missing files of the same few folders: each folder is listed once.
const std::map<std::string, std::string>* TPageCheck::NamesByLowerCase(const std::string& folder) {
  auto known = FListings.find(folder);
  if (known == FListings.end()) {
    std::vector<TDirEntry> items;
    std::map<std::string, std::string>* names = nullptr;
    if (ListDirectory(folder, items)) {
      names = &FNames[folder];
      for (const TDirEntry& e : items) names->emplace(LowerCase(e.Name), e.Name);  // first one kept
    }
    known = FListings.emplace(folder, names).first;
  }
  return known->second;
}

bool TPageCheck::Verdict(const TSegments& target, TRefProblem& reason, std::string& found) {
  std::string rel = Join(target);
  if (FPacked.count(rel)) return true;
  // Pages name the same missing files again and again: each is looked up once.
  auto known = FVerdicts.find(rel);
  if (known == FVerdicts.end()) {
    TVerdict v;
    v.Packed = LookUp(target, rel, v.Reason, v.Found);
    known = FVerdicts.emplace(rel, std::move(v)).first;
  }
  reason = known->second.Reason;
  found = known->second.Found;
  return known->second.Packed;
}

bool TPageCheck::LookUp(const TSegments& target, const std::string& rel, TRefProblem& reason, std::string& found) {
  reason = TRefProblem::Missing;
  if (rel.find('\0') != std::string::npos) return false;  // no file name holds a NUL
  std::string path = PathOf(target);
  if (Exists(path)) return Packable(target, IsFolder(path), reason);
  found = FindInOtherCase(target);
  if (found.empty()) {
    reason = TRefProblem::Missing;
    return false;
  }
  // A name in another case that would not be packed anyway is told by that first.
  TSegments other = SplitPath(found);
  if (Packable(other, IsFolder(PathOf(other)), reason)) reason = TRefProblem::OtherCase;
  return false;
}

// Reads one page or style sheet and finds its addresses. Touches nothing of the check's own
// state, so that several pages can be read at once.
THtmlRefs TPageCheck::ScanPage(const std::string& rel) const {
  std::string bytes;
  try {
    bytes = ReadFileText(PathOf(SplitPath(rel)));
  } catch (const Exception& e) {
    throw EPageCheckError(Format(kCannotRead, {rel, e.what()}));
  }
  const std::string text = PageTextToUtf8(std::move(bytes));
  if (KindOf(rel) != TContentKind::StyleSheet) return FindHtmlRefs(text);
  THtmlRefs css;
  for (TCssUrl& u : FindCssUrls(text)) css.Refs.push_back(TPageRef{std::move(u.Url), u.Line});
  return css;
}

void TPageCheck::CheckPage(const std::string& rel, THtmlRefs html, std::vector<TPageProblem>& out) {
  ++FPagesRead;
  TSegments dir = SplitPath(ExtractFilePath(rel));
  dir.pop_back();  // the empty name after the last "/"

  TBaseMode mode = TBaseMode::Page;
  auto report = [&](const TPageRef& ref, TRefProblem reason, const std::string& found = "") {
    out.push_back(TPageProblem{rel, ref.Line, CleanAddress(ref.Url), reason, found});
  };
  const std::vector<TPageRef>& refs = html.Refs;
  {
    // <base href> moves every relative address: to a remote site (nothing local left to
    // check), to another local folder, or somewhere broken (told once, on the base itself).
    if (html.Base) {
      TRefClass base = ClassifyReference(html.Base->Url);
      bool folder = false;
      TSegments moved;
      if (base.Kind == TRefClass::Remote) {
        mode = TBaseMode::Remote;
      } else if (base.Kind == TRefClass::Wrong) {
        mode = TBaseMode::Broken;
        report(*html.Base, base.Reason);
      } else if (base.Kind == TRefClass::Local) {
        if (!Resolve(dir, base.Path, moved, folder)) {
          mode = TBaseMode::Broken;
          report(*html.Base, TRefProblem::Outside);
        } else {
          if (!folder) moved.pop_back();  // "sub/page.html" leaves the folder "sub"
          dir = moved;
        }
      }
    }
  }

  for (const TPageRef& ref : refs) {
    TRefClass c = ClassifyReference(ref.Url);
    if (c.Kind == TRefClass::Wrong) {
      if (mode != TBaseMode::Remote || c.Reason == TRefProblem::FileUrl) report(ref, c.Reason);
      continue;
    }
    if (c.Kind != TRefClass::Local || mode != TBaseMode::Page) continue;
    TSegments target;
    bool folder = false;
    if (!Resolve(dir, c.Path, target, folder)) {
      report(ref, TRefProblem::Outside);
      continue;
    }
    TRefProblem reason = TRefProblem::Missing;
    std::string found;
    if (!Verdict(target, reason, found)) report(ref, reason, found);
  }
}

std::vector<TPageProblem> TPageCheck::Run() {
  std::vector<std::string> pages;
  for (const std::string& rel : PackedFiles())
    if (KindOf(rel) != TContentKind::Other) pages.push_back(rel);
  std::vector<TPageProblem> problems;
  FPagesRead = 0;
  FVerdicts.clear();  // files may have come or gone since the last run
  // Pages are read on every core, ahead of this thread, which judges their addresses in order.
  const size_t cores = Workers > 0 ? size_t(Workers) : std::max(1u, std::thread::hardware_concurrency());
  const size_t helpers = pages.empty() ? 0 : std::min(cores, pages.size()) - 1;
  TOrderedWork<THtmlRefs> scans(pages.size(), helpers, kPagesAhead,
                                [&](size_t i) { return ScanPage(pages[i]); });
  for (size_t i = 0; i < pages.size(); ++i) {
    if (OnProgress) OnProgress(i, pages.size());
    CheckPage(pages[i], scans.Take(i), problems);
  }
  if (OnProgress) OnProgress(pages.size(), pages.size());
  return problems;
}

bool ConfirmPageCheck(const std::string& folder, bool subFolders, TDialogs& dialogs) {
  std::vector<std::string> lines;
  try {
    TPageCheck check(folder, subFolders);
    for (const TPageProblem& p : check.Run()) lines.push_back(FormatProblem(p));
  } catch (const EPageCheckError& e) {
    lines.push_back(e.what());  // the build would fail on it too: the user decides
  }
  if (lines.empty()) return true;
  const std::string found =
      lines.size() == 1 ? checktext::FoundOne : Format(checktext::Found, {IntToStr(int(lines.size()))});
  return dialogs.AskOverList(checktext::Caption, found,
                             lines, checktext::CreateAnyway, checktext::Back);
}
