// inkui-demo: one window with every control and widget of the visual framework, to look at
// them (and to take screenshots). Usage: inkui-demo [--seconds N] [--folder DIR]
#include <FL/Fl.H>

#include <cstdlib>
#include <cstring>
#include <string>

#include "base/FileSystem.h"
#include "ui/Application.h"
#include "ui/Controls.h"
#include "ui/Dialogs.h"
#include "ui/FileListBox.h"
#include "ui/Forms.h"
#include "ui/Memo.h"
#include "ui/Timer.h"
#include "widgets/Ani95.h"
#include "widgets/Led.h"
#include "widgets/Resfix.h"

namespace {

// FLTK places every widget created between the form's construction and end() into the form.
class TDemoForm : public TForm {
public:
  TDemoForm() : TForm(560, 380, "Inkforge widgets") {
    color(ToFlColor(clBtnFace));
    new TLabel(12, 10, 250, 20, "Title of the Inkfolio :");
    titre = new TEdit(12, 30, 250, 24);
    titre->SetMaxLength(60);
    titre->SetText("My holiday pages");

    no = new TRadioButton(12, 64, 70, 22, "no");
    yes = new TRadioButton(82, 64, 70, 22, "yes");
    TRadioButton::Pair(*no, *yes);
    passe = new TEdit(152, 64, 110, 24);
    // Choosing "no" empties the password field and greys it out; choosing "yes" enables it and
    // focuses it.
    no->OnClick = [this] { passe->SetText(""); SetEnabled(passe, false); passe->SetColor(clBtnFace); };
    yes->OnClick = [this] { SetEnabled(passe, true); passe->SetColor(clWindow); passe->take_focus(); };
    // This is called after the handlers are assigned, so it can use them when setting the initial
    // choice.
    no->SetChecked(true);

    auto* memoLabel = new TLabel(12, 96, 250, 20, "Current project settings :");
    memoLabel->labelfont(FL_HELVETICA_BOLD);
    settings = new TMemo(12, 116, 250, 200);
    settings->SetColor(clSilver);
    settings->SetLines({"<-- Start setting -->", "Rapport", "Title : My holiday pages",
                        "Prompt : No",
                        "Page folder : /home/someone/Documents/web sites/holiday 2023/pages",
                        "Default page : index.html", "Password : No"});
    // The message counts the lines as the memo wraps them on screen, not the seven lines given.
    menu.Add("Save as ...", [this] {
      Dialogs().MessageBox(Application.Title,
                           std::to_string(settings->WrappedLines().size()) + " lines as shown",
                           TMsgIcon::NoIcon);
    });
    settings->PopupMenu = &menu;

    new TLabel(280, 10, 260, 20, "Default page (*.htm;*.html) :");
    fichiers = new TFileListBox(280, 30, 268, 110);
    fichiers->SetMask("*.htm;*.html");

    new TLabel(280, 150, 120, 20, "Build steps :");
    const TLEDColor colours[] = {lcRed, lcGreen, lcYellow, lcGreen};
    for (int k = 0; k < 4; ++k) {
      // Lamps are placed 24 pixels apart, starting at x 290.
      leds[k] = new TLED(290 + k * 24, 176);
      leds[k]->SetColor(colours[k]);
    }
    leds[1]->SetLit(true);
    leds[2]->SetLit(true);
    // The fourth lamp is deactivated to show how it looks when disabled.
    leds[3]->deactivate();

    ani = new TAnimation(440, 150, 64, 64);
    ani->Clip().SetResName("BUILD_CLIP");
    ani->SetContinuous(true);
    ani->Play();

    jauge = new TProgressBar(280, 226, 268, 16);
    jauge->SetPosition(60);

    // Each label created after AddPage goes into that page until the page's end(). The notebook's
    // own end() then closes the group.
    book = new TNotebook(280, 250, 268, 40);
    book->AddPage("one");
    new TLabel(280, 250, 268, 20, "Notebook page 1 of 2");
    book->Page(0)->end();
    book->AddPage("two");
    new TLabel(280, 250, 268, 20, "Notebook page 2 of 2");
    book->Page(1)->end();
    book->end();
    auto* next = new TButton(280, 276, 120, 26, "Next page");
    // 1 − index swaps between page 0 and page 1.
    next->OnClick = [this] { book->SetPageIndex(1 - book->PageIndex()); };

    auto* ask = new TButton(12, 330, 120, 28, "&Cancel");
    ask->OnClick = [] {
      if (Dialogs().AskYesNo(Application.Title, "Do you wish to close Inkforge Wizard ?",
                             TMsgIcon::NoIcon) == TAnswer::Yes)
        Application.Terminate();
    };
    auto* input = new TButton(142, 330, 120, 28, "Password...");
    input->OnClick = [this] {
      std::string value;
      if (Dialogs().InputBox(Application.Title, "Enter the password :", value))
        passe->SetText(value);
    };
    auto* toggle = new TButton(280, 330, 120, 28, "Toggle lamp");
    toggle->OnClick = [this] { leds[0]->Toggle(); };
    end();
  }

  // These fields are public so that main can reach the file list after the form is created.
  TEdit *titre, *passe;
  TRadioButton *no, *yes;
  TMemo* settings;
  TPopupMenu menu;
  TFileListBox* fichiers;
  TLED* leds[4];
  TAnimation* ani;
  TProgressBar* jauge;
  TNotebook* book;
};

}  // namespace

int main(int argc, char** argv) {
  double seconds = 0;
  // Without --folder, the file list shows the current directory.
  std::string folder = GetCurrentDir();
  for (int i = 1; i < argc; ++i) {
    // A flag with no value after it is ignored, and other arguments are skipped.
    if (!std::strcmp(argv[i], "--seconds") && i + 1 < argc) seconds = std::atof(argv[++i]);
    else if (!std::strcmp(argv[i], "--folder") && i + 1 < argc) folder = argv[++i];
  }
  Application.Title = "Inkforge Wizard";
  auto* form = Application.CreateForm<TDemoForm>();
  // The directory is set after creation, because the form's constructor does not receive the
  // folder.
  form->fichiers->SetDirectory(folder);
  TResolutionFix fix;
  fix.DesignRes = 96;
  form->Show();
  TTimer quit;
  if (seconds > 0) {
    // Seconds become milliseconds; for example, 2.5 gives 2500.
    quit.SetInterval(unsigned(seconds * 1000));
    quit.SetOnTimer([] { Application.Terminate(); });
  }
  // This runs the event loop until Application.Terminate is called or the windows are closed.
  Application.Run();
  return 0;
}
