// inkforge: the wizard program. It shows the wizard window, with the project file named on the
// command line chosen on the first page; "Create a new one." after a build shows a fresh one.
// Usage: inkforge [PROJECT.ifp]
#include <FL/Fl.H>

#include <cstdio>
#include <cstring>
#include <string>

#include "ui/Application.h"
#include "wizard/StartFormStore.h"
#include "wizard/ufwiz.h"

namespace {

const char* const kUsage =
    "Usage: inkforge [PROJECT.ifp]\n"
    "Starts Inkforge Wizard, which packs a folder of web pages into one stand-alone program,\n"
    "an Inkfolio. With PROJECT.ifp, \"Open existing project.\" is chosen with that file.\n";

// Creates and shows a wizard window whose builds copy the viewer program of start; project: a
// project file to start with, or "".
void ShowWizard(TStartFormStore& start, const std::string& project) {
  auto* wizard = Application.CreateForm<Tfwiz>([&start] { return start.ViewerFileName(); });
  if (!project.empty()) wizard->OpenProjectFile(project);
  // A fresh window once this one is gone, so that it becomes the main window in its turn.
  wizard->OnNewWizard = [&start] {
    Fl::add_timeout(0.0, [](void* store) { ShowWizard(*static_cast<TStartFormStore*>(store), ""); },
                    &start);
  };
  wizard->Show();
}

}  // namespace

int main(int argc, char** argv) {
  std::string project;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--help") || !std::strcmp(argv[i], "-h")) {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (!project.empty() || (argv[i][0] == '-' && argv[i][1])) {
      std::fputs(kUsage, stderr);
      return 2;
    }
    project = argv[i];
  }
  Application.Title = ApplicationTitle;
  TStartFormStore start;
  try {
    start.Load();
  } catch (const std::exception& e) {
    // The wizard still opens; a build then fails with the message of the missing viewer.
    Application.ShowException(e);
  }
  ShowWizard(start, project);
  Application.Run();
  return 0;
}
