// Draws the wizard's pictures as 24-bit BMP files: the side panel (an open book whose pages
// rise towards a gear), the icons of the Explorer, Launch and New buttons, the splash and
// about pictures with the program's emblem at two sizes, and the OK and Cancel marks of the
// directory chooser. Magenta is the transparent colour; the corners of every picture are
// transparent. Usage: mkwidgetpics NAME OUT.bmp (the names are listed by main).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

#include "widgets/Bmp.h"

namespace {

constexpr uint32_t kClear = 0xFF00FF;
constexpr int kSub = 4;  // subsamples per pixel side: smooth edges inside the picture

struct P {
  double X, Y;
};

// A canvas of subsamples; edges between shapes are smoothed, the outline against the
// transparent colour stays hard (a pixel is transparent when most of it is).
class TCanvas {
public:
  TCanvas(int w, int h) : FW(w), FH(h), FSub(size_t(w * kSub) * size_t(h * kSub), kNone) {}

  using TPaint = std::function<uint32_t(double x, double y)>;

  // Fills the polygon (non-zero winding) with paint(x, y), in picture coordinates.
  void Fill(const std::vector<P>& poly, const TPaint& paint) {
    for (int sy = 0; sy < FH * kSub; ++sy) {
      const double y = (sy + 0.5) / kSub;
      std::vector<std::pair<double, int>> xs;
      for (size_t i = 0; i < poly.size(); ++i) {
        const P a = poly[i], b = poly[(i + 1) % poly.size()];
        if ((a.Y <= y) == (b.Y <= y)) continue;
        xs.push_back({a.X + (y - a.Y) / (b.Y - a.Y) * (b.X - a.X), a.Y < b.Y ? 1 : -1});
      }
      std::sort(xs.begin(), xs.end());
      int winding = 0;
      for (size_t i = 0; i + 1 < xs.size(); ++i) {
        winding += xs[i].second;
        if (winding == 0) continue;
        const int from = std::max(0, int(std::ceil(xs[i].first * kSub - 0.5)));
        const int to = std::min(FW * kSub - 1, int(std::floor(xs[i + 1].first * kSub - 0.5)));
        for (int sx = from; sx <= to; ++sx)
          FSub[size_t(sy) * size_t(FW * kSub) + size_t(sx)] = paint((sx + 0.5) / kSub, y);
      }
    }
  }
  void Fill(const std::vector<P>& poly, uint32_t colour) {
    Fill(poly, [colour](double, double) { return colour; });
  }
  // Makes the polygon transparent again.
  void Erase(const std::vector<P>& poly) { Fill(poly, kNone); }

  // The picture: each pixel the mean of its painted subsamples, or transparent.
  TBitmapImage Image() const {
    TBitmapImage img;
    img.Width = FW;
    img.Height = FH;
    for (int y = 0; y < FH; ++y)
      for (int x = 0; x < FW; ++x) {
        unsigned r = 0, g = 0, b = 0, n = 0;
        for (int j = 0; j < kSub; ++j)
          for (int i = 0; i < kSub; ++i) {
            const uint32_t c = FSub[size_t(y * kSub + j) * size_t(FW * kSub) + size_t(x * kSub + i)];
            if (c == kNone) continue;
            r += c >> 16 & 0xFF, g += c >> 8 & 0xFF, b += c & 0xFF, ++n;
          }
        uint32_t c = kClear;
        if (n * 2 > kSub * kSub) {
          c = (r / n) << 16 | (g / n) << 8 | (b / n);
          if (c == kClear) c ^= 1;
        }
        img.Pixels.push_back(c);
      }
    return img;
  }

private:
  static constexpr uint32_t kNone = 0xFFFFFFFF;
  int FW, FH;
  std::vector<uint32_t> FSub;
};

// --- shapes as polygons

std::vector<P> Circle(double cx, double cy, double r, int n = 64) {
  std::vector<P> p;
  for (int i = 0; i < n; ++i) p.push_back({cx + r * std::cos(2 * M_PI * i / n), cy + r * std::sin(2 * M_PI * i / n)});
  return p;
}

std::vector<P> Rect(double x, double y, double w, double h) { return {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}}; }

