// The effect label.
#include "widgets/LblEffct.h"

#include <FL/Fl.H>
#include <FL/fl_draw.H>
#include <FL/x.H>

#include <algorithm>
#include <cmath>

namespace labeleffect {

// Indexed in the enum's order, so edNone is (0, 0); screen y grows downward, which makes edUp (0,
// -1) and edDownRight (1, 1).
TPoint DirectionOffset(TEffectDirection d) {
  static const TPoint kOffsets[] = {{0, 0}, {0, -1}, {1, -1}, {1, 0}, {1, 1},
                                    {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}};
  return kOffsets[d];
}

// Rows follow TColourScheme's order and TSchemeColours' field order (Highlight, Shadow, Face), so
// csGold is highlight clYellow, shadow clBlack and face clOlive.
const TSchemeColours& SchemeRow(TColourScheme s) {
  static const TSchemeColours kRows[] = {
      {clWhite, clBlack, clGray},          // csCustom, as it starts
      {clWhite, clGray, clBlack},          // csText
      {clWhite, clBlack, clGray},          // csWindows
      {clWhite, clBlack, clSilver},        // csEmbossed
      {clYellow, clBlack, clOlive},        // csGold
      {clAqua, clNavy, clTeal},            // csSteel
  };
  return kRows[s];
}

// Raised defaults, highlight edUpLeft 1 and shadow edDownRight 1: hl (-1, -1), sh (1, 1), m = -1,
// giving shadow (2, 2), highlight (0, 0) and face (1, 1); flying, edDownRight 1 and 5, has m = 0
// and gives (5, 5), (1, 1) and (0, 0).
TLayerOffsets LayerOffsets(TEffectDirection dirHighlight, int depthHighlight,
                           TEffectDirection dirShadow, int depthShadow) {
  const TPoint h = DirectionOffset(dirHighlight), s = DirectionOffset(dirShadow);
  const TPoint hl{h.X * depthHighlight, h.Y * depthHighlight};
  const TPoint sh{s.X * depthShadow, s.Y * depthShadow};
  const int m = std::min({0, hl.X, sh.X, hl.Y, sh.Y});
  return {{sh.X - m, sh.Y - m}, {hl.X - m, hl.Y - m}, {-m, -m}};
}

// The text's centre lies (w/2)(cos, -sin) + (h/2)(sin, cos) from its top-left corner, so that
// corner is placed by taking this from (Half, Half); each term is truncated separately. At 90°
// with Half 50, w 80 and h 20: X0 = 50 - 10 = 40 and Y0 = 40 + 50 = 90.
TRotatedOrigin RotatedOrigin(int widthWithSpaces, int w, int h, double cosA, double sinA) {
  TRotatedOrigin o;
  o.Half = widthWithSpaces / 2;
  o.X0 = o.Half - int(std::trunc(w / 2.0 * cosA)) - int(std::trunc(h / 2.0 * sinA));
  o.Y0 = int(std::trunc(w / 2.0 * sinA)) + o.Half - int(std::trunc(h / 2.0 * cosA));
  return o;
}

std::array<TPoint, 4> RotatedBackground(const TRotatedOrigin& o, int w, int h, double cosA,
                                        double sinA) {
  // Along the text the unit vector is (cos, -sin) on the screen; across it (sin, cos).
  const double hw = (w + 7) / 2.0, hh = (h + 5) / 2.0;
  // Corners of the enlarged frame about its centre, in the order top-left, top-right,
  // bottom-right, bottom-left; each is turned, moved onto (Half, Half) and rounded.
  const double sx[] = {-hw, hw, hw, -hw}, sy[] = {-hh, -hh, hh, hh};
  std::array<TPoint, 4> corners;
  for (int i = 0; i < 4; ++i)
    corners[size_t(i)] = {int(std::lround(o.Half + sx[i] * cosA + sy[i] * sinA)),
                          int(std::lround(o.Half - sx[i] * sinA + sy[i] * cosA))};
  return corners;
}

}  // namespace labeleffect

using namespace labeleffect;

