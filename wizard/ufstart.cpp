// The start window.
#include "wizard/ufstart.h"

#include <FL/Fl.H>

#include "ui/Application.h"
#include "ui/Colors.h"

Tfstart::Tfstart(TWizardFactory createWizard, const std::string& resName)
    : TForm(kClientWidth, kClientHeight), FCreateWizard(std::move(createWizard)) {
  fs = FStore.fs;
  clear_border();
  color(ToFlColor(clBtnFace));  // the face of the wizard's windows
  g = new TTransBitmap(0, 0, w(), h(), kCaption);
  g->SetLook(loPanel);
  g->SetBevelInner(bvRaised);
  g->SetBorderWidth(2);
  g->SetCaptionDisplay(cdMiddleCenter);
  g->SetCaptionNbLines(1);
  end();
  FStore.Load(resName);

  tic.SetEnabled(false);
  tic.SetInterval(kStartDelay);
  tic.SetOnTimer([this] { ticTimer(); });
  OnShow = [this] { FormShow(); };
}

Tfstart::~Tfstart() { tic.SetEnabled(false); }

void Tfstart::FormShow() {
  app.SetAppVisible(false);
  tic.SetEnabled(true);
}

void Tfstart::ticTimer() {
  tic.SetEnabled(false);
  app.SetAppVisible(true);
  try {
    FCreateWizard()->Show();
  } catch (...) {
    // Without a wizard window nothing could end the program: say why, then end it.
    Hide();
    Application.HandleException(std::current_exception());
    Application.Terminate();
    return;
  }
  Hide();
}
