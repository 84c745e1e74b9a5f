// The script lines of a project and the places of the build's temporary files: the script
// INKFORGE.IFX in the page folder, the archive KTEMP.ZIP beside the target.
#pragma once
#include <string>

#include "base/StringList.h"
#include "inkfolio/InkfolioScript.h"
#include "wizard/ProjectSettings.h"

namespace buildtext {
constexpr const char* TempArchiveName = "KTEMP.ZIP";  // beside the target
constexpr const char* DefaultInitText = "Initializing the pages data... Please wait.";
}  // namespace buildtext

// Empties lines and fills them with the seven script lines of settings: the header, the
// title, the prompt (or the marker), the default page, the initialisation text (or the
// default text, never the marker), the password (or the marker), the finished message (or
// the marker).
void BuildScriptLines(const ProjectSettings& settings, TStringList& lines);

// The folder part of target up to its last "/", with that one "/" removed: "/out/site" gives
// "/out", "/site" gives "" (the root), "site" gives "" (no folder).
std::string ArchiveDir(const std::string& target);

// The temporary archive beside target: ArchiveDir + "/KTEMP.ZIP", or plain "KTEMP.ZIP" (the
// current folder) when target has no folder part at all.
std::string TempArchivePath(const std::string& target);

// PageFolder + "/INKFORGE.IFX".
std::string ScriptFilePath(const std::string& pageFolder);
