// The wizard program's entry, in its order, and the wizard window wired to the other windows.
// The wizard window first: the chooser's tree brings in X11's headers, whose macros (Always,
// Button1) would clash with names the wizard window's headers use.
#include "wizard/ufwiz.h"

#include "wizard/Startup.h"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>

#include "platform/InterruptFlag.h"
#include "ui/Application.h"
#include "ui/Timer.h"
#include "wizard/ufabout.h"
#include "wizard/ufrep.h"
#include "wizard/ufsplash.h"
#include "wizard/ufstart.h"

namespace {

constexpr const char* kTitle = "Inkforge Wizard";
// The windows' X class: the desktop entry's StartupWMClass, so that the desktop shows them
// under the program's own icon and name.
constexpr const char* kWindowClass = "inkforge";
constexpr unsigned kSignalPoll = 100;  // milliseconds between looks for a termination signal

}  // namespace

TForm* CreateWizardWindow(const TStartupForms& forms, const std::string& project) {
  Tfstart* start = forms.Start;
  auto* wizard = Application.CreateForm<Tfwiz>([start] { return start->ViewerFileName(); });
  wizard->OnChooseFolder = [rep = forms.Rep](std::string& folder) { return rep->Execute(folder); };
  wizard->OnAbout = [about = forms.About] { about->ShowModal(); };
  wizard->OnNewWizard = [start] { start->Show(); };
  if (!project.empty()) wizard->OpenProjectFile(project);
  return wizard;
}

int RunWizardProgram(const TStartupOptions& options) {
  InstallInterruptFlag();
  Fl_Window::default_xclass(kWindowClass);
  TStartupForms forms;
  try {
    auto* splash = Application.CreateForm<Tfsplash>();  // the first form: the main window
    splash->Show();
    Fl::flush();
    Application.Title = kTitle;
    forms.Start = Application.CreateForm<Tfstart>([&forms, &options] { return options.CreateWizard(forms); });
    splash->SetStartForm(forms.Start);
    forms.Rep = Application.CreateForm<Tfrep>(options.Drives);
    forms.About = Application.CreateForm<Tfabout>();
  } catch (...) {
    Application.Title = kTitle;
    Application.HandleException(std::current_exception());
    Application.DestroyForms();
    return 1;
  }

  TTimer signals;
  signals.SetInterval(kSignalPoll);
  signals.SetOnTimer([] {
    if (InterruptSignal()) Application.Terminate();
  });
  Application.Run();
  signals.SetEnabled(false);
  if (int sig = InterruptSignal()) RaiseDefaultSignal(sig);
  return 0;
}
