// The file list box.
#include "ui/FileListBox.h"

#include <algorithm>

#include "base/FileSystem.h"
#include "base/Paths.h"
#include "base/WildcardMatch.h"

// With FL_WHEN_CHANGED the callback, and with it OnChange, runs on every change of the selection
// by the user.
TFileListBox::TFileListBox(int x, int y, int w, int h) : Fl_Hold_Browser(x, y, w, h) {
  callback(Selected);
  when(FL_WHEN_CHANGED);
}

bool TFileListBox::MatchesMask(const std::string& name, const std::string& mask) {
  return ::MatchesMask(name, mask);
}

void TFileListBox::SetDirectory(const std::string& dir) {
  // Only a non-empty list is kept, so a folder that listed nothing (or failed) is read again.
  if (dir == Directory_ && !Items_.empty()) return;
  Directory_ = dir;
  Update();
}

void TFileListBox::SetMask(const std::string& mask) {
  if (mask == Mask_) return;
  Mask_ = mask;
  Update();
}

void TFileListBox::Update() {
  std::vector<TDirEntry> entries;
  std::vector<std::string> names;
  // An empty Directory_ or a failed listing gives an empty list rather than an error.
  if (!Directory_.empty() && ListDirectory(Directory_, entries)) {
    for (const TDirEntry& e : entries)
      if (!e.IsDirectory && e.Name[0] != '.' && MatchesMask(e.Name, Mask_))
        names.push_back(e.Name);
  }
  // Ignores case first, then breaks ties by bytes, so "A.txt" always sorts before "a.txt".
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    const std::string la = LowerCase(a), lb = LowerCase(b);
    return la != lb ? la < lb : a < b;
  });
  // Refilling clears the browser, so the selection is lost.
  SetItems(names);
}

void TFileListBox::SetItems(const std::vector<std::string>& names) {
  Items_ = names;
  Fill();
}

void TFileListBox::Fill() {
  clear();
  for (const std::string& n : Items_) {
    // '@' starts a format code in FLTK browsers; "@." ends the codes.
    add(("@." + n).c_str());
  }
}

// FLTK browser lines count from 1 and value() is 0 when nothing is selected.
int TFileListBox::ItemIndex() const { return value() - 1; }

void TFileListBox::SetItemIndex(int index) {
  // An index outside the list deselects instead of failing.
  if (index < 0 || size_t(index) >= Items_.size())
    deselect();
  else
    select(index + 1);
}

std::string TFileListBox::FileName() const {
  const int i = ItemIndex();
  if (i < 0) return std::string();
  return IncludeTrailingPathDelimiter(Directory_) + Items_[size_t(i)];
}

void TFileListBox::SetFileName(const std::string& name) {
  const std::string dir = ExtractFilePath(name);
  if (!dir.empty()) SetDirectory(ExcludeTrailingPathDelimiter(dir));
  const std::string file = ExtractFileName(name);
  // The name must match exactly, letter case included; the selection is untouched when it throws.
  const auto it = std::find(Items_.begin(), Items_.end(), file);
  if (it == Items_.end()) throw EInvalidFileName(name);
  SetItemIndex(int(it - Items_.begin()));
  // Unlike SetItemIndex, this reports the change through OnChange.
  FireEvent(OnChange);
}

void TFileListBox::Selected(Fl_Widget* w, void*) {
  FireEvent(static_cast<TFileListBox*>(w)->OnChange);
}
