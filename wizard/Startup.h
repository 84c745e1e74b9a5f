// The wizard program's start-up: the splash window, the start window (which restores the
// viewer program), the directory chooser and the about box created in their order, then the
// message loop until the program ends.
#pragma once
#include <functional>
#include <string>

class TForm;
class Tfabout;
class Tfrep;
class Tfstart;
class TDriveSource;

// The windows the wizard window works with; they live until the program ends.
struct TStartupForms {
  Tfstart* Start = nullptr;  // "Create a new one." shows it again; it holds the viewer
  Tfrep* Rep = nullptr;      // the directory chooser of page 4
  Tfabout* About = nullptr;  // the about box
};

struct TStartupOptions {
  // Creates the wizard window through Application.CreateForm (so that it becomes the main
  // window), hidden; called by the start window each time it runs.
  std::function<TForm*(const TStartupForms&)> CreateWizard;
  TDriveSource* Drives = nullptr;  // what the chooser's tree reads; the system's when null
};

// The wizard window Tfwiz, made through Application.CreateForm and wired to the start-up
// windows: its builds copy the start window's viewer, "..." on page 4 opens the chooser, About
// the about box, and "Create a new one." shows the start window again. project, when not
// empty, is chosen on the first page.
TForm* CreateWizardWindow(const TStartupForms& forms, const std::string& project);

// Runs the program: the splash shown for 3000 ms, then the start window for 80 ms, then the
// wizard window until Cancel then Yes, Launch or its close box end the program. Returns the
// exit status: 0, or 1 when start-up failed (the error box has said why). A termination
// signal (SIGINT, SIGTERM, SIGHUP) ends the loop, the windows are destroyed (their temporary
// files deleted) and the signal then ends the process.
int RunWizardProgram(const TStartupOptions& options);
