// File dialog filters and name rules.
#include "ui/FileFilter.h"

#include "base/Paths.h"

namespace {

// Cuts s at every sep and keeps empty parts: "a||b" gives "a", "", "b", a trailing sep gives a
// trailing "", and an empty s gives one "".
std::vector<std::string> Split(const std::string& s, char sep) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (true) {
    const size_t p = s.find(sep, start);
    parts.push_back(s.substr(start, p == std::string::npos ? std::string::npos : p - start));
    if (p == std::string::npos) return parts;
    start = p + 1;
  }
}

// Strips only spaces, not tabs; a text of nothing but spaces becomes "".
std::string Trim(const std::string& s) {
  const size_t b = s.find_first_not_of(' ');
  if (b == std::string::npos) return std::string();
  return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

}  // namespace

std::vector<TFilterEntry> ParseFilter(const std::string& filter) {
  std::vector<TFilterEntry> entries;
  if (filter.empty()) return entries;
  // Parts alternate description and patterns: "Text|*.txt|All" gives the pairs ("Text", "*.txt")
  // and ("All", "*").
  const std::vector<std::string> parts = Split(filter, '|');
  for (size_t i = 0; i < parts.size(); i += 2) {
    TFilterEntry e;
    e.Description = parts[i];
    const std::string patterns = i + 1 < parts.size() ? parts[i + 1] : "*";
    // Blank patterns are dropped, so "*.htm; ;*.html" gives two patterns.
    for (const std::string& p : Split(patterns, ';'))
      if (!Trim(p).empty()) e.Patterns.push_back(Trim(p));
    if (e.Patterns.empty()) e.Patterns.push_back("*");
    if (e.Description.empty() && e.Patterns.size() == 1 && parts.size() == 1) continue;
    entries.push_back(e);
  }
  return entries;
}

std::string FltkPattern(const std::vector<std::string>& patterns) {
  std::vector<std::string> exts;
  bool allExt = true;
  for (const std::string& p : patterns) {
    // Any match-all pattern wins over the rest of the list: {"*.txt", "*.*"} gives "*".
    if (p == "*" || p == "*.*") return "*";
    // A plain extension is "*." followed by no wildcard, brace or comma; "*.tar.gz" yields
    // "tar.gz".
    if (p.compare(0, 2, "*.") == 0 && p.find_first_of("*?[{,", 2) == std::string::npos)
      exts.push_back(p.substr(2));
    else
      allExt = false;
  }
  // A single pattern is passed through as written, e.g. "readme*" stays "readme*".
  if (patterns.size() == 1) return patterns[0];
  std::string out;
  if (allExt) {
    out = "*.{";
    for (size_t i = 0; i < exts.size(); ++i) out += (i ? "," : "") + exts[i];
  } else {
    out = "{";
    // One non-extension pattern turns the whole list into alternatives: {"*.txt", "readme"} gives
    // "{*.txt,readme}".
    for (size_t i = 0; i < patterns.size(); ++i) out += (i ? "," : "") + patterns[i];
  }
  return out + "}";
}

std::string FltkFilter(const std::string& filter) {
  std::string out;
  for (const TFilterEntry& e : ParseFilter(filter)) {
    std::string desc = e.Description;
    const size_t open = desc.rfind('(');
    // Only a bracket group that ends the description is cut: "Text files (*.txt)" becomes "Text
    // files", then gets "(*.txt)" back from the patterns.
    if (open != std::string::npos && !desc.empty() && desc.back() == ')') desc.erase(open);
    desc = Trim(desc);
    if (!out.empty()) out += '\t';
    // An empty description yields just "(pattern)".
    out += (desc.empty() ? std::string() : desc + " ") + "(" + FltkPattern(e.Patterns) + ")";
  }
  return out;
}

std::string ApplyDefaultExt(const std::string& path, const std::string& defaultExt) {
  std::string ext = defaultExt;
  // The forms give "*.exe" as well as "exe": both mean ".exe".
  if (ext.compare(0, 1, "*") == 0) ext.erase(0, 1);
  if (ext.compare(0, 1, ".") == 0) ext.erase(0, 1);
  // An empty extension or one with wildcards ("*.*" becomes "*") leaves the path as it is.
  if (ext.empty() || ext.find_first_of("*?") != std::string::npos) return path;
  const std::string name = ExtractFileName(path);
  // Any dot in the name, including a leading one as in ".profile", counts as an extension; an
  // empty name part is not extended.
  if (name.empty() || name.find('.') != std::string::npos) return path;
  return path + "." + ext;
}
