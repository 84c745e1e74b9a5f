// Timers of the user-interface thread: OnTimer runs every Interval milliseconds while the
// timer is enabled and has a handler.
#pragma once
#include "ui/Events.h"

class TTimer {
public:
  TTimer() = default;
  TTimer(const TTimer&) = delete;
  TTimer& operator=(const TTimer&) = delete;
  ~TTimer();  // stops the timer

  unsigned Interval() const { return Interval_; }
  bool Enabled() const { return Enabled_; }
  // Each setter restarts the count: the next tick comes a whole Interval later.
  void SetInterval(unsigned ms);
  void SetEnabled(bool enabled);
  void SetOnTimer(TNotifyEvent handler);
  // True while a tick is scheduled (enabled, Interval > 0 and a handler set).
  bool Running() const { return Running_; }

private:
  void Update();
  static void Tick(void* self);
  unsigned Interval_ = 1000;
  bool Enabled_ = true;
  bool Running_ = false;
  TNotifyEvent OnTimer_;
};
