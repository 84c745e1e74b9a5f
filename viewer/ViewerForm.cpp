// The viewer's FLTK window.
#include "viewer/ViewerForm.h"

#include "ui/Application.h"
#include "ui/Dialogs.h"

using namespace viewer;

TfhtmlForm::TfhtmlForm() : TForm(kDesignWidth, kDesignHeight, kInitialCaption) {
  const int margin = Scale(13);
  anim = new TAnimation(margin, Scale(4), Scale(273), Scale(65));
  anim->SetCenter(true);
  anim->SetTransparent(true);
  anim->SetContinuous(true);
  anim->Clip().SetResName("BUILD_CLIP");  // the clip the program carries
  jauge = new TProgressBar(margin, Scale(75), Scale(273), Scale(16));
  jauge->SetRange(0, 100);
  texte = new TLabel(margin, Scale(100), Scale(273), Scale(33), kInitialText);
  texte->SetWordWrap(true);
  // end() closes the form's widget group: controls made after this line are no longer added to the
  // form as children.
  end();
  // A fixed size: no maximise box.
  size_range(w(), h(), w(), h());

  // Tfhtml gets this form as its view, plus the form's dialogs. The timer is left disabled here;
  // Tfhtml enables it only when start-up has finished, and each tick then calls ticTimer.
  Logic = std::make_unique<Tfhtml>(*this, Dialogs(), CreateViewerUnZip(Dialogs()));
  tic.SetEnabled(false);
  tic.SetInterval(kTimerInterval);
  tic.SetOnTimer([this] { Logic->ticTimer(); });
  // Showing the form is what starts the viewer: FormShow runs the whole start-up.
  OnShow = [this] { Logic->FormShow(); };
}

TfhtmlForm::~TfhtmlForm() {
  // The timer is stopped first so that no tick reaches Tfhtml while it is being destroyed; its
  // destructor removes the extraction folder when one is still set.
  tic.SetEnabled(false);
  Logic.reset();  // removes whatever is left of the extraction
}

void TfhtmlForm::SetApplicationTitle(const std::string& title) { Application.Title = title; }
void TfhtmlForm::SetCaption(const std::string& caption) { TForm::SetCaption(caption); }
int TfhtmlForm::ScreenPixelsPerInch() { return Application.ScreenPPI(); }

// Equal minimum and maximum keep the form fixed at the new size; at 144 pixels per inch Tfhtml
// passes 450 × 243 for the 300 × 162 design.
void TfhtmlForm::SetFormSize(int width, int height, int pixelsPerInch) {
  size_range(width, height, width, height);
  size(width, height);
  CenterOnScreen();
  res.DesignRes = pixelsPerInch;
  res.ApplyFix(*this);
}

void TfhtmlForm::SetText(const std::string& text) { texte->SetCaption(text); }
void TfhtmlForm::SetProgress(int percent) { jauge->SetPosition(percent); }
void TfhtmlForm::PlayAnimation(bool play) { anim->SetPlaying(play); }
void TfhtmlForm::HideForm() { Hide(); }
void TfhtmlForm::SetAppVisible(bool visible) { app.SetAppVisible(visible); }
void TfhtmlForm::EnableTimer(bool enabled) { tic.SetEnabled(enabled); }
void TfhtmlForm::ProcessMessages() { Application.ProcessMessages(); }
void TfhtmlForm::Terminate() { Application.Terminate(); }
