// Forms: top-level windows sized from their design size by the screen's resolution,
// centred, shown modeless or modal, closed, and released after the pending messages.
#pragma once
#include <FL/Fl_Double_Window.H>
#include <string>

#include "ui/Events.h"

// Results of a modal form.
enum TModalResult { mrNone = 0, mrOk = 1, mrCancel = 2, mrYes = 6, mrNo = 7 };

class TForm : public Fl_Double_Window {
public:
  // A hidden form whose client area is designWidth × designHeight at 96 pixels per inch,
  // scaled by the screen's pixels per inch. Children added between the constructor and
  // end() use FLTK coordinates relative to the form.
  TForm(int designWidth, int designHeight, const std::string& caption = std::string());
  ~TForm() override;

  // Centres the form on the screen (done on the first Show) .
  void CenterOnScreen();
  void Show();
  void Hide();
  // Shows the form modally and runs the loop until it is hidden (ModalResult set or closed);
  // returns ModalResult, mrCancel when closed with the close box.
  int ShowModal();
  int ModalResult = mrNone;
  // Close box or Close(): OnClose runs, the form hides; the main form ends the program.
  void Close();
  // Destroys the form once the pending messages are handled (safe in its own handlers).
  void Release();

  void SetCaption(const std::string& caption);
  const std::string& Caption() const { return Caption_; }

  // Design size × ScreenPPI ÷ 96, truncated.
  static int Scale(int designValue);

  TNotifyEvent OnShow;
  TNotifyEvent OnClose;
  TNotifyEvent OnDestroy;

  // Applies the application's task-bar state to this form's window (when it has one).
  void ApplyTaskbarState();

  int handle(int event) override;

private:
  static void CloseBoxCallback(Fl_Widget* w, void*);
  std::string Caption_;
  bool Centred_ = false;
  bool Releasing_ = false;
};
