// The system's temporary folder and exclusively created temporary files and folders.
#pragma once
#include <string>

// $TMPDIR when it names a folder, else "/tmp"; always ends with "/".
std::string GetTempDir();
