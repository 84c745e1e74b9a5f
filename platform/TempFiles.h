// The system's temporary folder and exclusively created temporary files and folders.
#pragma once
#include <string>

// $TMPDIR when it names a folder, else "/tmp"; always absolute (a relative $TMPDIR is taken
// from the current folder) and ends with "/".
std::string GetTempDir();
