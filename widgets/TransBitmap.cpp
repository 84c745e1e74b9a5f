// The bitmap panel.
#include "widgets/TransBitmap.h"

#include <FL/Fl.H>
#include <FL/fl_draw.H>
#include <FL/x.H>

#include <algorithm>

namespace transbitmap {

// Each step shrinks the rectangle by what draw() paints around it, in the same order. For example,
// a 100 × 50 panel with a single border, no focus, one raised outer bevel of width 1 and border
// width 0 goes 0,0,100,50 → 1,1,99,49 → 2,2,98,48.
TRect InnerRect(const TFrame& f) {
  TRect r{0, 0, f.Width, f.Height};
  if (f.BorderStyle == bsSingle) r = r.Inflated(-1, -1);
  if (f.Focus) r = r.Inflated(-f.FocusWidth, -f.FocusWidth);
  if (f.Look == loButton) {
    r = r.Inflated(-2, -2);
    // Button look on 0,0,100,50 gives 2,2,98,48 and then 2,2,99,49 while down or 1,1,98,48 while
    // up, which shifts the content by a pixel as the frame changes.
    if (f.Down) {
      ++r.Right;
      ++r.Bottom;
    } else {
      --r.Left;
      --r.Top;
    }
  } else {
    // Each bool adds 0 or 1, so bevels is 0, 1 or 2.
    const int bevels = (f.BevelOuter != bvNone) + (f.BevelInner != bvNone);
    const int d = bevels * f.BevelWidth + f.BorderWidth;
    r = r.Inflated(-d, -d);
  }
  return r;
}

// The button bitmap is a strip of equal images. Only three images give a separate down image, and
// two or three give a disabled one. A bn2 button shows image 0 when down.
int ImageIndex(TTransLook look, TTransState state, TBitmapNumber number) {
  if (look != loButton) return -1;
  if (state == stDown && number == bn3) return 2;
  if (state == stDisabled && number != bn1) return 1;
  return 0;
}

// WrapLines does the breaking; this function only caps the count and marks the cut.
std::vector<std::string> WrapCaption(const std::string& caption, int width, int maxLines,
                                     const TTextMeasure& measure) {
  static const std::string kEllipsis = "\xE2\x80\xA6";  // the character 0x85 of the ANSI page
  if (caption.empty()) return {};
  std::vector<std::string> lines = WrapLines({caption}, width, measure);
  // A maxLines of 0 or less still keeps one line.
  maxLines = std::max(maxLines, 1);
  if (int(lines.size()) <= maxLines) return lines;
  lines.resize(size_t(maxLines));
  // The last line kept is cut short: it ends with the ellipsis, and loses words (or, for a
  // single word, characters) until the ellipsis fits.
  std::string& last = lines.back();
  // If the line empties, the loop stops and the line becomes the ellipsis alone, even when that is
  // wider than width.
  while (!last.empty() && measure(last + kEllipsis) > width) {
    const size_t space = last.find_last_of(' ');
    // A space at index 0 would leave an empty line, so that case falls through to cutting
    // characters.
    if (space != std::string::npos && space > 0) {
      last.erase(space);
    } else {
      // Steps back over UTF-8 continuation bytes (10xxxxxx) to the lead byte, so a whole character
      // is removed and no broken sequence is left.
      size_t end = last.size() - 1;
      while (end > 0 && (uint8_t(last[end]) & 0xC0) == 0x80) --end;
      last.erase(end);
    }
  }
  last += kEllipsis;
  return lines;
}

namespace {
// Column (0 left, 1 centre, 2 right) and row of one of nine anchors, placing w × h in r.
TPoint Anchor(const TRect& r, int w, int h, int anchor) {
  // Anchors are numbered row by row. For example, 5 gives col 2 and row 1, which is right and
  // middle. When w is larger than the rectangle, centring gives an x left of r.Left, so the
  // overflow is split on both sides.
  const int col = anchor % 3, row = anchor / 3;
  const int x = col == 0 ? r.Left : col == 1 ? r.Left + (r.Width() - w) / 2 : r.Right - w;
  const int y = row == 0 ? r.Top : row == 1 ? r.Top + (r.Height() - h) / 2 : r.Bottom - h;
  return {x, y};
}
}  // namespace

TPlacement Place(const TRect& inner, int w, int h, int cw, int ch, TBitmapDisplay display,
                 TCaptionDisplay caption, bool stretch) {
  TPlacement out;
  TRect area = inner;
  // This relies on the enum order: the first four TCaptionDisplay values put the caption beside
  // the picture.
  const bool beside = caption <= cdBitmapBottom;
  if (beside) {
    // The caption's room is taken off the side it occupies before the picture is anchored, so the
    // two do not overlap.
    switch (caption) {
      case cdBitmapLeft: area.Left += cw; break;
      case cdBitmapRight: area.Right -= cw; break;
      case cdBitmapTop: area.Top += ch; break;
      default: area.Bottom -= ch; break;
    }
  }
  // A stretched picture fills the whole remaining area, and the caption then sits just outside
  // that area.
  if (stretch) {
    out.Picture = area;
  } else {
    const TPoint p = Anchor(area, w, h, display);
    out.Picture = {p.X, p.Y, p.X + w, p.Y + h};
  }
  const TRect& pic = out.Picture;
  // Worked example for cdBitmapTop with bdMiddleCenter, inner 0,0,100,100, a 40 × 40 picture and a
  // 30 × 10 caption. The area becomes 0,10,100,100 and the picture lands at 30,35,70,75. The
  // caption lands at (35,25), centred above the picture.
  switch (caption) {
    case cdBitmapLeft: out.Caption = {pic.Left - cw, pic.Top + (pic.Height() - ch) / 2}; break;
    case cdBitmapRight: out.Caption = {pic.Right, pic.Top + (pic.Height() - ch) / 2}; break;
    case cdBitmapTop: out.Caption = {pic.Left + (pic.Width() - cw) / 2, pic.Top - ch}; break;
    case cdBitmapBottom: out.Caption = {pic.Left + (pic.Width() - cw) / 2, pic.Bottom}; break;
    // Subtracting cdTopLeft maps the nine anchor values to 0–8, the same numbering as
    // TBitmapDisplay.
    default: out.Caption = Anchor(inner, cw, ch, caption - cdTopLeft); break;
  }
  return out;
}

}  // namespace transbitmap

