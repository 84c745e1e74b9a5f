// Depth-first directory search over an explicit stack of folder listings.
#include "zip/DirSearch.h"

#include <filesystem>
#include <system_error>

#include "base/Paths.h"
#include "platform/FolderAccess.h"
#include "base/WildcardMatch.h"

namespace {
constexpr const char* kTooDeep = "Cannot search %s: folders are nested more than %d levels deep";

// Resolves links and relative parts; returns "" when the path cannot be resolved, which Next
// treats as matching no level and lying outside the root.
std::string Identity(const std::string& path) {
  std::error_code ec;
  auto p = std::filesystem::canonical(path, ec);
  return ec ? std::string() : p.string();
}
}  // namespace

TDirSearch::TDirSearch(const std::string& folder, bool recurse, const std::string& mask)
    : FMask(mask), FRecurse(recurse) {
  PushLevel(IncludeTrailingPathDelimiter(folder));
  // The trailing delimiter makes the prefix test in Next exact: with root "/a/b/", a link to
  // "/a/bc" does not pass.
  if (FRecurse) FRoot = IncludeTrailingPathDelimiter(Identity(folder));
}

void TDirSearch::PushLevel(const std::string& path) {
  TSearchData level;
  level.Path = path;
  // A folder that cannot be listed counts as exhausted.
  if (!ListDirectory(path, level.Items)) level.Items.clear();
  if (FRecurse) level.Identity = Identity(path);
  FLevels.push_back(std::move(level));
}

std::string TDirSearch::Next(TDirEntry& rec) {
  if (FLevels.empty()) return std::string();
  CheckFolderEnterable(FLevels.back().Path);
  for (;;) {
    TSearchData& level = FLevels.back();
    if (level.Exhausted()) {
      FLevels.pop_back();
      if (FLevels.empty()) return std::string();
      CheckFolderEnterable(FLevels.back().Path);
      // While a subfolder was being searched, its parent's Index stayed on that subfolder's entry;
      // it moves on only here, after the subfolder is popped.
      ++FLevels.back().Index;  // past the subfolder just finished
      continue;
    }
    const TDirEntry& item = level.Items[level.Index];
    if (item.IsDirectory) {
      if (!FRecurse || item.Name[0] == '.') {
        ++level.Index;
        continue;
      }
      std::string sub = IncludeTrailingPathDelimiter(ExpandFileName(level.Path + item.Name));
      CheckFolderEnterable(sub);
      std::string id = Identity(sub);
      bool loop = false;
      // Checks every level on the stack, so a link back to any ancestor, not just the parent, is
      // skipped.
      for (const auto& l : FLevels) loop = loop || (!id.empty() && l.Identity == id);
      // A link to a folder outside the searched one is never followed.
      const bool outside = id.empty() || IncludeTrailingPathDelimiter(id).compare(0, FRoot.size(), FRoot) != 0;
      if (loop || outside) {
        ++level.Index;
        continue;
      }
      // The stack holds at most 21 levels (start folder plus 20 nested); a 22nd push raises
      // instead.
      if (FLevels.size() >= kMaxLevels)
        throw EDirSearchError(Format(kTooDeep, {sub, IntToStr(kMaxLevels)}));
      // push_back may reallocate, so the loop fetches FLevels.back() again before any further use.
      PushLevel(sub);  // invalidates level and item
      continue;
    }
    std::string testName = item.Name;
    if (ExtractFileExt(testName).empty()) testName += '.';
    if (WildcardMatch(FMask, testName)) {
      rec = item;
      std::string path = level.Path + item.Name;
      // Advanced before returning so the next call resumes at the following item.
      ++level.Index;
      return path;
    }
    ++level.Index;
  }
}
