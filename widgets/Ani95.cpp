// The animation control.
#include "widgets/Ani95.h"

#include <FL/Fl.H>
#include <FL/Fl_Group.H>
#include <FL/fl_draw.H>

#include <vector>

#include "platform/Resources.h"

// AVIName wins over ResName when the clip is reopened, so a resource clip plays only while AVIName
// is empty.
void TClip::SetAVIName(const std::string& name) {
  AVIName_ = name;
  if (Owner_) Owner_->Recreate();
}

void TClip::SetResName(const std::string& name) {
  ResName_ = name;
  if (Owner_) Owner_->Recreate();
}

// Owner_ is kept, so the animation that is reopened is this clip's own, not the source's.
TClip& TClip::operator=(const TClip& other) {
  AVIName_ = other.AVIName_;
  ResName_ = other.ResName_;
  if (Owner_) Owner_->Recreate();
  return *this;
}

TAnimation::TAnimation(int x, int y, int w, int h) : Fl_Widget(x, y, w, h), Clip_(this) {
  box(FL_NO_BOX);
}

// A pending tick holds this pointer, so it is removed before the widget goes.
TAnimation::~TAnimation() { Fl::remove_timeout(Tick, this); }

void TAnimation::SetCenter(bool v) { Center_ = v; Recreate(); }
void TAnimation::SetTransparent(bool v) { Transparent_ = v; Recreate(); }
void TAnimation::SetContinuous(bool v) { Continuous_ = v; Recreate(); }
void TAnimation::SetStartFrame(int v) { StartFrame_ = v; Recreate(); }
void TAnimation::SetEndFrame(int v) { EndFrame_ = v; Recreate(); }
void TAnimation::SetPlaying(bool v) { Playing_ = v; Recreate(); }

// Only the low 16 bits count, then the value is clamped to the last frame: StartFrame 70000
// becomes 4464, and a 10-frame clip turns that into 9.
int TAnimation::FirstFrame() const {
  if (Avi_.Empty()) return -1;
  const int f = StartFrame_ & 0xFFFF;
  return f < Avi_.FrameCount() ? f : Avi_.FrameCount() - 1;
}

int TAnimation::LastFrame() const {
  if (Avi_.Empty()) return -1;
  const int f = EndFrame_ & 0xFFFF;  // -1 becomes 0xFFFF: the last frame
  const int last = f < Avi_.FrameCount() ? f : Avi_.FrameCount() - 1;
  // The range never runs backwards: StartFrame 5 with EndFrame 2 plays frame 5 alone.
  return last < FirstFrame() ? FirstFrame() : last;
}

// Reopens the clip and shows StartFrame; plays on from there when Playing.
void TAnimation::Recreate() {
  // Any running tick chain is cancelled first, so at most one chain runs after the reload.
  Fl::remove_timeout(Tick, this);
  Avi_ = TAviClip();
  Current_ = -1;
  if (!Clip_.AVIName().empty()) {
    Avi_.LoadFile(Clip_.AVIName());
  } else if (!Clip_.ResName().empty()) {
    const TResourceData res = FindResource(Clip_.ResName());
    if (res) Avi_.Load(res.Data, res.Size);
  }
  if (!Avi_.Empty()) {
    Current_ = FirstFrame();
    if (Playing_) StartTimer();
  }
  redraw();
}

void TAnimation::StartTimer() {
  // A widget not yet in a window starts at once; one inside a window starts only when visible, and
  // FL_SHOW starts it later otherwise. FrameTime is in microseconds, so 100000 gives 0.1 s.
  if (visible_r() || !window())
    Fl::add_timeout(Avi_.FrameTime() / 1e6, Tick, this);
}

void TAnimation::Tick(void* self) {
  auto* a = static_cast<TAnimation*>(self);
  if (a->Current_ < a->LastFrame()) {
    ++a->Current_;
  } else if (a->Continuous_) {
    a->Current_ = a->FirstFrame();
  } else {
    return;  // played once: the last frame stays
  }
  a->redraw();
  Fl::repeat_timeout(a->Avi_.FrameTime() / 1e6, Tick, self);
}

int TAnimation::handle(int event) {
  // The clip runs only while it can be seen.
  if (event == FL_HIDE) Fl::remove_timeout(Tick, this);
  if (event == FL_SHOW && Playing_ && !Avi_.Empty()) {
    Fl::remove_timeout(Tick, this);
    StartTimer();
  }
  return Fl_Widget::handle(event);
}

void TAnimation::draw() {
  // The parent's colour fills the whole box, and pixels equal to the clip's transparent colour are
  // painted in that same colour as 0xRRGGBB.
  const Fl_Color behind = parent() ? parent()->color() : FL_BACKGROUND_COLOR;
  fl_push_clip(x(), y(), w(), h());
  fl_color(behind);
  fl_rectf(x(), y(), w(), h());
  if (Current_ >= 0 && Current_ < Avi_.FrameCount()) {
    uint8_t r, g, b;
    Fl::get_color(behind, r, g, b);
    const uint32_t brush = uint32_t(r) << 16 | uint32_t(g) << 8 | b;
    const std::vector<uint32_t>& frame = Avi_.Frame(Current_);
    std::vector<uint8_t> rgb(frame.size() * 3);
    for (size_t i = 0; i < frame.size(); ++i) {
      const uint32_t c = Transparent_ && frame[i] == Avi_.TransparentColor() ? brush : frame[i];
      rgb[i * 3] = uint8_t(c >> 16);
      rgb[i * 3 + 1] = uint8_t(c >> 8);
      rgb[i * 3 + 2] = uint8_t(c);
    }
    // Centring: a 73-pixel-wide clip in a 273-pixel control starts 100 pixels in.
    const int px = Center_ ? x() + (w() - Avi_.Width()) / 2 : x();
    const int py = Center_ ? y() + (h() - Avi_.Height()) / 2 : y();
    fl_draw_image(rgb.data(), px, py, Avi_.Width(), Avi_.Height(), 3);
  }
  fl_pop_clip();
}
