// Protects the flat bitmap button: its shaded picture, layouts, group latching, hint text,
// clicks (and the presses that are no click), the down pattern's life, the "IBitmap"
// property of its form description, and what it paints in each state.
#include <gtest/gtest.h>

#include <FL/Fl.H>
#include <FL/Fl_Group.H>
#include <FL/x.H>

#include <map>

#include "base/FormDescription.h"
#include "tests/ui/FltkDriver.h"
#include "ui/Application.h"
#include "ui/Controls.h"
#include "ui/Forms.h"
#include "ui/WrapText.h"
#include "widgets/explbtn.h"

using namespace explorerbutton;
using fltk_test::PixelAt;
using fltk_test::Repaint;

namespace {

// Default colour of the top-left pixel of the pictures built below; ShadingThresholds expects
// Shade to leave a pixel of this colour untouched, so the corner pixel serves as the transparent
// colour.
constexpr TColor kClear = 0xFF00FF;

// Builds a w by h picture filled with one colour, then overwrites pixel 0, the top-left corner,
// with corner; w and h must both be at least 1 because Pixels[0] is always written, and the size_t
// product keeps w * h from overflowing int.
TBitmapImage Picture(int w, int h, TColor fill, TColor corner = kClear) {
  TBitmapImage b;
  b.Width = w;
  b.Height = h;
  b.Pixels.assign(size_t(w) * size_t(h), fill);
  b.Pixels[0] = corner;
  return b;
}

// A colour whose red + green + blue is s.
TColor WithSum(int s) {
  // Red takes as much of s as fits in a byte, green as much of the rest, blue the remainder, so s
  // must lie in 0..765 for blue to fit too; s = 553 gives r = 255, g = 255, b = 43.
  const int r = std::min(s, 255), g = std::min(s - r, 255), b = s - r - g;
  return TColor(r) << 16 | TColor(g) << 8 | TColor(b);
}

}  // namespace

// A button made from only a position is 50 by 40 and starts with no caption, bitmap or menu,
// unlatched and enabled.
TEST(ExplorerButton, NewButton) {
  TExplorerButton b(5, 6);
  EXPECT_EQ(b.w(), 50);
  EXPECT_EQ(b.h(), 40);
  EXPECT_EQ(b.Alignment(), taCenter);
  EXPECT_FALSE(b.AllowAllUp());
  EXPECT_EQ(b.BevelStyle(), bsRaised);
  EXPECT_EQ(b.Caption(), "");
  EXPECT_EQ(b.GroupIndex(), 0);
  EXPECT_FALSE(b.Down());
  EXPECT_TRUE(b.Enabled());
  EXPECT_EQ(b.Layout(), blBitmapTop);
  EXPECT_EQ(b.Options(), unsigned(boMonoDisplay | boPopupMark | boShowBevel));
  EXPECT_EQ(b.ShadingType(), stMedium);
  EXPECT_TRUE(b.ShowDownPattern());
  EXPECT_EQ(b.UnselectedFontColor(), clWindowText);
  EXPECT_FALSE(b.WordWrap());
  EXPECT_EQ(b.DropDownMenu(), nullptr);
  EXPECT_TRUE(b.Bitmap().Empty());
}

