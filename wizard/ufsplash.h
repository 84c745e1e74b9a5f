// The splash window Tfsplash: the program's name in gold lettering over its picture, shown
// for three seconds at start-up; then it releases itself and shows the start window.
#pragma once
#include "ui/Controls.h"
#include "ui/Forms.h"
#include "ui/Timer.h"
#include "widgets/LblEffct.h"
#include "widgets/Resfix.h"
#include "widgets/TransBitmap.h"

class Tfsplash : public TForm {
public:
  static constexpr int kDesignWidth = 333, kDesignHeight = 190;
  static constexpr unsigned kShowTime = 3000;  // milliseconds
  static constexpr const char* kText = "Make an executable with all your pages files !";

  // A hidden splash without border or caption, laid out at the screen's resolution.
  Tfsplash();
  ~Tfsplash() override;

  // The window shown when the splash goes (the start window); not owned.
  void SetStartForm(TForm* form) { FStartForm = form; }

  Fl_Box* Bevel1;
  TTransBitmap* Image1;        // the picture
  TLabelEffect* LabelEffect1;  // "Inkforge Wizard"
  TTransBitmap* Image2;        // the icon
  TTransBitmap* Image3;        // the small bitmap
  TLabel* Label1;
  TTimer tic;
  TResolutionFix res;

  // Being shown: the design size at the screen's resolution, the resolution fix, the timer.
  void FormShow();
  // The timer ran out: the splash releases itself and shows the start window.
  void ticTimer();

private:
  TForm* FStartForm = nullptr;
};
