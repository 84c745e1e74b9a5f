// The standard controls of the forms, as thin FLTK widgets: edit, button, radio button,
// label, progress bar, notebook, pop-up menu and the hidden multi-line text. Coordinates are
// FLTK's (relative to the form); events run through FireEvent.
#pragma once
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Multiline_Input.H>
#include <FL/Fl_Progress.H>
#include <FL/Fl_Round_Button.H>
#include <string>
#include <vector>

#include "ui/Colors.h"
#include "ui/Events.h"

// Sets a widget's enabled state (FLTK's active state).
void SetEnabled(Fl_Widget* w, bool enabled);
bool Enabled(const Fl_Widget* w);

// A one-line edit field.
class TEdit : public Fl_Input {
public:
  TEdit(int x, int y, int w, int h, const char* label = nullptr);
  std::string Text() const { return value(); }
  void SetText(const std::string& text);
  // At most this many characters can be typed or set; 0: no limit.
  void SetMaxLength(int chars);
  int MaxLength() const { return MaxLength_; }
  void SetColor(TColor c);
  TColor Color() const { return Color_; }
  TNotifyEvent OnChange;

private:
  static void Changed(Fl_Widget*, void*);
  int MaxLength_ = 0;
  TColor Color_ = clWindow;
};

class TButton : public Fl_Button {
public:
  TButton(int x, int y, int w, int h, const char* caption = nullptr);
  void SetCaption(const std::string& caption) { copy_label(caption.c_str()); }
  TNotifyEvent OnClick;

private:
  static void Clicked(Fl_Widget*, void*);
};

// A radio button that works in a pair: selecting it clears its partner. OnClick runs when
// it becomes selected, by a click or by SetChecked(true).
class TRadioButton : public Fl_Round_Button {
public:
  TRadioButton(int x, int y, int w, int h, const char* caption = nullptr);
  // Makes a and b partners of each other.
  static void Pair(TRadioButton& a, TRadioButton& b);
  bool Checked() const { return value() != 0; }
  void SetChecked(bool checked);
  TRadioButton* Partner() const { return Partner_; }
  TNotifyEvent OnClick;

private:
  static void Clicked(Fl_Widget*, void*);
  TRadioButton* Partner_ = nullptr;
};

// A static text, left and top aligned, optionally word-wrapped. The caption is shown as it
// is ("@" and "&" included).
class TLabel : public Fl_Box {
public:
  TLabel(int x, int y, int w, int h, const std::string& caption = std::string());
  void SetCaption(const std::string& caption);
  const std::string& Caption() const { return FCaption; }
  void SetWordWrap(bool wrap);
  // Makes the font smaller, down to minSize, until the caption fits on one line of the
  // label's width (needs the display for the font's metrics).
  void FitCaption(int minSize);

private:
  std::string FCaption;
};

// A horizontal progress bar with an integer range.
class TProgressBar : public Fl_Progress {
public:
  TProgressBar(int x, int y, int w, int h);
  void SetRange(int min, int max);
  void SetPosition(int position);  // clamped to the range
  int Position() const { return Position_; }
  int Min() const { return Min_; }
  int Max() const { return Max_; }

private:
  int Min_ = 0, Max_ = 100, Position_ = 0;
};

// Pages stacked in one place, one of them shown. Add the pages' widgets between
// AddPage() and the page's end().
class TNotebook : public Fl_Group {
public:
  TNotebook(int x, int y, int w, int h);
  // A new page as large as the notebook; the current group is set to it.
  Fl_Group* AddPage(const std::string& name = std::string());
  int PageCount() const { return int(Pages_.size()); }
  Fl_Group* Page(int index) const { return Pages_.at(size_t(index)); }
  int PageIndex() const { return PageIndex_; }
  // Shows that page alone; OnPageChanged runs when the index changes. Out of range: ignored.
  void SetPageIndex(int index);
  TNotifyEvent OnPageChanged;

private:
  std::vector<Fl_Group*> Pages_;
  int PageIndex_ = -1;
};

// A pop-up menu of captioned items, shown at the pointer (right click of its control).
class TPopupMenu {
public:
  struct TMenuItem {
    std::string Caption;
    TNotifyEvent OnClick;
  };
  void Add(const std::string& caption, TNotifyEvent onClick);
  const std::vector<TMenuItem>& Items() const { return Items_; }
  // Shows the menu at (x, y) of the current window and runs the chosen item's handler.
  void Popup(int x, int y);
  // Runs item `index` as if chosen.
  void Click(int index);

private:
  std::vector<TMenuItem> Items_;
};

// A multi-line text control used as a line list; created hidden.
class TMultiLineText : public Fl_Multiline_Input {
public:
  TMultiLineText(int x, int y, int w, int h);
  std::vector<std::string> Lines() const;
  void SetLines(const std::vector<std::string>& lines);
  void Add(const std::string& line);
  int Count() const { return int(Lines().size()); }
  void Clear() { value(""); }
};