TEST(ExplorerButton, ShadingThresholds) {
  // Each row: sums on both sides of the three thresholds of one shading type.
  const struct {
    TShadingType type;
    int white, highlight, shadow;
  } rows[] = {{stLight, 205, 127, 68}, {stMedium, 553, 231, 57}, {stDark, 335, 274, 175}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.type);
    // Each threshold is exclusive: a sum equal to it stays in the darker band and one more
    // crosses, so for stMedium 57 gives clBlack and 58 clBtnShadow, 231 clBtnShadow and 232
    // clBtnHighlight, 553 clBtnHighlight and 554 clWhite.
    const int sums[] = {0, r.shadow, r.shadow + 1, r.highlight, r.highlight + 1, r.white, r.white + 1, 765};
    const TColor want[] = {clBlack, clBlack, clBtnShadow, clBtnShadow, clBtnHighlight, clBtnHighlight, clWhite, clWhite};
    // Pixel 0 keeps kClear from Picture; pixels 1 to 8 receive the eight sums in order, so pixel i
    // + 1 is checked against want[i].
    TBitmapImage pic = Picture(9, 1, 0);
    for (int i = 0; i < 8; ++i) pic.Pixels[size_t(i) + 1] = WithSum(sums[i]);
    const TBitmapImage shaded = Shade(pic, r.type);
    EXPECT_EQ(shaded.At(0, 0), kClear) << "the transparent colour stays";
    for (int i = 0; i < 8; ++i) EXPECT_EQ(shaded.At(i + 1, 0), want[i]) << "sum " << sums[i];
  }
  // A transparent white never turns shaded pixels transparent.
  TBitmapImage white = Picture(2, 1, 0xFFFFFF, 0xFFFFFF);
  // 0xF0F0F0 sums to 720, above the stMedium white threshold of 553, so it would shade to clWhite;
  // because the corner, and so the transparent colour, is white, the test expects 0xFFFFFE
  // instead.
  white.Pixels[1] = 0xF0F0F0;
  EXPECT_EQ(Shade(white, stMedium).At(1, 0), 0xFFFFFEu);
  EXPECT_TRUE(Shade(TBitmapImage(), stDark).Empty());
}

TEST(ExplorerButton, ShadedCopyFollowsBitmapAndShadingType) {
  TExplorerButton b(0, 0);
  // WithSum(250) is above the stMedium highlight threshold 231, so the shaded copy is
  // clBtnHighlight; under stDark 250 falls between 175 and 274 and becomes clBtnShadow, showing
  // the copy is rebuilt when the shading type changes.
  b.SetBitmap(Picture(4, 4, WithSum(250)));
  EXPECT_EQ(b.ShadedBitmap().At(2, 2), clBtnHighlight);
  b.SetShadingType(stDark);
  EXPECT_EQ(b.ShadedBitmap().At(2, 2), clBtnShadow);
  // Once a picture for no focus is set, SetBitmap no longer rebuilds the shaded copy: the new
  // zero-sum picture would shade to clBlack, yet the old clBtnShadow remains.
  b.SetNoFocusBitmap(Picture(4, 4, 0x123456));
  b.SetBitmap(Picture(4, 4, 0));
  EXPECT_EQ(b.ShadedBitmap().At(2, 2), clBtnShadow) << "with a picture for no focus, the shade stays";
}

TEST(ExplorerButton, CaptionAsHintWithoutAccelerators) {
  const struct {
    const char *caption, *hint;
  } cases[] = {{"&Save the project", "Save the project"}, {"Fish && Chips", "Fish & Chips"},
               {"&&&Ok", "&Ok"}, {"End&", "End"}, {"", ""}};
  // A single & is dropped, a doubled && leaves one &, and a trailing & vanishes; in "&&&Ok" the
  // pair gives & and the third marks O, leaving "&Ok".
  for (const auto& c : cases) EXPECT_EQ(StripAccelerators(c.caption), c.hint) << c.caption;

  // ShowHint and the FLTK tooltip follow boIconOnly: setting it copies the caption, accelerators
  // stripped, into Hint and the tooltip, a later SetCaption updates both, and clearing the option
  // empties them again.
  TExplorerButton b(0, 0, 50, 40, "&Launch && go");
  EXPECT_FALSE(b.ShowHint());
  b.SetOptions(b.Options() | boIconOnly);
  EXPECT_EQ(b.Hint(), "Launch & go");
  EXPECT_TRUE(b.ShowHint());
  ASSERT_NE(b.tooltip(), nullptr);
  EXPECT_STREQ(b.tooltip(), "Launch & go");
  b.SetCaption("Create a &new one.");
  EXPECT_EQ(b.Hint(), "Create a new one.");
  b.SetOptions(b.Options() & ~boIconOnly);
  EXPECT_EQ(b.Hint(), "");
  EXPECT_FALSE(b.ShowHint());
  EXPECT_EQ(b.tooltip(), nullptr);

  TExplorerButton own(0, 0, 50, 40, "&Explore");
  own.SetHint("Launch Explorer");
  own.SetOptions(own.Options() | boIconOnly);
  own.SetCaption("E&xplore");
  own.SetOptions(own.Options() & ~boIconOnly);
  EXPECT_EQ(own.Hint(), "Launch Explorer") << "a hint of its own is kept";
}

