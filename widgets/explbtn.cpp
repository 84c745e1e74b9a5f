// The flat bitmap button.
#include "widgets/explbtn.h"

#include <FL/Fl.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Window.H>
#include <FL/fl_draw.H>

#include <algorithm>
#include <memory>

#include "ui/Application.h"
#include "ui/Controls.h"

namespace explorerbutton {

namespace {
// Thresholds on red + green + blue (0 to 765): white above the first, button highlight
// above the second, button shadow above the third, black below.
struct TShadeRow {
  // Each field is a lower bound that the sum must exceed for that colour; rows are checked from
  // White down.
  int White, Highlight, Shadow;
};
// Rows are indexed by TShadingType in the order stLight, stMedium, stDark.
const TShadeRow kShadeRows[] = {
    {205, 127, 68},   // stLight
    {553, 231, 57},   // stMedium
    {335, 274, 175},  // stDark
};

// g_pattern is built on first use by DownPattern and shared by all buttons.
std::unique_ptr<TBitmapImage> g_pattern;
}  // namespace

// Shade uses the top-left pixel as the transparent colour and keeps pixels of that colour as they
// are. For example, a pixel (200, 100, 50) sums to 350, which gives white with stLight (350 >
// 205), highlight with stMedium (231 < 350 <= 553) and white with stDark (350 > 335).
TBitmapImage Shade(const TBitmapImage& picture, TShadingType type) {
  TBitmapImage out = picture;
  if (out.Empty()) return out;
  const TColor transparent = picture.At(0, 0);
  const TShadeRow& row = kShadeRows[type];
  for (TColor& c : out.Pixels) {
    if (c == transparent) continue;
    const int s = int(c >> 16 & 0xFF) + int(c >> 8 & 0xFF) + int(c & 0xFF);
    c = s > row.White ? clWhite : s > row.Highlight ? clBtnHighlight : s > row.Shadow ? clBtnShadow : clBlack;
    // If a mapped colour equals the transparent key, flipping its lowest bit stops it from being
    // drawn as see-through.
    if (c == transparent) c ^= 1;
  }
  return out;
}

// StripAccelerators turns "&&" into a literal "&" and drops a lone or trailing "&"; "&Save"
// becomes "Save" and "A&&B" becomes "A&B".
std::string StripAccelerators(const std::string& caption) {
  std::string out;
  for (size_t i = 0; i < caption.size(); ++i) {
    if (caption[i] == '&') {
      if (i + 1 < caption.size() && caption[i + 1] == '&') out += '&', ++i;
      continue;
    }
    out += caption[i];
  }
  return out;
}

// DownPattern builds a kPatternSize square checkerboard: pixels where x and y have the same
// parity, such as (0,0), get highlight, and the others, such as (1,0), get button face.
const TBitmapImage& DownPattern() {
  if (!g_pattern) {
    g_pattern = std::make_unique<TBitmapImage>();
    g_pattern->Width = g_pattern->Height = kPatternSize;
    for (int y = 0; y < kPatternSize; ++y)
      for (int x = 0; x < kPatternSize; ++x)
        g_pattern->Pixels.push_back(x % 2 == y % 2 ? clBtnHighlight : clBtnFace);
  }
  return *g_pattern;
}

bool DownPatternMade() { return g_pattern != nullptr; }
// Once released, the next DownPattern call builds the pattern again.
void ReleaseDownPattern() { g_pattern.reset(); }

// ComputeLayout returns positions relative to the button's top-left corner. room leaves 2 pixels
// of margin on each side for the caption.
TLayout ComputeLayout(const TLayoutInput& in, const TCaptionMeasure& measure) {
  const int room = in.Width - 4;
  // The picture block: the picture and, right of it, the drop-down mark.
  int pw = in.PictureWidth, ph = in.PictureHeight;
  if (in.PopupMark) {
    pw += kPopupMarkWidth;
    // The popup mark is 4 rows tall, so the block is at least 4 high even without a picture.
    ph = std::max(ph, 4);
  }
  const bool hasCaption = !in.Caption.empty();
  TSize c;
  if (hasCaption) {
    // Wrapped text is measured with a trailing space; the width is then capped at room.
    c = measure(in.WordWrap ? in.Caption + " " : in.Caption, room, in.WordWrap);
    c.Width = std::min(c.Width, room);
  }
  // The gap only separates a caption from a picture, so it is 0 when either is missing.
  const int gap = hasCaption && pw > 0 ? kGap : 0;
  auto placeX = [&](int width) {
    switch (in.Alignment) {
      case taLeftJustify: return 3;
      case taRightJustify: return in.Width - 3 - width;
      default: return (in.Width - width) / 2;
    }
  };
  TLayout out;
  int cx = 0, cy = 0;
  if (in.Layout == blBitmapTop || in.Layout == blBitmapBottom) {
    // The picture, gap and caption are stacked and centred as one block. For example, with Height
    // 56, a 32-high picture and no caption, top = (56 - 32) / 2 = 12.
    const int top = (in.Height - (ph + gap + c.Height)) / 2;
    const bool pictureFirst = in.Layout == blBitmapTop;
    out.Picture = {placeX(pw), pictureFirst ? top : top + c.Height + gap};
    cx = placeX(c.Width);
    cy = pictureFirst ? top + ph + gap : top;
  } else {
    // Side by side, the caption shrinks to the room left beside the picture, and never below 0.
    if (pw + gap + c.Width > room) c.Width = std::max(0, room - pw - gap);
    const int start = placeX(pw + gap + c.Width);
    const bool pictureFirst = in.Layout == blBitmapLeft;
    out.Picture = {pictureFirst ? start : start + c.Width + gap, (in.Height - ph) / 2};
    cx = pictureFirst ? start + pw + gap : start;
    cy = (in.Height - c.Height) / 2;
  }
  // A wrapped caption's right edge is kept 5 pixels inside the button.
  if (in.WordWrap && cx + c.Width > in.Width - 5) c.Width = std::max(0, in.Width - 5 - cx);
  out.Caption = {cx, cy, cx + c.Width, cy + c.Height};
  return out;
}

// PopupMarkAt places the mark 2 pixels right of the picture and centres its 4 rows on the
// picture's height. For example, a 32 by 32 picture at (10,10) gives (44, 24).
TPoint PopupMarkAt(TPoint picture, int pictureWidth, int pictureHeight) {
  return {picture.X + pictureWidth + 2, picture.Y + (pictureHeight - 4) / 2};
}

// EndEllipsis removes one UTF-8 character at a time from the end, stepping back over 10xxxxxx
// continuation bytes, until text plus ellipsis fits. If nothing fits, the ellipsis alone is
// returned.
std::string EndEllipsis(const std::string& text, int width, const std::function<int(const std::string&)>& measure) {
  static const std::string kEllipsis = "\xE2\x80\xA6";  // the ellipsis character
  if (measure(text) <= width) return text;
  std::string cut = text;
  while (!cut.empty()) {
    // Drop one whole UTF-8 character from the end.
    size_t end = cut.size() - 1;
    while (end > 0 && (uint8_t(cut[end]) & 0xC0) == 0x80) --end;
    cut.erase(end);
    if (measure(cut + kEllipsis) <= width) break;
  }
  return cut + kEllipsis;
}

}  // namespace explorerbutton