namespace {

// What each style sets; esCustom keeps the layers as they are.
struct TStyleRow {
  // False leaves directions and depths untouched, so only the colour steps of SetEffectStyle run.
  bool SetsLayers;
  TEffectDirection DirHighlight, DirShadow;
  int DepthHighlight, DepthShadow;
  // Raised and sunken keep AsButton, since a button switches between those two styles.
  bool ClearsAsButton;
  bool HighlightIsShadow;  // the scheme's shadow colour becomes the highlight
};
// Indexed by TEffectStyle, so the rows must stay in the enum's order.
const TStyleRow kStyles[] = {
    {true, edNone, edNone, 0, 0, true, false},               // esNone
    {false, edNone, edNone, 0, 0, true, false},              // esCustom
    {true, edUpLeft, edDownRight, 1, 1, false, false},       // esRaised
    {true, edDownRight, edUpLeft, 1, 1, false, false},       // esSunken
    {true, edNone, edDownRight, 0, 2, true, false},          // esShadow
    {true, edDownRight, edDownRight, 1, 5, true, true},      // esFlying
};

// Sets a flag for the lifetime of a scope.
class TGuard {
public:
  explicit TGuard(bool& flag) : FFlag(flag) { FFlag = true; }
  // Writes false rather than the value held before the guard.
  ~TGuard() { FFlag = false; }

private:
  bool& FFlag;
};

}  // namespace

// The custom row starts as a copy of the fixed csCustom row; the caption is copied, so the
// caller's string need not outlive the widget.
TLabelEffect::TLabelEffect(int x, int y, int w, int h, const char* caption)
    : Fl_Widget(x, y, w, h) {
  box(FL_NO_BOX);
  copy_label(caption ? caption : "");
  labelfont(FL_TIMES);
  labelsize(27);
  labelcolor(ToFlColor(FFontColor));
  for (int s = csCustom; s <= csSteel; ++s) FSchemes[size_t(s)] = SchemeRow(TColourScheme(s));
}

// Bounds are adjusted before the repaint so that it covers the new size; a transparent label
// paints no background of its own, so its parent repaints the area under it.
void TLabelEffect::Changed() {
  AdjustBounds();
  if (FTransparent) RepaintThrough(*this);
  else redraw();
}

void TLabelEffect::SetCaption(const std::string& caption) {
  if (caption == Caption()) return;
  copy_label(caption.c_str());
  Changed();
}

// Repaints without AdjustBounds, because the size does not depend on transparency.
void TLabelEffect::SetTransparent(bool transparent) {
  if (!Store(FTransparent, transparent)) return;
  RepaintThrough(*this);
}

void TLabelEffect::SetFontColor(TColor c) {
  if (!Store(FFontColor, c)) return;
  labelcolor(ToFlColor(c));
  Changed();
}

// Has no equality check, so each call resizes and repaints.
void TLabelEffect::SetFont(Fl_Font face, int size) {
  labelfont(face);
  labelsize(size);
  Changed();
}

// A depth of 15 is stored as 10; when 10 is already stored, SetLayer does nothing.
void TLabelEffect::SetDepthHighlight(TEffectDepth depth) { SetLayer(FDepthHighlight, std::clamp(depth, 0, kMaxDepth)); }

void TLabelEffect::SetDepthShadow(TEffectDepth depth) { SetLayer(FDepthShadow, std::clamp(depth, 0, kMaxDepth)); }

void TLabelEffect::SetDirectionHighlight(TEffectDirection d) { SetLayer(FDirectionHighlight, d); }

void TLabelEffect::SetDirectionShadow(TEffectDirection d) { SetLayer(FDirectionShadow, d); }

void TLabelEffect::SetColourHighlight(TColor c) {
  if (!Store(FColourHighlight, c)) return;
  FSchemes[csCustom].Highlight = c;
  // SetColourScheme and SetEffectStyle hold FChangingScheme, so the scheme they leave in place
  // stays.
  if (!FChangingScheme) FColourScheme = csCustom;
  Changed();
}

void TLabelEffect::SetColourShadow(TColor c) {
  if (!Store(FColourShadow, c)) return;
  FSchemes[csCustom].Shadow = c;
  if (!FChangingScheme) FColourScheme = csCustom;
  Changed();
}

void TLabelEffect::SetColourScheme(TColourScheme scheme) {
  if (scheme == FColourScheme) return;
  // FColourScheme is set before the setters run, and the guard keeps them from turning it into
  // csCustom.
  TGuard guard(FChangingScheme);
  FColourScheme = scheme;
  const TSchemeColours row = FSchemes[scheme];  // a copy: the setters write the custom row
  SetColourHighlight(row.Highlight);
  SetFontColor(row.Face);
  SetColourShadow(row.Shadow);
  // SetFontColor does not write the custom row, so the whole row, face included, is copied here;
  // later single-colour changes then start from this scheme's colours.
  if (scheme != csCustom) FSchemes[csCustom] = row;
  Changed();
}

