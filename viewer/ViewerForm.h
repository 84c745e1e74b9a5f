// The viewer's window: a thin FLTK shell that shows what Tfhtml says.
#pragma once
#include <memory>

#include "ui/Controls.h"
#include "ui/Forms.h"
#include "ui/Timer.h"
#include "viewer/uhtml.h"
#include "widgets/Ani95.h"
#include "widgets/AppVisible.h"
#include "widgets/Resfix.h"

// Both the FLTK form and the view that its own Tfhtml drives: the overrides forward to the
// controls below, to the form itself or to Application.
class TfhtmlForm : public TForm, public TfhtmlView {
public:
  TfhtmlForm();
  ~TfhtmlForm() override;

  TAnimation* anim = nullptr;
  TResolutionFix res;
  THideAppBtn app;
  TProgressBar* jauge = nullptr;
  TLabel* texte = nullptr;
  TTimer tic;
  // Created after the controls and reset at the start of the destructor, before any member of the
  // form is destroyed.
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
