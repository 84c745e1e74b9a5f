// Drives real FLTK windows from inside a test: finds windows and widgets by label, sends
// key presses and clicks as FLTK events, and answers a dialog that a call is about to show.
#pragma once
#include <FL/Fl.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Window.H>
#include <FL/x.H>
#include <X11/Xatom.h>
#include <X11/XKBlib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace fltk_test {

// Opens this program's own connection to the display.
inline void OpenDisplay() { fl_open_display(); }

inline Fl_Window* FindWindow(const std::string& caption) {
  for (Fl_Window* w = Fl::first_window(); w; w = Fl::next_window(w))
    if (w->label() && caption == w->label()) return w;
  return nullptr;
}

// The window in front: the modal one if any, else the one shown or raised last.
inline Fl_Window* FrontWindow() { return Fl::modal() ? Fl::modal() : Fl::first_window(); }

inline Fl_Widget* FindWidget(Fl_Group* root, const std::function<bool(Fl_Widget*)>& match) {
  if (!root) return nullptr;
  for (int i = 0; i < root->children(); ++i) {
    Fl_Widget* c = root->child(i);
    if (match(c)) return c;
    if (Fl_Group* g = c->as_group())
      if (Fl_Widget* found = FindWidget(g, match)) return found;
  }
  return nullptr;
}

inline Fl_Widget* FindByLabel(Fl_Group* root, const std::string& label) {
  return FindWidget(root, [&](Fl_Widget* w) { return w->label() && label == w->label(); });
}

// A key press sent to window w as FLTK delivers it (focus widget first, then shortcuts).
inline void PressKey(Fl_Window* w, int key, const std::string& text = std::string(),
                     int state = 0) {
  static std::string buffer;
  buffer = text;
  Fl::e_keysym = key;
  Fl::e_state = state;
  Fl::e_text = const_cast<char*>(buffer.c_str());
  Fl::e_length = int(buffer.size());
  Fl::handle(FL_KEYBOARD, w);
  Fl::e_state = 0;
}

inline void TypeText(Fl_Window* w, const std::string& text) {
  for (char c : text) PressKey(w, static_cast<unsigned char>(c), std::string(1, c));
}

// A left click in the middle of widget b, delivered through its window as FLTK does.
inline void Click(Fl_Widget* b) {
  Fl_Window* win = b->window() ? b->window() : b->as_window();
  Fl::e_x = b->x() + b->w() / 2;
  Fl::e_y = b->y() + b->h() / 2;
  Fl::e_x_root = win->x() + Fl::e_x;
  Fl::e_y_root = win->y() + Fl::e_y;
  Fl::e_keysym = FL_Button + FL_LEFT_MOUSE;
  Fl::e_is_click = 1;
  Fl::e_state = FL_BUTTON1;
  Fl::handle(FL_PUSH, win);
  Fl::e_state = 0;
  Fl::handle(FL_RELEASE, win);
}

// Runs action on the user-interface loop every 20 ms until it returns true (say, once the
// dialog it answers is up). Give up after `seconds` so a broken test cannot hang.
class TLater {
public:
  explicit TLater(std::function<bool()> action, double seconds = 10)
      : Action_(std::move(action)),
        Deadline_(std::chrono::steady_clock::now() +
                  std::chrono::milliseconds(int(seconds * 1000))) {
    Fl::add_timeout(0.02, Tick, this);
  }
  ~TLater() { Fl::remove_timeout(Tick, this); }
  bool Done() const { return Done_; }

private:
  static void Tick(void* p) {
    auto* self = static_cast<TLater*>(p);
    if (self->Action_()) {
      self->Done_ = true;
      return;
    }
    if (std::chrono::steady_clock::now() > self->Deadline_) {
      // Last resort: close the window in front so the call under test returns. Keep at it
      // until this object goes: a dialog may show another one, or ignore its close box.
      if (Fl_Window* m = FrontWindow()) {
        m->do_callback();
        if (m == FrontWindow() && m->shown()) m->hide();
      }
    }
    Fl::repeat_timeout(0.02, Tick, p);
  }
  std::function<bool()> Action_;
  std::chrono::steady_clock::time_point Deadline_;
  bool Done_ = false;
};

// The colour (0xRRGGBB) of pixel (x, y) of a shown window, read back from the X server.
inline uint32_t PixelAt(Fl_Window& w, int x, int y) {
  XImage* img = XGetImage(fl_display, fl_xid(&w), x, y, 1, 1, AllPlanes, ZPixmap);
  const uint32_t p = uint32_t(XGetPixel(img, 0, 0)) & 0xFFFFFF;
  XDestroyImage(img);
  return p;
}

// Paints the whole window now and waits until the X server has it.
inline void Repaint(Fl_Window& w) {
  w.redraw();
  Fl::flush();
  XSync(fl_display, False);
}

// Runs the loop until pred holds or the time is up; returns pred().
inline bool WaitFor(const std::function<bool()>& pred, double seconds = 5) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(int(seconds * 1000));
  while (!pred() && std::chrono::steady_clock::now() < end) Fl::wait(0.01);
  return pred();
}

// The keys held down on the X server (their key names). The server outlives each test: a key
// a test leaves down repeats into every window that comes after it.
inline std::vector<std::string> HeldKeys() {
  std::vector<std::string> held;
  char keys[32];
  XQueryKeymap(fl_display, keys);
  for (int code = 0; code < 256; ++code)
    if (keys[code / 8] & (1 << (code % 8))) {
      const char* name = XKeysymToString(XkbKeycodeToKeysym(fl_display, KeyCode(code), 0, 0));
      held.push_back(name ? name : std::to_string(code));
    }
  return held;
}

// A shell command run beside the test (say, xdotool answering a dialog), in a process group
// of its own so that it can be ended with everything it started.
class TBackground {
public:
  explicit TBackground(const std::string& command) {
    Pid_ = fork();
    if (Pid_ == 0) {
      setpgid(0, 0);
      execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    if (Pid_ > 0) setpgid(Pid_, Pid_);
  }
  ~TBackground() { Finish(0); }
  TBackground(const TBackground&) = delete;
  TBackground& operator=(const TBackground&) = delete;

  // Waits at most `seconds` (running the user-interface loop) for the command to end, then
  // kills what is left of it. Returns its exit status, or -1 when it had to be killed.
  int Finish(double seconds) {
    if (Pid_ <= 0) return Status_;
    const auto end =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(int(seconds * 1000));
    int status = 0;
    pid_t done = 0;
    while ((done = waitpid(Pid_, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < end)
      Fl::wait(0.01);
    if (done == Pid_) {
      Status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      kill(-Pid_, SIGKILL);  // anything it left running in the background
    } else {
      kill(-Pid_, SIGKILL);
      waitpid(Pid_, &status, 0);
      Status_ = -1;
    }
    Pid_ = 0;
    return Status_;
  }

private:
  pid_t Pid_ = 0;
  int Status_ = -1;
};

}  // namespace fltk_test
