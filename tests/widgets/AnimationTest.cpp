// Protects the AVI reader (our clip, hand-made uncompressed and RLE8 clips, damaged clips)
// and the animation control (playing, looping, stopped on StartFrame, blank without a clip).
#include <gtest/gtest.h>

#include <FL/Fl.H>
#include <FL/x.H>

#include <chrono>
#include <set>

#include "platform/Resources.h"
#include "tests/support/TempDir.h"
#include "ui/Application.h"
#include "ui/Forms.h"
#include "widgets/Ani95.h"

namespace {

// Little-endian byte writer for RIFF files. Chunks nest by calling Open and Close in strict
// inner-first order, as MakeAvi does.
struct TBytes {
  std::vector<uint8_t> b;
  void U8(uint8_t v) { b.push_back(v); }
  void U16(unsigned v) { U8(uint8_t(v)); U8(uint8_t(v >> 8)); }
  void U32(uint32_t v) { U16(v & 0xFFFF); U16(v >> 16); }
  void CC(const char* c) { b.insert(b.end(), c, c + 4); }
  // Writes the four-character code and a zero size to be patched later, and returns the offset of
  // that size field for Close.
  size_t Open(const char* c) { CC(c); U32(0); return b.size() - 4; }
  // Patches the size with the count of bytes written after the size field. An odd size then gets
  // one zero pad byte that the chunk's own size leaves out but its parent counts, because the
  // parent is closed later. Example: a 3-byte frame gets size 3 and a pad byte, so the next chunk
  // starts on an even offset.
  void Close(size_t at) {
    const uint32_t n = uint32_t(b.size() - at - 4);
    for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8_t(n >> (8 * i));
    if (n & 1) U8(0);
  }
};

// A small clip: width × height, 8 bits with a 4-colour palette, uncompressed (compression
// 0) or RLE8 (1); each frame given as its chunk bytes.
std::vector<uint8_t> MakeAvi(int width, int height, uint32_t compression,
                             const std::vector<std::vector<uint8_t>>& frames) {
  TBytes w;
  const size_t riff = w.Open("RIFF");
  w.CC("AVI ");
  const size_t hdrl = w.Open("LIST");
  w.CC("hdrl");
  const size_t avih = w.Open("avih");
  // Main AVI header. 50000 is the microseconds per frame that FrameTime returns. The seven zero
  // words include the frame total, so the tests expect FrameCount to come from the 00dc chunks
  // instead.
  w.U32(50000);
  for (int i = 0; i < 7; ++i) w.U32(0);
  w.U32(uint32_t(width));
  w.U32(uint32_t(height));
  // Four reserved words close the header: 14 words, so Close writes 56.
  for (int i = 0; i < 4; ++i) w.U32(0);
  w.Close(avih);
  const size_t strl = w.Open("LIST");
  w.CC("strl");
  const size_t strh = w.Open("strh");
  // Stream header: only the type and the handler are set, and twelve zero words fill the rest, 56
  // bytes in all.
  w.CC("vids");
  w.CC(compression ? "mrle" : "DIB ");
  for (int i = 0; i < 12; ++i) w.U32(0);
  w.Close(strh);
  const size_t strf = w.Open("strf");
  // The 40-byte bitmap header: its own size, width, height, one plane, 8 bits and the compression,
  // then a zero image size and resolutions, and 4 for the colours used and important, matching the
  // palette below.
  w.U32(40);
  w.U32(uint32_t(width));
  w.U32(uint32_t(height));
  w.U16(1);
  w.U16(8);
  w.U32(compression);
  for (int i = 0; i < 3; ++i) w.U32(0);
  w.U32(4);
  w.U32(4);
  // Each colour is written low byte first with a zero fourth byte. The tests expect Frame to give
  // back these same values for indexes 0 to 3, in this order.
  for (uint32_t c : {0x008080u, 0xFF0000u, 0x00FF00u, 0x0000FFu}) {
    w.U8(uint8_t(c)); w.U8(uint8_t(c >> 8)); w.U8(uint8_t(c >> 16)); w.U8(0);
  }
  w.Close(strf);
  w.Close(strl);
  w.Close(hdrl);
  const size_t movi = w.Open("LIST");
  w.CC("movi");
  // Each frame becomes one "00dc" chunk inside movi. An empty vector gives a chunk of size 0,
  // which RleFramesBuildOnThePreviousOne relies on.
  for (const auto& f : frames) {
    const size_t c = w.Open("00dc");
    w.b.insert(w.b.end(), f.begin(), f.end());
    w.Close(c);
  }
  w.Close(movi);
  w.Close(riff);
  return w.b;
}

TEST(AviClip, ReadsUncompressedFramesBottomUp) {
  // 3 × 2 frame, rows stored bottom first and padded to 4 bytes.
  const auto avi = MakeAvi(3, 2, 0, {{1, 2, 3, 0, 0, 0, 0, 0}, {3, 3, 3, 0, 2, 2, 2, 0}});
  // Width 3 pads each stored row to 4 bytes, so frame 0's eight bytes are the bottom row 1,2,3 and
  // the top row 0,0,0. Frame lists the top row first: three of index 0, then indexes 1 to 3.
  TAviClip clip;
  ASSERT_TRUE(clip.Load(avi.data(), avi.size()));
  EXPECT_EQ(clip.Width(), 3);
  EXPECT_EQ(clip.Height(), 2);
  EXPECT_EQ(clip.FrameCount(), 2);
  EXPECT_EQ(clip.FrameTime(), 50000u);
  EXPECT_EQ(clip.Frame(0), (std::vector<uint32_t>{0x008080, 0x008080, 0x008080, 0xFF0000,
                                                  0x00FF00, 0x0000FF}));
  EXPECT_EQ(clip.TransparentColor(), 0xFF0000u) << "first stored pixel: bottom-left";
  // Frame 1's top-left pixel comes from its second stored row, index 2.
  EXPECT_EQ(clip.Frame(1)[0], 0x00FF00u);
}

TEST(AviClip, RleFramesBuildOnThePreviousOne) {
  // Frame 0: bottom row colour 1, top row colour 2. Frame 1: 3 absolute pixels on the
  // bottom row, then a delta to (2, top) and one pixel of colour 3; the rest stays.
  const std::vector<uint8_t> f0 = {4, 1, 0, 0, 4, 2, 0, 1};
  const std::vector<uint8_t> f1 = {0, 3, 2, 1, 3, 0, 0, 0, 0, 2, 2, 0, 1, 3, 0, 1};
  // The third frame is an empty chunk.
  const auto avi = MakeAvi(4, 2, 1, {f0, f1, {}});
  TAviClip clip;
  ASSERT_TRUE(clip.Load(avi.data(), avi.size()));
  ASSERT_EQ(clip.FrameCount(), 3);
  const uint32_t R = 0xFF0000, G = 0x00FF00, B = 0x0000FF;
  EXPECT_EQ(clip.Frame(0), (std::vector<uint32_t>{G, G, G, G, R, R, R, R}));
  // The second half is the bottom row. Its last pixel keeps frame 0's red because the absolute run
  // covered only three pixels.
  EXPECT_EQ(clip.Frame(1), (std::vector<uint32_t>{G, G, B, G, G, R, B, R}));
  EXPECT_EQ(clip.Frame(2), clip.Frame(1)) << "an empty chunk repeats the frame";
}

TEST(AviClip, OurBuildClipLoops) {
  const TResourceData res = FindResource("BUILD_CLIP");
  ASSERT_TRUE(res);
  TAviClip clip;
  ASSERT_TRUE(clip.Load(res.Data, res.Size));
  // The 48×48 size and 12 frames are what the animation tests build on: PlaysOnceUpToEndFrame
  // expects LastFrame 11.
  EXPECT_EQ(clip.Width(), 48);
  EXPECT_EQ(clip.Height(), 48);
  EXPECT_EQ(clip.FrameCount(), 12);
  EXPECT_NE(clip.Frame(0), clip.Frame(1));
}

TEST(AviClip, DamagedClipsAreRefusedWithoutReadingOutOfBounds) {
  const TResourceData res = FindResource("BUILD_CLIP");
  ASSERT_TRUE(res);
  const std::vector<uint8_t> good(res.Data, res.Data + res.Size);
  TAviClip clip;
  // Every prefix: never crashes, and a cut inside the headers is refused.
  for (size_t n = 0; n < good.size(); n += (n < 400 ? 1 : 97)) {
    std::vector<uint8_t> cut(good.begin(), good.begin() + long(n));
    const bool ok = clip.Load(cut.data(), cut.size());
    if (n < 300) {
      EXPECT_FALSE(ok) << n;
    }
  }
  // Every header byte set to 0xFF and to 0x00 in turn (sizes, dimensions, counts).
  for (size_t i = 0; i < 300 && i < good.size(); ++i)
    for (uint8_t v : {uint8_t(0x00), uint8_t(0xFF), uint8_t(0x7F)}) {
      std::vector<uint8_t> bad = good;
      bad[i] = v;
      clip.Load(bad.data(), bad.size());
      if (!clip.Empty()) {
        EXPECT_GT(clip.Width(), 0);
        EXPECT_EQ(clip.Frame(0).size(), size_t(clip.Width()) * size_t(clip.Height()));
      }
    }
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"not RIFF", {'R', 'I', 'F', 'X', 4, 0, 0, 0, 'A', 'V', 'I', ' '}},
      {"no video", MakeAvi(2, 2, 0, {})},
      {"uncompressed frame too short", MakeAvi(4, 4, 0, {{1, 2, 3}})},
      {"RLE absolute run past the end", MakeAvi(4, 4, 1, {{0, 200, 1, 2}})},
      {"RLE delta cut", MakeAvi(4, 4, 1, {{0, 2, 1}})},
      {"huge dimensions", MakeAvi(100000, 100000, 1, {{0, 1}})},
  };
  // The same clip object is reused after the loops above, which may have left it loaded, so a
  // refused Load must also empty it.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(clip.Load(c.bytes.data(), c.bytes.size()));
    EXPECT_TRUE(clip.Empty());
  }
}

