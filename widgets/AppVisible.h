// Shows or hides the program's task-bar buttons (the window manager's skip-taskbar state).
#pragma once

class THideAppBtn {
public:
  bool AppVisible() const { return AppVisible_; }
  // Applies the state to every form now and to forms shown later.
  void SetAppVisible(bool visible);
  // At the end of loading a form: the stored value applied again.
  void Loaded() { SetAppVisible(AppVisible_); }

private:
  bool AppVisible_ = true;
};
