// inkfolio-viewer: the program at the head of every Inkfolio. It shows its one window, whose
// start-up extracts the pages behind the program and opens them in the web browser.
#include "ui/Application.h"
#include "viewer/ViewerForm.h"

int main() {
  Application.Title = viewer::kInitialTitle;
  TfhtmlForm* form = Application.CreateForm<TfhtmlForm>();
  form->Show();
  Application.Run();
  return 0;
}
