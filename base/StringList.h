// A list of text lines with the system's line rules, loaded from and saved to
// Windows-1252 text files with CR LF line ends.
#pragma once
#include <string>
#include <vector>

class TStringList {
public:
  int Count() const { return int(FLines.size()); }
  const std::string& operator[](int index) const;
  std::string& operator[](int index);
  void Add(const std::string& line) { FLines.push_back(line); }
  void Insert(int index, const std::string& line);
  void Delete(int index);
  void Clear() { FLines.clear(); }
  // Line index, or "" when index is past the end (a missing line reads as empty text).
  std::string LineOrEmpty(int index) const;
  const std::vector<std::string>& Lines() const { return FLines; }

  // Every line followed by CR LF.
  std::string GetText() const;
  // Splits at CR LF, a lone CR and a lone LF (LF then CR is two line ends); a NUL byte
  // ends the text. A final line end does not start another line.
  void SetText(const std::string& text);

  // Reads a Windows-1252 file into UTF-8 lines. Raises EFOpenError when it cannot be read.
  void LoadFromFile(const std::string& path);
  // Writes the lines as Windows-1252 with CR LF after each, creating or replacing the file.
  // Raises ECodePageError (before touching the file) when a character cannot be written,
  // EFCreateError when the file cannot be created.
  void SaveToFile(const std::string& path) const;

private:
  std::vector<std::string> FLines;
};
