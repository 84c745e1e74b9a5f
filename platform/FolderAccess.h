// Whether a folder can be entered, without making it the current folder.
#pragma once
#include <string>

// Raises EInOutError, with the same code and text as ChDir would, when the folder does not
// exist, is not a folder, or may not be entered (no search permission). The process's
// current folder is left as it is.
void CheckFolderEnterable(const std::string& path);