// A thick line from a to b.
std::vector<P> Line(P a, P b, double width) {
  const double dx = b.X - a.X, dy = b.Y - a.Y, len = std::hypot(dx, dy);
  const double nx = -dy / len * width / 2, ny = dx / len * width / 2;
  return {{a.X + nx, a.Y + ny}, {b.X + nx, b.Y + ny}, {b.X - nx, b.Y - ny}, {a.X - nx, a.Y - ny}};
}

// Turns points about c by degrees (clockwise on the screen).
std::vector<P> Turn(std::vector<P> pts, P c, double degrees) {
  const double a = degrees * M_PI / 180, cs = std::cos(a), sn = std::sin(a);
  for (P& p : pts) {
    const double x = p.X - c.X, y = p.Y - c.Y;
    p = {c.X + x * cs - y * sn, c.Y + x * sn + y * cs};
  }
  return pts;
}

uint32_t Mix(uint32_t a, uint32_t b, double t) {
  t = std::clamp(t, 0.0, 1.0);
  auto ch = [&](int s) { return uint32_t(std::lround((a >> s & 0xFF) * (1 - t) + (b >> s & 0xFF) * t)) << s; };
  return ch(16) | ch(8) | ch(0);
}

// A vertical gradient from top to bottom between y0 and y1.
TCanvas::TPaint Gradient(uint32_t top, uint32_t bottom, double y0, double y1) {
  return [=](double, double y) { return Mix(top, bottom, (y - y0) / (y1 - y0)); };
}

void Outline(TCanvas& c, const std::vector<P>& poly, double width, uint32_t colour) {
  for (size_t i = 0; i < poly.size(); ++i) {
    c.Fill(Line(poly[i], poly[(i + 1) % poly.size()], width), colour);
    c.Fill(Circle(poly[i].X, poly[i].Y, width / 2, 12), colour);
  }
}

// A gear: `teeth` trapezoid teeth between the root and tip radii.
std::vector<P> Gear(double cx, double cy, double root, double tip, int teeth, double turn) {
  std::vector<P> p;
  for (int t = 0; t < teeth; ++t) {
    const double a = 2 * M_PI * t / teeth + turn, step = 2 * M_PI / teeth;
    const double at[] = {a, a + step * 0.18, a + step * 0.42, a + step * 0.6};
    const double rr[] = {root, tip, tip, root};
    for (int k = 0; k < 4; ++k) p.push_back({cx + rr[k] * std::cos(at[k]), cy + rr[k] * std::sin(at[k])});
    for (int k = 1; k < 4; ++k) {
      const double b = a + step * (0.6 + 0.4 * k / 4);
      p.push_back({cx + root * std::cos(b), cy + root * std::sin(b)});
    }
  }
  return p;
}

// A sheet of paper w × h with a folded top-right corner and lines of text, turned about
// its centre.
void Sheet(TCanvas& c, P centre, double w, double h, double degrees, uint32_t accent, bool picture) {
  const double x = centre.X - w / 2, y = centre.Y - h / 2, fold = w * 0.28;
  auto turn = [&](std::vector<P> pts) { return Turn(std::move(pts), centre, degrees); };
  const std::vector<P> body = {{x, y}, {x + w - fold, y}, {x + w, y + fold}, {x + w, y + h}, {x, y + h}};
  c.Fill(turn(Rect(x + 2, y + 2, w, h)), 0x00505A);  // its shadow
  c.Fill(turn(body), Gradient(0xFFFFFF, 0xE4E8EC, y, y + h));
  Outline(c, turn(body), 0.8, 0x6A7A80);
  c.Fill(turn({{x + w - fold, y}, {x + w - fold, y + fold}, {x + w, y + fold}}), 0xC8D0D6);
  c.Fill(turn(Rect(x + 4, y + 5, w * 0.45, 2.2)), accent);  // a heading
  double ly = y + 11;
  if (picture) {
    c.Fill(turn(Rect(x + 4, ly, w * 0.42, h * 0.3)), Gradient(0x6FB4E8, 0x2F7FC0, ly, ly + h * 0.3));
    c.Fill(turn({{x + 4, ly + h * 0.3}, {x + 10, ly + h * 0.16}, {x + 4 + w * 0.42, ly + h * 0.3}}), 0x3C8C3C);
    for (double yy = ly; yy < ly + h * 0.3; yy += 3.5) c.Fill(turn(Rect(x + 6 + w * 0.45, yy, w * 0.38, 1.4)), 0x9AA4AA);
    ly += h * 0.3 + 3;
  }
  for (; ly < y + h - 5; ly += 3.5) c.Fill(turn(Rect(x + 4, ly, w - 8, 1.4)), 0x9AA4AA);
}

