// The about box Tfabout ("About Inkforge Wizard"): the program's name, version and pictures,
// with a chime of its own, carried in its embedded file store, played each time it opens.
#pragma once
#include <string>

#include "ui/Controls.h"
#include "ui/Forms.h"
#include "widgets/Resfix.h"
#include "widgets/TransBitmap.h"
#include "widgets/WavePlay.h"
#include "wizard/StartFormStore.h"

// X11's headers name the first mouse button Button1, the OK button's name here: code that
// includes both gets the button (the mouse button is the value 1).
#ifdef Button1
#undef Button1
#endif

class Tfabout : public TForm {
public:
  static constexpr int kDesignWidth = 326, kDesignHeight = 283;
  static constexpr const char* kCaption = "About Inkforge Wizard";
  static constexpr const char* kVersion = "Inkforge Wizard version 1.0";

  // A hidden about box. Restores its sound from the form resource resName into a temporary
  // file, deleted with the box; raises what TAboutFormStore::Load raises.
  explicit Tfabout(const std::string& resName = kAboutFormResource);
  ~Tfabout() override;  // stops the sound

  // Use TForm::ShowModal: the box plays its sound from the start each time it opens, and OK
  // or the close box stop it and close the box.

  TTransBitmap* Image1;  // the emblem
  TTransBitmap* Image2;  // the picture
  TLabel* Label1;        // the version, bold
  TLabel* Label2;
  TLabel* Label3;
  TButton* Button1;
  TPlayerWave wav;
  TFileSource* fs = nullptr;  // the sound; owned through the box's store
  TResolutionFix res;

  // The restored sound; "" when it is gone.
  std::string SoundFileName() const { return FStore.SoundFileName(); }
  // Whether the sound device took the sound when the box was last shown.
  bool SoundStarted() const { return FSoundStarted; }

  // Being shown: the design size at the screen's resolution, the resolution fix, the sound
  // started once, asynchronously.
  void FormShow();
  // OK: the sound stops, the box closes.
  void Button1Click();

private:
  TAboutFormStore FStore;
  bool FSoundStarted = false;
};
