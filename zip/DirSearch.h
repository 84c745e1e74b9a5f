// Directory search: expands a folder and a wildcard mask into the paths of matching files,
// depth first through subfolders when asked.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "base/Exceptions.h"
#include "base/FileSystem.h"

// A search that would go deeper than TDirSearch::kMaxLevels folders.
class EDirSearchError : public Exception { using Exception::Exception; };

// One folder being listed.
struct TSearchData {
  std::string Path;              // the folder, always ending in "/"
  std::vector<TDirEntry> Items;  // its entries in file-system order ("." and ".." left out)
  size_t Index = 0;              // the current item
  std::string Identity;          // the folder's resolved path, to notice link loops
  bool Exhausted() const { return Index >= Items.size(); }
};

class TDirSearch {
public:
  // The start folder and at most 20 nested subfolders.
  static constexpr size_t kMaxLevels = 21;

  // Lists folder ("/" appended when missing, so "" searches "/"). Names are matched against
  // mask with WildcardMatch, a name without extension as name + "." (so "*.*" takes it).
  // With recurse, subfolders are searched too, except those whose name begins with ".".
  TDirSearch(const std::string& folder, bool recurse, const std::string& mask);

  // The next matching file's path (the folder's path + the file's own name), or "" when
  // the search is over; rec receives the file's directory entry (name, size, time).
  // Raises EInOutError when the folder being listed, or a subfolder about to be entered,
  // cannot be entered (e.g. a start folder that does not exist); EDirSearchError when a
  // subfolder lies deeper than kMaxLevels. A folder that cannot be listed yields nothing.
  // The process's current folder is never changed. A subfolder that is a link back to a
  // folder being searched is not entered again.
  std::string Next(TDirEntry& rec);
  std::string Next() {
    TDirEntry rec;
    return Next(rec);
  }

private:
  void PushLevel(const std::string& path);

  std::vector<TSearchData> FLevels;  // the stack; back() is the current level
  std::string FMask;
  bool FRecurse;
  std::string FRoot;  // the searched folder, links resolved: sub-folders outside it are not entered
};