using namespace transbitmap;

TTransBitmap::TTransBitmap(int x, int y, int w, int h, const char* caption) : Fl_Widget(x, y, w, h) {
  // With no box, draw() paints every pixel itself. copy_label keeps a copy, so the caller's string
  // need not outlive the widget.
  box(FL_NO_BOX);
  copy_label(caption ? caption : "");
  labelfont(FL_HELVETICA);
  labelsize(12);
}

// The font and size are captured by value and set on each call, because fl_width measures with
// whatever font is current.
TTextMeasure TTransBitmap::Measure() const {
  const Fl_Font font = labelfont();
  const Fl_Fontsize size = labelsize();
  return [font, size](const std::string& s) {
    fl_font(font, size);
    return int(fl_width(s.c_str()));
  };
}

int TTransBitmap::CaptionRoom() const {
  // A caption left or right of the picture shares the inner width with one image; otherwise it
  // gets the whole width.
  const int inner = InnerRect().Width();
  const bool side = FCaptionDisplay == cdBitmapLeft || FCaptionDisplay == cdBitmapRight;
  return side ? inner - ImageWidth() : inner;
}

// The setters route here so that wrapping, AutoSize and the repaint stay in step with the
// properties.
void TTransBitmap::Changed() {
  UpdateCaption(true);
  redraw();
}

void TTransBitmap::resize(int x, int y, int w, int h) {
  // The caption is rewrapped for the new width, but with autoSize false so that AutoSize cannot
  // undo a size set from outside.
  Fl_Widget::resize(x, y, w, h);
  UpdateCaption(false);
}