// An icon's page from (x0, y0) to (x1, y1): a dark rim, a folded top-right corner of `fold`
// pixels, and lines of text from row `lines` on.
void IconSheet(TCanvas& c, double x0, double y0, double x1, double y1, double fold, double lines) {
  c.Fill({{x0, y0}, {x1 - fold, y0}, {x1, y0 + fold}, {x1, y1}, {x0, y1}}, 0x5A6A70);
  const double f = x1 - fold - 0.4;
  c.Fill({{x0 + 1, y0 + 1}, {f, y0 + 1}, {x1 - 1, y0 + fold + 0.4}, {x1 - 1, y1 - 1}, {x0 + 1, y1 - 1}},
         Gradient(0xFFFFFF, 0xE0E6EA, y0, y1));
  c.Fill({{f, y0 + 1}, {f, y0 + fold + 0.4}, {x1 - 1, y0 + fold + 0.4}}, 0xC8D0D6);
  for (double y = y0 + lines; y < y1 - 3; y += 3.5) c.Fill(Rect(x0 + 3.5, y, x1 - x0 - 8, 1.4), 0x9AA4AA);
}

// --- the pictures

TBitmapImage Panel() {
  const int W = 128, H = 240;
  TCanvas c(W, H);
  // The gear, with the teal showing through its hub.
  const P g{66, 64};
  const std::vector<P> gear = Gear(g.X, g.Y, 34, 44, 11, 0.1);
  c.Fill(gear, 0x7A5A08);
  c.Fill(Gear(g.X, g.Y, 32.6, 42.6, 11, 0.1), [&](double x, double y) {
    const double t = ((x - g.X) * -0.5 + (y - g.Y) * 0.85) / 44;  // light from the top left
    return Mix(0xFFE27A, 0xC08A10, 0.5 + t * 0.6);
  });
  c.Fill(Circle(g.X, g.Y, 24), 0xB5820E);
  c.Fill(Circle(g.X, g.Y, 22.5), [&](double x, double y) {
    return Mix(0xD9A21C, 0xFFE27A, 0.5 + ((x - g.X) * 0.5 + (y - g.Y) * 0.85) / 45);
  });
  for (int k = 0; k < 6; ++k) {  // spokes between hub and rim
    const double a = k * M_PI / 3 + 0.3;
    c.Fill(Line({g.X + 11 * std::cos(a), g.Y + 11 * std::sin(a)}, {g.X + 21 * std::cos(a), g.Y + 21 * std::sin(a)}, 5),
           0xB5820E);
  }
  c.Fill(Circle(g.X, g.Y, 12), 0x7A5A08);
  c.Erase(Circle(g.X, g.Y, 9));  // the background shows through the hub

  // Pages rising from the book towards the gear.
  Sheet(c, {32, 140}, 34, 44, -16, 0xC0392B, false);
  Sheet(c, {96, 136}, 34, 44, 14, 0x2E86C1, false);
  Sheet(c, {64, 128}, 38, 48, -2, 0x27AE60, true);

  // The open book: cover, page edges, two curved pages and the spine.
  const double top = 174, bottom = 224, mid = 64;
  auto curve = [&](double x, double lift) {
    const double t = std::abs(x - mid) / 58;
    return top + 10 - lift - 10 * std::sin(t * M_PI * 0.85);
  };
  std::vector<P> cover = {{2, curve(2, 0) + 6}};
  for (double x = 2; x <= 126; x += 4) cover.push_back({x, curve(x, 0) + 4});
  cover.push_back({126, bottom + 2});
  cover.push_back({mid, bottom + 12});
  cover.push_back({2, bottom + 2});
  c.Fill(cover, Gradient(0xA8322A, 0x5E1410, top, bottom + 12));
  auto page = [&](double from, double to, double drop) {
    std::vector<P> p;
    const double step = from < to ? 3 : -3;
    for (double x = from; from < to ? x <= to : x >= to; x += step) p.push_back({x, curve(x, 0) - drop});
    p.push_back({to, bottom - drop + (to == mid ? 6 : 0)});
    p.push_back({from, bottom - drop - 2});
    return p;
  };
  for (int k = 3; k >= 1; --k) {  // the edges of the pages below
    c.Fill(page(6, mid, -k * 1.6), Mix(0xD8D0C0, 0x9A9080, k / 3.0));
    c.Fill(page(122, mid, -k * 1.6), Mix(0xD8D0C0, 0x9A9080, k / 3.0));
  }
  c.Fill(page(6, mid, 0), Gradient(0xFFFFFF, 0xECE6D8, top, bottom));
  c.Fill(page(122, mid, 0), Gradient(0xFFFFFF, 0xE4DECF, top, bottom));
  for (double ly = 8; ly < 38; ly += 4.5)
    for (double side : {-1.0, 1.0}) {
      const double x0 = mid + side * 10, x1 = mid + side * 52;
      c.Fill(Line({x0, curve(x0, 0) + ly}, {(x0 + x1) / 2, curve((x0 + x1) / 2, 0) + ly}, 1.3), 0xA8A39A);
      c.Fill(Line({(x0 + x1) / 2, curve((x0 + x1) / 2, 0) + ly}, {x1, curve(x1, 0) + ly}, 1.3), 0xA8A39A);
    }
  c.Fill(Line({mid, curve(mid, 0)}, {mid, bottom + 6}, 1.6), 0x8A8272);
  return c.Image();
}

