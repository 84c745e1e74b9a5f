// Task-bar button hider.
#include "widgets/AppVisible.h"

#include "ui/Application.h"

void THideAppBtn::SetAppVisible(bool visible) {
  // The state is kept so that Loaded can apply it again.
  Application.SetShowInTaskbar(visible);
  AppVisible_ = visible;
}
