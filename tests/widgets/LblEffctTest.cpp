// Protects the effect label: the values of a new label, the direction, scheme and style
// tables with their two guards, the button behaviour, the turned text's origin, and the
// layers actually painted (depth offsets, text turned upwards, the turned background).
#include <gtest/gtest.h>

#include <FL/Fl.H>
#include <FL/fl_draw.H>
#include <FL/x.H>

#include <cmath>

#include "tests/ui/FltkDriver.h"
#include "ui/Application.h"
#include "ui/Forms.h"
#include "widgets/LblEffct.h"

using namespace labeleffect;

// A new label has a raised effect one pixel deep each way, the csWindows colours, no turn and a
// Times font; its custom scheme row starts as white, black and gray.
TEST(LabelEffect, NewLabel) {
  TLabelEffect l(0, 0, 100, 40, "Ink");
  EXPECT_EQ(l.DepthHighlight(), 1);
  EXPECT_EQ(l.DepthShadow(), 1);
  EXPECT_EQ(l.DirectionHighlight(), edUpLeft);
  EXPECT_EQ(l.DirectionShadow(), edDownRight);
  EXPECT_EQ(l.ColourHighlight(), clWhite);
  EXPECT_EQ(l.ColourShadow(), clBlack);
  EXPECT_EQ(l.EffectStyle(), esRaised);
  EXPECT_EQ(l.ColourScheme(), csWindows);
  EXPECT_FALSE(l.AsButton());
  EXPECT_EQ(l.Angle(), 0);
  EXPECT_EQ(l.AngleCos(), 1.0);
  EXPECT_EQ(l.AngleSin(), 0.0);
  EXPECT_FALSE(l.AutoSize());
  EXPECT_TRUE(l.Transparent());
  EXPECT_EQ(l.FontColor(), clGray);
  EXPECT_EQ(l.labelfont(), FL_TIMES);
  EXPECT_EQ(l.SchemeColours(csCustom), (TSchemeColours{clWhite, clBlack, clGray}));
}

TEST(LabelEffect, DirectionTable) {
  const struct {
    TEffectDirection d;
    TPoint offset;
  } cases[] = {{edNone, {0, 0}},     {edUp, {0, -1}},     {edUpRight, {1, -1}},
               {edRight, {1, 0}},    {edDownRight, {1, 1}}, {edDown, {0, 1}},
               {edDownLeft, {-1, 1}}, {edLeft, {-1, 0}},    {edUpLeft, {-1, -1}}};
  // Offsets are one pixel per axis with y growing downwards, so edUp is (0, −1) and edNone (0, 0).
  for (const auto& c : cases) EXPECT_EQ(DirectionOffset(c.d), c.offset) << c.d;
}

