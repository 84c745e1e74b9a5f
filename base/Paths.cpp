// Path splitting, joining and letter case.
#include "base/Paths.h"

#include <vector>

#include "base/FileSystem.h"

// Keeps everything up to and including the last "/": "/a/b.txt" gives "/a/", and "b.txt" gives "".
std::string ExtractFilePath(const std::string& path) {
  size_t slash = path.find_last_of(PathDelim);
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string ExtractFileDir(const std::string& path) {
  std::string dir = ExtractFilePath(path);
  // Drops the trailing "/" unless it is the only character: "/x" gives "/", and "a/b" gives "a".
  return dir.size() > 1 ? dir.substr(0, dir.size() - 1) : dir;
}

std::string ExtractFileName(const std::string& path) {
  size_t slash = path.find_last_of(PathDelim);
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string ExtractFileExt(const std::string& path) {
  std::string name = ExtractFileName(path);
  // The dot is searched for only in the name part: "/x.d/file" gives "", and "a.tar.gz" gives
  // ".gz".
  size_t dot = name.find_last_of('.');
  return dot == std::string::npos ? std::string() : name.substr(dot);
}

std::string ChangeFileExt(const std::string& path, const std::string& ext) {
  std::string ext0 = ExtractFileExt(path);
  // Cuts exactly the old extension's length off the end: "a.txt" with ".bak" gives "a.bak". A name
  // without a dot just gets ext appended.
  return path.substr(0, path.size() - ext0.size()) + ext;
}

std::string IncludeTrailingPathDelimiter(const std::string& path) {
  return !path.empty() && path.back() == PathDelim ? path : path + PathDelim;
}

std::string ExcludeTrailingPathDelimiter(const std::string& path) {
  return path.size() > 1 && path.back() == PathDelim ? path.substr(0, path.size() - 1) : path;
}

std::string ExpandFileName(const std::string& path) {
  std::string full = !path.empty() && path[0] == PathDelim
                         ? path
                         : IncludeTrailingPathDelimiter(GetCurrentDir()) + path;
  std::vector<std::string> parts;
  size_t i = 0;
  // Using <= lets the segment after the last "/" be visited. Empty and "." segments drop out, and
  // ".." removes the previous segment but never goes above the root.
  while (i <= full.size()) {
    size_t j = full.find(PathDelim, i);
    if (j == std::string::npos) j = full.size();
    std::string part = full.substr(i, j - i);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    i = j + 1;
  }
  std::string out;
  for (const auto& p : parts) out += PathDelim + p;
  if (out.empty()) out = "/";
  // A trailing "/" of the input survives: "/a/./b/../c/" gives "/a/c/".
  if (full.size() > 1 && full.back() == PathDelim && out != "/") out += PathDelim;
  return out;
}

// Letter case of ASCII and of the Latin-1 letters (U+00C0..U+00FE as two UTF-8 bytes).
static std::string MapCase(const std::string& s, bool lower) {
  std::string out = s;
  for (size_t i = 0; i < out.size(); ++i) {
    unsigned char c = (unsigned char)out[i];
    if (c < 0x80) {
      if (lower && c >= 'A' && c <= 'Z') out[i] = char(c + 32);
      if (!lower && c >= 'a' && c <= 'z') out[i] = char(c - 32);
    } else if (c == 0xC3 && i + 1 < out.size()) {
      unsigned char d = (unsigned char)out[i + 1];  // U+00C0 + (d - 0x80)
      if (lower && d >= 0x80 && d <= 0x9E && d != 0x97) out[i + 1] = char(d + 0x20);
      if (!lower && d >= 0xA0 && d <= 0xBE && d != 0xB7) out[i + 1] = char(d - 0x20);
      ++i;
    }
  }
  return out;
}

std::string LowerCase(const std::string& s) { return MapCase(s, true); }
std::string UpperCase(const std::string& s) { return MapCase(s, false); }
// Both sides are folded with the same mapping, so only ASCII and Latin-1 letters compare without
// regard to case.
bool SameText(const std::string& a, const std::string& b) { return LowerCase(a) == LowerCase(b); }
