// Timers over FLTK timeouts.
#include "ui/Timer.h"

#include <FL/Fl.H>

TTimer::~TTimer() { Fl::remove_timeout(Tick, this); }

void TTimer::SetInterval(unsigned ms) {
  Interval_ = ms;
  Update();
}

void TTimer::SetEnabled(bool enabled) {
  Enabled_ = enabled;
  Update();
}

void TTimer::SetOnTimer(TNotifyEvent handler) {
  OnTimer_ = std::move(handler);
  Update();
}

void TTimer::Update() {
  Fl::remove_timeout(Tick, this);
  Running_ = Enabled_ && Interval_ > 0 && OnTimer_;
  if (Running_) Fl::add_timeout(Interval_ / 1000.0, Tick, this);
}

void TTimer::Tick(void* self) {
  auto* t = static_cast<TTimer*>(self);
  // Schedule the next tick first: the handler may disable or destroy the timer, which
  // removes it again.
  Fl::repeat_timeout(t->Interval_ / 1000.0, Tick, self);
  TNotifyEvent handler = t->OnTimer_;  // the timer may be gone when it returns
  FireEvent(handler);
}
