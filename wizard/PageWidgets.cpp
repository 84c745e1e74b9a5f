// The optional-value choices, wildcard masks and the folder file list.
#include "wizard/PageWidgets.h"

#include <algorithm>

#include "base/FileSystem.h"
#include "base/Paths.h"

void TOptionalChoice::YesClick(bool focus) {
  bool on = Yes.Checked();
  Edit.SetEnabled(on);
  Edit.SetColor(on ? TColor::clWindow : TColor::clBtnFace);
  if (on && focus) Edit.SetFocus();
}

void TOptionalChoice::NoClick() {
  Edit.SetText("");
  Edit.SetEnabled(Yes.Checked());
  Edit.SetColor(TColor::clBtnFace);
}

void TOptionalChoice::SelectYes(bool focus) {
  Yes.SetChecked(true);
  No.SetChecked(false);
  YesClick(focus);
}

void TOptionalChoice::SelectNo() {
  No.SetChecked(true);
  Yes.SetChecked(false);
  NoClick();
}

std::optional<std::string> TOptionalChoice::Value() const {
  if (!Present()) return std::nullopt;
  return Edit.Text();
}

// Length of the UTF-8 sequence that starts at s[i] (1 for a stray byte).
static size_t CharLength(const std::string& s, size_t i) {
  size_t n = 1;
  while (i + n < s.size() && (uint8_t(s[i + n]) & 0xC0) == 0x80) ++n;
  return n;
}

// Wildcard match with backtracking to the last '*'; both texts already in one letter case.
static bool MatchPattern(const std::string& name, const std::string& pattern) {
  size_t n = 0, p = 0;
  size_t starP = std::string::npos, starN = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      starP = p++;
      starN = n;
    } else if (p < pattern.size() && pattern[p] == '?') {
      ++p;
      n += CharLength(name, n);
    } else if (p < pattern.size() && pattern[p] == name[n]) {
      ++p;
      ++n;
    } else if (starP != std::string::npos) {
      p = starP + 1;
      starN += CharLength(name, starN);
      n = starN;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

bool MatchesMask(const std::string& name, const std::string& mask) {
  std::string lname = LowerCase(name);
  size_t start = 0;
  while (start <= mask.size()) {
    size_t end = mask.find(';', start);
    if (end == std::string::npos) end = mask.size();
    std::string pattern = mask.substr(start, end - start);
    size_t first = pattern.find_first_not_of(' ');
    size_t last = pattern.find_last_not_of(' ');
    if (first != std::string::npos) {
      pattern = pattern.substr(first, last - first + 1);
      if (MatchPattern(lname, LowerCase(pattern))) return true;
    }
    start = end + 1;
  }
  return false;
}

void TFileListModel::SetDirectory(const std::string& folder) {
  if (folder.empty() || folder == FDirectory) return;
  FDirectory = folder;
  Update();
}

void TFileListModel::SetMask(const std::string& mask) {
  if (mask == FMask) return;
  FMask = mask;
  if (!FDirectory.empty()) Update();
}

void TFileListModel::Update() {
  FItems.clear();
  FItemIndex = -1;
  std::vector<TDirEntry> entries;
  if (ListDirectory(FDirectory, entries)) {
    std::string prefix = IncludeTrailingPathDelimiter(FDirectory);
    for (const auto& e : entries)
      if (MatchesMask(e.Name, FMask) && FileExists(prefix + e.Name)) FItems.push_back(e.Name);
  }
  std::sort(FItems.begin(), FItems.end(), [](const std::string& a, const std::string& b) {
    std::string la = LowerCase(a), lb = LowerCase(b);
    return la != lb ? la < lb : a < b;
  });
  Changed();
}

void TFileListModel::SetItemIndex(int index) {
  int next = index >= 0 && index < int(FItems.size()) ? index : -1;
  if (next == FItemIndex) return;
  FItemIndex = next;
  Changed();
}

std::string TFileListModel::FileName() const {
  return FItemIndex >= 0 ? FItems[size_t(FItemIndex)] : std::string();
}

void TFileListModel::SetFileName(const std::string& name) {
  auto it = std::find(FItems.begin(), FItems.end(), name);
  if (it == FItems.end())
    it = std::find_if(FItems.begin(), FItems.end(),
                      [&](const std::string& item) { return SameText(item, name); });
  if (it == FItems.end()) throw EInvalidFileName(name);
  SetItemIndex(int(it - FItems.begin()));
}

void TFileListModel::Changed() {
  if (OnChange) OnChange();
}
