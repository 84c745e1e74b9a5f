// Protects the small components: the resolution fix (scaling, once only, nested controls),
// the task-bar hider on a real window, and the WAVE player's refusals (no name, missing
// file, not a WAVE, no sound device) without hanging.
#include <gtest/gtest.h>

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Group.H>
#include <FL/x.H>
#include <X11/Xatom.h>

#include <chrono>

#include "tests/support/TempDir.h"
#include "ui/Application.h"
#include "ui/Forms.h"
#include "widgets/AppVisible.h"
#include "widgets/Led.h"
#include "widgets/Resfix.h"
#include "widgets/WavePlay.h"

// Each value becomes value * design / ppi, truncated: at design 96 and 120 PPI, 21 gives 16.8, so
// 16, and 7 at 144 PPI gives 4.67, so 4. The last case scales back from 120 to 96 and gets a
// height of 20, not 21, because the truncation is not undone.
TEST(ResolutionFix, ScaleBoundsTruncates) {
  struct Case {
    TBounds in;
    int design, ppi;
    TBounds out;
  } cases[] = {
      {{100, 10, 50, 21}, 96, 120, {80, 8, 40, 16}},
      {{100, 10, 50, 21}, 96, 96, {100, 10, 50, 21}},
      {{7, 7, 7, 7}, 96, 144, {4, 4, 4, 4}},
      {{80, 8, 40, 16}, 120, 96, {100, 10, 50, 20}},
  };
  for (const auto& c : cases) {
    const TBounds b = ScaleBounds(c.in, c.design, c.ppi);
    EXPECT_EQ(b.Left, c.out.Left);
    EXPECT_EQ(b.Top, c.out.Top);
    EXPECT_EQ(b.Width, c.out.Width);
    EXPECT_EQ(b.Height, c.out.Height);
  }
}

// Opens the display before each test and resets the screen resolution afterwards, so one test's
// PPI does not leak into the next.
class ResolutionFixTest : public ::testing::Test {
protected:
  void SetUp() override { fl_open_display(); }
  void TearDown() override { Application.SetScreenPPI(0); }
};

// At 120 PPI with a 96 design every value is multiplied by 0.8: the box (100, 20, 50, 30) becomes
// (80, 16, 40, 24), and the box inside the panel goes from 210 to 168 and from 40 to 32 wide, so
// children of groups are scaled too.
TEST_F(ResolutionFixTest, At120PpiControlsShrinkOnceNestedOnesToo) {
  Application.SetScreenPPI(120);
  TForm form(400, 300, "fix");
  auto* box = new Fl_Box(100, 20, 50, 30);
  auto* panel = new Fl_Group(200, 100, 100, 100);
  auto* inner = new Fl_Box(210, 110, 40, 20);
  panel->end();
  form.end();
  TResolutionFix fix;
  fix.DesignRes = 96;
  fix.ApplyFix(form);
  EXPECT_TRUE(fix.Applied());
  EXPECT_EQ(box->x(), 80);
  EXPECT_EQ(box->w(), 40);
  EXPECT_EQ(box->y(), 16);
  EXPECT_EQ(box->h(), 24);
  EXPECT_EQ(panel->x(), 160);
  EXPECT_EQ(inner->x(), 168);
  EXPECT_EQ(inner->y(), 88);
  EXPECT_EQ(inner->w(), 32);
  // Applied stays set, so a second call leaves the already scaled values alone.
  fix.ApplyFix(form);  // a second call does nothing
  EXPECT_EQ(box->x(), 80);
  EXPECT_EQ(inner->x(), 168);
}

// Lamps move like any control (100 to 80, 220 to 176) but keep their fixed 12 × 13 size.
TEST_F(ResolutionFixTest, ALampMovesButKeepsItsSize) {
  Application.SetScreenPPI(120);
  TForm form(400, 300, "fix");
  auto* lamp = new TLED(100, 50);
  auto* panel = new Fl_Group(200, 100, 100, 100);
  auto* inner = new TLED(220, 120);
  panel->end();
  form.end();
  TResolutionFix fix;
  fix.DesignRes = 96;
  fix.ApplyFix(form);
  EXPECT_EQ(lamp->x(), 80);
  EXPECT_EQ(lamp->y(), 40);
  EXPECT_EQ(inner->x(), 176);
  for (TLED* l : {lamp, inner}) {
    EXPECT_EQ(l->w(), 12);
    EXPECT_EQ(l->h(), 13);
  }
}

TEST_F(ResolutionFixTest, AtDesignResolutionNothingMoves) {
  Application.SetScreenPPI(96);
  TForm form(400, 300, "fix");
  auto* box = new Fl_Box(100, 20, 50, 30);
  form.end();
  TResolutionFix fix;
  // A new fix starts with a design resolution of 120; it is set to 96 here so that it matches the
  // screen and the scale factor is 1.
  EXPECT_EQ(fix.DesignRes, 120) << "a new component's design resolution";
  fix.DesignRes = 96;
  fix.ApplyFix(form);
  // Applied is set even when nothing moved.
  EXPECT_TRUE(fix.Applied());
  EXPECT_EQ(box->x(), 100);
  EXPECT_EQ(box->w(), 50);
}