class AnimationTest : public ::testing::Test {
protected:
  // Each test gets a shown 120×80 form holding one 64×64 animation at (10, 10).
  void SetUp() override {
    // Connects to the display before any window is created or shown.
    fl_open_display();
    Application.SetScreenPPI(96);
    form = std::make_unique<TForm>(120, 80, "animation");
    // Created after the form and before end(), so FLTK adds it to the form, which deletes it. The
    // fixture therefore only points to it.
    ani = new TAnimation(10, 10, 64, 64);
    form->end();
    form->Show();
  }
  // Undoes the fixed 96 PPI set in SetUp so later tests start from the default.
  void TearDown() override { Application.SetScreenPPI(0); }
  // Runs the FLTK event loop in waits of up to 10 ms until the time is up, so the animation's
  // timer gets to advance frames.
  void Pump(double seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(int(seconds * 1000));
    while (std::chrono::steady_clock::now() < end) Fl::wait(0.01);
  }
  std::unique_ptr<TForm> form;
  TAnimation* ani;
};

TEST_F(AnimationTest, NewControlDefaults) {
  TAnimation a(0, 0);
  EXPECT_EQ(a.w(), 32);
  EXPECT_EQ(a.h(), 32);
  EXPECT_FALSE(a.Playing());
  EXPECT_TRUE(a.Center());
  EXPECT_TRUE(a.Transparent());
  EXPECT_FALSE(a.Continuous());
  EXPECT_EQ(a.StartFrame(), 0);
  // Without a clip, EndFrame is -1 and no frame is current.
  EXPECT_EQ(a.EndFrame(), -1);
  EXPECT_EQ(a.CurrentFrame(), -1);
}

