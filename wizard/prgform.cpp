// The copier's progress form.
#include "wizard/prgform.h"

#include <FL/Fl.H>

#include "ui/Application.h"

Tprogform::Tprogform() : TForm(275, 73, "progform") {
  LFilename = new TLabel(Scale(8), Scale(16), Scale(257), Scale(14));
  ProgressBar1 = new TProgressBar(Scale(8), Scale(32), Scale(257), Scale(13));
  ProgressBar1->SetRange(0, 100);
  end();
  // No close box: the copy runs to its end.
  callback([](Fl_Widget*, void*) {});
}

TProgformView::~TProgformView() { Hide(); }

void TProgformView::Show(const std::string& caption, const std::string& label) {
  Hide();
  FForm = Application.CreateForm<Tprogform>();
  FForm->SetCaption(caption);
  FForm->LFilename->SetCaption(label);
  FForm->Show();
  FForm->wait_for_expose();
  Fl::flush();
}

void TProgformView::SetPosition(int percent) {
  if (!FForm) return;
  FForm->ProgressBar1->SetPosition(percent);
  FForm->redraw();
  Fl::flush();  // painted at once; no input is taken while the copy runs
}

void TProgformView::Hide() {
  if (!FForm) return;
  FForm->hide();
  delete FForm;
  FForm = nullptr;
}
