// Status lamps: a fixed 12 × 13 lamp that shows one of three colours, lit or unlit, drawn
// from one lamp bitmap (LED_PICS) shared by all lamps and released with the last one.
#pragma once
#include <FL/Fl_Widget.H>
#include <cstdint>
#include <memory>
#include <vector>

#include "ui/Events.h"
#include "widgets/Bmp.h"

enum TLEDColor { lcRed, lcGreen, lcYellow };

// Geometry of LED_PICS and the cell a lamp shows (no display needed).
namespace ledcells {
constexpr int kCellWidth = 12, kCellHeight = 13;
constexpr int kDisabledRow = 3;
struct TCell {
  int Column, Row;
  bool operator==(const TCell& o) const { return Column == o.Column && Row == o.Row; }
};
// Column Lit, row Color when enabled; column 0 of the disabled row otherwise.
TCell CellFor(bool enabled, bool lit, TLEDColor color);
// lcRed -> lcGreen -> lcYellow -> lcRed.
TLEDColor Next(TLEDColor color);
// The RGB bytes (12 × 13 × 3) of a cell, the transparent colour replaced by `brush`.
std::vector<uint8_t> Compose(const TBitmapImage& pics, TCell cell, uint32_t transparent,
                             uint32_t brush);
}  // namespace ledcells

class TLED;

// The loaded lamp bitmap, its transparent colour (the bottom-left pixel) and the living
// lamps. Made by the first lamp, destroyed by the last.
class TLEDBitmap {
public:
  const TBitmapImage& Pics() const { return Pics_; }
  uint32_t TransparentColor() const { return Transparent_; }
  // The shared instance, or null when no lamp lives.
  static TLEDBitmap* Current();
  // How many times the bitmap was loaded since the program started.
  static int LoadCount();

private:
  friend class TLED;
  TLEDBitmap();
  static void Attach(TLED* led);
  static void Detach(TLED* led);
  TBitmapImage Pics_;
  uint32_t Transparent_ = 0;
  std::vector<TLED*> Lamps_;
};

class TLED : public Fl_Widget {
public:
  TLED(int x, int y);
  ~TLED() override;

  bool Lit() const { return Lit_; }
  TLEDColor Color() const { return Color_; }
  virtual void SetLit(bool lit);
  virtual void SetColor(TLEDColor color);
  virtual bool Toggle();
  virtual TLEDColor NextColor();
  // Fires on every change of Lit, Color and the enabled state (activate/deactivate).
  TNotifyEvent OnChangeState;

  ledcells::TCell Cell() const;
  // Width and height always stay 12 and 13.
  void resize(int x, int y, int w, int h) override;
  void draw() override;
  int handle(int event) override;

private:
  void Changed();
  bool Lit_ = false;
  TLEDColor Color_ = lcRed;
};
