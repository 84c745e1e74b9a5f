// The optional-value choices, wildcard masks and the folder file list.
#include "wizard/PageWidgets.h"

#include <algorithm>

#include "base/FileSystem.h"
#include "base/Paths.h"
#include "base/WildcardMatch.h"

void TOptionalChoice::YesClick(bool focus) {
  bool on = Yes.Checked();
  Edit.SetEnabled(on);
  // A disabled edit takes the button-face colour, so the colour always follows the "yes" state.
  Edit.SetColor(on ? TFieldColor::fcWindow : TFieldColor::fcBtnFace);
  if (on && focus) Edit.SetFocus();
}

void TOptionalChoice::NoClick() {
  Edit.SetText("");
  // Run after the radios change, so this normally disables the edit; it stays enabled only if
  // "yes" is still checked.
  Edit.SetEnabled(Yes.Checked());
  Edit.SetColor(TFieldColor::fcBtnFace);
}

void TOptionalChoice::SelectYes(bool focus) {
  Yes.SetChecked(true);
  No.SetChecked(false);
  // The radios are set first because YesClick reads Yes.Checked() to decide enabling and colour.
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

void TFileListModel::SetDirectory(const std::string& folder) {
  // An empty or unchanged folder is not read again, so the entries and selection survive.
  if (folder.empty() || folder == FDirectory) return;
  FDirectory = folder;
  Update();
}

void TFileListModel::SetMask(const std::string& mask) {
  if (mask == FMask) return;
  FMask = mask;
  // A mask set before any folder is shown is only stored and applied by the first SetDirectory.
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
  // Names are ordered by lower-case form, with ties broken by byte order, so "A.htm" comes before
  // "a.htm".
  std::sort(FItems.begin(), FItems.end(), [](const std::string& a, const std::string& b) {
    std::string la = LowerCase(a), lb = LowerCase(b);
    return la != lb ? la < lb : a < b;
  });
  Changed();
}

void TFileListModel::SetItemIndex(int index) {
  // Out-of-range indexes become -1, and OnChange runs only when the selection really changes.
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
  // It raises before SetItemIndex is called, so the current selection is kept.
  if (it == FItems.end()) throw EInvalidFileName(name);
  SetItemIndex(int(it - FItems.begin()));
}

void TFileListModel::Changed() {
  if (OnChange) OnChange();
}
