// The splash window.
#include "wizard/ufsplash.h"

#include <FL/Fl.H>

#include "ui/Application.h"
#include "ui/Colors.h"
#include "wizard/FormParts.h"

Tfsplash::Tfsplash() : TForm(kDesignWidth, kDesignHeight) {
  clear_border();
  color(ToFlColor(clBtnFace));  // the face of the wizard's windows
  box(FL_UP_BOX);  // the panel that fills the window
  Bevel1 = new Fl_Box(FL_ENGRAVED_FRAME, Scale(6), Scale(6), Scale(321), Scale(178), nullptr);
  LabelEffect1 = new TLabelEffect(Scale(12), Scale(12), Scale(309), Scale(40), "Inkforge Wizard");
  LabelEffect1->SetFont(FL_TIMES_BOLD_ITALIC, Scale(30));
  LabelEffect1->SetColourScheme(csGold);
  LabelEffect1->SetAlignment(taCenter);
  Image1 = NewPicture(Scale(18), Scale(56), "SPLASH_PIC", Scale(112), Scale(120));
  Image2 = NewPicture(Scale(214), Scale(66), "EMBLEM", Scale(32), Scale(32));
  Image3 = NewPicture(Scale(138), Scale(126), "EMBLEM_SMALL", Scale(16), Scale(16));
  Label1 = new TLabel(Scale(157), Scale(118), Scale(166), Scale(56), kText);
  Label1->SetWordWrap(true);
  Label1->labelsize(Scale(13));
  end();
  // Laid out at the screen's resolution already: the fix has nothing to undo.
  res.DesignRes = Application.ScreenPPI();

  tic.SetEnabled(false);
  tic.SetInterval(kShowTime);
  tic.SetOnTimer([this] { ticTimer(); });
  OnShow = [this] { FormShow(); };
}

Tfsplash::~Tfsplash() { tic.SetEnabled(false); }

void Tfsplash::FormShow() {
  size(Scale(kDesignWidth), Scale(kDesignHeight));
  res.ApplyFix(*this);
  cursor(FL_CURSOR_WAIT);  // start-up is under way
  tic.SetEnabled(true);
}

void Tfsplash::ticTimer() {
  tic.SetEnabled(false);
  Release();
  if (FStartForm) FStartForm->Show();
}