TEST(ExplorerButton, Layouts) {
  // 6 pixels a character, 13 a line.
  const TTextMeasure fixed = FixedPitchMeasure(6);
  // Caption measure for ComputeLayout: with wrap the text is split into lines that fit width,
  // otherwise it stays one line; the size is the widest line at 6 pixels a character after
  // accelerators are stripped, by 13 pixels a line.
  const TCaptionMeasure measure = [&](const std::string& s, int width, bool wrap) {
    const std::vector<std::string> lines = wrap ? WrapLines({s}, width, fixed) : std::vector<std::string>{s};
    TSize size{0, 13 * int(lines.size())};
    for (const auto& l : lines) size.Width = std::max(size.Width, fixed(StripAccelerators(l)));
    return size;
  };
  struct Case {
    const char* name;
    TLayoutInput in;
    TPoint picture;
    TRect caption;
  };
  auto in = [](int w, int h, int pw, int ph, const char* caption, TExplorerButtonLayout layout,
               TAlignment align = taCenter, bool mark = false, bool wrap = false) {
    TLayoutInput i;
    i.Width = w, i.Height = h, i.PictureWidth = pw, i.PictureHeight = ph, i.Caption = caption;
    i.Layout = layout, i.Alignment = align, i.PopupMark = mark, i.WordWrap = wrap;
    return i;
  };
  // In "top", picture 16 and caption "Go" 12 by 13 stack as 16 + 2 + 13 = 31 rows, starting at (40
  // − 31) / 2 = 4; the picture sits at x = (50 − 16) / 2 = 17, the caption at 19..31, rows 22..35.
  // Side layouts do the same across: "left" uses 16 + 2 + 30 = 48 from x = (100 − 48) / 2 = 26,
  // the caption from 26 + 18 = 44. Justified cases keep a 3 pixel margin: "right aligned" ends the
  // caption at 97 and puts the picture at 100 − 3 − 16 = 81.
  const Case cases[] = {
      {"top", in(50, 40, 16, 16, "Go", blBitmapTop), {17, 4}, {19, 22, 31, 35}},
      {"bottom", in(50, 40, 16, 16, "Go", blBitmapBottom), {17, 19}, {19, 4, 31, 17}},
      {"left", in(100, 40, 16, 16, "Hello", blBitmapLeft), {26, 12}, {44, 13, 74, 26}},
      {"right", in(100, 40, 16, 16, "Hello", blBitmapRight), {58, 12}, {26, 13, 56, 26}},
      {"left aligned", in(100, 40, 16, 16, "Go", blBitmapTop, taLeftJustify), {3, 4}, {3, 22, 15, 35}},
      {"right aligned", in(100, 40, 16, 16, "Go", blBitmapTop, taRightJustify), {81, 4}, {85, 22, 97, 35}},
      {"right aligned side", in(100, 40, 16, 16, "Go", blBitmapLeft, taRightJustify), {67, 12}, {85, 13, 97, 26}},
      {"accelerator not counted", in(50, 40, 16, 16, "&Go", blBitmapTop), {17, 4}, {19, 22, 31, 35}},
      {"caption capped at Width - 4", in(50, 40, 0, 0, "A long caption here", blBitmapTop), {25, 13}, {2, 13, 48, 26}},
      {"side by side narrowed", in(60, 40, 32, 16, "Hello", blBitmapLeft), {2, 12}, {36, 13, 58, 26}},
      {"popup mark widens the picture", in(50, 40, 16, 16, "Go", blBitmapTop, taCenter, true), {12, 4}, {19, 22, 31, 35}},
      {"caption alone", in(50, 40, 0, 0, "Go", blBitmapTop), {25, 13}, {19, 13, 31, 26}},
      {"picture alone", in(50, 40, 16, 16, "", blBitmapTop), {17, 12}, {25, 28, 25, 28}},
      {"word wrap narrowed at Width - 5", in(52, 60, 0, 0, "aaaaaaaa bbbbbbbb", blBitmapTop, taLeftJustify, false, true),
       {3, 17}, {3, 17, 47, 43}},
  };
  // In "side by side narrowed", 32 + 2 + 30 = 64 exceeds 56, so the caption shrinks to 56 − 34 =
  // 22 (36..58) and the picture starts at 2; the popup mark counts the picture 10 wider, (50 − 26)
  // / 2 = 12; without a picture its point is the caption's top centre, and without a caption a
  // zero-size rect sits under the picture at row 12 + 16 = 28; two wrapped 13-pixel lines give 26
  // rows from (60 − 26) / 2 = 17.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TLayout l = ComputeLayout(c.in, measure);
    EXPECT_EQ(l.Picture, c.picture) << l.Picture.X << "," << l.Picture.Y;
    EXPECT_EQ(l.Caption, c.caption) << l.Caption.Left << "," << l.Caption.Top << "," << l.Caption.Right
                                    << "," << l.Caption.Bottom;
  }
}

