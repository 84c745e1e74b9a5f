// Rescales the controls of a form once when the screen's pixels per inch differ from those
// it was laid out at: top, left, height and width each × DesignRes ÷ screen ppi, truncated.
#pragma once
#include <functional>

class Fl_Group;
class Fl_Widget;

// One control's bounds as the fix sees them.
struct TBounds {
  int Left, Top, Width, Height;
};
// The bounds after the fix, in the order top, left, height, width (integer arithmetic).
TBounds ScaleBounds(TBounds b, int designRes, int ppi);

class TResolutionFix {
public:
  int DesignRes = 120;
  bool Applied() const { return Applied_; }
  // Once per fix: rescales every control of the form (all nested widgets, in order) when the
  // screen's resolution is not DesignRes. Later calls do nothing.
  void ApplyFix(Fl_Group& form);

private:
  bool Applied_ = false;
};