TEST_F(AnimationTest, PlaysContinuouslyAndStopsOnStartFrame) {
  ani->Clip().SetResName("BUILD_CLIP");
  ani->SetStartFrame(2);
  // Setting StartFrame while stopped moves the shown frame at once.
  EXPECT_EQ(ani->CurrentFrame(), 2) << "not playing: StartFrame shown";
  ani->SetContinuous(true);
  ani->Play();
  std::set<int> seen;
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(2500);
  // Samples the frame after every wait. The loop ends after 2.5 s, or early once 11 different
  // frames have been seen, which would already fail the 10 expected.
  while (std::chrono::steady_clock::now() < end && seen.size() < 11) {
    Fl::wait(0.01);
    seen.insert(ani->CurrentFrame());
  }
  EXPECT_EQ(seen.size(), 10u + 0) << "frames 2..11";
  Pump(0.3);
  // Continuous play past frame 11 wraps to StartFrame 2, not to 0.
  EXPECT_GE(ani->CurrentFrame(), 2) << "looped back to StartFrame, never below";
  // Stop goes back to StartFrame, and the pump that follows shows that no timer keeps advancing
  // it.
  ani->Stop();
  EXPECT_EQ(ani->CurrentFrame(), 2);
  Pump(0.25);
  EXPECT_EQ(ani->CurrentFrame(), 2);
}

TEST_F(AnimationTest, PlaysOnceUpToEndFrame) {
  ani->Clip().SetResName("BUILD_CLIP");
  ani->SetEndFrame(3);
  ani->Play();
  // 0.8 s is taken as long enough to reach frame 3. Playing once stops there instead of wrapping.
  Pump(0.8);
  EXPECT_EQ(ani->CurrentFrame(), 3);
  EXPECT_EQ(ani->LastFrame(), 3);
  // LastFrame clamps EndFrame to FrameCount − 1, which is 11 for this 12-frame clip.
  ani->SetEndFrame(500);  // beyond the clip: its last frame
  EXPECT_EQ(ani->LastFrame(), 11);
}

TEST_F(AnimationTest, MissingOrDamagedClipLeavesItBlank) {
  TTempDir dir;
  const std::string junk = dir.Write("junk.avi", "RIFF\x10\0\0\0AVI LIST");
  // A missing file, a damaged file and a folder. Each leaves no frame even after Play, and pumping
  // and Stop must cope with them.
  for (const std::string& name : {dir / "none.avi", junk, dir.Path()}) {
    SCOPED_TRACE(name);
    ani->Clip().SetAVIName(name);
    ani->Play();
    EXPECT_EQ(ani->CurrentFrame(), -1);
    Pump(0.05);
    ani->Stop();
  }
  // A clip file that can be read plays; copying a clip copies its name.
  const TResourceData res = FindResource("BUILD_CLIP");
  const std::string file = dir.Write("build.avi", std::string(reinterpret_cast<const char*>(res.Data), res.Size));
  TAnimation other(0, 0);
  other.Clip().SetAVIName(file);
  // Assigning copies the AVI name and loads that file. The control is not playing and StartFrame
  // is 0, so frame 0 shows.
  ani->Clip() = other.Clip();
  EXPECT_EQ(ani->Clip().AVIName(), file);
  EXPECT_EQ(ani->CurrentFrame(), 0);
}

}  // namespace