TEST(ExplorerButton, EndEllipsis) {
  const TTextMeasure fixed = FixedPitchMeasure(6);
  // With the fixed measure at 6 pixels a character, "Cancel" fills exactly 36 and fits; at 35
  // characters go from the end until the rest plus the ellipsis fits: four letters and the
  // ellipsis take 30, five would take 36.
  EXPECT_EQ(EndEllipsis("Cancel", 36, fixed), "Cancel");
  EXPECT_EQ(EndEllipsis("Cancel", 35, fixed), "Canc\xE2\x80\xA6");
  // The cut falls between whole multi-byte characters, never inside one.
  EXPECT_EQ(EndEllipsis("\xC3\xA9t\xC3\xA9", 12, fixed), "\xC3\xA9\xE2\x80\xA6") << "whole characters";
}

// Headless clicks: a press, a release, with the pointer inside or not.
namespace {
// Simulates one click without FLTK events: enter, press, optionally move out, release; when the
// release is outside, MouseMove(false) has already left the button, so MouseLeave is not sent
// again, and one inside plus one outside click give two exits.
void ClickOn(TExplorerButton& b, bool releaseInside = true) {
  b.MouseEnter();
  b.MouseDown();
  if (!releaseInside) b.MouseMove(false);
  b.MouseUp(releaseInside);
  if (releaseInside) b.MouseLeave();
}
}  // namespace

TEST(ExplorerButton, ClickOnlyWhenReleasedOverTheButton) {
  Fl_Group g(0, 0, 200, 100);
  // Built while g is the current group, the button becomes its child and is deleted when g is
  // destroyed.
  auto* b = new TExplorerButton(0, 0);
  g.end();
  int clicks = 0, enters = 0, exits = 0;
  b->OnClick = [&] { ++clicks; };
  b->OnEnter = [&] { ++enters; };
  b->OnExit = [&] { ++exits; };
  ClickOn(*b);
  EXPECT_EQ(clicks, 1);
  EXPECT_FALSE(b->Pressed());
  EXPECT_FALSE(b->Hot());
  ClickOn(*b, false);
  EXPECT_EQ(clicks, 1) << "released outside";
  EXPECT_EQ(exits, 2);
  // Leaving while pressed clears Hot and returning before the release restores it, so the release
  // still counts as a click; the re-entry through MouseMove(true) fires OnEnter, making three
  // enters.
  b->MouseDown();
  b->MouseMove(false);
  EXPECT_FALSE(b->Hot());
  b->MouseMove(true);
  EXPECT_TRUE(b->Hot()) << "back over it before the release";
  b->MouseUp(true);
  EXPECT_EQ(clicks, 2);
  EXPECT_EQ(enters, 3);
  EXPECT_FALSE(b->Down()) << "outside a group a button never latches";

  // A disabled or hidden button ignores press and release alike; FLTK's hide() is enough.
  b->SetEnabled(false);
  b->MouseDown();
  b->MouseUp(true);
  EXPECT_EQ(clicks, 2) << "disabled";
  b->SetEnabled(true);
  b->hide();
  b->MouseDown();
  b->MouseUp(true);
  EXPECT_EQ(clicks, 2) << "hidden";
}

