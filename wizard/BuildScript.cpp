// The script file's lines and the places of the build's temporary files.
#include "wizard/BuildScript.h"

#include "base/Paths.h"

void BuildScriptLines(const ProjectSettings& s, TStringList& lines) {
  auto orMarker = [](const std::optional<std::string>& v) {
    return v ? *v : std::string(buildtext::AbsentMarker);
  };
  lines.Clear();
  lines.Add(buildtext::ScriptHeader);
  lines.Add(s.Title);
  lines.Add(orMarker(s.Prompt));
  lines.Add(s.DefaultPage);
  lines.Add(s.InitText ? *s.InitText : std::string(buildtext::DefaultInitText));
  lines.Add(orMarker(s.AccessPassword));
  lines.Add(orMarker(s.FinishedMessage));
}

std::string ArchiveDir(const std::string& target) {
  std::string dir = ExtractFilePath(target);
  if (!dir.empty()) dir.pop_back();
  return dir;
}

std::string TempArchivePath(const std::string& target) {
  // Without any folder the target lies in the current folder, and so does its archive (not
  // the root, which is usually not writable and is not where the target goes).
  if (ExtractFilePath(target).empty()) return buildtext::TempArchiveName;
  return ArchiveDir(target) + PathDelim + buildtext::TempArchiveName;
}

std::string ScriptFilePath(const std::string& pageFolder) {
  return pageFolder + PathDelim + buildtext::ScriptFileName;
}
