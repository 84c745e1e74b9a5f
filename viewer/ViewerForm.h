// The viewer's window: a thin FLTK shell that shows what Tfhtml says.
#pragma once
#include <FL/Fl_Box.H>
#include <memory>

#include "ui/Controls.h"
#include "ui/Forms.h"
#include "ui/Timer.h"
#include "viewer/uhtml.h"

class TfhtmlForm : public TForm, public TfhtmlView {
public:
  TfhtmlForm();
  ~TfhtmlForm() override;

  Fl_Box* anim = nullptr;        // animation strip (no clip is shipped with the viewer)
  TProgressBar* jauge = nullptr;
  TLabel* texte = nullptr;
  TTimer tic;
  std::unique_ptr<Tfhtml> Logic;

  // TfhtmlView
  void SetApplicationTitle(const std::string& title) override;
  void SetCaption(const std::string& caption) override;
  int ScreenPixelsPerInch() override;
  void SetFormSize(int width, int height, int pixelsPerInch) override;
  void SetText(const std::string& text) override;
  void SetProgress(int percent) override;
  void PlayAnimation(bool play) override;
  void HideForm() override;
  void SetAppVisible(bool visible) override;
  void EnableTimer(bool enabled) override;
  void ProcessMessages() override;
  void Terminate() override;
};