TEST(ExplorerButton, GroupsLatchOneButton) {
  Fl_Group g(0, 0, 300, 100);
  auto* a = new TExplorerButton(0, 0);
  auto* b = new TExplorerButton(60, 0);
  auto* other = new TExplorerButton(120, 0);
  auto* plain = new TExplorerButton(180, 0);
  g.end();
  // a and b share group 1, other is alone in group 2, and plain has no group, so SetDown on plain
  // is ignored.
  a->SetGroupIndex(1);
  b->SetGroupIndex(1);
  other->SetGroupIndex(2);
  other->SetDown(true);
  plain->SetDown(true);
  EXPECT_FALSE(plain->Down()) << "Down changes only in a group";

  // Clicking a grouped button latches it and raises the latched member of the same group; other
  // groups are untouched, and clicking the latched button again leaves it down unless AllowAllUp
  // is set.
  ClickOn(*a);
  EXPECT_TRUE(a->Down());
  ClickOn(*b);
  EXPECT_TRUE(b->Down());
  EXPECT_FALSE(a->Down()) << "raised by its group";
  EXPECT_TRUE(other->Down()) << "another group";
  ClickOn(*b);
  EXPECT_TRUE(b->Down()) << "no AllowAllUp: stays down";

  // SetAllowAllUp spreads to the buttons with the same group index, so a gets it and other does
  // not; clicking the latched b then raises it and still fires OnClick.
  b->SetAllowAllUp(true);
  EXPECT_TRUE(a->AllowAllUp()) << "copied to the group";
  EXPECT_FALSE(other->AllowAllUp());
  int clicks = 0;
  b->OnClick = [&] { ++clicks; };
  ClickOn(*b);
  EXPECT_FALSE(b->Down());
  EXPECT_EQ(clicks, 1);
  ClickOn(*b, false);
  EXPECT_FALSE(b->Down()) << "a press released outside latches nothing";

  // Setting the group index to 0 raises a latched button, since an ungrouped button does not stay
  // down.
  a->SetDown(true);
  EXPECT_TRUE(a->Down());
  a->SetGroupIndex(0);
  EXPECT_FALSE(a->Down()) << "leaving the group raises it";

  b->SetDown(true);
  b->SetEnabled(false);
  EXPECT_TRUE(b->Down()) << "a grouped button keeps Down when disabled";
  // Disabling a hot, pressed button clears both flags, whether through SetEnabled or FLTK's
  // deactivate, while a grouped button disabled when latched stays down.
  plain->MouseEnter();
  plain->MouseDown();
  plain->SetEnabled(false);
  EXPECT_FALSE(plain->Hot());
  EXPECT_FALSE(plain->Pressed());
  plain->SetEnabled(true);
  plain->MouseEnter();
  plain->deactivate();  // through FLTK directly: the same
  EXPECT_FALSE(plain->Hot());
}

