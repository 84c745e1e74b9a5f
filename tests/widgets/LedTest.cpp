// Protects the status lamps: the cell each state shows, the shared bitmap's life, the fixed
// size, the change notifications and the pixels actually drawn.
#include <gtest/gtest.h>

#include <FL/Fl.H>
#include <FL/fl_draw.H>
#include <FL/x.H>

#include "ui/Application.h"
#include "ui/Forms.h"
#include "widgets/Led.h"

using ledcells::TCell;

// TCell pairs a column and a row: lit picks column 1, the colour picks rows 0 to 2, and any
// disabled lamp lands on {0, 3} whatever its light or colour. Next cycles red, green, yellow and
// back to red.
TEST(LedCells, CellForEveryState) {
  struct Case {
    bool enabled, lit;
    TLEDColor color;
    TCell cell;
  } cases[] = {
      {true, false, lcRed, {0, 0}},    {true, true, lcRed, {1, 0}},
      {true, false, lcGreen, {0, 1}},  {true, true, lcGreen, {1, 1}},
      {true, false, lcYellow, {0, 2}}, {true, true, lcYellow, {1, 2}},
      {false, false, lcRed, {0, 3}},   {false, true, lcGreen, {0, 3}},
      {false, true, lcYellow, {0, 3}},
  };
  for (const auto& c : cases) {
    // The trace prints enabled, lit and the colour's number, so a failing case can be told apart.
    SCOPED_TRACE(std::to_string(c.enabled) + std::to_string(c.lit) + std::to_string(c.color));
    EXPECT_EQ(ledcells::CellFor(c.enabled, c.lit, c.color), c.cell);
  }
  EXPECT_EQ(ledcells::Next(lcRed), lcGreen);
  EXPECT_EQ(ledcells::Next(lcGreen), lcYellow);
  EXPECT_EQ(ledcells::Next(lcYellow), lcRed);
}

TEST(LedCells, ComposeReplacesOnlyTheTransparentColour) {
  TBitmapImage pics;
  pics.Width = 24;
  pics.Height = 52;
  pics.Pixels.assign(24 * 52, 0xFF00FF);
  // Index 13 * 24 + 12 + 5 is row 13, column 17 of the 24-wide picture; with 12 × 13 cells that is
  // cell (1, 1) at its pixel (5, 0).
  pics.Pixels[size_t(13) * 24 + 12 + 5] = 0x00FF00;  // cell (1, 1), pixel (5, 0)
  const auto rgb = ledcells::Compose(pics, {1, 1}, 0xFF00FF, 0x123456);
  // Compose returns one cell as packed RGB bytes: 12 × 13 pixels × 3 = 468.
  ASSERT_EQ(rgb.size(), 12u * 13 * 3);
  // Byte 5 * 3 + 1 is the green byte of pixel (5, 0), the one pixel not in the transparent colour;
  // pixel (0, 0) was transparent and comes back as 0x123456 split into 0x12, 0x34, 0x56.
  EXPECT_EQ(rgb[5 * 3 + 1], 0xFF);
  EXPECT_EQ(rgb[0], 0x12);
  EXPECT_EQ(rgb[1], 0x34);
  EXPECT_EQ(rgb[2], 0x56);
}

TEST(LedBitmap, OurLampPictureHasTheCellLayout) {
  // A live lamp is needed for Current to hold a bitmap; the picture is two 12-wide columns by four
  // 13-high rows.
  TLED probe(0, 0);
  const TLEDBitmap* bmp = TLEDBitmap::Current();
  ASSERT_TRUE(bmp);
  const TBitmapImage& pics = bmp->Pics();
  ASSERT_EQ(pics.Width, 24);
  ASSERT_EQ(pics.Height, 52);
  const uint32_t clear = bmp->TransparentColor();
  // The bitmap's transparent colour is its bottom-left pixel.
  EXPECT_EQ(clear, pics.At(0, 51));
  // Every cell has its corners transparent and its centre not; lit and unlit differ except
  // in the disabled row.
  for (int row = 0; row < 4; ++row)
    for (int col = 0; col < 2; ++col) {
      SCOPED_TRACE(std::to_string(col) + "," + std::to_string(row));
      // Top-left and bottom-right corners of each cell, then a point near its centre.
      EXPECT_EQ(pics.At(col * 12, row * 13), clear);
      EXPECT_EQ(pics.At(col * 12 + 11, row * 13 + 12), clear);
      EXPECT_NE(pics.At(col * 12 + 7, row * 13 + 7), clear);
    }
  // Row 3, the disabled row, is left out.
  for (int row = 0; row < 3; ++row)
    EXPECT_NE(pics.At(7, row * 13 + 7), pics.At(12 + 7, row * 13 + 7)) << row;
}