TEST(LabelEffect, LayersAreShiftedSoThatNoneLeavesTheTopOrLeft) {
  const struct {
    const char* name;
    TEffectDirection dh;
    int depthH;
    TEffectDirection ds;
    int depthS;
    TLayerOffsets want;  // shadow, highlight, face
  } cases[] = {
      {"raised", edUpLeft, 1, edDownRight, 1, {{2, 2}, {0, 0}, {1, 1}}},
      {"edNone highlight", edNone, 3, edDownRight, 1, {{1, 1}, {0, 0}, {0, 0}}},
      {"edUpLeft depth 3", edUpLeft, 3, edDownRight, 1, {{4, 4}, {0, 0}, {3, 3}}},
      {"flying", edDownRight, 1, edDownRight, 5, {{5, 5}, {1, 1}, {0, 0}}},
      {"up right: m from dy", edUpRight, 2, edNone, 0, {{2, 2}, {4, 0}, {2, 2}}},
      {"left shadow", edNone, 0, edLeft, 4, {{0, 4}, {4, 4}, {4, 4}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each layer's offset is its direction times its depth, the face at (0, 0); then all three
    // move by one margin m on both axes, the most any layer reaches left or up. "raised": (−1,
    // −1), (0, 0), (1, 1) move by 1 to (0, 0), (1, 1), (2, 2). "up right": the highlight (2, −2)
    // gives m = 2 from y alone, yet x moves too, to (4, 0). "left shadow": the shadow (−4, 0)
    // gives m = 4, so (0, 4).
    const TLayerOffsets o = LayerOffsets(c.dh, c.depthH, c.ds, c.depthS);
    EXPECT_EQ(o.Shadow, c.want.Shadow);
    EXPECT_EQ(o.Highlight, c.want.Highlight);
    EXPECT_EQ(o.Face, c.want.Face);
  }
}

TEST(LabelEffect, LayerChangesTurnTheStyleCustomButAStyleChangeDoesNot) {
  TLabelEffect l(0, 0, 100, 40);
  // Changing a single layer makes the style esCustom; SetEffectStyle(esSunken) then sets both
  // layers itself and keeps its own style.
  l.SetDirectionShadow(edDown);
  EXPECT_EQ(l.EffectStyle(), esCustom);
  l.SetEffectStyle(esSunken);
  EXPECT_EQ(l.EffectStyle(), esSunken) << "the style's own layer changes keep it";
  EXPECT_EQ(l.DirectionHighlight(), edDownRight);
  EXPECT_EQ(l.DirectionShadow(), edUpLeft);

  const std::function<void(TLabelEffect&)> changes[] = {
      [](TLabelEffect& x) { x.SetDepthHighlight(4); },
      [](TLabelEffect& x) { x.SetDepthShadow(0); },
      [](TLabelEffect& x) { x.SetDirectionHighlight(edLeft); },
      [](TLabelEffect& x) { x.SetDirectionShadow(edRight); },
  };
  for (const auto& change : changes) {
    TLabelEffect fresh(0, 0, 10, 10);
    change(fresh);
    EXPECT_EQ(fresh.EffectStyle(), esCustom);
  }
  // Setting a value a label already has changes nothing, so the style stays esRaised; a depth
  // above kMaxDepth is stored as kMaxDepth.
  TLabelEffect same(0, 0, 10, 10);
  same.SetDepthShadow(1);  // unchanged value: nothing happens
  EXPECT_EQ(same.EffectStyle(), esRaised);
  same.SetDepthShadow(25);
  EXPECT_EQ(same.DepthShadow(), kMaxDepth);
}

TEST(LabelEffect, ColourChangesTurnTheSchemeCustomAndKeepTheOtherColours) {
  TLabelEffect l(0, 0, 100, 40);
  // Choosing csGold sets highlight, shadow and font colour and copies that row into the custom
  // row; changing one colour then turns the scheme csCustom and replaces only that entry of the
  // custom row.
  l.SetColourScheme(csGold);
  EXPECT_EQ(l.ColourHighlight(), clYellow);
  EXPECT_EQ(l.ColourShadow(), clBlack);
  EXPECT_EQ(l.FontColor(), clOlive);
  EXPECT_EQ(l.SchemeColours(csCustom), SchemeRow(csGold)) << "the chosen row becomes the custom row";
  l.SetColourHighlight(clRed);
  EXPECT_EQ(l.ColourScheme(), csCustom);
  EXPECT_EQ(l.ColourShadow(), clBlack);
  EXPECT_EQ(l.FontColor(), clOlive);
  EXPECT_EQ(l.SchemeColours(csCustom), (TSchemeColours{clRed, clBlack, clOlive}));

  TLabelEffect s(0, 0, 100, 40);
  s.SetColourShadow(clNavy);
  EXPECT_EQ(s.ColourScheme(), csCustom);
  EXPECT_EQ(s.SchemeColours(csCustom).Shadow, clNavy);

  // Choosing csCustom takes the custom row, which holds the last fixed scheme chosen: csText after
  // csSteel gives white, csSteel again gives aqua, navy and teal, and the fixed table row stays
  // unchanged.
  TLabelEffect steel(0, 0, 100, 40);
  steel.SetColourScheme(csSteel);
  steel.SetColourScheme(csText);
  steel.SetColourScheme(csCustom);
  EXPECT_EQ(steel.ColourHighlight(), clWhite) << "csCustom took the last scheme chosen";
  steel.SetColourScheme(csSteel);
  steel.SetColourScheme(csCustom);
  EXPECT_EQ(steel.ColourHighlight(), clAqua);
  EXPECT_EQ(steel.ColourShadow(), clNavy);
  EXPECT_EQ(steel.FontColor(), clTeal);
  EXPECT_EQ(SchemeRow(csSteel), (TSchemeColours{clAqua, clNavy, clTeal})) << "fixed rows never change";
}

TEST(LabelEffect, StyleTable) {
  const struct {
    TEffectStyle style;
    TEffectDirection dh, ds;
    int depthH, depthS;
    bool asButtonKept;
  } cases[] = {
      {esNone, edNone, edNone, 0, 0, false},
      {esRaised, edUpLeft, edDownRight, 1, 1, true},
      {esSunken, edDownRight, edUpLeft, 1, 1, true},
      {esShadow, edNone, edDownRight, 0, 2, false},
      {esFlying, edDownRight, edDownRight, 1, 5, false},
  };
  // Each style sets both directions and depths from the table; AsButton is kept only by esRaised
  // and esSunken, and esCustom clears it while leaving the layers. Of these styles esFlying alone
  // takes the scheme's shadow colour, black in csGold, as its highlight; the scheme never changes
  // with the style.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.style);
    TLabelEffect l(0, 0, 100, 40);
    l.SetColourScheme(csGold);
    l.SetAsButton(true);
    l.SetEffectStyle(esCustom);  // leaves the layers; clears AsButton
    EXPECT_FALSE(l.AsButton());
    l.SetAsButton(true);
    l.SetEffectStyle(c.style);
    EXPECT_EQ(l.DirectionHighlight(), c.dh);
    EXPECT_EQ(l.DirectionShadow(), c.ds);
    EXPECT_EQ(l.DepthHighlight(), c.depthH);
    EXPECT_EQ(l.DepthShadow(), c.depthS);
    EXPECT_EQ(l.AsButton(), c.asButtonKept);
    EXPECT_EQ(l.EffectStyle(), c.style);
    EXPECT_EQ(l.ColourScheme(), csGold) << "a style change keeps the scheme";
    EXPECT_EQ(l.ColourHighlight(), c.style == esFlying ? clBlack : clYellow)
        << "flying takes the scheme's shadow as highlight";
  }
  // esCustom keeps the layers in place, here esShadow's depth 2 shadow down-right.
  TLabelEffect custom(0, 0, 100, 40);
  custom.SetEffectStyle(esShadow);
  custom.SetEffectStyle(esCustom);
  EXPECT_EQ(custom.DepthShadow(), 2) << "esCustom keeps the layers it finds";
  EXPECT_EQ(custom.DirectionShadow(), edDownRight);
}

TEST(LabelEffect, AsButtonSinksWhilePressedInside) {
  TLabelEffect l(10, 10, 80, 30, "Press");
  int downs = 0;
  l.OnMouseDown = [&] { ++downs; };
  // Without AsButton, a press is passed on through OnMouseDown and the style stays.
  l.MouseDown(5, 5);
  EXPECT_EQ(downs, 1) << "a plain label raises its mouse events";
  EXPECT_EQ(l.EffectStyle(), esRaised);

  l.SetEffectStyle(esNone);
  // Turning AsButton on replaces esNone with esRaised; a press inside then sinks the label instead
  // of firing OnMouseDown.
  l.SetAsButton(true);
  EXPECT_EQ(l.EffectStyle(), esRaised);
  l.MouseDown(5, 5);
  EXPECT_EQ(downs, 1) << "a button label does not";
  EXPECT_EQ(l.EffectStyle(), esSunken);
  // With the label 80 by 30, x = 81 is outside and raises it, while (80, 30) sinks it again, so
  // the inside test includes w and h.
  l.MouseMove(81, 10, true);
  EXPECT_EQ(l.EffectStyle(), esRaised);
  l.MouseMove(80, 30, true);  // the edges count as inside
  EXPECT_EQ(l.EffectStyle(), esSunken);
  l.MouseMove(-1, 10, false);  // other buttons held too: ignored
  EXPECT_EQ(l.EffectStyle(), esSunken);
  // Releasing raises the label and leaves AsButton on; once deactivated, a press no longer sinks
  // it.
  l.MouseUp(40, 15);
  EXPECT_EQ(l.EffectStyle(), esRaised);
  EXPECT_TRUE(l.AsButton());

  l.deactivate();
  l.MouseDown(5, 5);
  EXPECT_EQ(l.EffectStyle(), esRaised) << "a disabled label does not sink";
}

TEST(LabelEffect, AngleAndTurnedOrigin) {
  TLabelEffect l(0, 0, 100, 100, "Ink");
  l.SetAlignment(taCenter);
  // A turned label is forced to taLeftJustify, and angles past 359 are clamped to 359.
  l.SetAngle(90);
  EXPECT_NEAR(l.AngleCos(), 0.0, 1e-12);
  EXPECT_NEAR(l.AngleSin(), 1.0, 1e-12);
  EXPECT_EQ(l.Alignment(), taLeftJustify);
  l.SetAngle(400);
  EXPECT_EQ(l.Angle(), 359);

  const struct {
    int degrees;
    int withSpaces, w, h;
    TRotatedOrigin want;
  } cases[] = {
      {0, 101, 80, 20, {50, 10, 40}},
      {90, 101, 80, 20, {50, 40, 90}},   // starts low, runs upwards
      {180, 100, 80, 20, {50, 90, 60}},
      {270, 100, 80, 20, {50, 60, 10}},
      {45, 100, 80, 20, {50, 15, 71}},
  };
  // Half is half the caption width with spaces, rounded down (101 gives 50). The expected origins
  // fit X0 = Half − (w/2)·cos − (h/2)·sin and Y0 = Half + (w/2)·sin − (h/2)·cos, rounded: at 90°
  // that is (50 − 10, 50 + 40) = (40, 90), at 45° (50 − 28.3 − 7.1, 50 + 28.3 − 7.1) ≈ (15, 71).
  for (const auto& c : cases) {
    SCOPED_TRACE(c.degrees);
    const double a = c.degrees * M_PI / 180;
    const TRotatedOrigin o = RotatedOrigin(c.withSpaces, c.w, c.h, std::cos(a), std::sin(a));
    EXPECT_EQ(o.Half, c.want.Half);
    EXPECT_EQ(o.X0, c.want.X0);
    EXPECT_EQ(o.Y0, c.want.Y0);
  }
  // The background of a turned caption: w + 7 by h + 5 about the same centre.
  const auto corners = RotatedBackground({50, 40, 90}, 80, 20, 0.0, 1.0);
  int minX = 1000, maxX = -1000, minY = 1000, maxY = -1000;
  for (const TPoint& p : corners) {
    minX = std::min(minX, p.X), maxX = std::max(maxX, p.X);
    minY = std::min(minY, p.Y), maxY = std::max(maxY, p.Y);
  }
  EXPECT_NEAR(maxX - minX, 25, 1);
  EXPECT_NEAR(maxY - minY, 87, 1);
  EXPECT_NEAR((maxX + minX) / 2.0, 50, 1);
  EXPECT_NEAR((maxY + minY) / 2.0, 50, 1);
}

// --- painted under the X server

namespace {

struct TBox {
  // The starting bounds mean nothing was found, so Count must be checked before the bounds are
  // used.
  int MinX = 1 << 30, MinY = 1 << 30, MaxX = -1, MaxY = -1, Count = 0;
};

// The pixels of colour c in the window area (x, y, w, h), read back from the X server;
// `below` counts those at row `split` of the area and lower.
TBox FindColour(Fl_Window& win, int x, int y, int w, int h, uint32_t c, int split = 0,
                int* below = nullptr) {
  // Reads the given area of the window back from the X server; TBox coordinates are relative to
  // (x, y), and only the low 24 bits of each pixel are compared with c.
  XImage* img = XGetImage(fl_display, fl_xid(&win), x, y, unsigned(w), unsigned(h), AllPlanes, ZPixmap);
  TBox b;
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i)
      if ((uint32_t(XGetPixel(img, i, j)) & 0xFFFFFF) == c) {
        b.MinX = std::min(b.MinX, i), b.MaxX = std::max(b.MaxX, i);
        b.MinY = std::min(b.MinY, j), b.MaxY = std::max(b.MaxY, j);
        ++b.Count;
        if (below && j >= split) ++*below;
      }
  XDestroyImage(img);
  return b;
}

void Settle(Fl_Window& w) {
  // Lets the event loop run for about 0.4 seconds so the window is mapped and painted, then forces
  // a repaint before pixels are read.
  for (int i = 0; i < 20; ++i) Fl::wait(0.02);
  fltk_test::Repaint(w);
}

TLabelEffect* Coloured(int x, int y, const char* caption) {
  // Gives face, shadow and highlight three distinct colours on a 24-point bold font so each layer
  // can be found on screen by colour alone.
  auto* l = new TLabelEffect(x, y, 150, 60, caption);
  l->SetFont(FL_HELVETICA_BOLD, 24);
  l->SetFontColor(0xFF0000);
  l->SetColourShadow(0x0000FF);
  l->SetColourHighlight(0x00FF00);
  return l;
}

class LabelEffectPaint : public ::testing::Test {
protected:
  void SetUp() override {
    fl_open_display();
    Application.SetScreenPPI(96);
  }
  void TearDown() override { Application.SetScreenPPI(0); }
};

}  // namespace