TEST(ExplorerButton, DownPatternIsSharedAndReleasedWithAButton) {
  ReleaseDownPattern();
  const TBitmapImage& p = DownPattern();
  ASSERT_EQ(p.Width, 8);
  ASSERT_EQ(p.Height, 8);
  // The pattern is an 8 by 8 checkerboard, clBtnHighlight where x + y is even and clBtnFace where
  // it is odd, and DownPattern returns the same object each time.
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) EXPECT_EQ(p.At(x, y), (x + y) % 2 ? clBtnFace : clBtnHighlight);
  EXPECT_EQ(&DownPattern(), &p);
  { TExplorerButton gone(0, 0); }
  EXPECT_FALSE(DownPatternMade());
  DownPattern();
  EXPECT_TRUE(DownPatternMade());
}

// --- the form description

namespace {
// Collects the binary properties a component declares, to feed them bytes of our own.
class TCaptureFiler : public TFiler {
public:
  void DefineBinaryProperty(const std::string& name, TStreamProc readData, TStreamProc writeData,
                            bool hasData) override {
    Readers[name] = readData;
    Writers[name] = writeData;
    HasData[name] = hasData;
  }
  std::map<std::string, TStreamProc> Readers, Writers;
  std::map<std::string, bool> HasData;
};

// Minimal owner component for saving and reading descriptions.
class TRoot : public TComponent {
public:
  std::string ClassName() const override { return "Tfwiz"; }
};
}  // namespace

TEST(ExplorerButton, ShadedCopyTravelsAsIBitmap) {
  TRoot saved;
  // The name ties the saved button to c below, which gets the same name before the description is
  // read into its root.
  auto* b = new TExplorerButton(0, 0, 60, 50, "&Ok", &saved);
  b->SetName("bok");
  TBitmapImage pic = Picture(5, 3, 0x3080C0);
  // The fill sums to 368, shading to clBtnHighlight under stMedium, while this white pixel sums to
  // 765 and shades to clWhite, so the shaded copy holds more than one value.
  pic.Pixels[7] = 0xFFFFFF;
  b->SetBitmap(pic);
  b->SetGroupIndex(3);
  b->SetDown(true);
  b->SetOptions(boIconOnly | boShowBevel);
  b->SetLayout(blBitmapRight);
  const std::vector<uint8_t> description = SaveComponentDescription(saved);

  TRoot loaded;
  auto* c = new TExplorerButton(0, 0, 60, 50, nullptr, &loaded);
  c->SetName("bok");
  ReadComponentDescription(description.data(), description.size(), loaded);
  EXPECT_EQ(c->Caption(), "&Ok");
  EXPECT_EQ(c->GroupIndex(), 3);
  EXPECT_TRUE(c->Down());
  EXPECT_EQ(c->Options(), unsigned(boIconOnly | boShowBevel));
  EXPECT_EQ(c->Layout(), blBitmapRight);
  EXPECT_EQ(c->Bitmap().Pixels, pic.Pixels);
  EXPECT_EQ(c->ShadedBitmap().Pixels, b->ShadedBitmap().Pixels);

  // Written even when empty: an empty shade replaces the one the button had.
  TRoot plainRoot;
  auto* plain = new TExplorerButton(0, 0, 50, 40, nullptr, &plainRoot);
  plain->SetName("b");
  const std::vector<uint8_t> empty = SaveComponentDescription(plainRoot);
  TRoot again;
  auto* d = new TExplorerButton(0, 0, 50, 40, nullptr, &again);
  d->SetName("b");
  // d starts with a non-empty shade so that reading the description of a plain button can be seen
  // to clear it.
  d->SetBitmap(pic);
  ASSERT_FALSE(d->ShadedBitmap().Empty());
  TCaptureFiler probe;
  plain->DefineProperties(probe);
  // IBitmap reports data even for a button with no picture, while Bitmap reports none; its writer
  // then emits only four zero bytes, the size field that DamagedIBitmapIsAnError fills with bad
  // values.
  EXPECT_TRUE(probe.HasData["IBitmap"]);
  EXPECT_FALSE(probe.HasData["Bitmap"]);
  TMemoryStream bytes;
  probe.Writers["IBitmap"](bytes);
  EXPECT_EQ(bytes.Bytes(), (std::vector<uint8_t>{0, 0, 0, 0}));
  ReadComponentDescription(empty.data(), empty.size(), again);
  EXPECT_TRUE(d->ShadedBitmap().Empty());
}