TEST(LedBitmap, SharedByAllLampsReleasedWithTheLastAndLoadedAgain) {
  // Holds only when no lamp from an earlier test is still alive.
  ASSERT_EQ(TLEDBitmap::Current(), nullptr);
  const int loads = TLEDBitmap::LoadCount();
  {
    TLED a(0, 0), b(20, 0);
    const TLEDBitmap* shared = TLEDBitmap::Current();
    ASSERT_NE(shared, nullptr);
    // Two lamps made together load the picture once.
    EXPECT_EQ(TLEDBitmap::LoadCount(), loads + 1);
    {
      TLED c(40, 0);
      EXPECT_EQ(TLEDBitmap::Current(), shared);
    }
    EXPECT_EQ(TLEDBitmap::Current(), shared) << "two lamps still live";
  }
  // Destroying the last lamp releases the bitmap, so the next lamp loads it again and the count
  // rises to loads + 2.
  EXPECT_EQ(TLEDBitmap::Current(), nullptr);
  TLED again(0, 0);
  EXPECT_NE(TLEDBitmap::Current(), nullptr);
  EXPECT_EQ(TLEDBitmap::LoadCount(), loads + 2);
}

TEST(Led, FixedSizeTogglesAndNotifies) {
  TLED led(5, 6);
  EXPECT_EQ(led.w(), 12);
  EXPECT_EQ(led.h(), 13);
  // resize moves the lamp but keeps its 12 × 13 size.
  led.resize(50, 60, 100, 80);
  EXPECT_EQ(led.x(), 50);
  EXPECT_EQ(led.y(), 60);
  EXPECT_EQ(led.w(), 12);
  EXPECT_EQ(led.h(), 13);

  int notes = 0;
  led.OnChangeState = [&] { ++notes; };
  EXPECT_FALSE(led.Lit());
  EXPECT_EQ(led.Color(), lcRed);
  // Setters that change nothing fire no notification.
  led.SetLit(false);  // same value: nothing
  led.SetColor(lcRed);
  EXPECT_EQ(notes, 0);
  EXPECT_TRUE(led.Toggle());
  EXPECT_EQ(led.NextColor(), lcGreen);
  EXPECT_EQ(led.NextColor(), lcYellow);
  EXPECT_EQ(led.NextColor(), lcRed);
  led.SetLit(false);
  // One note each for Toggle, the three NextColor calls and SetLit(false): 5.
  EXPECT_EQ(notes, 5);
  // Activation changes also notify, and while inactive the lamp shows the disabled cell {0, 3}.
  led.deactivate();
  EXPECT_EQ(notes, 6);
  EXPECT_EQ(led.Cell(), (TCell{0, 3}));
  led.activate();
  EXPECT_EQ(notes, 7);
}

namespace {
// Reads back the pixels of a shown window from the X server.
uint32_t PixelAt(Fl_Window& w, int x, int y) {
  // Reads a 1 × 1 image at (x, y) of the window; masking to the low 24 bits leaves the 0xRRGGBB
  // value the assertions compare with.
  XImage* img = XGetImage(fl_display, fl_xid(&w), x, y, 1, 1, AllPlanes, ZPixmap);
  const uint32_t p = uint32_t(XGetPixel(img, 0, 0)) & 0xFFFFFF;
  XDestroyImage(img);
  return p;
}
}  // namespace

TEST(Led, DrawsItsCellOnTheParentsColour) {
  fl_open_display();
  // The screen resolution is pinned for the test and set back to 0 at its end.
  Application.SetScreenPPI(96);
  TForm form(60, 30, "lamps");
  form.color(fl_rgb_color(0x00, 0x80, 0x80));
  auto* lit = new TLED(4, 4);
  new TLED(24, 4);  // unlit red
  auto* dis = new TLED(44, 4);
  form.end();
  lit->SetColor(lcGreen);
  lit->SetLit(true);
  dis->SetLit(true);
  dis->deactivate();
  form.Show();
  // The wait loop lets the window be mapped and exposed; redraw, flush and XSync then make sure
  // the drawing reached the server before pixels are read.
  for (int i = 0; i < 20; ++i) Fl::wait(0.02);  // mapped and exposed
  form.redraw();
  Fl::flush();
  XSync(fl_display, False);
  const TLEDBitmap* bmp = TLEDBitmap::Current();
  const TBitmapImage& pics = bmp->Pics();
  // Expected colours come from the cells: lit green is column 1, row 1 (12 + 7, 13 + 7); unlit red
  // is cell (0, 0); disabled is row 3, whose top is 3 * 13 = 39.
  EXPECT_EQ(PixelAt(form, 4, 4), 0x008080u) << "transparent corner shows the form";
  EXPECT_EQ(PixelAt(form, 4 + 7, 4 + 7), pics.At(12 + 7, 13 + 7)) << "lit green";
  EXPECT_EQ(PixelAt(form, 24 + 7, 4 + 7), pics.At(7, 7)) << "unlit red";
  EXPECT_EQ(PixelAt(form, 44 + 7, 4 + 7), pics.At(7, 39 + 7)) << "disabled";
  Application.SetScreenPPI(0);
}
