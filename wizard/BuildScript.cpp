// The script file's lines and the places of the build's temporary files.
#include "wizard/BuildScript.h"

#include "base/Paths.h"

void BuildScriptLines(const ProjectSettings& s, TStringList& lines) {
  TScriptValues v;
  v.Title = s.Title;
  v.Prompt = s.Prompt;
  v.DefaultPage = s.DefaultPage;
  v.InitText = s.InitText ? *s.InitText : std::string(buildtext::DefaultInitText);
  v.Password = s.AccessPassword;
  v.FinishedMessage = s.FinishedMessage;
  WriteScriptLines(v, lines);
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
  return pageFolder + PathDelim + inkfolio::ScriptFileName;
}
