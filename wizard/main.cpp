// inkforge: the wizard program. The splash, the start window and then the wizard window, with
// the project file named on the command line chosen on the first page; "Create a new one."
// after a build goes back to the start window for a fresh wizard window.
// Usage: inkforge [PROJECT.ifp]
#include <cstdio>
#include <cstring>
#include <string>

#include "wizard/Startup.h"

namespace {

const char* const kUsage =
    "Usage: inkforge [PROJECT.ifp]\n"
    "Starts Inkforge Wizard, which packs a folder of web pages into one stand-alone program,\n"
    "an Inkfolio. With PROJECT.ifp, \"Open existing project.\" is chosen with that file.\n";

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
  TStartupOptions options;
  options.CreateWizard = [&project](const TStartupForms& forms) {
    TForm* wizard = CreateWizardWindow(forms, project);
    project.clear();  // the command line's project is for the first wizard window only
    return wizard;
  };
  return RunWizardProgram(options);
}