using namespace explorerbutton;

TExplorerButton::TExplorerButton(int x, int y, int w, int h, const char* caption, TComponent* owner)
    : Fl_Widget(x, y, w, h), TComponent(owner) {
  // FL_NO_BOX: draw() paints only the pattern, bevel, picture and caption, so the parent's
  // background shows elsewhere.
  box(FL_NO_BOX);
  // copy_label keeps the widget's own copy of the caption; a null caption becomes "".
  copy_label(caption ? caption : "");
  labelfont(FL_HELVETICA);
  labelsize(12);
}

TExplorerButton::~TExplorerButton() {
  // Destroyed by its owner while its group still holds it: leave the group first.
  if (parent()) parent()->remove(this);
  // Any button's destruction releases the shared pattern; the next draw of a down button builds it
  // again.
  ReleaseDownPattern();
}

void TExplorerButton::Changed() { RepaintThrough(*this); }

void TExplorerButton::UpdateShade() {
  // While a no-focus bitmap is set, draw() uses it instead of FShaded, so FShaded is not
  // recomputed here.
  if (FNoFocusBitmap.Empty()) FShaded = Shade(FBitmap, FShadingType);
}

// ForEachInGroup visits the other explorer buttons under the same FLTK parent that have the same
// nonzero group index; with index 0 or no parent it does nothing.
void TExplorerButton::ForEachInGroup(const std::function<void(TExplorerButton&)>& f) {
  Fl_Group* group = parent();
  if (!group || FGroupIndex == 0) return;
  for (int i = 0; i < group->children(); ++i)
    if (auto* b = dynamic_cast<TExplorerButton*>(group->child(i)))
      if (b != this && b->FGroupIndex == FGroupIndex) f(*b);
}

