// Protects the bitmap panel: the inner rectangle, which image shows and what replaces its
// transparent colour, the wrapped caption with its ellipsis, the press state machine (with
// AllowDown, and loPanel that never changes), and the panel painted on its background.
#include <gtest/gtest.h>

#include <FL/Fl.H>
#include <FL/x.H>

#include "tests/ui/FltkDriver.h"
#include "ui/Application.h"
#include "ui/Forms.h"
#include "widgets/TransBitmap.h"

using namespace transbitmap;

namespace {
// The transparent colour used by Strip.
constexpr TColor kClear = 0xFF00FF;

// n images of w × h side by side, image i filled with colours[i], each with a transparent
// bottom-left pixel.
TBitmapImage Strip(int w, int h, std::vector<TColor> colours) {
  TBitmapImage b;
  b.Width = w * int(colours.size());
  b.Height = h;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < b.Width; ++x)
      b.Pixels.push_back(x % w == 0 && y == h - 1 ? kClear : colours[size_t(x / w)]);
  return b;
}
}  // namespace

// A new control is 123 × 123 with the property values listed here.
TEST(TransBitmap, NewControl) {
  TTransBitmap t(0, 0);
  EXPECT_EQ(t.w(), 123);
  EXPECT_EQ(t.h(), 123);
  EXPECT_FALSE(t.AllowDown());
  EXPECT_FALSE(t.AutoSize());
  EXPECT_EQ(t.BackgroundColor(), clBtnFace);
  EXPECT_EQ(t.BitmapDisplay(), bdMiddleCenter);
  EXPECT_EQ(t.BitmapNumber(), bn1);
  EXPECT_EQ(t.BevelInner(), bvNone);
  EXPECT_EQ(t.BevelOuter(), bvRaised);
  EXPECT_EQ(t.BevelWidth(), 1);
  EXPECT_EQ(t.BorderWidth(), 0);
  EXPECT_EQ(t.BorderStyle(), bsNone);
  EXPECT_EQ(t.CaptionDisplay(), cdBitmapTop);
  EXPECT_EQ(t.CaptionNbLines(), 3);
  EXPECT_FALSE(t.Focus());
  EXPECT_EQ(t.FocusColor(), clHighlight);
  EXPECT_EQ(t.FocusWidth(), 2);
  EXPECT_EQ(t.Look(), loButton);
  EXPECT_EQ(t.State(), stUp);
  EXPECT_FALSE(t.Stretch());
}

