// A file of the user's that lies where the build writes a temporary file of its own: it is
// moved aside into a fresh hidden folder beside it before the build writes there, and moved
// back when the build is over, whether it succeeded or failed.
#pragma once
#include <string>
#include <vector>

class TKeptFile {
public:
  TKeptFile() = default;
  ~TKeptFile() { Restore(); }
  TKeptFile(const TKeptFile&) = delete;
  TKeptFile& operator=(const TKeptFile&) = delete;

  // Moves whatever non-folder entry lies at path (a file or a link) into a new folder
  // ".inkforge-kept-N" created exclusively beside it; nothing happens when path is free or is
  // a folder. The move is a rename, so the entry keeps its bytes, mode and time. Raises
  // EInOutError when an entry is there but cannot be moved (the caller must then not write
  // over it). With markIfFree, a free path gets the hidden folder all the same, holding an
  // empty marker NAME.inkforge-own: the file the build is about to write there is its own, so
  // after a kill the next build knows it for a stray (RecoverKilledBuild).
  void Keep(const std::string& path, bool markIfFree = false);
  // Puts the kept entry back at its path (replacing what the build left there) and removes
  // the hidden folder. Returns false, leaving the entry in the hidden folder, when it cannot
  // be moved back; true when there was nothing to restore. Runs at most once per Keep.
  bool Restore();

  bool Holding() const { return !FAside.empty() && !FMarker; }
  // Where the entry waits while it is kept ("" when nothing is kept).
  const std::string& AsidePath() const { return FAside; }

  // What a build that was killed left in folder, put right: every hidden folder's entry goes
  // back to its place, replacing what stands there; a marker's file (the build's own) is
  // removed. Only to be run while no build can use the folder. Returns the paths that could not
  // be put right (they stay as they are).
  static std::vector<std::string> RecoverKilledBuild(const std::string& folder);

private:
  std::string FPath;
  std::string FFolder;
  std::string FAside;  // the kept entry, or the marker
  bool FMarker = false;
};
