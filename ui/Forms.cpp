// Forms over FLTK double-buffered windows.
#include "ui/Forms.h"

#include <FL/Fl.H>
#include <FL/x.H>
#include <X11/Xatom.h>

#include <vector>

#include "ui/Application.h"

// The window is created hidden and registered with Application before any child is added.
TForm::TForm(int designWidth, int designHeight, const std::string& caption)
    : Fl_Double_Window(Scale(designWidth), Scale(designHeight)) {
  SetCaption(caption);
  callback(CloseBoxCallback);
  Application.AddForm(this);
}

TForm::~TForm() {
  // OnDestroy runs while the form is still registered with Application.
  FireEvent(OnDestroy);
  Application.RemoveForm(this);
}

// Multiplies before dividing and truncates: at 120 PPI 100 becomes 125; at 144 PPI 75 becomes 112
// (112.5).
int TForm::Scale(int designValue) { return designValue * Application.ScreenPPI() / 96; }

void TForm::SetCaption(const std::string& caption) {
  Caption_ = caption;
  copy_label(Caption_.c_str());
}

void TForm::CenterOnScreen() {
  int sx, sy, sw, sh;
  // The work area leaves out panels; odd leftovers are truncated by the halving.
  Fl::screen_work_area(sx, sy, sw, sh);
  position(sx + (sw - w()) / 2, sy + (sh - h()) / 2);
  // Marks the form so the first Show does not centre it again after a caller has placed it.
  Centred_ = true;
}

void TForm::Show() {
  if (!Centred_) CenterOnScreen();
  // OnShow fires only when the form goes from hidden to visible, not on a repeated Show.
  const bool wasShown = shown() && visible();
  show();
  // Must follow show(), since the window has an X id only once shown.
  ApplyTaskbarState();
  if (!wasShown) FireEvent(OnShow);
}

void TForm::Hide() { hide(); }

int TForm::ShowModal() {
  // A result left over from an earlier run would end the loop at once.
  ModalResult = mrNone;
  set_modal();
  Show();
  while (shown() && ModalResult == mrNone && !Application.Terminated()) TApplication::HandleMessage();
  hide();
  set_non_modal();
  return ModalResult == mrNone ? mrCancel : ModalResult;
}

void TForm::Close() {
  FireEvent(OnClose);
  // A modal form closed without a result reports mrCancel.
  if (ModalResult == mrNone && modal()) ModalResult = mrCancel;
  hide();
  if (Application.MainForm() == this) Application.Terminate();
}

void TForm::Release() {
  // The flag makes a second Release do nothing, so the form is not queued for deletion twice.
  if (Releasing_) return;
  Releasing_ = true;
  Application.Disown(this);
  hide();
  // FLTK deletes the widget later, from the event loop, so handlers still running on it can
  // return.
  Fl::delete_widget(this);
}

void TForm::CloseBoxCallback(Fl_Widget* w, void*) {
  // Escape also arrives here in FLTK; only the window manager's close counts as closing.
  if (Fl::event() == FL_SHORTCUT && Fl::event_key() == FL_Escape) return;
  static_cast<TForm*>(w)->Close();
}

int TForm::handle(int event) { return Fl_Double_Window::handle(event); }

void TForm::ApplyTaskbarState() {
  if (!shown()) return;
  Window xid = fl_xid(this);
  if (!xid) return;
  Display* d = fl_display;
  Atom state = XInternAtom(d, "_NET_WM_STATE", False);
  Atom skip = XInternAtom(d, "_NET_WM_STATE_SKIP_TASKBAR", False);
  const bool wantSkip = !Application.ShowInTaskbar();

  // Rewrite the property (read by the window manager when it maps the window, and by tests)...
  std::vector<Atom> atoms;
  Atom type;
  int format;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  // Reads up to 64 current state atoms so that states set by others are kept.
  if (XGetWindowProperty(d, xid, state, 0, 64, False, XA_ATOM, &type, &format, &count, &after,
                         &data) == Success && data) {
    if (type == XA_ATOM && format == 32) {
      const Atom* a = reinterpret_cast<const Atom*>(data);
      for (unsigned long k = 0; k < count; ++k)
        if (a[k] != skip) atoms.push_back(a[k]);
    }
    XFree(data);
  }
  if (wantSkip) atoms.push_back(skip);
  XChangeProperty(d, xid, state, XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(atoms.data()), int(atoms.size()));

  // ...and ask a running window manager to change the state of the mapped window.
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = xid;
  e.xclient.message_type = state;
  e.xclient.format = 32;
  e.xclient.data.l[0] = wantSkip ? 1 : 0;  // _NET_WM_STATE_ADD / _REMOVE
  e.xclient.data.l[1] = long(skip);
  e.xclient.data.l[3] = 1;  // source: an application
  // State changes are requested by a message to the root window, where the window manager listens.
  XSendEvent(d, RootWindow(d, fl_screen), False,
             SubstructureRedirectMask | SubstructureNotifyMask, &e);
  // Sends the requests now instead of waiting for the next event cycle.
  XFlush(d);
}
