// inkfolio-viewer: the program at the head of every Inkfolio. It shows its one window, whose
// start-up extracts the pages behind the program and opens them in the web browser.
#include <cstring>

#include "ui/Application.h"
#include "viewer/ViewerForm.h"

int main(int argc, char** argv) {
  Application.Title = viewer::kInitialTitle;
  TfhtmlForm* form = Application.CreateForm<TfhtmlForm>();
  // The one option: --serve (the pages over HTTP on the loopback interface). Anything else
  // on the command line is ignored, as the viewer always did.
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], viewer::kServeOption) == 0) form->Logic->Serve = true;
  form->Show();
  Application.Run();
  return 0;
}