void TTransBitmap::UpdateCaption(bool autoSize) {
  // Text is measured with the display's fonts; without one there are no lines yet.
  FLines.clear();
  // Cleared first, so without a display the caption counts as empty and the size is 0 × 0.
  FCaptionWidth = FCaptionHeight = 0;
  if (fl_display) {
    const TTextMeasure measure = Measure();
    FLines = WrapCaption(Caption(), CaptionRoom(), FCaptionNbLines, measure);
    for (const std::string& line : FLines) FCaptionWidth = std::max(FCaptionWidth, measure(line));
    fl_font(labelfont(), labelsize());
    FCaptionHeight = int(FLines.size()) * fl_height();
  }
  // The new size is the current frame margin plus the content. For example, w 123 with an inner
  // width of 119, a 40-wide image and a 50-wide caption beside it give cw 90 and nw 123 − 119 + 90
  // = 94.
  if (autoSize && FAutoSize && !FBitmap.Empty()) {
    const TRect inner = InnerRect();
    const bool side = FCaptionDisplay == cdBitmapLeft || FCaptionDisplay == cdBitmapRight;
    const bool stacked = FCaptionDisplay == cdBitmapTop || FCaptionDisplay == cdBitmapBottom;
    const int cw = side ? ImageWidth() + FCaptionWidth : std::max(ImageWidth(), FCaptionWidth);
    const int ch = stacked ? FBitmap.Height + FCaptionHeight : std::max(FBitmap.Height, FCaptionHeight);
    const int nw = w() - inner.Width() + cw, nh = h() - inner.Height() + ch;
    if (nw != w() || nh != h()) {
      // The parent repaints the area the old, possibly larger, bounds covered.
      if (parent()) parent()->redraw();
      Fl_Widget::resize(x(), y(), nw, nh);
      // Rewraps for the new width. The false argument ends the recursion after this one step.
      UpdateCaption(false);
    }
  }
}

TRect TTransBitmap::InnerRect() const {
  // The stored frame lacks the current size and down state, so a copy is filled in for the
  // geometry function.
  TFrame f = FFrame;
  f.Width = w();
  f.Height = h();
  f.Down = FState == stDown;
  return transbitmap::InnerRect(f);
}

int TTransBitmap::ImageWidth() const {
  // bn1 to bn3 count 1 to 3 images. For example, a 90-pixel strip with bn3 gives images 30 pixels
  // wide.
  return FFrame.Look == loButton ? FBitmap.Width / (int(FBitmapNumber) + 1) : FBitmap.Width;
}

TColor TTransBitmap::FillColor() const {
  if (FFrame.Look != loButton) return FBackgroundColor;
  // A latched-down button that is not being held shows the highlight colour; while the mouse holds
  // it, it shows the face colour.
  return FState == stDown && !FPressed ? clBtnHighlight : clBtnFace;
}

TBitmapImage TTransBitmap::ShownImage() const {
  if (FBitmap.Empty()) return FBitmap;
  // An inactive widget, or an inactive parent, shows the disabled image whatever FState holds.
  const TTransState state = active_r() ? FState : stDisabled;
  const int index = ImageIndex(FFrame.Look, state, FBitmapNumber);
  const int iw = ImageWidth();
  TBitmapImage image = index < 0 ? FBitmap : CropImage(FBitmap, index * iw, 0, iw, FBitmap.Height);
  if (image.Empty()) return image;
  // The transparent colour is the bottom-left pixel of the selected image, not of the whole strip.
  return ReplaceColor(image, image.At(0, image.Height - 1), FillColor());
}

void TTransBitmap::SetAllowDown(bool allow) {
  if (!Store(FAllowDown, allow)) return;
  // Dropping AllowDown also releases a latched control, since nothing else could bring it back up.
  if (!allow && FState == stDown) FState = stUp;
  Changed();
}

void TTransBitmap::SetBitmap(const TBitmapImage& picture) {
  FBitmap = picture;
  Changed();
}

void TTransBitmap::SetBevelWidth(int width) {
  // Negative widths are clamped to 0 before they are compared and stored.
  width = std::max(width, 0);
  if (!Store(FFrame.BevelWidth, width)) return;
  Changed();
}

void TTransBitmap::SetBorderWidth(int width) {
  width = std::max(width, 0);
  if (!Store(FFrame.BorderWidth, width)) return;
  Changed();
}

void TTransBitmap::SetCaption(const std::string& caption) {
  if (caption == Caption()) return;
  copy_label(caption.c_str());
  Changed();
}

