// Fresh temporary folders named like the system's temporary files (prefix + hex number), the
// lock that marks a folder whose owner still runs, and the removal of folders left behind by
// owners that were killed.
#pragma once
#include <string>

// Creates GetTempDir() + prefix + up to four hexadecimal digits as a new folder readable only
// by its owner (mode 0700). An existing entry of that name is never reused, nor followed when
// it is a link: another number is tried. Returns the path without trailing "/", or "" (with
// errno set) when no folder could be created.
std::string CreateTempFolder(const std::string& prefix);

// A fresh temporary folder locked (flock) for as long as this object lives: while its owner
// runs, RemoveOrphanTempFolders leaves it alone; once the owner is gone (ended, killed,
// crashed), the lock is gone with it.
class TLockedTempFolder {
public:
  TLockedTempFolder() = default;
  ~TLockedTempFolder() { Release(); }
  TLockedTempFolder(const TLockedTempFolder&) = delete;
  TLockedTempFolder& operator=(const TLockedTempFolder&) = delete;

  // Creates a folder as CreateTempFolder does and locks it. Returns its path, or "" (errno
  // set) when none could be made.
  std::string Create(const std::string& prefix);
  // Gives the lock up (the folder itself stays).
  void Release();
  const std::string& Path() const { return FPath; }

private:
  std::string FPath;
  int FHandle = -1;
};

// Removes the folders of GetTempDir() that a TLockedTempFolder of this prefix made and whose
// owner is gone: named prefix + 1 to 4 upper-case hex digits, real folders (not links) of this
// user with no access for others, holding nothing but files and folders of files (links are
// never followed), and whose lock can be taken.
// Anything else is never touched. Returns how many folders were removed.
int RemoveOrphanTempFolders(const std::string& prefix);
