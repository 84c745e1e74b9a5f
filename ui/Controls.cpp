// The standard controls.
#include "ui/Controls.h"

#include <FL/Fl.H>
#include <FL/Fl_Menu_Item.H>
#include <FL/fl_draw.H>

#include "ui/PlainText.h"

void SetEnabled(Fl_Widget* w, bool enabled) {
  if (enabled)
    w->activate();
  else
    w->deactivate();
}

bool Enabled(const Fl_Widget* w) { return w->active() != 0; }

// --- TEdit

TEdit::TEdit(int x, int y, int w, int h, const char* label) : Fl_Input(x, y, w, h, label) {
  // FL_WHEN_CHANGED makes the callback run on every edit, not only on Enter or leaving the field.
  callback(Changed);
  when(FL_WHEN_CHANGED);
  SetColor(clWindow);
}

void TEdit::SetText(const std::string& text) {
  if (MaxLength_ > 0) {
    // Cut at a character boundary.
    size_t i = 0;
    int chars = 0;
    // Counts characters, not bytes. fl_utf8len1 gives the byte length of the sequence a lead byte
    // starts, and an invalid byte counts as one. E.g. MaxLength 2 and "éab": é takes 2 bytes and a
    // takes 1, so i is 3 and "éa" is kept.
    while (i < text.size() && chars < MaxLength_) {
      i += size_t(fl_utf8len1(text[i]) > 0 ? fl_utf8len1(text[i]) : 1);
      ++chars;
    }
    value(text.substr(0, i).c_str());
  } else {
    value(text.c_str());
  }
  // SetText fires OnChange itself, even when the text did not change.
  FireEvent(OnChange);
}

void TEdit::SetMaxLength(int chars) {
  // A negative limit counts as 0 (no limit). The byte cap is then 32767.
  MaxLength_ = chars > 0 ? chars : 0;
  // FLTK limits bytes; a UTF-8 character takes up to 4 of them, and the character count is
  // enforced by handle-time checks in SetText; typing is limited by bytes as a safe bound.
  maximum_size(MaxLength_ > 0 ? MaxLength_ : 32767);
}

void TEdit::SetColor(TColor c) {
  Color_ = c;
  color(ToFlColor(c));
  redraw();
}

void TEdit::Changed(Fl_Widget* w, void*) { FireEvent(static_cast<TEdit*>(w)->OnChange); }

// --- TButton

TButton::TButton(int x, int y, int w, int h, const char* caption) : Fl_Button(x, y, w, h) {
  if (caption) copy_label(caption);
  callback(Clicked);
}

void TButton::Clicked(Fl_Widget* w, void*) { FireEvent(static_cast<TButton*>(w)->OnClick); }

// --- TRadioButton

TRadioButton::TRadioButton(int x, int y, int w, int h, const char* caption)
    : Fl_Round_Button(x, y, w, h) {
  if (caption) copy_label(caption);
  callback(Clicked);
  when(FL_WHEN_CHANGED);
}

void TRadioButton::Pair(TRadioButton& a, TRadioButton& b) {
  a.Partner_ = &b;
  b.Partner_ = &a;
}

void TRadioButton::SetChecked(bool checked) {
  // An unchanged state fires nothing, so checking an already checked button does not run OnClick.
  if (Checked() == checked) return;
  value(checked ? 1 : 0);
  if (!checked) return;
  // The partner is cleared through value(0), not SetChecked, so its own OnClick does not run.
  if (Partner_) Partner_->value(0);
  FireEvent(OnClick);
}

void TRadioButton::Clicked(Fl_Widget* w, void*) {
  auto* r = static_cast<TRadioButton*>(w);
  // FLTK has already toggled the value; a click selects, it never clears.
  if (!r->value()) {
    r->value(1);
    return;
  }
  if (r->Partner_) r->Partner_->value(0);
  FireEvent(r->OnClick);
}

// --- TLabel

TLabel::TLabel(int x, int y, int w, int h, const std::string& caption) : Fl_Box(x, y, w, h) {
  box(FL_NO_BOX);
  align(FL_ALIGN_LEFT | FL_ALIGN_TOP | FL_ALIGN_INSIDE | FL_ALIGN_CLIP);
  labelsize(13);
  SetCaption(caption);
}

void TLabel::SetCaption(const std::string& caption) {
  FCaption = caption;
  // FCaption keeps the text as given. The FLTK label gets the PlainLabel form.
  copy_label(PlainLabel(caption).c_str());
  redraw_label();
}

void TLabel::SetWordWrap(bool wrap) {
  align(wrap ? (align() | FL_ALIGN_WRAP) : (align() & ~FL_ALIGN_WRAP));
  redraw();
}

void TLabel::FitCaption(int minSize) {
  if (!label()) return;
  int size = labelsize();
  // Drops one point at a time while the caption is wider than the width less 2 pixels. E.g. size
  // 13 and minSize 9 stops at 9 even if it still does not fit.
  fl_font(labelfont(), size);
  while (size > minSize && fl_width(label()) > w() - 2) fl_font(labelfont(), --size);
  labelsize(size);
}

