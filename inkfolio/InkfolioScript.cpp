// The writer of the seven script lines.
#include "inkfolio/InkfolioScript.h"

void WriteScriptLines(const TScriptValues& v, TStringList& lines) {
  // A missing optional value is written as the absent marker, while a present but empty value
  // stays an empty line, so TScriptReader::Present can tell the two apart.
  auto orMarker = [](const std::optional<std::string>& value) {
    return value ? *value : std::string(inkfolio::AbsentMarker);
  };
  lines.Clear();
  lines.Add(inkfolio::ScriptHeader);
  lines.Add(v.Title);
  lines.Add(orMarker(v.Prompt));
  lines.Add(v.DefaultPage);
  lines.Add(orMarker(v.InitText));
  lines.Add(orMarker(v.Password));
  lines.Add(orMarker(v.FinishedMessage));
}