void TTransBitmap::SetCaptionNbLines(int lines) {
  lines = std::max(lines, 1);
  if (!Store(FCaptionNbLines, lines)) return;
  Changed();
}

void TTransBitmap::SetFocusWidth(int width) {
  width = std::max(width, 0);
  if (!Store(FFrame.FocusWidth, width)) return;
  Changed();
}

void TTransBitmap::SetLook(TTransLook look) {
  if (!Store(FFrame.Look, look)) return;
  // A press started under the old look is forgotten, so the next release does not act on it.
  FPressed = false;
  Changed();
}

void TTransBitmap::SetState(TTransState state) {
  // A plain panel cannot be down. Without AllowDown, down is only shown while the mouse holds the
  // control.
  if (state == stDown && (!FAllowDown || FFrame.Look == loPanel)) state = stUp;
  if (!Store(FState, state)) return;
  Changed();
}

void TTransBitmap::SetEnabled(bool enabled) {
  if (enabled == Enabled()) return;
  if (enabled) activate();
  else deactivate();
  // A press in progress does not survive enabling or disabling.
  FPressed = false;
  Changed();
}

// --- mouse

void TTransBitmap::ShowState(TTransState state) {
  // This sets the state directly, bypassing SetState's refusal rule and the rewrap in Changed().
  // The mouse code relies on that to show stDown while a press lasts.
  if (!Store(FState, state)) return;
  redraw();
}

void TTransBitmap::MouseDown(int, int) {
  // OnMouseDown fires for every look, including the plain panel, before the look decides whether
  // the control presses.
  FireEvent(OnMouseDown);
  if (!Presses()) return;
  FPressed = true;
  // The state before the press decides, on release, which way a latched control toggles.
  FStateAtPress = FState;
  ShowState(stDown);
  redraw();  // the fill colour follows the press even when the state stays
}

void TTransBitmap::MouseMove(int x, int y, bool leftButtonHeld) {
  if (!FPressed || !leftButtonHeld) return;
  // A latched-down control stays drawn down while dragged. Otherwise the control follows the
  // mouse, down inside the inner rectangle and up outside it.
  if (FAllowDown && FStateAtPress == stDown) return;
  ShowState(InsideInner(x, y) ? stDown : stUp);
}

void TTransBitmap::MouseUp(int x, int y) {
  FireEvent(OnMouseUp);
  if (!FPressed) return;
  FPressed = false;
  const bool inside = InsideInner(x, y);
  // A release outside changes nothing: a latched control stays latched.
  TTransState next = FAllowDown ? FStateAtPress : stUp;
  // With AllowDown, a release inside toggles the state: up becomes down and down becomes up.
  // Without AllowDown, the control always returns to up.
  if (FAllowDown && inside) next = FStateAtPress == stUp ? stDown : stUp;
  ShowState(next);
  redraw();
  // A drag that ends outside is not a click.
  if (inside) FireEvent(OnClick);
}

void TTransBitmap::MouseEnter() {
  FMouseInside = true;
  if (FFrame.Focus) redraw();
}

void TTransBitmap::MouseLeave() {
  FMouseInside = false;
  if (FFrame.Focus) redraw();
}

int TTransBitmap::handle(int event) {
  // Mouse coordinates are made relative to the widget, as the Mouse* methods expect.
  const int ex = Fl::event_x() - x(), ey = Fl::event_y() - y();
  switch (event) {
    case FL_ENTER:
      MouseEnter();
      // FLTK sends FL_LEAVE only to a widget that accepted FL_ENTER.
      return 1;
    case FL_LEAVE:
      MouseLeave();
      return 1;
    case FL_PUSH:
      // Returning 0 lets other widgets handle right or middle presses. Returning 1 below makes
      // FLTK send the FL_DRAG and FL_RELEASE events here.
      if (Fl::event_button() != FL_LEFT_MOUSE) return 0;
      MouseDown(ex, ey);
      // On a double click, Fl::event_clicks() is nonzero, so OnDblClick follows the second press.
      if (Fl::event_clicks()) FireEvent(OnDblClick);
      return 1;
    case FL_DRAG:
      MouseMove(ex, ey, Fl::event_state(FL_BUTTON1) != 0);
      return 1;
    case FL_RELEASE:
      if (Fl::event_button() != FL_LEFT_MOUSE) return 0;
      MouseUp(ex, ey);
      return 1;
    case FL_ACTIVATE:
    case FL_DEACTIVATE:
      // A press cut short by deactivation would otherwise leave the pressed colour showing.
      FPressed = false;
      redraw();
      return 1;
    default:
      return Fl_Widget::handle(event);
  }
}