void TExplorerButton::SetAllowAllUp(bool allow) {
  if (!Store(FAllowAllUp, allow)) return;
  // The AllowAllUp value is copied straight to the group's fields, without repainting them, so
  // every button in the group holds it.
  ForEachInGroup([allow](TExplorerButton& b) { b.FAllowAllUp = allow; });
  Changed();
}

void TExplorerButton::SetBitmap(const TBitmapImage& picture) {
  FBitmap = picture;
  UpdateShade();
  Changed();
}

void TExplorerButton::SetNoFocusBitmap(const TBitmapImage& picture) {
  FNoFocusBitmap = picture;
  Changed();
}

void TExplorerButton::SetDisabledBitmap(const TBitmapImage& picture) {
  FDisabledBitmap = picture;
  Changed();
}

void TExplorerButton::SetCaption(const std::string& caption) {
  // The old caption is kept so that UpdateIconHint can tell whether the hint was only the old
  // caption's text.
  const std::string old = Caption();
  if (caption == old) return;
  copy_label(caption.c_str());
  if (FOptions & boIconOnly) UpdateIconHint(old, FOptions);
  Changed();
}

void TExplorerButton::SetGroupIndex(int index) {
  if (!Store(FGroupIndex, index)) return;
  // A button outside any group cannot stay down.
  if (index == 0) FDown = false;
  Changed();
}

void TExplorerButton::SetDown(bool down) {
  // SetDown is ignored for ungrouped buttons. Going down raises every other button in the group,
  // as radio buttons do; going up leaves the others as they are.
  if (FGroupIndex == 0 || down == FDown) return;
  FDown = down;
  if (down)
    ForEachInGroup([](TExplorerButton& b) {
      if (b.FDown) {
        b.FDown = false;
        b.Changed();
      }
    });
  Changed();
}

void TExplorerButton::SetEnabled(bool enabled) {
  if (enabled == Enabled()) return;
  if (enabled) activate();
  else deactivate();
  // activate and deactivate also reach handle(), but not inside an inactive parent.
  FHot = FPressed = false;
  // Grouped buttons keep their down state across disable and enable; ungrouped ones lose it.
  if (FGroupIndex == 0) FDown = false;
  Changed();
}

void TExplorerButton::SetOptions(TExplorerButtonOptions options) {
  if (options == FOptions) return;
  const TExplorerButtonOptions old = FOptions;
  FOptions = options;
  UpdateIconHint(Caption(), old);
  Changed();
}

// UpdateIconHint works as follows. With caption "&Save" and boIconOnly newly on, an empty hint
// becomes "Save" and is shown. When boIconOnly is turned off, a hint equal to "Save" is cleared,
// while a hint such as "Store file" is kept.
void TExplorerButton::UpdateIconHint(const std::string& oldCaption, TExplorerButtonOptions oldOptions) {
  const bool was = oldOptions & boIconOnly, is = FOptions & boIconOnly;
  const std::string oldText = StripAccelerators(oldCaption);
  // A hint of the button's own (not the caption's text) is never replaced.
  if (is) {
    if (FHint.empty() || (was && FHint == oldText)) {
      SetHint(StripAccelerators(Caption()));
      SetShowHint(true);
    }
  } else if (was && FHint == oldText) {
    SetHint("");
    SetShowHint(false);
  }
}

