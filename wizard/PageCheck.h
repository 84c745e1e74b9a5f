// The check of a page folder before it is packed: every HTML page and style sheet that will
// be packed is read, and each local reference that will not work inside the Inkfolio is listed.
#pragma once
#include <cstddef>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/Dialogs.h"
#include "base/Exceptions.h"
#include "wizard/HtmlRefs.h"

// Why a reference will not work.
enum class TRefProblem {
  Missing,          // no such file
  NotPackedFolder,  // the file lies in a sub-folder that is not packed
  Outside,          // it lies outside the page folder (a link leading out included)
  OtherCase,        // only a name in another letter case exists
  Hidden,           // a hidden (dot) file, left out when sub-folders are packed
  Absolute,         // "/images/a.png"
  FileUrl,          // "file:///home/..."
  WindowsPath,      // "C:\site\a.png", "images\a.png"
};
// The short text of a reason, e.g. "missing".
const char* RefProblemText(TRefProblem reason);

struct TPageProblem {
  std::string Page;       // the page or style sheet, relative to the page folder
  int Line = 0;
  std::string Reference;  // as the page writes it (entities decoded)
  TRefProblem Reason = TRefProblem::Missing;
  std::string Found;      // OtherCase: the name that exists, relative to the page folder
};
// "page:line: reference: reason", the name found added for OtherCase.
std::string FormatProblem(const TPageProblem& problem);

// How an address written in a page is taken.
struct TRefClass {
  enum TKind { Ignored, Remote, Local, Wrong } Kind = Ignored;
  // Local: the path, query and fragment removed, percent-encoding decoded.
  std::string Path;
  // Wrong: Absolute, FileUrl or WindowsPath.
  TRefProblem Reason = TRefProblem::Missing;
};
// Ignored: empty, or a fragment or query of the page itself. Remote: any scheme but "file:"
// (http:, https:, mailto:, data:, javascript:, ...) and "//host/..." addresses. Wrong: a
// Windows drive or a backslash, a file: address, a path from the root. Local: the rest.
TRefClass ClassifyReference(const std::string& ref);

// A page or style sheet that could not be read, or a page folder that could not be listed.
class EPageCheckError : public Exception {
  using Exception::Exception;
};

class TPageCheck {
public:
  // folder: the page folder. subFolders: whether the files of its sub-folders are packed
  // (then hidden files and folders, and links leading out of the folder, are not).
  TPageCheck(const std::string& folder, bool subFolders);

  // Called before each page is judged (done of total); may raise to stop the check.
  std::function<void(size_t done, size_t total)> OnProgress;
  // Threads that read pages: 0 is one per core.
  int Workers = 0;

  // Reads the pages (".htm", ".html", ".shtm", ".shtml", ".xhtml") and style sheets (".css")
  // among the packed files, in name order, and returns their problems in that order, each
  // page's in the order they are written. Raises EPageCheckError when the folder cannot be
  // listed or a page cannot be read.
  std::vector<TPageProblem> Run();

  // The files that will be packed, relative to the page folder ("images/logo.png"), sorted.
  // Raises EPageCheckError when the page folder cannot be listed.
  const std::set<std::string>& PackedFiles();
  size_t PagesRead() const { return FPagesRead; }

private:
  using TSegments = std::vector<std::string>;
  void Gather(const std::string& relFolder, std::vector<std::string>& open);
  THtmlRefs ScanPage(const std::string& rel) const;
  void CheckPage(const std::string& rel, THtmlRefs html, std::vector<TPageProblem>& out);
  bool Verdict(const TSegments& target, TRefProblem& reason, std::string& found);
  bool LookUp(const TSegments& target, const std::string& rel, TRefProblem& reason, std::string& found);
  bool Packable(const TSegments& target, bool folder, TRefProblem& reason);
  bool LeavesFolder(const std::string& path);
  std::string FindInOtherCase(const TSegments& target);
  const std::map<std::string, std::string>* NamesByLowerCase(const std::string& folder);
  std::string PathOf(const TSegments& target) const;

  std::string FFolder;      // no trailing "/"
  std::string FCanonical;   // the folder with its links resolved
  bool FSubFolders;
  bool FGathered = false;
  std::set<std::string> FPacked;
  // Listings of folders, by path: each name under its lower-case form (null: not listable).
  std::map<std::string, std::map<std::string, std::string>> FNames;
  std::map<std::string, const std::map<std::string, std::string>*> FListings;
  size_t FPagesRead = 0;
  // What Verdict found for a file that is not packed, by its name relative to the folder.
  struct TVerdict {
    bool Packed = false;
    TRefProblem Reason = TRefProblem::Missing;
    std::string Found;
  };
  std::unordered_map<std::string, TVerdict> FVerdicts;
};

namespace checktext {
constexpr const char* Caption = "Check of the pages";
constexpr const char* Found =
    "The check of the pages found %d problems: references that will not work inside the Inkfolio.";
constexpr const char* FoundOne =
    "The check of the pages found 1 problem: a reference that will not work inside the Inkfolio.";
constexpr const char* CreateAnyway = "Create anyway";
constexpr const char* Back = "Back";
}  // namespace checktext

// Before the wizard builds: checks the page folder and, when the check finds problems (or a
// page cannot be read), lists them in one question with "Create anyway" and "Back". True when
// the build is to start: no problem, or "Create anyway".
bool ConfirmPageCheck(const std::string& folder, bool subFolders, TDialogs& dialogs);