TEST_F(LabelEffectPaint, AHighlightUpLeftOfDepth3MovesEverything3PixelsRightAndDown) {
  TForm form(340, 80, "label depth");
  form.color(FL_WHITE);
  // plain's highlight is edNone, so no layer moves and the highlight hides under the face; deep's
  // highlight goes up-left 3, so the margin of 3 moves face and shadow 3 right and down while the
  // highlight stays at the label's start.
  auto* plain = Coloured(10, 10, "Ink");
  plain->SetDirectionHighlight(edNone);
  plain->SetDepthHighlight(3);
  auto* deep = Coloured(180, 10, "Ink");
  deep->SetDepthHighlight(3);
  form.end();
  form.Show();
  Settle(form);
  const TBox a = FindColour(form, 10, 10, 150, 60, 0xFF0000);
  const TBox b = FindColour(form, 180, 10, 150, 60, 0xFF0000);
  ASSERT_GT(a.Count, 20);
  EXPECT_EQ(b.MinX, a.MinX + 3);
  EXPECT_EQ(b.MinY, a.MinY + 3);
  EXPECT_EQ(b.MaxX, a.MaxX + 3);
  EXPECT_EQ(b.Count, a.Count);
  const TBox shadowA = FindColour(form, 10, 10, 150, 60, 0x0000FF);
  const TBox shadowB = FindColour(form, 180, 10, 150, 60, 0x0000FF);
  EXPECT_EQ(shadowB.MaxX, shadowA.MaxX + 3);
  EXPECT_EQ(shadowB.MaxY, shadowA.MaxY + 3);
  EXPECT_EQ(FindColour(form, 10, 10, 150, 60, 0x00FF00).Count, 0) << "edNone: under the face";
  const TBox hl = FindColour(form, 180, 10, 150, 60, 0x00FF00);
  EXPECT_EQ(hl.MinX, b.MinX - 3) << "the highlight stays where the label starts";
}

