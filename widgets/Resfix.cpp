// Resolution fixer.
#include "widgets/Resfix.h"

#include <FL/Fl_Group.H>

#include "ui/Application.h"

TBounds ScaleBounds(TBounds b, int designRes, int ppi) {
  if (ppi <= 0) return b;
  b.Top = b.Top * designRes / ppi;
  b.Left = b.Left * designRes / ppi;
  b.Height = b.Height * designRes / ppi;
  b.Width = b.Width * designRes / ppi;
  return b;
}

namespace {

// Control positions are kept relative to the form, as they were designed.
void ScaleChildren(Fl_Group& group, int originX, int originY, int designRes, int ppi) {
  for (int i = 0; i < group.children(); ++i) {
    Fl_Widget* c = group.child(i);
    const TBounds b = ScaleBounds({c->x() - originX, c->y() - originY, c->w(), c->h()},
                                  designRes, ppi);
    if (Fl_Group* g = c->as_group()) {
      // Fl_Widget::resize moves the group alone; its children are scaled in their own turn.
      g->Fl_Widget::resize(originX + b.Left, originY + b.Top, b.Width, b.Height);
      if (!g->as_window()) ScaleChildren(*g, originX, originY, designRes, ppi);
    } else {
      // The widget's own resize, so that its rules hold (a lamp keeps its fixed size).
      c->resize(originX + b.Left, originY + b.Top, b.Width, b.Height);
    }
  }
}

}  // namespace

void TResolutionFix::ApplyFix(Fl_Group& form) {
  if (Applied_) return;
  Applied_ = true;
  const int ppi = Application.ScreenPPI();
  if (ppi == DesignRes) return;
  // Coordinates of the widgets inside a window are relative to it already.
  const int ox = form.as_window() ? 0 : form.x();
  const int oy = form.as_window() ? 0 : form.y();
  ScaleChildren(form, ox, oy, DesignRes, ppi);
  form.redraw();
}
