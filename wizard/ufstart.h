// The start window Tfstart: a small "Starting the wizard..." panel that carries the viewer
// program in its embedded file store and, 80 ms after it is shown, creates and shows the
// wizard window. "Create a new one." shows it again for a fresh wizard window.
#pragma once
#include <functional>
#include <string>

#include "ui/Forms.h"
#include "ui/Timer.h"
#include "widgets/AppVisible.h"
#include "widgets/TransBitmap.h"
#include "wizard/StartFormStore.h"

class Tfstart : public TForm {
public:
  static constexpr int kClientWidth = 331, kClientHeight = 61;
  static constexpr unsigned kStartDelay = 80;  // milliseconds
  static constexpr const char* kCaption = "Starting the wizard...";

  // Creates a wizard window through the application object (Application.CreateForm, so that
  // it becomes the main window when there is none) and returns it, hidden.
  using TWizardFactory = std::function<TForm*()>;

  // A hidden start window. Restores the viewer program from the form resource resName into a
  // temporary file, deleted with the window; raises what TStartFormStore::Load raises.
  explicit Tfstart(TWizardFactory createWizard, const std::string& resName = kStartFormResource);
  ~Tfstart() override;

  TTransBitmap* g;
  TTimer tic;
  THideAppBtn app;
  TFileSource* fs = nullptr;  // the viewer program; owned through the window's store

  // The restored viewer program; "" when it is gone.
  std::string ViewerFileName() const { return FStore.ViewerFileName(); }

  // Being shown: no task-bar button while the window is up; the timer on.
  void FormShow();
  // The timer ran out: the task-bar button back, a new wizard window shown, this one hidden.
  // When the wizard window cannot be made, the error box tells why and the program ends.
  void ticTimer();

private:
  TStartFormStore FStore;
  TWizardFactory FCreateWizard;
};