void TExplorerButton::SetShadingType(TShadingType type) {
  if (!Store(FShadingType, type)) return;
  // Unlike UpdateShade, this recomputes FShaded even when a no-focus bitmap is set.
  FShaded = Shade(FBitmap, type);
  Changed();
}

void TExplorerButton::SetHint(const std::string& hint) {
  FHint = hint;
  // A tooltip is set only when showing is on and the hint is not empty; both setters recompute it
  // because either value can change that.
  copy_tooltip(FShowHint && !FHint.empty() ? FHint.c_str() : nullptr);
}

void TExplorerButton::SetShowHint(bool show) {
  FShowHint = show;
  copy_tooltip(FShowHint && !FHint.empty() ? FHint.c_str() : nullptr);
}

// --- mouse and keys

void TExplorerButton::MouseEnter() {
  FHot = true;
  // A down or inactive button is drawn the same whether hot or not, so no repaint is needed then.
  if (!FDown && active_r()) Changed();
  FireEvent(OnEnter);
}

void TExplorerButton::MouseLeave() {
  FHot = false;
  if (!FDown && active_r()) Changed();
  FireEvent(OnExit);
}

void TExplorerButton::ForgetPress(bool inside) {
  // The menu took the release, so the press is dropped; the hot flag follows the pointer's real
  // position.
  FHot = inside;
  FPressed = false;
  Changed();
}

void TExplorerButton::MouseDown() {
  if (!active_r() || !visible_r()) return;
  FPressed = FHot = true;
  Changed();
  if (FDropDownMenu) {
    // Popup blocks until the menu closes; the button is drawn pressed meanwhile.
    FDropDownMenu->Popup(x(), y() + h());  // returns when the menu has closed
    ForgetPress(PointerInside());
  }
}

void TExplorerButton::MouseMove(bool inside) {
  // Only while pressed: dragging out clears the hot flag and dragging back sets it, which decides
  // whether the release clicks.
  if (!FPressed || inside == FHot) return;
  if (inside) MouseEnter();
  else MouseLeave();
}

void TExplorerButton::MouseUp(bool inside) {
  if (!active_r() || !visible_r() || !FPressed) return;
  FPressed = false;
  // A release over a grouped button toggles it: an up button goes down through SetDown, raising
  // the others, and a down button comes up only when AllowAllUp is set.
  if (FHot && FGroupIndex != 0) {
    if (!FDown) {
      SetDown(true);
    } else if (FAllowAllUp) {
      FDown = false;
    }
  }
  // A release outside the button repaints it and fires no click.
  if (!FHot) {
    Changed();
    return;
  }
  FHot = inside;
  Changed();
  // Drop-down buttons fire no OnClick; their press already showed the menu.
  if (!FDropDownMenu) FireEvent(OnClick);
}

void TExplorerButton::RightMouseUp() {
  if (!PopupMenu) return;
  PopupMenu->Popup(Fl::event_x(), Fl::event_y());  // returns when the menu has closed
  ForgetPress(PointerInside());
}

void TExplorerButton::AcceleratorKey() {
  if (!active_r() || !visible_r()) return;
  MouseDown();
  // A drop-down menu's ForgetPress clears the pressed flag, which ends the key press here.
  if (!FPressed) return;  // a drop-down menu took the press
  // Events are processed so that the pressed look is painted before the release.
  Application.ProcessMessages();
  MouseUp(true);
  FHot = PointerInside();
  Changed();
}

bool TExplorerButton::PointerInside() const {
  Fl_Window* win = window();
  if (!win || !win->shown()) return false;
  int mx = 0, my = 0;
  Fl::get_mouse(mx, my);
  // Screen coordinates minus the window's origin give window coordinates, which FLTK also uses for
  // x() and y().
  const int lx = mx - win->x_root(), ly = my - win->y_root();
  return lx >= x() && lx < x() + w() && ly >= y() && ly < y() + h();
}

