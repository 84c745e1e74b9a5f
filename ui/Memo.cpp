// The read-only memo.
#include "ui/Memo.h"

#include <FL/Fl.H>
#include <FL/fl_draw.H>

// Sunken box, Helvetica 13 and the window colour; the font set here is what WrappedLines measures
// with.
TMemo::TMemo(int x, int y, int w, int h) : Fl_Widget(x, y, w, h) {
  box(FL_DOWN_BOX);
  labelfont(FL_HELVETICA);
  labelsize(13);
  SetColor(clWindow);
}

void TMemo::SetLines(const std::vector<std::string>& lines) {
  Lines_ = lines;
  redraw();
}

void TMemo::Add(const std::string& line) {
  Lines_.push_back(line);
  redraw();
}

void TMemo::Insert(int index, const std::string& line) {
  // Out-of-range indexes clamp: with 2 lines, Insert(-3, s) puts s first and Insert(99, s) puts it
  // last.
  if (index < 0) index = 0;
  if (index > Count()) index = Count();
  Lines_.insert(Lines_.begin() + index, line);
  redraw();
}

void TMemo::Clear() {
  Lines_.clear();
  redraw();
}

void TMemo::SetColor(TColor c) {
  Color_ = c;
  color(ToFlColor(c));
  redraw();
}

// A 200-pixel-wide memo leaves 192 pixels for text.
int TMemo::TextWidth() const { return w() - 2 * kMargin; }

std::vector<std::string> TMemo::WrappedLines(const TTextMeasure& measure) const {
  // Without word wrap, long lines are drawn as stored and cut off by the clip.
  if (!WordWrap) return Lines_;
  return WrapLines(Lines_, TextWidth(), measure);
}

std::vector<std::string> TMemo::WrappedLines() const {
  const Fl_Font font = labelfont();
  const Fl_Fontsize size = labelsize();
  return WrappedLines([font, size](const std::string& s) {
    // The font is set inside the measure because fl_width measures with the current font.
    fl_font(font, size);
    // Rounds widths up, so 10.2 pixels counts as 11 and exactly 10 stays 10.
    return int(fl_width(s.c_str(), int(s.size())) + 0.999);
  });
}

void TMemo::draw() {
  draw_box();
  fl_push_clip(x() + 2, y() + 2, w() - 4, h() - 4);
  fl_font(labelfont(), labelsize());
  fl_color(active_r() ? FL_FOREGROUND_COLOR : fl_inactive(FL_FOREGROUND_COLOR));
  const int lh = fl_height();
  // The first baseline lies one ascent (height less descent) below the top margin.
  int ty = y() + kMargin - 2 + fl_height() - fl_descent();
  for (const std::string& line : WrappedLines()) {
    // Stops once a line's top lies below the box; a partly visible line is still drawn and
    // clipped.
    if (ty - lh > y() + h()) break;
    fl_draw(line.c_str(), int(line.size()), x() + kMargin, ty);
    ty += lh;
  }
  fl_pop_clip();
}

int TMemo::handle(int event) {
  // A right click opens PopupMenu when one is set and consumes the event; everything else goes to
  // Fl_Widget.
  if (event == FL_PUSH && Fl::event_button() == FL_RIGHT_MOUSE && PopupMenu) {
    PopupMenu->Popup(Fl::event_x(), Fl::event_y());
    return 1;
  }
  return Fl_Widget::handle(event);
}
