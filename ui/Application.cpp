// The application object and the event dispatch that routes uncaught exceptions to it.
#include "ui/Application.h"

#include <FL/Fl.H>

#include <algorithm>

#include "ui/Dialogs.h"
#include "ui/Forms.h"

TApplication Application;

// Runs the handler if one is set. Any exception it throws, of any type, goes to
// Application.HandleException instead of out of the FLTK callback, so the message loop keeps
// running.
void FireEvent(const TNotifyEvent& handler) {
  if (!handler) return;
  try {
    handler();
  } catch (...) {
    Application.HandleException(std::current_exception());
  }
}

TApplication::~TApplication() {
  // Forms still owned at exit are left to the process end: FLTK may already be gone.
  Owned_.clear();
}

void TApplication::AddForm(TForm* form) {
  Forms_.push_back(form);
  // Only the first form added becomes the main form, or the next form added after the main form
  // was removed.
  if (!MainForm_) MainForm_ = form;
}

// Drops the form from both lists, so DestroyForms cannot reach it again. If it was the main form,
// the application is left without one.
void TApplication::RemoveForm(TForm* form) {
  Forms_.erase(std::remove(Forms_.begin(), Forms_.end(), form), Forms_.end());
  Owned_.erase(std::remove(Owned_.begin(), Owned_.end(), form), Owned_.end());
  if (MainForm_ == form) MainForm_ = nullptr;
}

void TApplication::Disown(TForm* form) {
  Owned_.erase(std::remove(Owned_.begin(), Owned_.end(), form), Owned_.end());
}

void TApplication::Run() {
  // With no main form nothing is looped, hidden or destroyed.
  if (!MainForm_) return;
  while (!Terminated_) HandleMessage();
  // Every form is hidden before any owned form is deleted.
  for (TForm* f : Forms_) f->hide();
  DestroyForms();
}

void TApplication::ProcessMessages() { Fl::check(); }

void TApplication::HandleMessage() { Fl::wait(kLoopSlice); }

void TApplication::Terminate() { Terminated_ = true; }

void TApplication::HandleException(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    ShowException(e);
  } catch (...) {
    Dialogs().MessageBox(Title, "Unknown error", TMsgIcon::Error);
  }
}

void TApplication::ShowException(const std::exception& error) {
  Dialogs().MessageBox(Title, error.what(), TMsgIcon::Error);
}

int TApplication::ScreenPPI() const {
  if (ForcedPPI_ > 0) return ForcedPPI_;
  float h = 0, v = 0;
  Fl::screen_dpi(h, v);
  // Rounds the horizontal resolution, e.g. 95.6 gives 96. A result of 0 or below falls back to 96.
  const int ppi = int(h + 0.5f);
  return ppi > 0 ? ppi : 96;
}

void TApplication::SetShowInTaskbar(bool show) {
  ShowInTaskbar_ = show;
  for (TForm* f : Forms_) f->ApplyTaskbarState();
}

void TApplication::DestroyForms() {
  // Taking from the back destroys newest first. The pointer is popped before delete, so a
  // destructor that calls RemoveForm no longer finds it in Owned_.
  while (!Owned_.empty()) {
    TForm* f = Owned_.back();
    Owned_.pop_back();
    delete f;  // its destructor removes it from Forms_
  }
}

void TApplication::Reset() {
  DestroyForms();
  Fl::flush();
  Terminated_ = false;
  // Owned forms are gone by now, so the first form left (one that was never owned) becomes the
  // main form.
  MainForm_ = Forms_.empty() ? nullptr : Forms_.front();
}
