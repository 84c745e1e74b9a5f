// The copier's progress form.
#include "widgets/prgform.h"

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
  Form_ = Application.CreateForm<Tprogform>();
  Form_->SetCaption(caption);
  Form_->LFilename->SetCaption(label);
  Form_->Show();
  Form_->wait_for_expose();
  Fl::flush();
}

void TProgformView::SetPosition(int percent) {
  if (!Form_) return;
  Form_->ProgressBar1->SetPosition(percent);
  Form_->redraw();
  Fl::flush();  // painted at once; no input is taken while the copy runs
}

void TProgformView::Hide() {
  if (!Form_) return;
  Form_->hide();
  delete Form_;
  Form_ = nullptr;
}
