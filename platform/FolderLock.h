// An exclusive lock (flock) on a folder for as long as its holder wants it: two programs that
// write temporary files of fixed names into one folder take turns instead of mixing them.
#pragma once
#include <string>

class TFolderLock {
public:
  TFolderLock() = default;
  ~TFolderLock() { Release(); }
  TFolderLock(const TFolderLock&) = delete;
  TFolderLock& operator=(const TFolderLock&) = delete;

  // Takes the lock on folder without waiting. True when it is now held by this object; false
  // when another holder has it or the folder cannot be opened (errno set: EWOULDBLOCK for the
  // former). The lock goes with this object, or with the process however it ends.
  bool TryLock(const std::string& folder);
  void Release();
  bool Held() const { return FHandle >= 0; }

private:
  int FHandle = -1;
};