namespace {
// Reads up to 64 atoms of the window's _NET_WM_STATE property and reports whether the skip-taskbar
// atom is among them; a failed read or a missing property gives false.
bool SkipsTaskbar(Fl_Window& w) {
  Atom state = XInternAtom(fl_display, "_NET_WM_STATE", False);
  Atom skip = XInternAtom(fl_display, "_NET_WM_STATE_SKIP_TASKBAR", False);
  Atom type;
  int format;
  unsigned long n = 0, after = 0;
  unsigned char* data = nullptr;
  bool found = false;
  if (XGetWindowProperty(fl_display, fl_xid(&w), state, 0, 64, False, XA_ATOM, &type, &format,
                         &n, &after, &data) == Success && data) {
    for (unsigned long i = 0; i < n; ++i)
      if (reinterpret_cast<Atom*>(data)[i] == skip) found = true;
    XFree(data);
  }
  return found;
}
}  // namespace

// The hider starts visible; hiding marks the form already shown, forms shown while hidden get the
// mark as well, and making the application visible again clears it from both.
TEST(HideAppBtn, HidesAndShowsTheTaskbarButton) {
  fl_open_display();
  THideAppBtn hider;
  EXPECT_TRUE(hider.AppVisible());
  TForm start(200, 100, "start");
  start.Show();
  hider.SetAppVisible(false);
  EXPECT_FALSE(hider.AppVisible());
  EXPECT_TRUE(SkipsTaskbar(start));
  TForm later(200, 100, "later");
  later.Show();
  EXPECT_TRUE(SkipsTaskbar(later)) << "forms shown while hidden have no button either";
  hider.SetAppVisible(true);
  EXPECT_FALSE(SkipsTaskbar(start));
  EXPECT_FALSE(SkipsTaskbar(later));
}

namespace {
// Builds a 44-byte RIFF header with a 16-byte fmt chunk, then dataBytes zero bytes. The RIFF size
// is 36 + dataBytes, the byte rate rate * channels * bits / 8 and the block align channels * bits
// / 8; format 1 is PCM, other values give a compressed format tag.
std::string Wave(unsigned channels, unsigned rate, unsigned bits, size_t dataBytes,
                 uint16_t format = 1) {
  std::string w;
  auto u16 = [&](unsigned v) { w += char(v & 0xFF); w += char((v >> 8) & 0xFF); };
  auto u32 = [&](uint32_t v) { u16(v & 0xFFFF); u16(v >> 16); };
  w += "RIFF";
  u32(uint32_t(36 + dataBytes));
  w += "WAVEfmt ";
  u32(16);
  u16(format);
  u16(channels);
  u32(rate);
  u32(rate * channels * bits / 8);
  u16(channels * bits / 8);
  u16(bits);
  w += "data";
  u32(uint32_t(dataBytes));
  w += std::string(dataBytes, '\0');
  return w;
}
}  // namespace

// The cut case keeps 44 + 402 - 5 = 441 bytes, 397 of data, while the header still claims 400; a
// 2-channel 16-bit frame is 4 bytes, so Size is rounded down to 396. The 33-byte 8-bit mono case
// keeps all 33 because its frames are 1 byte.
TEST(WavePlay, ParsesPcmAndRefusesTheRest) {
  struct Case {
    const char* name;
    std::string bytes;
    bool ok;
    size_t size;
  } cases[] = {
      {"16-bit stereo", Wave(2, 22050, 16, 400), true, 400},
      {"8-bit mono odd length", Wave(1, 8000, 8, 33), true, 33},
      {"16-bit cut mid-frame", Wave(2, 44100, 16, 400).substr(0, 44 + 402 - 5), true, 396},
      {"compressed (ADPCM)", Wave(1, 8000, 4, 10, 2), false, 0},
      {"12-bit", Wave(1, 8000, 12, 30), false, 0},
      {"no data", Wave(1, 8000, 16, 0), false, 0},
      {"not RIFF", "RIFX" + Wave(1, 8000, 16, 8).substr(4), false, 0},
      {"truncated header", Wave(1, 8000, 16, 8).substr(0, 30), false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh sound for each case, so no result carries over.
    TWaveSound s;
    EXPECT_EQ(ParseWave(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size(), s),
              c.ok);
    if (c.ok) {
      EXPECT_EQ(s.Size, c.size);
    }
  }
}

// Each case gives Play nothing it can use: an empty name, a missing or non-WAVE file, a missing
// resource, or no memory block; every one must return false.
TEST(WavePlay, PlayReturnsFalseQuicklyForNothingToPlay) {
  TTempDir dir;
  const std::string notWave = dir.Write("noise.wav", "not a wave at all");
  const std::string wave = dir.Write("beep.wav", Wave(1, 8000, 16, 1600));
  struct Case {
    const char* name;
    TWhereWave where;
    std::string waveName;
  } cases[] = {
      {"empty name", wwInFile, ""},
      {"missing file", wwInFile, dir / "missing.wav"},
      {"not a wave", wwInFile, notWave},
      {"missing resource", wwInResource, "NO_SUCH_SOUND"},
      {"empty resource name", wwInResource, ""},
      {"no memory block", wwInRAM, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TPlayerWave p;
    p.WhereWave = c.where;
    p.WaveName = c.waveName;
    EXPECT_FALSE(p.Play());
  }
  // A good sound: true only when a device takes it; without one (CI, Xvfb) false, at once.
  TPlayerWave p;
  p.WaveName = wave;
  p.Async = true;
  // A valid sound may or may not play depending on a sound device, so only the time is checked:
  // Play and Stop must end within 5 seconds.
  const auto start = std::chrono::steady_clock::now();
  const bool played = p.Play();
  p.Stop();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  if (!played) SUCCEED() << "no sound device";
  TPlayerWave looped;
  looped.WaveName = wave;
  looped.Loop = true;
  looped.Play();  // returns at once even when a device loops it
  looped.Stop();
  // A looped sound's Play returns without waiting; after Stop, Playing must be false.
  EXPECT_FALSE(looped.Playing());
}
