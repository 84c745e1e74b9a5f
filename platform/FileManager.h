// Opening a folder in the desktop's file manager: the application the freedesktop MIME
// associations name for folders (inode/directory), else xdg-open.
#pragma once
#include <string>
#include <sys/types.h>

#include "platform/BrowserLookup.h"

// Starts the file manager on folder without waiting for it. Returns the process id, or -1
// when no file manager could be started.
pid_t OpenFolderInFileManager(const std::string& folder, const TXdgDirs& dirs);
inline pid_t OpenFolderInFileManager(const std::string& folder) {
  return OpenFolderInFileManager(folder, TXdgDirs::FromEnvironment());
}