TBitmapImage Explore() {
  TCanvas c(32, 32);
  const std::vector<P> back = {{2, 7}, {12, 7}, {15, 10}, {28, 10}, {28, 26}, {2, 26}};
  c.Fill(back, 0x8A6400);
  c.Fill({{3, 8}, {11.5, 8}, {14.5, 11}, {27, 11}, {27, 25}, {3, 25}}, Gradient(0xE8B43A, 0xC88E16, 8, 25));
  const std::vector<P> front = {{2, 26}, {6, 14}, {31, 14}, {27, 26}};
  c.Fill(front, 0x8A6400);
  c.Fill({{3.3, 25}, {6.8, 15}, {29.6, 15}, {26.2, 25}}, Gradient(0xFFE58A, 0xF2B430, 15, 25));
  // A magnifying glass over the folder.
  c.Fill(Line({20, 22}, {29, 30}, 3.6), 0x4A3520);
  c.Fill(Circle(17, 18, 7.2), 0x1F3F66);
  c.Fill(Circle(17, 18, 5.6), Gradient(0xDDF0FF, 0x7DB6E8, 12, 24));
  c.Fill(Circle(15, 16, 1.6), 0xFFFFFF);
  return c.Image();
}

TBitmapImage Launch() {
  TCanvas c(32, 32);
  // A page behind a green "start" badge.
  IconSheet(c, 4, 2, 22, 26, 5, 7);
  c.Fill(Circle(21, 21, 10), 0x145A22);
  c.Fill(Circle(21, 21, 8.8), Gradient(0x6EE07A, 0x1E8E32, 12, 30));
  c.Fill({{18, 15.5}, {27, 21}, {18, 26.5}}, 0xFFFFFF);
  return c.Image();
}

TBitmapImage New() {
  TCanvas c(32, 32);
  IconSheet(c, 6, 4, 27, 30, 7, 10);
  // A star: this one is new.
  std::vector<P> star;
  for (int k = 0; k < 16; ++k) {
    const double r = k % 2 ? 3.4 : 8, a = k * M_PI / 8 - M_PI / 2;
    star.push_back({9 + r * std::cos(a), 10 + r * std::sin(a)});
  }
  c.Fill(star, 0xC06000);
  std::vector<P> inner;
  for (const P& p : star) inner.push_back({9 + (p.X - 9) * 0.8, 10 + (p.Y - 10) * 0.8});
  c.Fill(inner, Gradient(0xFFF3A0, 0xFFB800, 3, 17));
  return c.Image();
}

// The gear with pages rising towards it: the splash window's picture.
TBitmapImage Splash() {
  TCanvas c(112, 120);
  const P g{58, 40};
  c.Fill(Gear(g.X, g.Y, 27, 35, 10, 0.2), 0x7A5A08);
  c.Fill(Gear(g.X, g.Y, 25.8, 33.8, 10, 0.2), [&](double x, double y) {
    return Mix(0xFFE27A, 0xC08A10, 0.5 + ((x - g.X) * -0.5 + (y - g.Y) * 0.85) / 35 * 0.6);
  });
  c.Fill(Circle(g.X, g.Y, 10), 0x7A5A08);
  c.Erase(Circle(g.X, g.Y, 7.5));
  Sheet(c, {26, 88}, 30, 40, -16, 0xC0392B, false);
  Sheet(c, {86, 86}, 30, 40, 14, 0x2E86C1, false);
  Sheet(c, {56, 80}, 34, 44, -2, 0x27AE60, true);
  return c.Image();
}

