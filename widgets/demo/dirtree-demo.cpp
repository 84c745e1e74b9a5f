// dirtree-demo: a window with the directory tree over this machine's drives and a line that
// shows the selected folder, to look at the tree. Usage: dirtree-demo [--seconds N] [FOLDER]
#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Double_Window.H>

#include <cstdlib>
#include <cstring>
#include <string>

#include "ui/Application.h"
#include "widgets/dirtree.h"

int main(int argc, char** argv) {
  double seconds = 0;
  std::string folder;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--seconds") == 0 && i + 1 < argc)
      seconds = std::atof(argv[++i]);
    else
      folder = argv[i];
  }
  Application.Title = "Inkforge Wizard";
  Fl_Double_Window window(320, 360, "Select a directory");
  TDirTree tree(8, 8, 304, 310);
  Fl_Box shown(8, 324, 304, 28);
  shown.align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE | FL_ALIGN_CLIP);
  std::string text;
  tree.OnChange = [&] {
    text = tree.GetSelectedDir();
    shown.label(text.c_str());
  };
  window.end();
  window.resizable(tree);
  window.show();
  if (!folder.empty()) tree.SelectDir(folder);
  if (seconds > 0) Fl::add_timeout(seconds, [](void*) { std::exit(0); });
  return Fl::run();
}
