// Painting helpers shared by the effect label, the flat bitmap button and the bitmap panel:
// the colours of the 3-D look, rectangles, and pictures drawn with a transparent colour.
#pragma once
#include <string>

#include "base/Exceptions.h"
#include "ui/Colors.h"
#include "widgets/Bmp.h"

class Fl_Widget;

// Colours of the classic 3-D look besides those of ui/Colors.h.
constexpr TColor clBtnHighlight = 0xFFFFFF;
constexpr TColor clBtnShadow = 0x808080;
constexpr TColor clHighlight = 0x0A246A;  // selection and focus frames
constexpr TColor clWindowText = 0x000000;
constexpr TColor clAqua = 0x00FFFF;
constexpr TColor clOlive = 0x808000;

// Horizontal placement of a caption.
enum TAlignment { taLeftJustify, taRightJustify, taCenter };

struct TPoint {
  int X = 0, Y = 0;
  bool operator==(const TPoint& o) const { return X == o.X && Y == o.Y; }
};

// Left and top inside, right and bottom outside, as the framework's rectangles.
struct TRect {
  int Left = 0, Top = 0, Right = 0, Bottom = 0;
  int Width() const { return Right - Left; }
  int Height() const { return Bottom - Top; }
  bool Contains(int x, int y) const { return x >= Left && x < Right && y >= Top && y < Bottom; }
  TRect Inflated(int dx, int dy) const { return {Left - dx, Top - dy, Right + dx, Bottom + dy}; }
  bool operator==(const TRect& o) const {
    return Left == o.Left && Top == o.Top && Right == o.Right && Bottom == o.Bottom;
  }
};

// A stored picture that is no readable BMP file.
class EInvalidGraphic : public Exception {
public:
  EInvalidGraphic() : Exception("Image bitmap incorrecte") {}
};

// A property setter's first step: stores value into field and answers true, or answers false
// when the field holds that value already.
template <class T, class V>
bool Store(T& field, const V& value) {
  if (field == value) return false;
  field = value;
  return true;
}

// The picture of a compiled-in BMP resource; empty when there is none or it is no BMP.
TBitmapImage LoadBitmapResource(const std::string& name);
// The part of image at (x, y), w × h, clipped to the image.
TBitmapImage CropImage(const TBitmapImage& image, int x, int y, int w, int h);
// A copy with every pixel of colour `from` turned into `to`.
TBitmapImage ReplaceColor(const TBitmapImage& image, TColor from, TColor to);
// Nearest-neighbour scaling to w × h (empty when either is below 1).
TBitmapImage ScaleImage(const TBitmapImage& image, int w, int h);

// Drawing inside a widget's draw(), in window coordinates.
void DrawImage(const TBitmapImage& image, int x, int y);
// Every pixel except those of colour `transparent`.
void DrawTransparent(const TBitmapImage& image, int x, int y, TColor transparent);
// The shape of the picture (every pixel not `transparent`) in one colour.
void DrawMask(const TBitmapImage& image, int x, int y, TColor transparent, TColor colour);
// A frame `width` pixels wide just inside r, top and left edges in topLeft, bottom and right
// edges in bottomRight; returns r less the frame.
TRect Frame3D(TRect r, TColor topLeft, TColor bottomRight, int width);
void FillRect(const TRect& r, TColor colour);

// Schedules a repaint of a widget that lets its parent show through: the parent's area under
// it is painted again first.
void RepaintThrough(Fl_Widget& w);
