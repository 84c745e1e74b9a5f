// Path helpers: "/" is the separator wherever the system splits or joins paths.
#pragma once
#include <string>

constexpr char PathDelim = '/';

// Folder part up to and including the last "/" ("" when there is none).
std::string ExtractFilePath(const std::string& path);
// Folder part without its trailing "/" (but "/" for a file in the root).
std::string ExtractFileDir(const std::string& path);
// File-name part after the last "/".
std::string ExtractFileName(const std::string& path);
// Extension of the file-name part, with its dot ("" when the name has no dot).
std::string ExtractFileExt(const std::string& path);
std::string ChangeFileExt(const std::string& path, const std::string& ext);
std::string IncludeTrailingPathDelimiter(const std::string& path);
// Removes one trailing "/" (never from "/" itself).
std::string ExcludeTrailingPathDelimiter(const std::string& path);
std::string ExpandFileName(const std::string& path);  // absolute, "." and ".." folded
std::string LowerCase(const std::string& s);  // ASCII and Latin-1 letters of UTF-8 text
std::string UpperCase(const std::string& s);
bool SameText(const std::string& a, const std::string& b);  // ignoring letter case