void TLabelEffect::SetEffectStyle(TEffectStyle style) {
  if (style == FEffectStyle) return;
  {
    // Both guards keep the nested setters from turning the style or the scheme into custom; each
    // setter still calls Changed, and one final Changed runs after the guards close.
    TGuard styleGuard(FChangingStyle), schemeGuard(FChangingScheme);
    FEffectStyle = style;
    const TStyleRow& row = kStyles[style];
    const TSchemeColours& scheme = FSchemes[FColourScheme];
    // Restores the scheme's highlight first, undoing a shadow-coloured highlight left by esFlying.
    SetColourHighlight(scheme.Highlight);
    if (row.SetsLayers) {
      SetDirectionHighlight(row.DirHighlight);
      SetDirectionShadow(row.DirShadow);
      SetDepthHighlight(row.DepthHighlight);
      SetDepthShadow(row.DepthShadow);
    }
    if (row.HighlightIsShadow) SetColourHighlight(FSchemes[FColourScheme].Shadow);
    // esNone, esCustom, esShadow and esFlying turn button behaviour off; the call changes nothing
    // when it is already off.
    if (row.ClearsAsButton) SetAsButton(false);
  }
  Changed();
}

void TLabelEffect::SetAsButton(bool asButton) {
  if (!Store(FAsButton, asButton)) return;
  // Turning it off leaves the current style as it is.
  if (asButton) SetEffectStyle(esRaised);
  Changed();
}

void TLabelEffect::SetAngle(TAngleRange degrees) {
  // -10 becomes 0 and 400 becomes 359; the cosine and sine are cached for draw.
  degrees = std::clamp(degrees, 0, 359);
  if (!Store(FAngle, degrees)) return;
  const double radians = degrees * M_PI / 180;
  FCos = std::cos(radians);
  FSin = std::sin(radians);
  // Set directly, so no separate repaint happens here, and a return to 0 degrees does not restore
  // the earlier alignment.
  if (degrees != 0) FAlignment = taLeftJustify;
  Changed();
}

TLayerOffsets TLabelEffect::Offsets() const {
  return LayerOffsets(FDirectionHighlight, FDepthHighlight, FDirectionShadow, FDepthShadow);
}

void TLabelEffect::MouseDown(int, int) {
  if (!FAsButton) {
    FireEvent(OnMouseDown);
    return;
  }
  // active_r also requires every parent to be active; an inactive button does not sink.
  if (active_r() && FEffectStyle != esSunken) SetEffectStyle(esSunken);
}

void TLabelEffect::MouseMove(int x, int y, bool leftButtonAlone) {
  // While the left button alone is held, the look follows the pointer: sunken inside, raised
  // outside; SetEffectStyle ignores a style that is already set.
  if (FAsButton && leftButtonAlone) SetEffectStyle(Inside(x, y) ? esSunken : esRaised);
}

void TLabelEffect::MouseUp(int x, int y) {
  if (!FAsButton) {
    FireEvent(OnMouseUp);
    return;
  }
  // A release outside needs no step, because MouseMove has already raised the label there.
  if (Inside(x, y)) SetEffectStyle(esRaised);
}

int TLabelEffect::handle(int event) {
  // Coordinates are made relative to the label, as the Mouse methods and Inside expect.
  const int ex = Fl::event_x() - x(), ey = Fl::event_y() - y();
  const bool left = Fl::event_button() == FL_LEFT_MOUSE;
  switch (event) {
    case FL_PUSH:
      // Only a push that returns 1 makes FLTK send this widget the drag and release, so other
      // buttons are never tracked.
      if (!left) return 0;
      MouseDown(ex, ey);
      return 1;
    case FL_DRAG:
      MouseMove(ex, ey, (Fl::event_state() & FL_BUTTONS) == FL_BUTTON1);
      return 1;
    case FL_RELEASE:
      if (!left) return 0;
      MouseUp(ex, ey);
      // Fires after MouseUp, so a button is already raised when OnClick runs, whether or not
      // AsButton is set.
      if (Inside(ex, ey)) FireEvent(OnClick);
      return 1;
    default:
      return Fl_Widget::handle(event);
  }
}

namespace {

struct TTextExtent {
  int W, H, Half;
};

// Measures the caption with the current font; Half is half the width of the caption and
// three spaces, the pivot of a turned caption.
TTextExtent Measure(const std::string& text, bool wrap, int wrapWidth, bool accel) {
  // fl_measure wraps at a nonzero starting width and measures unwrapped from 0; fl_draw_shortcut
  // is a global, so it is restored once measuring is done.
  TTextExtent e{wrap ? wrapWidth : 0, 0, 0};
  const char saved = fl_draw_shortcut;
  fl_draw_shortcut = accel ? 1 : 0;
  fl_measure(text.c_str(), e.W, e.H, 0);
  fl_draw_shortcut = saved;
  e.Half = int(fl_width((text + "   ").c_str())) / 2;
  return e;
}

}  // namespace