int TExplorerButton::handle(int event) {
  const bool inside = Fl::event_inside(this) != 0;
  switch (event) {
    case FL_ENTER:
      MouseEnter();
      return 1;
    case FL_LEAVE:
      MouseLeave();
      return 1;
    case FL_PUSH:
      // 1 is returned for any mouse button so that FLTK sends the following drag and release to
      // this widget.
      if (Fl::event_button() == FL_LEFT_MOUSE) MouseDown();
      return 1;
    case FL_DRAG:
      MouseMove(inside);
      return 1;
    case FL_RELEASE:
      if (Fl::event_button() == FL_LEFT_MOUSE) MouseUp(inside);
      else if (Fl::event_button() == FL_RIGHT_MOUSE) RightMouseUp();
      return 1;
    case FL_SHORTCUT:
      // test_shortcut matches the key against the character after '&' in the label.
      if (!active_r() || !visible_r() || !Fl_Widget::test_shortcut(label())) return 0;
      AcceleratorKey();
      return 1;
    case FL_ACTIVATE:
    case FL_DEACTIVATE:
      // Activation changes reach the button here, and SetEnabled clears the same flags for the
      // case where the parent is inactive.
      FHot = FPressed = false;
      if (FGroupIndex == 0) FDown = false;
      Changed();
      return 1;
    default:
      return Fl_Widget::handle(event);
  }
}

// --- painting

namespace {
// A width of 0 makes fl_measure measure one unwrapped line. With fl_draw_shortcut set to 1, '&' is
// treated as the accelerator mark, as it is when drawn; the old value is restored afterwards.
TSize FltkMeasure(const std::string& caption, int width, bool wordWrap) {
  int w = wordWrap ? width : 0, h = 0;
  const char saved = fl_draw_shortcut;
  fl_draw_shortcut = 1;
  fl_measure(caption.c_str(), w, h, 0);
  fl_draw_shortcut = saved;
  return {w, h};
}
}  // namespace

TLayout TExplorerButton::CurrentLayout() const {
  TLayoutInput in;
  in.Width = w();
  in.Height = h();
  in.PictureWidth = FBitmap.Width;
  in.PictureHeight = FBitmap.Height;
  in.PopupMark = (FOptions & boPopupMark) && FDropDownMenu;
  // An icon-only button lays out with no caption, so the picture block is centred alone.
  if (!(FOptions & boIconOnly)) in.Caption = Caption();
  in.Alignment = FAlignment;
  in.Layout = FLayout;
  in.WordWrap = FWordWrap;
  // fl_measure uses the current font, so the font is set before ComputeLayout measures.
  fl_font(labelfont(), labelsize());
  return ComputeLayout(in, FltkMeasure);
}

void TExplorerButton::DrawCaption(const TRect& r, TColor colour, int dx, int dy) {
  if (FOptions & boIconOnly || r.Width() <= 0) return;
  // Indexed by TAlignment in the order taLeftJustify, taRightJustify, taCenter; ComputeLayout has
  // already centred the caption vertically, hence FL_ALIGN_TOP.
  static const Fl_Align kHorizontal[] = {FL_ALIGN_LEFT, FL_ALIGN_RIGHT, FL_ALIGN_CENTER};
  const Fl_Align align =
      FL_ALIGN_INSIDE | FL_ALIGN_TOP | kHorizontal[FAlignment] | (FWordWrap ? FL_ALIGN_WRAP : 0);
  fl_font(labelfont(), labelsize());
  fl_color(ToFlColor(colour));
  std::string text = Caption();
  const char saved = fl_draw_shortcut;
  fl_draw_shortcut = 1;
  if (!FWordWrap && FltkMeasure(text, 0, false).Width > r.Width()) {
    // Too wide: cut with an ellipsis (the accelerator mark goes with the cut).
    text = EndEllipsis(StripAccelerators(text), r.Width(),
                       [](const std::string& s) { return int(fl_width(s.c_str())); });
    // The stripped text has no '&' left, so shortcut handling is turned off to draw it as it is.
    fl_draw_shortcut = 0;
  }
  fl_draw(text.c_str(), x() + r.Left + dx, y() + r.Top + dy, r.Width(), r.Height(), align, nullptr, 0);
  fl_draw_shortcut = saved;
}

