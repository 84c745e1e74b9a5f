// Status lamps.
#include "widgets/Led.h"

#include <FL/Fl.H>
#include <FL/Fl_Group.H>
#include <FL/fl_draw.H>

#include <algorithm>

#include "platform/Resources.h"

namespace ledcells {

TCell CellFor(bool enabled, bool lit, TLEDColor color) {
  // The disabled row ignores Lit and Color: every disabled lamp shows the same cell.
  if (!enabled) return {0, kDisabledRow};
  // Lit yellow gives column 1, row 2; unlit red gives (0, 0).
  return {lit ? 1 : 0, int(color)};
}

TLEDColor Next(TLEDColor color) {
  static const TLEDColor next[] = {lcGreen, lcYellow, lcRed};
  return next[int(color)];
}

std::vector<uint8_t> Compose(const TBitmapImage& pics, TCell cell, uint32_t transparent,
                             uint32_t brush) {
  std::vector<uint8_t> rgb(size_t(kCellWidth) * kCellHeight * 3);
  for (int y = 0; y < kCellHeight; ++y)
    for (int x = 0; x < kCellWidth; ++x) {
      // For cell (1, 2), local pixel (0, 0) reads bitmap pixel (12, 26).
      const int px = cell.Column * kCellWidth + x, py = cell.Row * kCellHeight + y;
      uint32_t c = brush;
      // Pixels outside the bitmap become brush, so a missing or short bitmap gives a plain patch.
      if (px < pics.Width && py < pics.Height) {
        c = pics.At(px, py);
        if (c == transparent) c = brush;
      }
      uint8_t* d = &rgb[(size_t(y) * kCellWidth + x) * 3];
      // Pixels are packed as 0xRRGGBB and written as three bytes in R, G, B order.
      d[0] = uint8_t(c >> 16);
      d[1] = uint8_t(c >> 8);
      d[2] = uint8_t(c);
    }
  return rgb;
}

}  // namespace ledcells

namespace {
TLEDBitmap* g_bitmap = nullptr;
// Counts constructions; a lamp made after the last one died loads the bitmap again.
int g_loads = 0;
}  // namespace

TLEDBitmap::TLEDBitmap() {
  ++g_loads;
  const TResourceData res = FindResource("LED_PICS");
  // Transparent_ keeps 0 when the resource is missing, cannot be decoded or has no rows.
  if (res && DecodeBmp(res.Data, res.Size, Pics_) && Pics_.Height > 0)
    Transparent_ = Pics_.At(0, Pics_.Height - 1);
}

TLEDBitmap* TLEDBitmap::Current() { return g_bitmap; }
int TLEDBitmap::LoadCount() { return g_loads; }

void TLEDBitmap::Attach(TLED* led) {
  if (!g_bitmap) g_bitmap = new TLEDBitmap;
  g_bitmap->Lamps_.push_back(led);
}

void TLEDBitmap::Detach(TLED* led) {
  if (!g_bitmap) return;
  auto& lamps = g_bitmap->Lamps_;
  // Removes every entry of this lamp; when none are left, the bitmap is freed.
  lamps.erase(std::remove(lamps.begin(), lamps.end(), led), lamps.end());
  if (lamps.empty()) {
    delete g_bitmap;
    g_bitmap = nullptr;
  }
}

TLED::TLED(int x, int y)
    : Fl_Widget(x, y, ledcells::kCellWidth, ledcells::kCellHeight) {
  box(FL_NO_BOX);
  TLEDBitmap::Attach(this);
}

TLED::~TLED() { TLEDBitmap::Detach(this); }

ledcells::TCell TLED::Cell() const { return ledcells::CellFor(active() != 0, Lit_, Color_); }

void TLED::resize(int x, int y, int, int) {
  // The requested width and height are ignored.
  Fl_Widget::resize(x, y, ledcells::kCellWidth, ledcells::kCellHeight);
}

void TLED::Changed() {
  redraw();
  // Repainted at once: a build lights lamps between steps without handling messages.
  if (window() && window()->shown()) Fl::flush();
  FireEvent(OnChangeState);
}

void TLED::SetLit(bool lit) {
  if (lit == Lit_) return;
  Lit_ = lit;
  Changed();
}

void TLED::SetColor(TLEDColor color) {
  if (color == Color_) return;
  Color_ = color;
  Changed();
}

bool TLED::Toggle() {
  // Always a change, so it always repaints and fires OnChangeState.
  Lit_ = !Lit_;
  Changed();
  return Lit_;
}

TLEDColor TLED::NextColor() {
  Color_ = ledcells::Next(Color_);
  Changed();
  return Color_;
}

int TLED::handle(int event) {
  if (event == FL_ACTIVATE || event == FL_DEACTIVATE) {
    // The enabled state selects the disabled row, so the cell must be redrawn.
    Changed();
    return 1;
  }
  return Fl_Widget::handle(event);
}

void TLED::draw() {
  const TLEDBitmap* bmp = TLEDBitmap::Current();
  if (!bmp) return;
  // The lamp's background is what lies behind it: its parent's colour.
  const Fl_Color behind = parent() ? parent()->color() : FL_BACKGROUND_COLOR;
  uint8_t r, g, b;
  Fl::get_color(behind, r, g, b);
  const std::vector<uint8_t> rgb = ledcells::Compose(
      bmp->Pics(), Cell(), bmp->TransparentColor(), uint32_t(r) << 16 | uint32_t(g) << 8 | b);
  fl_draw_image(rgb.data(), x(), y(), ledcells::kCellWidth, ledcells::kCellHeight, 3);
}
