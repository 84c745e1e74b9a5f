// A file of the user's that lies where the build writes a temporary file of its own: it is
// moved aside into a fresh hidden folder beside it before the build writes there, and moved
// back when the build is over, whether it succeeded or failed.
#pragma once
#include <string>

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
  // over it).
  void Keep(const std::string& path);
  // Puts the kept entry back at its path (replacing what the build left there) and removes
  // the hidden folder. Returns false, leaving the entry in the hidden folder, when it cannot
  // be moved back; true when there was nothing to restore. Runs at most once per Keep.
  bool Restore();

  bool Holding() const { return !FAside.empty(); }
  // Where the entry waits while it is kept ("" when nothing is kept).
  const std::string& AsidePath() const { return FAside; }

private:
  std::string FPath;
  std::string FFolder;
  std::string FAside;
};