void TExplorerButton::draw() {
  const TLayout layout = CurrentLayout();
  const TRect all{x(), y(), x() + w(), y() + h()};
  const int px = x() + layout.Picture.X, py = y() + layout.Picture.Y;
  const bool enabled = active_r() != 0;
  fl_push_clip(x(), y(), w(), h());
  // The down pattern is tiled from the button's corner; the clip set above trims the last tiles.
  if (FDown && FShowDownPattern) {
    const TBitmapImage& pattern = DownPattern();
    for (int ty = y(); ty < y() + h(); ty += kPatternSize)
      for (int tx = x(); tx < x() + w(); tx += kPatternSize) DrawImage(pattern, tx, ty);
  }
  auto bevel = [&](bool sunken) {
    if (!(FOptions & boShowBevel)) return;
    // bsLowered swaps the bevel's colours, so a hot lowered button looks sunken and a pressed one
    // raised.
    if (FBevelStyle == bsLowered) sunken = !sunken;
    Frame3D(all, sunken ? clBtnShadow : clBtnHighlight, sunken ? clBtnHighlight : clBtnShadow, 1);
  };
  auto picture = [](const TBitmapImage& image, int ix, int iy) {
    if (!image.Empty()) DrawTransparent(image, ix, iy, image.At(0, 0));
  };
  auto mark = [&](int dx, int dy) {
    if (!(FOptions & boPopupMark) || !FDropDownMenu) return;
    const TPoint m = PopupMarkAt({px + dx, py + dy}, FBitmap.Width, FBitmap.Height);
    fl_color(ToFlColor(FFontColor));
    for (int row = 0; row < 4; ++row) fl_xyline(m.X + row, m.Y + row, m.X + 6 - row);
  };
  // Pressed-and-hot or down buttons draw sunken. With bsRaised the content also shifts 1 pixel
  // right and down.
  if (enabled && ((FPressed && FHot) || FDown)) {
    bevel(true);
    const int d = FBevelStyle == bsRaised ? 1 : 0;
    DrawCaption(layout.Caption, FFontColor, d, d);
    picture(FBitmap, px + 1, py + 1);
    mark(1, 1);
  } else if (enabled) {
    if (FHot) bevel(false);
    // A lowered-style button draws its content 1 pixel lower even when up.
    const int d = FBevelStyle == bsLowered ? 1 : 0;
    DrawCaption(layout.Caption, FHot ? FFontColor : FUnselectedFontColor, d, d);
    const bool full = FHot || !(FOptions & boMonoDisplay);
    // The full bitmap is used when hot or when not in mono display. Otherwise the no-focus bitmap
    // is used if set, else the shaded copy.
    picture(full ? FBitmap : !FNoFocusBitmap.Empty() ? FNoFocusBitmap : FShaded, px, py);
    mark(0, 0);
  } else {
    // Without a disabled bitmap, the picture's mask is drawn embossed: highlight offset by one
    // pixel, then shadow on top.
    if (FDown) bevel(true);
    if (!FDisabledBitmap.Empty()) {
      picture(FDisabledBitmap, px, py);
    } else if (!FBitmap.Empty()) {
      DrawMask(FBitmap, px + 1, py + 1, FBitmap.At(0, 0), clBtnHighlight);
      DrawMask(FBitmap, px, py, FBitmap.At(0, 0), clBtnShadow);
    }
    DrawCaption(layout.Caption, clBtnHighlight, 1, 1);
    DrawCaption(layout.Caption, clBtnShadow, 0, 0);
  }
  fl_pop_clip();
}

// --- persistence

