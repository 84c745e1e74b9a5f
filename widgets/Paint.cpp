// Painting helpers of the widgets.
#include "widgets/Paint.h"

#include <FL/Fl_Group.H>
#include <FL/fl_draw.H>

#include <algorithm>
#include <vector>

#include "platform/Resources.h"

TBitmapImage LoadBitmapResource(const std::string& name) {
  TBitmapImage image;
  const TResourceData res = FindResource(name);
  // When there is no resource, an empty image is returned.
  if (res) DecodeBmp(res.Data, res.Size, image);
  return image;
}

TBitmapImage CropImage(const TBitmapImage& image, int x, int y, int w, int h) {
  TBitmapImage out;
  const int x0 = std::max(x, 0), y0 = std::max(y, 0);
  // An image 10 × 10 cropped at (-2, 3) with size 5 × 20 gives columns 0..2 and rows 3..9, so 3 ×
  // 7.
  const int x1 = std::min(x + w, image.Width), y1 = std::min(y + h, image.Height);
  // No overlap, including w or h of 0 or less, gives an empty image.
  if (x1 <= x0 || y1 <= y0) return out;
  out.Width = x1 - x0;
  out.Height = y1 - y0;
  out.Pixels.reserve(size_t(out.Width) * size_t(out.Height));
  for (int yy = y0; yy < y1; ++yy)
    for (int xx = x0; xx < x1; ++xx) out.Pixels.push_back(image.At(xx, yy));
  return out;
}

TBitmapImage ReplaceColor(const TBitmapImage& image, TColor from, TColor to) {
  TBitmapImage out = image;
  // Only exact matches of the packed colour are replaced.
  std::replace(out.Pixels.begin(), out.Pixels.end(), from, to);
  return out;
}

TBitmapImage ScaleImage(const TBitmapImage& image, int w, int h) {
  TBitmapImage out;
  if (image.Empty() || w < 1 || h < 1) return out;
  out.Width = w;
  out.Height = h;
  out.Pixels.resize(size_t(w) * size_t(h));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      out.Pixels[size_t(y) * size_t(w) + size_t(x)] =
          image.At(int(int64_t(x) * image.Width / w), int(int64_t(y) * image.Height / h));
  return out;
}

void DrawImage(const TBitmapImage& image, int x, int y) {
  if (image.Empty()) return;
  std::vector<uint8_t> rgb(image.Pixels.size() * 3);
  // Packed 0xRRGGBB pixels become the R, G, B byte triples fl_draw_image expects.
  for (size_t i = 0; i < image.Pixels.size(); ++i) {
    rgb[i * 3] = uint8_t(image.Pixels[i] >> 16);
    rgb[i * 3 + 1] = uint8_t(image.Pixels[i] >> 8);
    rgb[i * 3 + 2] = uint8_t(image.Pixels[i]);
  }
  fl_draw_image(rgb.data(), x, y, image.Width, image.Height, 3);
}

namespace {
// Runs of equal, non-transparent pixels become one rectangle each; our pictures are small.
template <class ColourOf>
void DrawRuns(const TBitmapImage& image, int x, int y, TColor transparent, ColourOf colourOf) {
  for (int row = 0; row < image.Height; ++row) {
    int col = 0;
    while (col < image.Width) {
      const TColor c = image.At(col, row);
      int end = col + 1;
      if (c == transparent) {
        while (end < image.Width && image.At(end, row) == transparent) ++end;
      } else {
        // A run also stops where colourOf changes. Row A A B T A draws 2, 1 and 1 pixels with
        // DrawTransparent; with DrawMask it draws 3 and 1, since every opaque pixel maps to one
        // colour.
        while (end < image.Width && image.At(end, row) != transparent &&
               colourOf(image.At(end, row)) == colourOf(c))
          ++end;
        fl_color(ToFlColor(colourOf(c)));
        fl_rectf(x + col, y + row, end - col, 1);
      }
      col = end;
    }
  }
}
}  // namespace

void DrawTransparent(const TBitmapImage& image, int x, int y, TColor transparent) {
  DrawRuns(image, x, y, transparent, [](TColor c) { return c; });
}

void DrawMask(const TBitmapImage& image, int x, int y, TColor transparent, TColor colour) {
  DrawRuns(image, x, y, transparent, [colour](TColor) { return colour; });
}

TRect Frame3D(TRect r, TColor topLeft, TColor bottomRight, int width) {
  // Stops early once the rectangle is empty, so a frame wider than half the rectangle ends there.
  for (int i = 0; i < width && r.Width() > 0 && r.Height() > 0; ++i) {
    fl_color(ToFlColor(topLeft));
    // Left edge up, then the top edge to the right; the second line runs along the bottom and then
    // up the right, so at the two shared corners the bottom-right colour is drawn last.
    fl_yxline(r.Left, r.Bottom - 1, r.Top, r.Right - 1);
    fl_color(ToFlColor(bottomRight));
    fl_xyline(r.Left, r.Bottom - 1, r.Right - 1, r.Top);
    // Shrinks by one pixel on every side, so a width of 2 on a 10 × 10 rectangle returns the inner
    // 6 × 6.
    r = r.Inflated(-1, -1);
  }
  return r;
}

void FillRect(const TRect& r, TColor colour) {
  // An empty or inverted rectangle draws nothing.
  if (r.Width() > 0 && r.Height() > 0) fl_rectf(r.Left, r.Top, r.Width(), r.Height(), ToFlColor(colour));
}

void RepaintThrough(Fl_Widget& w) {
  if (w.parent())
    w.parent()->damage(FL_DAMAGE_ALL, w.x(), w.y(), w.w(), w.h());
  else
    w.redraw();
}