void TLabelEffect::AdjustBounds() {
  // Font metrics need an open display; fl_font selects the font the measuring uses.
  if (!FAutoSize || !fl_display) return;
  fl_font(labelfont(), labelsize());
  const std::string text = Caption();
  const TLayerOffsets o = Offsets();
  const int spreadX = std::max({o.Shadow.X, o.Highlight.X, o.Face.X});
  const int spreadY = std::max({o.Shadow.Y, o.Highlight.Y, o.Face.Y});
  int nw, nh;
  if (FAngle != 0) {
    const TTextExtent e = Measure(text, false, 0, false);
    // A square of side 2·Half holds the caption at any angle about its centre, and the spread of
    // the layers is added on top.
    nw = 2 * e.Half + spreadX;
    nh = 2 * e.Half + spreadY;
  } else {
    const TTextExtent e = Measure(text, FWordWrap, w(), FShowAccelChar);
    // With a caption measured at 100 × 30 and the raised offsets, whose spread is 2, the label
    // becomes 102 × 32; word wrap keeps the width and only the height follows.
    nw = (FWordWrap ? w() : e.W + spreadX);
    nh = e.H + spreadY;
  }
  if (nw != w() || nh != h()) {
    RepaintThrough(*this);  // what the old bounds covered
    size(nw, nh);
  }
}

void TLabelEffect::draw() {
  const std::string text = Caption();
  const TLayerOffsets o = Offsets();
  // Drawn in this order, so the face lies on top of the highlight, which lies on top of the
  // shadow.
  const std::pair<TPoint, TColor> layers[] = {
      {o.Shadow, FColourShadow}, {o.Highlight, FColourHighlight}, {o.Face, FFontColor}};
  // Clips because the offsets and turned text can reach past the widget.
  fl_push_clip(x(), y(), w(), h());
  fl_font(labelfont(), labelsize());
  if (FAngle == 0) {
    if (!FTransparent) fl_rectf(x(), y(), w(), h(), ToFlColor(FColor));
    // Indexed by TAlignment's order.
    static const Fl_Align kHorizontal[] = {FL_ALIGN_LEFT, FL_ALIGN_RIGHT, FL_ALIGN_CENTER};
    const Fl_Align align = FL_ALIGN_INSIDE | FL_ALIGN_TOP | kHorizontal[FAlignment] |
                           (FWordWrap ? FL_ALIGN_WRAP : 0);
    const char saved = fl_draw_shortcut;
    fl_draw_shortcut = FShowAccelChar ? 1 : 0;
    for (const auto& [offset, colour] : layers) {
      fl_color(ToFlColor(colour));
      fl_draw(text.c_str(), x() + offset.X, y() + offset.Y, w(), h(), align, nullptr, 0);
    }
    fl_draw_shortcut = saved;
  } else {
    const TTextExtent e = Measure(text, false, 0, false);
    // The text's rectangle excludes the three spaces, which only widen the pivot square.
    const int tw = int(fl_width(text.c_str())), th = fl_height();
    const TRotatedOrigin origin = RotatedOrigin(2 * e.Half, tw, th, FCos, FSin);
    if (!FTransparent) {
      const auto c = RotatedBackground(origin, tw, th, FCos, FSin);
      fl_color(ToFlColor(FColor));
      fl_polygon(x() + c[0].X, y() + c[0].Y, x() + c[1].X, y() + c[1].Y, x() + c[2].X,
                 y() + c[2].Y, x() + c[3].X, y() + c[3].Y);
    }
    // (X0, Y0) is the top-left corner of the turned text; FLTK draws from the baseline,
    // one ascent further across the text.
    const int ascent = fl_height() - fl_descent();
    const int bx = origin.X0 + int(std::lround(ascent * FSin));
    const int by = origin.Y0 + int(std::lround(ascent * FCos));
    for (const auto& [offset, colour] : layers) {
      fl_color(ToFlColor(colour));
      // The layer offsets are not turned, so a shadow stays down and right on screen at any angle.
      fl_draw(FAngle, text.c_str(), x() + bx + offset.X, y() + by + offset.Y);
    }
  }
  fl_pop_clip();
}
