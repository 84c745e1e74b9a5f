// The application object: title, the forms and the main form, the message loop, the
// screen's pixels per inch, the task-bar state and the one place where an exception that no
// handler caught becomes the error box.
#pragma once
#include <exception>
#include <string>
#include <vector>

class TForm;

class TApplication {
public:
  TApplication() = default;
  TApplication(const TApplication&) = delete;
  TApplication& operator=(const TApplication&) = delete;
  ~TApplication();

  // Caption of the program's own message boxes.
  std::string Title;

  // The main form: the first form created, or a form created while there is none. Closing it
  // ends the program; destroying it leaves the application without one.
  TForm* MainForm() const { return MainForm_; }

  // Creates a form owned by the application: it lives until DestroyForms (end of Run) unless
  // it is released before.
  template <class T, class... A>
  T* CreateForm(A&&... args) {
    T* form = new T(std::forward<A>(args)...);
    Owned_.push_back(form);
    return form;
  }

  // Runs the message loop until Terminate; returns at once when there is no main form.
  // At the end the forms the application owns are destroyed.
  void Run();
  // Handles the pending window messages (repaints, input, timers) and returns.
  void ProcessMessages();
  // Waits for the next message (at most kLoopSlice seconds, so that a state changed by a
  // timer is seen) and handles it. The loops of Run and of the modal windows use it.
  static void HandleMessage();
  static constexpr double kLoopSlice = 0.05;
  // Asks the loop to end; Run returns once the current handler is done.
  void Terminate();
  bool Terminated() const { return Terminated_; }

  // Shows the exception's message in the error box (caption Title, error icon).
  void HandleException(std::exception_ptr error);
  void ShowException(const std::exception& error);

  // Pixels per inch of the screen (FLTK's screen resolution, 96 when unknown), unless a
  // value was forced with SetScreenPPI (0 returns to the real one).
  int ScreenPPI() const;
  void SetScreenPPI(int ppi) { ForcedPPI_ = ppi; }

  // Whether the program's windows have task-bar buttons; applied to every shown form and to
  // forms shown later (the window manager's skip-taskbar state).
  void SetShowInTaskbar(bool show);
  bool ShowInTaskbar() const { return ShowInTaskbar_; }

  // Destroys the forms the application owns, newest first.
  void DestroyForms();
  // Back to a fresh state (forms destroyed, no main form, not terminated): for test programs
  // that run several loops.
  void Reset();

  const std::vector<TForm*>& Forms() const { return Forms_; }

private:
  friend class TForm;
  void AddForm(TForm* form);
  void RemoveForm(TForm* form);
  // A released form is destroyed by the toolkit once the pending messages are handled, not
  // by DestroyForms.
  void Disown(TForm* form);

  TForm* MainForm_ = nullptr;
  std::vector<TForm*> Forms_;   // every living form, in creation order
  std::vector<TForm*> Owned_;   // those the application destroys
  bool Terminated_ = false;
  bool ShowInTaskbar_ = true;
  int ForcedPPI_ = 0;
};

extern TApplication Application;