// The program's emblem, `size` pixels square: a page with a gold gear on its corner.
TBitmapImage Emblem(int size) {
  TCanvas c(size, size);
  const double k = size / 32.0;
  auto at = [k](std::vector<P> pts) {
    for (P& p : pts) p = {p.X * k, p.Y * k};
    return pts;
  };
  c.Fill(at({{4, 2}, {17, 2}, {23, 8}, {23, 29}, {4, 29}}), 0x3A5560);
  c.Fill(at({{5, 3}, {16.6, 3}, {22, 8.4}, {22, 28}, {5, 28}}), Gradient(0xFFFFFF, 0xDDE5EA, 3 * k, 28 * k));
  c.Fill(at({{16.6, 3}, {16.6, 8.4}, {22, 8.4}}), 0xB8C6CE);
  for (double y = 11; y < 26; y += 3.5) c.Fill(at(Rect(7.5, y, 11, 1.3)), 0x2E86C1);
  const P g{23 * k, 22 * k};
  c.Fill(Gear(g.X, g.Y, 6.2 * k, 8.8 * k, 8, 0.3), 0x7A5A08);
  c.Fill(Gear(g.X, g.Y, 5.5 * k, 8.1 * k, 8, 0.3), Gradient(0xFFE27A, 0xC08A10, g.Y - 8 * k, g.Y + 8 * k));
  c.Fill(Circle(g.X, g.Y, 2.6 * k, 24), 0x7A5A08);
  return c.Image();
}
TBitmapImage Emblem32() { return Emblem(32); }
TBitmapImage Emblem16() { return Emblem(16); }

// The OK mark: a green tick.
TBitmapImage Tick() {
  TCanvas c(16, 16);
  const std::vector<P> tick = {{1.5, 8.5}, {4, 6}, {6.5, 8.5}, {12.5, 2.5}, {15, 5}, {6.5, 13.5}};
  c.Fill(tick, 0x1E6E2A);
  c.Fill({{2.9, 8.5}, {4, 7.4}, {6.5, 9.9}, {12.5, 3.9}, {13.6, 5}, {6.5, 12.1}}, 0x3CB44B);
  return c.Image();
}

// The Cancel mark: a red cross.
TBitmapImage Cross() {
  TCanvas c(16, 16);
  c.Fill(Line({3, 3}, {13, 13}, 3.6), 0x8E1B12);
  c.Fill(Line({13, 3}, {3, 13}, 3.6), 0x8E1B12);
  c.Fill(Line({3.6, 3.6}, {12.4, 12.4}, 2), 0xE0452F);
  c.Fill(Line({12.4, 3.6}, {3.6, 12.4}, 2), 0xE0452F);
  return c.Image();
}

}  // namespace

int main(int argc, char** argv) {
  const struct {
    const char* Name;
    TBitmapImage (*Draw)();
  } kPictures[] = {{"panel", Panel},     {"explore", Explore},   {"launch", Launch},
                   {"new", New},         {"splash", Splash},     {"emblem", Emblem32},
                   {"emblem16", Emblem16}, {"tick", Tick},        {"cross", Cross}};
  if (argc == 3)
    for (const auto& p : kPictures)
      if (!std::strcmp(argv[1], p.Name)) {
        const std::vector<uint8_t> bmp = EncodeBmp(p.Draw());
        FILE* f = std::fopen(argv[2], "wb");
        if (!f || std::fwrite(bmp.data(), 1, bmp.size(), f) != bmp.size() || std::fclose(f) != 0) {
          std::perror(argv[2]);
          return 1;
        }
        return 0;
      }
  std::fprintf(stderr, "usage: mkwidgetpics NAME OUT.bmp, NAME one of:");
  for (const auto& p : kPictures) std::fprintf(stderr, " %s", p.Name);
  std::fprintf(stderr, "\n");
  return 2;
}
