// Stand-ins for the viewer's window, dialogs and archive reader, recording what was asked.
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
#include "ui/Dialogs.h"
#include "viewer/uhtml.h"

// Dialogs answering from queues; every dialog shown is recorded as "kind|caption|text".
class TFakeDialogs : public TDialogs {
public:
  std::deque<TAnswer> Answers;
  std::deque<std::pair<bool, std::string>> Inputs;  // (OK pressed, typed text)
  std::vector<std::string> Shown;
  std::function<void(const std::string&)> OnShow;   // lets a test look around meanwhile

  void MessageBox(const std::string& caption, const std::string& text, TMsgIcon icon) override {
    Record("message" + std::string(icon == TMsgIcon::Error ? "!" : icon == TMsgIcon::None ? "" : "i") +
           "|" + caption + "|" + text);
  }
  TAnswer AskYesNo(const std::string& caption, const std::string& text, TMsgIcon) override {
    Record("ask|" + caption + "|" + text);
    if (Answers.empty()) throw std::logic_error("unexpected question");
    TAnswer a = Answers.front();
    Answers.pop_front();
    return a;
  }
  bool InputBox(const std::string& caption, const std::string& prompt, std::string& value) override {
    Record("input|" + caption + "|" + prompt);
    if (Inputs.empty()) throw std::logic_error("unexpected input box");
    auto in = Inputs.front();
    Inputs.pop_front();
    if (in.first) value = in.second;
    return in.first;
  }
  bool OpenFile(TFileDialogOptions&) override { return false; }
  bool SaveFile(TFileDialogOptions&) override { return false; }

private:
  void Record(const std::string& s) {
    Shown.push_back(s);
    if (OnShow) OnShow(s);
  }
};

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