TEST(ExplorerButton, DamagedIBitmapIsAnError) {
  TExplorerButton b(0, 0);
  TCaptureFiler filer;
  b.DefineProperties(filer);
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
    bool invalidGraphic;
  } cases[] = {
      {"size beyond the bytes", {200, 0, 0, 0, 'B', 'M'}, false},
      {"no size", {1, 0}, false},
      {"not a BMP", {4, 0, 0, 0, 'G', 'I', 'F', '8'}, true},
  };
  // A size of 200 with two bytes behind it, or too few bytes to hold the size, raise EReadError; a
  // size that fits but bytes that are not a BMP raise EInvalidGraphic.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TMemoryStream s(c.bytes);
    if (c.invalidGraphic)
      EXPECT_THROW(filer.Readers["IBitmap"](s), EInvalidGraphic);
    else
      EXPECT_THROW(filer.Readers["IBitmap"](s), EReadError);
  }
}

TEST(ExplorerButton, DestroyedByItsOwnerItLeavesItsGroup) {
  Fl_Group g(0, 0, 100, 100);
  auto* owner = new TRoot;
  // The button is owned by owner and parented by g; deleting the owner destroys it and takes it
  // out of g.
  new TExplorerButton(0, 0, 50, 40, nullptr, owner);
  g.end();
  ASSERT_EQ(g.children(), 1);
  delete owner;
  EXPECT_EQ(g.children(), 0);

  TRoot keeper;
  {
    Fl_Group h(0, 0, 100, 100);
    // Here the group is destroyed first; the button, deleted as its child, removes itself from
    // keeper's components.
    new TExplorerButton(0, 0, 50, 40, nullptr, &keeper);
    h.end();
    ASSERT_EQ(keeper.ComponentCount(), 1);
  }
  EXPECT_EQ(keeper.ComponentCount(), 0) << "destroyed with its group, it leaves its owner";
}

// --- on the X server

namespace {

// Fixture for tests drawn on a live display: it opens the display and fixes the screen PPI at 96,
// then puts 0 back so the value does not carry into later tests.
class ExplorerButtonScreen : public ::testing::Test {
protected:
  void SetUp() override {
    fltk_test::OpenDisplay();
    Application.SetScreenPPI(96);
  }
  void TearDown() override { Application.SetScreenPPI(0); }
};

}  // namespace

