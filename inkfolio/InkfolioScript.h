// What the build and the viewer of an Inkfolio agree on: the archive password, the script file
// INKFORGE.IFX with its seven lines and absent marker, and where the archive copy starts.
#pragma once
#include <optional>
#include <string>

#include "base/StringList.h"

namespace inkfolio {
constexpr const char* ArchivePassword = "MQRV5T";      // every entry of every Inkfolio
constexpr const char* ScriptFileName = "INKFORGE.IFX";  // in the page folder, and in the archive
constexpr const char* ScriptHeader = "Inkfolio Script 1.0";
// The absent marker: the single byte 0xA7 ("§") of a script line, "\xC2\xA7" once decoded.
constexpr unsigned char AbsentMarkerByte = 0xA7;
constexpr const char* AbsentMarker = "\xC2\xA7";
// The viewer program is padded to a fixed length L; it copies its own file from L - 512 on
// and lets the archive reader find the entries by scanning.
constexpr long long ArchiveLead = 512;
constexpr long long ArchiveOffset(long long viewerLength) { return viewerLength - ArchiveLead; }
}  // namespace inkfolio

// The seven script lines, in their order in the file.
enum class TScriptLine { Header, Title, Prompt, DefaultPage, InitText, Password, FinishedMessage };
constexpr int kScriptLineCount = 7;

// The values of a script; an optional value without a value is written as the absent marker.
struct TScriptValues {
  std::string Title;
  std::optional<std::string> Prompt;
  std::string DefaultPage;
  std::optional<std::string> InitText;
  std::optional<std::string> Password;
  std::optional<std::string> FinishedMessage;
};

// Empties lines and fills them with the seven lines: the header, then the values in order.
// SaveToFile writes them Windows-1252 with CR LF (ECodePageError for a character it cannot hold).
void WriteScriptLines(const TScriptValues& values, TStringList& lines);

// A script read back, line by line by name. Lines a short script lacks read as empty text
// (present); only the marker is absent.
class TScriptReader {
public:
  TScriptReader() = default;
  explicit TScriptReader(const TStringList& lines) : FLines(lines) {}
  // Reads a script file (Windows-1252 decoded); raises EFOpenError / EReadError.
  void LoadFromFile(const std::string& path) { FLines.LoadFromFile(path); }

  std::string Text(TScriptLine line) const { return FLines.LineOrEmpty(int(line)); }
  bool Present(TScriptLine line) const { return Text(line) != inkfolio::AbsentMarker; }
  std::optional<std::string> Value(TScriptLine line) const {
    if (!Present(line)) return std::nullopt;
    return Text(line);
  }
  const TStringList& Lines() const { return FLines; }

private:
  TStringList FLines;
};