TEST_F(LabelEffectPaint, Angle90DrawsUpwardsAboutTheSquaresCentreOnItsBackground) {
  TForm form(200, 240, "label angle");
  form.color(FL_WHITE);
  auto* l = Coloured(10, 10, "MMMM.......");
  l->resize(10, 10, 180, 220);
  l->SetEffectStyle(esNone);
  l->SetAngle(90);
  l->SetTransparent(false);
  l->SetColor(0xFFFF00);
  form.end();
  form.Show();
  Settle(form);
  const TBox face = FindColour(form, 10, 10, 180, 220, 0xFF0000);
  ASSERT_GT(face.Count, 20);
  int lower = 0;
  // Counts the face pixels at or below the middle row; more than three quarters must lie there,
  // since the wide capitals come first and the text runs upwards.
  FindColour(form, 10, 10, 180, 220, 0xFF0000, (face.MinY + face.MaxY) / 2, &lower);
  EXPECT_GT(face.MaxY - face.MinY, 3 * (face.MaxX - face.MinX)) << "a column of text";
  EXPECT_GT(lower, face.Count * 3 / 4) << "the heavy capitals come first, at the bottom";
  fl_font(FL_HELVETICA_BOLD, 24);
  // half is half the caption width with three trailing spaces, like RotatedOrigin's Half, measured
  // in the label's font; the face's centre must fall near (half, half) within the label.
  const int half = int(fl_width("MMMM.......   ")) / 2;
  EXPECT_NEAR((face.MinY + face.MaxY) / 2.0, half, 3) << "centred on (half, half)";
  EXPECT_NEAR((face.MinX + face.MaxX) / 2.0, half, 12);
  EXPECT_EQ(fltk_test::PixelAt(form, 11, 11), 0xFFFFFFu) << "outside the turned background";
  // This point is on the turned background's centre column two pixels above the top end of the
  // text, so inside the background but clear of the text.
  EXPECT_EQ(fltk_test::PixelAt(form, 10 + half, 10 + half - int(fl_width("MMMM.......")) / 2 - 2), 0xFFFF00u)
      << "inside it, beyond the end of the text";
}

TEST_F(LabelEffectPaint, AutoSizeFitsTheLayers) {
  TForm form(300, 100, "label size");
  auto* l = new TLabelEffect(10, 10, 20, 20, "Ink");
  form.end();
  l->SetFont(FL_HELVETICA, 20);
  l->SetAutoSize(true);
  fl_font(FL_HELVETICA, 20);
  const int tw = int(fl_width("Ink")), th = fl_height();
  // The raised style reaches 2 pixels beyond the text, the shadow's offset after the margin, so
  // AutoSize adds 2 to width and height; esFlying's depth 5 shadow adds 5 instead, and a longer
  // caption widens the label.
  EXPECT_EQ(l->w(), tw + 2) << "raised: the shadow reaches 2 pixels further";
  EXPECT_EQ(l->h(), th + 2);
  l->SetEffectStyle(esFlying);
  EXPECT_EQ(l->w(), tw + 5);
  l->SetCaption("Ink & paper");
  EXPECT_GT(l->w(), tw + 40);
}
