// Freedesktop key files and the quoting rules of the Exec key.
#include "platform/DesktopEntry.h"

#include "base/Streams.h"

#include <algorithm>

namespace {
// Leading space and tab are stripped, and trailing space, tab and CR, so a CR LF line loses its
// CR; a line of blanks only gives "".
std::string Trim(const std::string& s) {
  size_t b = s.find_first_not_of(" \t");
  if (b == std::string::npos) return "";
  size_t e = s.find_last_not_of(" \t\r");
  return s.substr(b, e - b + 1);
}
}  // namespace

// The groups are cleared first, so a failed read, which is any exception from ReadFileBytes,
// leaves the object empty.
bool TKeyFile::LoadFromFile(const std::string& path) {
  FGroups.clear();
  std::vector<uint8_t> bytes;
  try {
    bytes = ReadFileBytes(path);
  } catch (const std::exception&) {
    return false;
  }
  SetText(std::string(bytes.begin(), bytes.end()));
  return true;
}

void TKeyFile::SetText(const std::string& text) {
  FGroups.clear();
  std::string group;
  size_t pos = 0;
  // Using <= also takes a last line without a newline; text ending in "\n" adds one empty line,
  // which is then skipped.
  while (pos <= text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    std::string line = Trim(text.substr(pos, end - pos));
    pos = end + 1;
    if (line.empty() || line[0] == '#') continue;
    if (line[0] == '[') {
      size_t close = line.find(']');
      // A header without "]" sets the group to "", and the group.empty() test below then drops
      // every key until the next valid header.
      group = close == std::string::npos ? "" : line.substr(1, close - 1);
      // Creating the map entry makes HasGroup true even for a group that has no keys.
      FGroups[group];
      continue;
    }
    size_t eq = line.find('=');
    // Keys before the first header are dropped as well.
    if (eq == std::string::npos || group.empty()) continue;
    std::string key = Trim(line.substr(0, eq));
    std::string value = Trim(line.substr(eq + 1));
    auto& entries = FGroups[group];
    // The first occurrence of a key wins, as the file's readers take it.
    bool known = std::any_of(entries.begin(), entries.end(),
                             [&](const auto& kv) { return kv.first == key; });
    // The group is searched linearly, so a group with many keys costs quadratic time to load.
    if (!known) entries.emplace_back(key, value);
  }
}

std::string TKeyFile::Value(const std::string& group, const std::string& key) const {
  auto g = FGroups.find(group);
  if (g == FGroups.end()) return "";
  for (const auto& kv : g->second)
    if (kv.first == key) return kv.second;
  return "";
}

bool TKeyFile::HasKey(const std::string& group, const std::string& key) const {
  auto g = FGroups.find(group);
  if (g == FGroups.end()) return false;
  for (const auto& kv : g->second)
    if (kv.first == key) return true;
  return false;
}

std::vector<std::string> TKeyFile::Keys(const std::string& group) const {
  std::vector<std::string> keys;
  auto g = FGroups.find(group);
  if (g != FGroups.end())
    for (const auto& kv : g->second) keys.push_back(kv.first);
  return keys;
}

// An escape maps to one character and skips the letter. An unknown escape or a final lone
// backslash is copied as it stands. Example: backslash, backslash, "s" gives backslash then "s",
// because the pair is consumed before the "s" is seen.
std::string UnescapeKeyValue(const std::string& value) {
  static const std::pair<char, char> kEscapes[] = {
      {'s', ' '}, {'n', '\n'}, {'t', '\t'}, {'r', '\r'}, {'\\', '\\'}};
  std::string out;
  for (size_t i = 0; i < value.size(); ++i) {
    if (value[i] == '\\' && i + 1 < value.size()) {
      auto e = std::find_if(std::begin(kEscapes), std::end(kEscapes),
                            [&](const auto& p) { return p.first == value[i + 1]; });
      if (e != std::end(kEscapes)) {
        out += e->second;
        ++i;
        continue;
      }
    }
    out += value[i];
  }
  return out;
}

// Items are trimmed and empty ones dropped, so a trailing ";" or ";;" adds nothing. A backslash
// that is not followed by ";" is kept. Example: "a.desktop; ;b\;c" gives "a.desktop" and "b;c".
std::vector<std::string> SplitListValue(const std::string& value) {
  std::vector<std::string> items;
  std::string cur;
  for (size_t i = 0; i < value.size(); ++i) {
    if (value[i] == '\\' && i + 1 < value.size() && value[i + 1] == ';') {
      cur += ';';
      ++i;
    } else if (value[i] == ';') {
      if (!Trim(cur).empty()) items.push_back(Trim(cur));
      cur.clear();
    } else {
      cur += value[i];
    }
  }
  if (!Trim(cur).empty()) items.push_back(Trim(cur));
  return items;
}

// A quote may open in the middle of a word and closing it does not end the word, so a"b c"d is the
// single word "ab cd". A backslash is special only inside quotes.
bool SplitExecCommand(const std::string& command, std::vector<std::string>& words) {
  words.clear();
  std::string cur;
  bool inWord = false, quoted = false;
  for (size_t i = 0; i < command.size(); ++i) {
    char c = command[i];
    if (quoted) {
      if (c == '\\' && i + 1 < command.size()) {
        cur += command[++i];
      } else if (c == '"') {
        quoted = false;
      } else {
        cur += c;
      }
    } else if (c == ' ' || c == '\t' || c == '\n') {
      if (inWord) words.push_back(cur);
      cur.clear();
      inWord = false;
    } else if (c == '"') {
      // Setting inWord here makes "" yield an empty word, which SplitBrowserCommand later drops.
      quoted = inWord = true;
    } else {
      cur += c;
      inWord = true;
    }
  }
  if (quoted) {
    words.clear();
    return false;
  }
  if (inWord) words.push_back(cur);
  return true;
}