// --- TProgressBar

TProgressBar::TProgressBar(int x, int y, int w, int h) : Fl_Progress(x, y, w, h) {
  selection_color(ToFlColor(clNavy));
  SetRange(0, 100);
}

void TProgressBar::SetRange(int min, int max) {
  Min_ = min;
  // A max below min collapses the range to min. FLTK still gets min..min+1, so its range never has
  // zero width. The position is then clamped again to the new range.
  Max_ = max > min ? max : min;
  minimum(float(Min_));
  maximum(float(Max_ > Min_ ? Max_ : Min_ + 1));
  SetPosition(Position_);
}

void TProgressBar::SetPosition(int position) {
  // E.g. range 0..100: 150 gives 100 and -5 gives 0.
  Position_ = position < Min_ ? Min_ : position > Max_ ? Max_ : position;
  value(float(Position_));
}

// --- TNotebook

TNotebook::TNotebook(int x, int y, int w, int h) : Fl_Group(x, y, w, h) {
  box(FL_NO_BOX);
  end();
}

Fl_Group* TNotebook::AddPage(const std::string& name) {
  // begin makes the new group a child of the notebook, and end closes the notebook again. The
  // page's begin at the end leaves the page as the current group until the caller ends it.
  begin();
  auto* page = new Fl_Group(x(), y(), w(), h());
  if (!name.empty()) page->copy_label(name.c_str());
  page->align(FL_ALIGN_INSIDE);
  page->labeltype(FL_NO_LABEL);
  end();
  Pages_.push_back(page);
  // The first page is shown as index 0 without firing OnPageChanged. Every later page starts
  // hidden.
  if (PageIndex_ < 0) {
    PageIndex_ = 0;
  } else {
    page->hide();
  }
  page->begin();
  return page;
}

void TNotebook::SetPageIndex(int index) {
  // Re-selecting the current page is ignored as well, so OnPageChanged fires only on a real
  // change.
  if (index < 0 || index >= PageCount() || index == PageIndex_) return;
  PageIndex_ = index;
  for (int i = 0; i < PageCount(); ++i) {
    if (i == index)
      Pages_[size_t(i)]->show();
    else
      Pages_[size_t(i)]->hide();
  }
  redraw();
  FireEvent(OnPageChanged);
}

// --- TPopupMenu

void TPopupMenu::Add(const std::string& caption, TNotifyEvent onClick) {
  Items_.push_back({caption, std::move(onClick)});
}

void TPopupMenu::Popup(int x, int y) {
  // One extra zeroed item ends the menu. Each item's user data holds its index. The texts point
  // into Items_, which the popup does not change.
  std::vector<Fl_Menu_Item> menu(Items_.size() + 1);
  for (size_t i = 0; i < Items_.size(); ++i) {
    menu[i] = Fl_Menu_Item{};
    menu[i].text = Items_[i].Caption.c_str();
    menu[i].user_data_ = reinterpret_cast<void*>(i);
  }
  menu.back() = Fl_Menu_Item{};
  const Fl_Menu_Item* picked = menu.front().popup(x, y);
  // picked is null when the menu is dismissed without a choice.
  if (picked) Click(int(reinterpret_cast<size_t>(picked->user_data_)));
}

void TPopupMenu::Click(int index) {
  if (index < 0 || size_t(index) >= Items_.size()) return;
  // The handler is copied, so it stays alive while it runs even if Items_ changes meanwhile.
  TNotifyEvent handler = Items_[size_t(index)].OnClick;
  FireEvent(handler);
}

// --- TMultiLineText

TMultiLineText::TMultiLineText(int x, int y, int w, int h) : Fl_Multiline_Input(x, y, w, h) {
  // A very large byte limit, so a long line list is not cut.
  maximum_size(1 << 30);
  hide();
}

std::vector<std::string> TMultiLineText::Lines() const {
  std::vector<std::string> lines;
  const std::string text = value();
  // An empty text gives no lines. A final newline adds no empty line: "a\nb\n" gives {"a","b"},
  // while "a\n\nb" gives {"a","","b"}.
  if (text.empty()) return lines;
  size_t start = 0;
  while (true) {
    const size_t p = text.find('\n', start);
    if (p == std::string::npos) {
      if (start < text.size()) lines.push_back(text.substr(start));
      return lines;
    }
    lines.push_back(text.substr(start, p - start));
    start = p + 1;
  }
}

void TMultiLineText::SetLines(const std::vector<std::string>& lines) {
  std::string text;
  // Each line ends with "\n", the form Lines reads back without an extra empty line.
  for (const std::string& l : lines) text += l + "\n";
  value(text.c_str());
}

void TMultiLineText::Add(const std::string& line) {
  std::string text = value();
  text += line + "\n";
  value(text.c_str());
}
