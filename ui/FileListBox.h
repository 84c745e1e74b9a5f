// A list of the files of one folder that match a mask ("*.htm;*.html"), sorted by name,
// with the selected file settable by name.
#pragma once
#include <FL/Fl_Hold_Browser.H>
#include <string>
#include <vector>

#include "base/Exceptions.h"
#include "ui/Events.h"

class TFileListBox : public Fl_Hold_Browser {
public:
  TFileListBox(int x, int y, int w, int h);

  const std::string& Directory() const { return Directory_; }
  // Lists that folder; the same folder again keeps the list and its selection.
  void SetDirectory(const std::string& dir);
  const std::string& Mask() const { return Mask_; }
  void SetMask(const std::string& mask);  // patterns separated by ';', letter case ignored
  // Reads the folder again.
  void Update();
  // Shows these names instead of reading a folder (for a list model kept elsewhere).
  void SetItems(const std::vector<std::string>& names);

  const std::vector<std::string>& Items() const { return Items_; }
  int ItemIndex() const;  // -1 when nothing is selected
  void SetItemIndex(int index);
  // The selected file with its folder, or "" when nothing is selected.
  std::string FileName() const;
  // Selects the file of that name (a folder part first changes Directory); raises
  // EInvalidFileName when the list holds no such file.
  void SetFileName(const std::string& name);

  TNotifyEvent OnChange;

  // True when name matches one of the mask's patterns.
  static bool MatchesMask(const std::string& name, const std::string& mask);

private:
  static void Selected(Fl_Widget*, void*);
  void Fill();
  std::string Directory_;
  std::string Mask_ = "*";
  std::vector<std::string> Items_;
};
