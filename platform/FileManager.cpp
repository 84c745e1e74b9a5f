// Starting the file manager on a folder.
#include "platform/FileManager.h"

#include <vector>

#include "platform/Process.h"

// The program the MIME associations name for inode/directory is tried first, with folder as its
// last argument; xdg-open is started only when that yields no process.
pid_t OpenFolderInFileManager(const std::string& folder, const TXdgDirs& dirs) {
  std::string program;
  std::vector<std::string> arguments;
  if (SplitBrowserCommand(FindMimeApplication(dirs, "inode/directory"), program, arguments)) {
    arguments.push_back(folder);
    const pid_t pid = StartProcess(program, arguments);
    if (pid > 0) return pid;
  }
  return StartProcess("xdg-open", {folder});
}
