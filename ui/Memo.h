// A read-only memo: lines of text in a sunken box, word-wrapped to its width, with no scroll
// bars and an optional pop-up menu. It draws exactly the lines WrappedLines() returns.
#pragma once
#include <FL/Fl_Widget.H>
#include <string>
#include <vector>

#include "ui/Colors.h"
#include "ui/Controls.h"
#include "ui/WrapText.h"

class TMemo : public Fl_Widget {
public:
  TMemo(int x, int y, int w, int h);

  // The lines as stored (what was added), not as wrapped.
  const std::vector<std::string>& Lines() const { return Lines_; }
  void SetLines(const std::vector<std::string>& lines);
  void Add(const std::string& line);
  void Insert(int index, const std::string& line);  // index clamped to 0..Count
  void Clear();
  int Count() const { return int(Lines_.size()); }

  bool WordWrap = true;
  bool ReadOnly = true;
  void SetColor(TColor c);
  TColor Color() const { return Color_; }
  TPopupMenu* PopupMenu = nullptr;

  // The lines as the user sees them: wrapped to TextWidth() with the memo's font (needs the
  // display for the font's metrics).
  std::vector<std::string> WrappedLines() const;
  // The same for any measure (tests and layouts without a display).
  std::vector<std::string> WrappedLines(const TTextMeasure& measure) const;
  // Width in pixels available to the text: the box less its frame and margins.
  int TextWidth() const;

  void draw() override;
  int handle(int event) override;

  static constexpr int kMargin = 4;  // frame (2) + inner margin (2) on each side

private:
  std::vector<std::string> Lines_;
  TColor Color_ = clWindow;
};
