// Freedesktop key files (desktop entries, mimeapps.list): groups of "Key=Value" lines, and
// the Exec key's command split into program and arguments by its quoting rules.
#pragma once
#include <map>
#include <string>
#include <vector>

class TKeyFile {
public:
  // Reads the file; false when it cannot be read (the object is then empty).
  bool LoadFromFile(const std::string& path);
  void SetText(const std::string& text);
  bool HasGroup(const std::string& group) const { return FGroups.count(group) != 0; }
  // The raw value of a key (escapes not yet expanded), "" when absent.
  std::string Value(const std::string& group, const std::string& key) const;
  bool HasKey(const std::string& group, const std::string& key) const;
  // Keys of a group in file order.
  std::vector<std::string> Keys(const std::string& group) const;

private:
  std::map<std::string, std::vector<std::pair<std::string, std::string>>> FGroups;
};

// Expands the escapes of a string value: \s \n \t \r \\ (an unknown escape keeps both bytes).
std::string UnescapeKeyValue(const std::string& value);
// Splits a ";"-separated list value ("a.desktop;b.desktop;"), "\;" standing for ";".
std::vector<std::string> SplitListValue(const std::string& value);

// Splits an Exec command (escapes of the string value already expanded) into words: words are
// separated by blanks; a word may be quoted with double quotes, inside which a backslash makes
// the next character literal. Returns false for an unterminated quote.
bool SplitExecCommand(const std::string& command, std::vector<std::string>& words);
