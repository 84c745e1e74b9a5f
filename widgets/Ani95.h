// The animation control: plays an AVI clip (uncompressed or RLE8) from a timer, centred or
// at its top-left corner, its background colour shown transparent. A clip that cannot be
// read leaves the control blank, without an error.
#pragma once
#include <FL/Fl_Widget.H>
#include <string>

#include "widgets/AviClip.h"

class TAnimation;

// The clip of one animation: a file path, or (when AVIName is empty) the name of a clip
// compiled into the program as a resource.
class TClip {
public:
  explicit TClip(TAnimation* owner) : Owner_(owner) {}
  const std::string& AVIName() const { return AVIName_; }
  void SetAVIName(const std::string& name);  // reopens the owner's clip
  const std::string& ResName() const { return ResName_; }
  void SetResName(const std::string& name);
  // Assigning copies the names (and reopens this clip's owner).
  TClip& operator=(const TClip& other);

private:
  TAnimation* Owner_;
  std::string AVIName_, ResName_;
};

class TAnimation : public Fl_Widget {
public:
  // A 32 × 32 control: not playing, centred, transparent, not continuous, frames 0 to -1.
  TAnimation(int x, int y, int w = 32, int h = 32);
  ~TAnimation() override;

  TClip& Clip() { return Clip_; }
  bool Center() const { return Center_; }
  bool Transparent() const { return Transparent_; }
  bool Continuous() const { return Continuous_; }
  int StartFrame() const { return StartFrame_; }
  int EndFrame() const { return EndFrame_; }
  bool Playing() const { return Playing_; }
  // Each setter stores the value and reopens and restarts the clip.
  void SetCenter(bool v);
  void SetTransparent(bool v);
  void SetContinuous(bool v);
  void SetStartFrame(int v);
  void SetEndFrame(int v);  // -1: the last frame
  void SetPlaying(bool v);
  void Play() { SetPlaying(true); }
  void Stop() { SetPlaying(false); }

  // The frame shown now, -1 when blank; the loaded clip.
  int CurrentFrame() const { return Current_; }
  const TAviClip& Loaded() const { return Avi_; }
  // Frame range actually played: frame numbers are 16-bit and clamped to the clip.
  int FirstFrame() const;
  int LastFrame() const;

  void draw() override;
  int handle(int event) override;

private:
  friend class TClip;
  void Recreate();
  void StartTimer();
  static void Tick(void* self);
  TClip Clip_;
  TAviClip Avi_;
  bool Center_ = true, Transparent_ = true, Continuous_ = false, Playing_ = false;
  int StartFrame_ = 0, EndFrame_ = -1;
  int Current_ = -1;
};