TEST_F(ExplorerButtonScreen, PaintsEachState) {
  TForm form(260, 60, "buttons");
  form.color(ToFlColor(clBtnFace));
  auto* b = new TExplorerButton(10, 10, 50, 40);
  TBitmapImage pic = Picture(16, 16, 0x20A040);
  b->SetBitmap(pic);
  auto* latched = new TExplorerButton(70, 10, 50, 40);
  latched->SetGroupIndex(1);
  latched->SetDown(true);
  auto* off = new TExplorerButton(130, 10, 50, 40);
  off->SetBitmap(pic);
  off->SetEnabled(false);
  form.end();
  form.Show();
  // Waits until the form is shown, then runs the event loop briefly so the first paint is done
  // before pixels are read.
  fltk_test::WaitFor([&] { return form.visible() != 0; });
  for (int i = 0; i < 10; ++i) Fl::wait(0.02);

  // b has no caption, so its 16 by 16 picture sits at (17, 12) in the button, as in Layouts'
  // "picture alone" case, and its centre lands at (35, 30) in the form.
  const int px = 10 + 17 + 8, py = 10 + 12 + 8;  // the picture's centre
  Repaint(form);
  EXPECT_EQ(PixelAt(form, px, py), Shade(pic, stMedium).At(8, 8)) << "dimmed: the shaded copy";
  EXPECT_EQ(PixelAt(form, 10, 10), clBtnFace) << "flat: no bevel";
  // Once hot, the picture is drawn in full colour inside a raised bevel, clBtnHighlight top-left
  // and clBtnShadow at the button's last pixel (59, 49) = (10 + 49, 10 + 39).
  b->MouseEnter();
  Repaint(form);
  EXPECT_EQ(PixelAt(form, px, py), 0x20A040u) << "hot: full colour";
  EXPECT_EQ(PixelAt(form, 10, 10), clBtnHighlight) << "raised bevel";
  EXPECT_EQ(PixelAt(form, 59, 49), clBtnShadow);
  b->MouseDown();
  Repaint(form);
  // (px + 8, py + 8) = (43, 38) lies just past the picture's bottom-right pixel (42, 37), so it
  // holds picture colour only when the picture is drawn one pixel right and down.
  EXPECT_EQ(PixelAt(form, 10, 10), clBtnShadow) << "sunken while pressed";
  EXPECT_EQ(PixelAt(form, px + 8, py + 8), 0x20A040u) << "the picture one pixel right and down";
  b->MouseUp(false);

  Repaint(form);
  // The latched button fills its face with the down pattern, so neighbouring pixels alternate
  // clBtnHighlight and clBtnFace, inside a sunken bevel.
  EXPECT_EQ(PixelAt(form, 72, 12), clBtnHighlight) << "the down pattern";
  EXPECT_EQ(PixelAt(form, 73, 12), clBtnFace);
  EXPECT_EQ(PixelAt(form, 70, 10), clBtnShadow) << "sunken bevel of a latched button";

  // The disabled button's picture starts at (147, 22) and is drawn embossed: its mask in
  // clBtnShadow, and a copy one pixel lower right in clBtnHighlight that alone covers (163, 38),
  // just past the mask's last pixel.
  const int ox = 130 + 17, oy = 10 + 12;
  EXPECT_EQ(PixelAt(form, ox + 8, oy + 8), clBtnShadow) << "embossed: the mask in shadow";
  EXPECT_EQ(PixelAt(form, ox + 16, oy + 16), clBtnHighlight) << "and in highlight one pixel lower right";
}

TEST_F(ExplorerButtonScreen, ClicksAndAcceleratorThroughFltk) {
  TForm form(200, 60, "click");
  auto* b = new TExplorerButton(10, 10, 80, 40, "&Save");
  auto* menu = new TExplorerButton(100, 10, 80, 40, "Menu");
  form.end();
  TPopupMenu popup;
  popup.Add("one", [] {});
  menu->SetDropDownMenu(&popup);
  int clicks = 0, menuClicks = 0;
  b->OnClick = [&] { ++clicks; };
  menu->OnClick = [&] { ++menuClicks; };
  form.Show();
  fltk_test::WaitFor([&] { return form.visible() != 0; });
  fltk_test::Click(b);
  EXPECT_EQ(clicks, 1);
  // Alt+S matches the & before S in "&Save" and clicks once without leaving the button pressed;
  // Alt+X matches no caption.
  fltk_test::PressKey(&form, 's', "s", FL_ALT);
  EXPECT_EQ(clicks, 2) << "the accelerator key clicks";
  EXPECT_FALSE(b->Pressed());
  fltk_test::PressKey(&form, 'x', "x", FL_ALT);
  EXPECT_EQ(clicks, 2);
  // The drop-down menu opens on the press; closed without a choice, no click follows.
  fltk_test::TLater closeMenu([] {
    Fl_Window* w = Fl::grab();
    if (!w) return false;
    fltk_test::PressKey(w, FL_Escape);
    return true;
  });
  fltk_test::Click(menu);
  EXPECT_TRUE(closeMenu.Done()) << "the menu was open";
  EXPECT_EQ(menuClicks, 0);
  EXPECT_FALSE(menu->Pressed());
}
