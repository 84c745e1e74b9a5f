// The names and texts of a build: the fixed archive password, the script file INKFORGE.IFX
// with the seven lines the viewer reads, and the folder and name of the temporary archive.
#pragma once
#include <string>

#include "base/StringList.h"
#include "wizard/ProjectSettings.h"

namespace buildtext {
constexpr const char* ArchivePassword = "MQRV5T";      // every entry of every Inkfolio
constexpr const char* ScriptFileName = "INKFORGE.IFX";  // in the page folder, and in the archive
constexpr const char* TempArchiveName = "KTEMP.ZIP";    // beside the target
constexpr const char* ScriptHeader = "Inkfolio Script 1.0";
constexpr const char* DefaultInitText = "Initializing the pages data... Please wait.";
// The absent marker: "§", written as the single byte 0xA7 in Windows-1252.
constexpr const char* AbsentMarker = "\xC2\xA7";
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