void TExplorerButton::GetPropertyInfo(TPropList& props) const {
  TComponent::GetPropertyInfo(props);
  using B = TExplorerButton;
  // The name lists must follow each enum's order, since they map names to values by position.
  props.push_back(EnumProperty<B, TAlignment>("Alignment", {"taLeftJustify", "taRightJustify", "taCenter"},
                                              &B::Alignment, &B::SetAlignment));
  props.push_back(BooleanProperty<B>("AllowAllUp", &B::AllowAllUp, &B::SetAllowAllUp));
  props.push_back(EnumProperty<B, TBevelStyle>("BevelStyle", {"bsLowered", "bsRaised"}, &B::BevelStyle,
                                               &B::SetBevelStyle));
  props.push_back(StringProperty<B>("Caption", &B::Caption, &B::SetCaption));
  props.push_back(IntegerProperty<B>("GroupIndex", &B::GroupIndex,
                                     [](B& b, int64_t v) { b.SetGroupIndex(int(v)); }));
  props.push_back(BooleanProperty<B>("Down", &B::Down, &B::SetDown));
  props.push_back(BooleanProperty<B>("Enabled", &B::Enabled, &B::SetEnabled));
  props.push_back(EnumProperty<B, TExplorerButtonLayout>(
      "Layout", {"blBitmapTop", "blBitmapBottom", "blBitmapLeft", "blBitmapRight"}, &B::Layout, &B::SetLayout));
  props.push_back(IntegerProperty<B>("Options", &B::Options,
                                     [](B& b, int64_t v) { b.SetOptions(TExplorerButtonOptions(v)); }));
  props.push_back(EnumProperty<B, TShadingType>("ShadingType", {"stLight", "stMedium", "stDark"},
                                                &B::ShadingType, &B::SetShadingType));
  props.push_back(BooleanProperty<B>("ShowDownPattern", &B::ShowDownPattern, &B::SetShowDownPattern));
  props.push_back(IntegerProperty<B>("UnselectedFontColor", &B::UnselectedFontColor,
                                     [](B& b, int64_t v) { b.SetUnselectedFontColor(TColor(v)); }));
  props.push_back(BooleanProperty<B>("WordWrap", &B::WordWrap, &B::SetWordWrap));
}

namespace {
// A picture as a binary property: its size in 4 bytes (little-endian), then a BMP file of
// that size; size 0 for an empty picture.
void WritePicture(TStream& s, const TBitmapImage& image) {
  // For example, a 1078-byte BMP is written with the size bytes 0x36, 0x04, 0, 0; an empty picture
  // is written as a single zero size.
  const std::vector<uint8_t> bmp = EncodeBmp(image);
  uint8_t size[4];
  for (int i = 0; i < 4; ++i) size[i] = uint8_t(bmp.size() >> (8 * i));
  s.WriteBuffer(size, 4);
  if (!bmp.empty()) s.WriteBuffer(bmp.data(), long(bmp.size()));
}

TBitmapImage ReadPicture(TStream& s) {
  uint8_t size[4];
  s.ReadBuffer(size, 4);
  const uint32_t n = uint32_t(size[0]) | uint32_t(size[1]) << 8 | uint32_t(size[2]) << 16 |
                     uint32_t(size[3]) << 24;
  TBitmapImage image;
  if (n == 0) return image;
  // The size is checked against the bytes left in the stream before the buffer is allocated.
  if (int64_t(n) > s.GetSize() - s.GetPosition()) throw EReadError(msg::ReadError);
  std::vector<uint8_t> bmp(n);
  s.ReadBuffer(bmp.data(), long(n));
  if (!DecodeBmp(bmp.data(), bmp.size(), image)) throw EInvalidGraphic();
  return image;
}
}  // namespace

void TExplorerButton::DefineProperties(TFiler& filer) {
  TComponent::DefineProperties(filer);
  const struct {
    const char* Name;
    TBitmapImage TExplorerButton::*Picture;
    void (TExplorerButton::*Set)(const TBitmapImage&);
  } pictures[] = {{"Bitmap", &TExplorerButton::FBitmap, &TExplorerButton::SetBitmap},
                  {"NoFocusBitmap", &TExplorerButton::FNoFocusBitmap, &TExplorerButton::SetNoFocusBitmap},
                  {"DisabledBitmap", &TExplorerButton::FDisabledBitmap, &TExplorerButton::SetDisabledBitmap}};
  // Each picture is written only when it is not empty; reading goes through the setter, so loading
  // Bitmap also recomputes the shaded copy.
  for (const auto& p : pictures)
    filer.DefineBinaryProperty(
        p.Name, [this, p](TStream& s) { (this->*p.Set)(ReadPicture(s)); },
        [this, p](TStream& s) { WritePicture(s, this->*p.Picture); }, !(this->*p.Picture).Empty());
  // The shaded copy is written always, even when empty; read after Bitmap, it wins.
  filer.DefineBinaryProperty(
      "IBitmap", [this](TStream& s) { FShaded = ReadPicture(s); }, [this](TStream& s) { WritePicture(s, FShaded); },
      true);
}