// --- painting

void TTransBitmap::draw() {
  // Catches a caption that was set before the display existed; UpdateCaption gives it no lines
  // until then.
  if (FLines.empty() && !Caption().empty()) UpdateCaption(false);  // the first paint with fonts
  const TRect whole{x(), y(), x() + w(), y() + h()};
  TRect inner = InnerRect();
  // InnerRect is relative to the widget, while FLTK draws in window coordinates.
  inner = {x() + inner.Left, y() + inner.Top, x() + inner.Right, y() + inner.Bottom};
  fl_push_clip(x(), y(), w(), h());
  FillRect(inner, FillColor());

  const TBitmapImage image = ShownImage();
  const TPlacement place = Place(inner, image.Width, image.Height, FCaptionWidth, FCaptionHeight,
                                 FBitmapDisplay, FCaptionDisplay, FStretch);
  // The image is rescaled to the area that Place stretched it to.
  if (FStretch) DrawImage(ScaleImage(image, place.Picture.Width(), place.Picture.Height()), place.Picture.Left, place.Picture.Top);
  else DrawImage(image, place.Picture.Left, place.Picture.Top);

  if (!FLines.empty()) {
    const TTextMeasure measure = Measure();
    fl_font(labelfont(), labelsize());
    // Disabled text is drawn in the shadow colour.
    fl_color(ToFlColor(active_r() && FState != stDisabled ? FFontColor : clBtnShadow));
    // fl_draw takes a baseline, so each line is placed at its top plus the ascent.
    const int lineHeight = fl_height(), ascent = fl_height() - fl_descent();
    for (size_t i = 0; i < FLines.size(); ++i) {
      // Each line is centred within the caption block, which is as wide as its widest line.
      const int lx = place.Caption.X + (FCaptionWidth - measure(FLines[i])) / 2;
      fl_draw(FLines[i].c_str(), lx, place.Caption.Y + int(i) * lineHeight + ascent);
    }
  }

  // Frames, from the outside in.
  TRect r = whole;
  // Frames are drawn from the whole rectangle inward. Each Frame3D gives back the rectangle inside
  // it, matching the order of the deductions in InnerRect.
  if (FFrame.BorderStyle == bsSingle) r = Frame3D(r, clBlack, clBlack, 1);
  if (FFrame.Focus) {
    const TColor c = FMouseInside ? FFocusColor : clBtnFace;
    r = Frame3D(r, c, c, FFrame.FocusWidth);
  }
  auto bevel = [this](TRect b, TPanelBevel kind) {
    if (kind == bvNone) return b;
    const bool raised = kind == bvRaised;
    return Frame3D(b, raised ? clBtnHighlight : clBtnShadow, raised ? clBtnShadow : clBtnHighlight,
                   FFrame.BevelWidth);
  };
  if (FFrame.Look == loButton) {
    // While down, the dark edge is top-left and an inner shadow line runs along the left and top.
    // While up, the light edge is top-left and the shadow line runs along the bottom and right.
    if (FState == stDown) {
      r = Frame3D(r, clBlack, clBtnHighlight, 1);
      fl_color(ToFlColor(clBtnShadow));
      fl_yxline(r.Left, r.Bottom - 1, r.Top, r.Right - 1);
    } else {
      r = Frame3D(r, clBtnHighlight, clBlack, 1);
      fl_color(ToFlColor(clBtnShadow));
      fl_xyline(r.Left, r.Bottom - 1, r.Right - 1, r.Top);
    }
  } else {
    r = bevel(r, FFrame.BevelOuter);
    r = Frame3D(r, FBackgroundColor, FBackgroundColor, FFrame.BorderWidth);
    // The inner bevel's result is unused, since nothing is drawn inside it.
    bevel(r, FFrame.BevelInner);
  }
  fl_pop_clip();
}
