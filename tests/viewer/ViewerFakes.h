// Stand-ins for the viewer's window and archive reader, recording what was asked.
#pragma once
#include <deque>
#include <functional>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/FileSystem.h"
#include "base/Streams.h"
#include "tests/support/ScriptedDialogs.h"
#include "viewer/uhtml.h"

class TFakeView : public TfhtmlView {
public:
  std::string AppTitle, Caption, Text;
  std::vector<int> Progress;
  bool Playing = false, Hidden = false, AppVisible = true, TimerOn = false, Terminated = false;
  int Width = 0, Height = 0, Ppi = 96;
  void SetApplicationTitle(const std::string& t) override { AppTitle = t; }
  void SetCaption(const std::string& c) override { Caption = c; }
  int ScreenPixelsPerInch() override { return Ppi; }
  void SetFormSize(int w, int h, int) override { Width = w; Height = h; }
  void SetText(const std::string& t) override { Text = t; }
  void SetProgress(int p) override { Progress.push_back(p); }
  void PlayAnimation(bool play) override { Playing = play; }
  void HideForm() override { Hidden = true; }
  void SetAppVisible(bool v) override { AppVisible = v; }
  void EnableTimer(bool on) override { TimerOn = on; }
  // What the screen showed at the last ProcessMessages: the bar's position while the form was
  // up, and whether the form was hidden.
  int PaintedProgress = -1;
  bool PaintedHidden = false;
  void ProcessMessages() override {
    if (!Hidden) PaintedProgress = Progress.empty() ? -1 : Progress.back();
    PaintedHidden = Hidden;
  }
  void Terminate() override { Terminated = true; }
};