// The button look ignores bevels and borders: up keeps a 1-pixel frame, down shifts the rectangle
// by 1 to (2, 2, 99, 79), and focus takes 2 more from each side. The panel looks add each bevel
// and border instead: two bevels of 2 and a border of 3 give 7 on each side, and a lowered bevel
// of 1 with the focus width of 2 and one pixel for the single border give 4.
TEST(TransBitmap, InnerRectangle) {
  auto frame = [](TTransLook look, bool down, bool focus, TPanelBevel outer, TPanelBevel inner,
                  int bevel, int border, TBorderStyle style) {
    TFrame f;
    f.Width = 100, f.Height = 80, f.Look = look, f.Down = down, f.Focus = focus;
    f.BevelOuter = outer, f.BevelInner = inner, f.BevelWidth = bevel, f.BorderWidth = border;
    f.BorderStyle = style;
    return f;
  };
  const struct {
    const char* name;
    TFrame f;
    TRect want;
  } cases[] = {
      {"button up", frame(loButton, false, false, bvRaised, bvNone, 1, 0, bsNone), {1, 1, 98, 78}},
      {"button down", frame(loButton, true, false, bvRaised, bvNone, 1, 0, bsNone), {2, 2, 99, 79}},
      {"button with focus", frame(loButton, false, true, bvRaised, bvNone, 1, 0, bsNone), {3, 3, 96, 76}},
      {"button bevels ignored", frame(loButton, false, false, bvLowered, bvRaised, 5, 9, bsNone), {1, 1, 98, 78}},
      {"panel", frame(loPanel, false, false, bvRaised, bvNone, 1, 0, bsNone), {1, 1, 99, 79}},
      {"panel no bevel", frame(loPanel, true, false, bvNone, bvNone, 1, 0, bsNone), {0, 0, 100, 80}},
      {"panel two bevels and a border", frame(loClickablePanel, false, false, bvLowered, bvRaised, 2, 3, bsNone),
       {7, 7, 93, 73}},
      {"panel, focus and single border", frame(loPanel, false, true, bvLowered, bvNone, 1, 0, bsSingle),
       {4, 4, 96, 76}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const TRect r = InnerRect(c.f);
    EXPECT_EQ(r, c.want) << r.Left << "," << r.Top << "," << r.Right << "," << r.Bottom;
  }
}

// One image (bn1) is shown in every state; with two, the second is only for disabled; with three,
// down uses the third and disabled the second. The panel looks give -1.
TEST(TransBitmap, ImageChoice) {
  const struct {
    TTransLook look;
    TTransState state;
    TBitmapNumber number;
    int index;
  } cases[] = {
      {loButton, stUp, bn1, 0},       {loButton, stDown, bn1, 0},     {loButton, stDisabled, bn1, 0},
      {loButton, stUp, bn2, 0},       {loButton, stDown, bn2, 0},     {loButton, stDisabled, bn2, 1},
      {loButton, stUp, bn3, 0},       {loButton, stDown, bn3, 2},     {loButton, stDisabled, bn3, 1},
      {loPanel, stDisabled, bn3, -1}, {loClickablePanel, stDown, bn3, -1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ImageIndex(c.look, c.state, c.number), c.index) << c.look << c.state << c.number;
}

TEST(TransBitmap, TransparentColourReplacedPerLook) {
  TTransBitmap t(0, 0);
  t.SetBitmap(Strip(4, 3, {0x111111, 0x222222, 0x333333}));
  t.SetBitmapNumber(bn3);
  // The strip has three 4 × 3 images, so the button look shows a single 4-wide image.
  EXPECT_EQ(t.ImageWidth(), 4);
  TBitmapImage shown = t.ShownImage();
  EXPECT_EQ(shown.Width, 4);
  EXPECT_EQ(shown.At(1, 1), 0x111111u);
  // (0, 2) is the first image's bottom-left pixel, the transparent one.
  EXPECT_EQ(shown.At(0, 2), clBtnFace) << "the button look: button face";
  EXPECT_EQ(t.FillColor(), clBtnFace);

  // Down is only allowed with AllowDown; latched down, the transparent colour becomes the button
  // highlight.
  t.SetAllowDown(true);
  t.SetState(stDown);
  shown = t.ShownImage();
  EXPECT_EQ(shown.At(1, 1), 0x333333u) << "the third image while down";
  EXPECT_EQ(shown.At(0, 2), clBtnHighlight) << "latched down: button highlight";
  t.SetState(stDisabled);
  EXPECT_EQ(t.ShownImage().At(1, 1), 0x222222u);

  // The panel looks show the whole 12-wide bitmap and replace the transparent colour with
  // BackgroundColor; (4, 2) is the second image's bottom-left pixel, replaced because it has the
  // same colour as the bitmap's bottom-left pixel.
  t.SetLook(loPanel);
  t.SetBackgroundColor(clTeal);
  shown = t.ShownImage();
  EXPECT_EQ(shown.Width, 12) << "the panel looks show the whole bitmap";
  EXPECT_EQ(shown.At(0, 2), clTeal);
  EXPECT_EQ(shown.At(4, 2), clTeal) << "the transparent colour is the bottom-left pixel's";
  EXPECT_EQ(shown.At(9, 1), 0x333333u);
}

// With 6 pixels a character, 60 pixels hold 10 characters: "three four" fits exactly, and with
// only 2 lines the second ends in the ellipsis, cut to "three" because "three four" plus the
// ellipsis would be 11. A limit of 0 still gives one line, at 30 pixels "abcd" plus the ellipsis
// fills the 5 characters, and an empty caption gives no lines.
TEST(TransBitmap, CaptionWrapsWithAnEllipsis) {
  const TTextMeasure fixed = FixedPitchMeasure(6);
  const std::string dots = "\xE2\x80\xA6";
  const struct {
    const char* caption;
    int width, lines;
    std::vector<std::string> want;
  } cases[] = {
      {"Run now", 60, 3, {"Run now"}},
      {"one two three four five", 60, 3, {"one two", "three four", "five"}},
      {"one two three four five", 60, 2, {"one two", "three" + dots}},
      {"one two three four five", 60, 0, {"one two" + dots}},  // at least one line
      {"abcdefghijklmnop qr", 30, 1, {"abcd" + dots}},
      {"", 60, 3, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.caption + std::string(" ") + std::to_string(c.lines));
    EXPECT_EQ(WrapCaption(c.caption, c.width, c.lines, fixed), c.want);
  }
}

// Inner is 100 × 80 at (10, 10), the picture 20 × 20 and the caption 30 × 10. Centred with the
// caption above, the 30-high pair starts at 10 + (80 - 30) / 2 = 35: caption at y 35, picture at
// 45, with x = 10 + (100 - 30) / 2 = 45 for the caption and 50 for the picture. Stretched, the
// picture fills what the caption leaves, or the whole inner rectangle when the caption is
// anchored.
TEST(TransBitmap, Placement) {
  const TRect inner{10, 10, 110, 90};
  const struct {
    const char* name;
    TBitmapDisplay d;
    TCaptionDisplay c;
    bool stretch;
    TRect picture;
    TPoint caption;
  } cases[] = {
      {"centred, caption above", bdMiddleCenter, cdBitmapTop, false, {50, 45, 70, 65}, {45, 35}},
      {"top left, caption above", bdTopLeft, cdBitmapTop, false, {10, 20, 30, 40}, {5, 10}},
      {"bottom right, caption right", bdBottomRight, cdBitmapRight, false, {60, 70, 80, 90}, {80, 75}},
      {"caption left", bdMiddleLeft, cdBitmapLeft, false, {40, 40, 60, 60}, {10, 45}},
      {"caption below", bdBottomCenter, cdBitmapBottom, false, {50, 60, 70, 80}, {45, 80}},
      {"caption at an anchor", bdTopRight, cdBottomLeft, false, {90, 10, 110, 30}, {10, 80}},
      {"stretched beside a caption", bdTopLeft, cdBitmapTop, true, {10, 20, 110, 90}, {45, 10}},
      {"stretched, caption anchored", bdTopLeft, cdMiddleCenter, true, {10, 10, 110, 90}, {45, 45}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const TPlacement p = Place(inner, 20, 20, 30, 10, c.d, c.c, c.stretch);
    EXPECT_EQ(p.Picture, c.picture) << p.Picture.Left << "," << p.Picture.Top;
    EXPECT_EQ(p.Caption, c.caption) << p.Caption.X << "," << p.Caption.Y;
  }
}

// The setter refuses stDown without AllowDown, clearing AllowDown raises a latched control, and
// the panel look never goes down; stDisabled is accepted.
TEST(TransBitmap, StateSetterRefusesDownUnlessAllowed) {
  TTransBitmap t(0, 0);
  t.SetState(stDown);
  EXPECT_EQ(t.State(), stUp);
  t.SetAllowDown(true);
  t.SetState(stDown);
  EXPECT_EQ(t.State(), stDown);
  t.SetAllowDown(false);
  EXPECT_EQ(t.State(), stUp) << "clearing AllowDown raises it";
  t.SetAllowDown(true);
  t.SetLook(loPanel);
  t.SetState(stDown);
  EXPECT_EQ(t.State(), stUp) << "never down in the panel look";
  t.SetState(stDisabled);
  EXPECT_EQ(t.State(), stDisabled);
}

// A press shows down even without AllowDown, but only while the pointer stays inside the inner
// rectangle: x = 0 is on the 1-pixel frame, x = 5 is inside. A release outside gives no click.
TEST(TransBitmap, PressesMoveAndRelease) {
  TTransBitmap t(0, 0, 100, 80);
  int clicks = 0, downs = 0;
  t.OnClick = [&] { ++clicks; };
  t.OnMouseDown = [&] { ++downs; };
  t.MouseDown(50, 40);
  EXPECT_EQ(t.State(), stDown) << "down while pressed, even without AllowDown";
  EXPECT_EQ(t.FillColor(), clBtnFace) << "pressed, not latched";
  t.MouseMove(0, 40, true);  // the frame is outside the inner rectangle
  EXPECT_EQ(t.State(), stUp);
  t.MouseMove(5, 40, true);
  EXPECT_EQ(t.State(), stDown);
  t.MouseUp(50, 40);
  EXPECT_EQ(t.State(), stUp);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(downs, 1);
  t.MouseDown(50, 40);
  t.MouseUp(150, 40);
  EXPECT_EQ(clicks, 1) << "released outside";
  EXPECT_EQ(t.State(), stUp);

  // With AllowDown each click inside toggles the latch: three clicks give down, up, down and bring
  // clicks to 4. A press that starts latched ignores moves, and an outside release keeps it
  // latched.
  t.SetAllowDown(true);
  for (TTransState want : {stDown, stUp, stDown}) {
    t.MouseDown(50, 40);
    t.MouseUp(50, 40);
    EXPECT_EQ(t.State(), want) << "each click inside toggles";
  }
  EXPECT_EQ(clicks, 4);
  EXPECT_EQ(t.FillColor(), clBtnHighlight) << "latched down";
  t.MouseDown(50, 40);
  t.MouseMove(150, 40, true);
  EXPECT_EQ(t.State(), stDown) << "down at the press: moving changes nothing";
  t.MouseUp(150, 40);
  EXPECT_EQ(t.State(), stDown) << "released outside: stays latched";
  EXPECT_EQ(clicks, 4);

  // A disabled control ignores presses and sends no click.
  t.SetState(stDisabled);
  t.MouseDown(50, 40);
  t.MouseUp(50, 40);
  EXPECT_EQ(t.State(), stDisabled);
  EXPECT_EQ(clicks, 4);
}

// The panel look never presses or clicks, even with AllowDown; the clickable panel does.
TEST(TransBitmap, PanelLookNeverChangesState) {
  TTransBitmap t(0, 0, 100, 80);
  t.SetLook(loPanel);
  t.SetAllowDown(true);
  int clicks = 0;
  t.OnClick = [&] { ++clicks; };
  t.MouseDown(50, 40);
  EXPECT_EQ(t.State(), stUp);
  EXPECT_FALSE(t.Pressed());
  t.MouseMove(60, 40, true);
  t.MouseUp(50, 40);
  EXPECT_EQ(t.State(), stUp);
  EXPECT_EQ(clicks, 0);

  t.SetLook(loClickablePanel);
  t.MouseDown(50, 40);
  t.MouseUp(50, 40);
  EXPECT_EQ(clicks, 1) << "the clickable panel presses";
}

// --- on the X server

TEST(TransBitmapScreen, PanelShowsItsBackgroundThroughThePicture) {
  fl_open_display();
  // The screen resolution is pinned for the test and set back to 0 at its end.
  Application.SetScreenPPI(96);
  TForm form(300, 140, "panels");
  form.color(ToFlColor(clBtnFace));
  auto* panel = new TTransBitmap(10, 10, 100, 100);
  panel->SetLook(loPanel);
  panel->SetBevelOuter(bvLowered);
  panel->SetBackgroundColor(clTeal);
  panel->SetBitmap(Strip(40, 40, {0xC08020}));
  auto* button = new TTransBitmap(150, 10, 120, 60, "Run now the Inkfolio and some more words");
  button->SetCaptionDisplay(cdBitmapBottom);
  button->SetCaptionNbLines(2);
  form.end();
  form.Show();
  // Lets the form be mapped and exposed before it is repainted and read back.
  for (int i = 0; i < 20; ++i) Fl::wait(0.02);
  fltk_test::Repaint(form);
  using fltk_test::PixelAt;

  // The lowered bevel darkens the top-left and lightens the bottom-right at (109, 109); (14, 14)
  // is inside it and shows the teal background.
  EXPECT_EQ(PixelAt(form, 10, 10), clBtnShadow) << "lowered outer bevel";
  EXPECT_EQ(PixelAt(form, 109, 109), clBtnHighlight);
  EXPECT_EQ(PixelAt(form, 14, 14), clTeal) << "the background";
  // (60, 60) lies inside the 40 × 40 picture centred in the panel, and its bottom-left transparent
  // pixel at (40, 79) shows the background.
  EXPECT_EQ(PixelAt(form, 60, 60), 0xC08020u) << "the picture, centred";
  EXPECT_EQ(PixelAt(form, 40, 79), clTeal) << "its transparent pixel";
  // The long caption is cut to 2 lines, the last ending in the ellipsis.
  EXPECT_EQ(button->CaptionLines().size(), 2u);
  EXPECT_NE(button->CaptionLines().back().find("\xE2\x80\xA6"), std::string::npos);
  // The raised button frame: highlight at the top-left, black at the bottom-right corner, shadow
  // one pixel in.
  EXPECT_EQ(PixelAt(form, 150, 10), clBtnHighlight) << "raised button frame";
  EXPECT_EQ(PixelAt(form, 269, 69), clBlack);
  EXPECT_EQ(PixelAt(form, 268, 68), clBtnShadow) << "with its shadow line";
  Application.SetScreenPPI(0);
}
