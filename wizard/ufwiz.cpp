// The wizard window: its widgets laid out at 96 pixels per inch, and the bindings through
// which the pages' logic and the build act on them.
#include "wizard/ufwiz.h"

#include <FL/Fl.H>
#include <FL/Fl_Browser.H>
#include <FL/Fl_Browser_.H>
#include <FL/Fl_Check_Button.H>
#include <FL/Fl_File_Chooser.H>
#include <FL/Fl_Input_.H>

#include "base/Exceptions.h"
#include "base/Paths.h"
#include "platform/FileManager.h"
#include "platform/Process.h"
#include "ui/Application.h"
#include "ui/Dialogs.h"
#include "widgets/Paint.h"
#include "wizard/PageCheck.h"
#include "wizard/ProjectFile.h"

namespace {

constexpr int kTextSize = 11;     // "MS Sans Serif", 11 pixels
constexpr int kHeadingSize = 19;  // "Times New Roman", 19 pixels, bold italic
// Shown in a plain message box when no OnAbout handler is set.
constexpr const char* kAboutText = "Inkforge Wizard version 1.0";
constexpr const char* kChooseFolderTitle = "Select a directory";
// The text of the EUserCanceled raised from ProcessMessages when the application is ending during
// a build.
constexpr const char* kClosedDuringBuild = "The wizard was closed during the build.";

// Where the pages stand in the window, and their width.
constexpr int kPageX = 153, kPageY = 8, kPageW = 281, kPageH = 255;

// Maps the rules' field colour to a widget colour; the final return covers a value outside the
// three named ones and gives the window colour.
TColor ToColor(TFieldColor c) {
  switch (c) {
    case TFieldColor::fcWindow: return clWindow;
    case TFieldColor::fcBtnFace: return clBtnFace;
    case TFieldColor::fcSilver: return clSilver;
  }
  return clWindow;
}

// An edit field of the form as the project rules see it. A value set by the rules (a loaded
// project) is taken whole, beyond the typing limit.
class TEditBinding : public TEditControl {
public:
  // Holds a reference to the edit, so the widget must outlive the binding; here both belong to the
  // same window.
  explicit TEditBinding(TEdit& edit) : FEdit(edit) {}
  std::string Text() const override { return FEdit.Text(); }
  void SetText(const std::string& text) override {
    // Passing the length makes the whole string the value; the redraw repaints it even when no
    // event follows.
    FEdit.value(text.c_str(), int(text.size()));
    FEdit.redraw();
  }
  bool Enabled() const override { return ::Enabled(&FEdit); }
  void SetEnabled(bool enabled) override { ::SetEnabled(&FEdit, enabled); }
  // The last colour set through the binding, not read back from the widget; fcWindow until
  // SetColor is called.
  TFieldColor Color() const override { return FColor; }
  void SetColor(TFieldColor color) override {
    FColor = color;
    FEdit.SetColor(ToColor(color));
  }
  // Only on the screen: FLTK would map a window that is not shown yet.
  void SetFocus() override {
    if (FEdit.visible_r()) FEdit.take_focus();
  }

private:
  TEdit& FEdit;
  TFieldColor FColor = TFieldColor::fcWindow;
};

// A radio button whose state the rules change; its click handler is theirs to run.
class TRadioBinding : public TRadioControl {
public:
  explicit TRadioBinding(TRadioButton& radio) : FRadio(radio) {}
  bool Checked() const override { return FRadio.Checked(); }
  void SetChecked(bool checked) override { FRadio.value(checked ? 1 : 0); }

private:
  TRadioButton& FRadio;
};

// A check box whose state the project rules read and set.
class TCheckBinding : public TCheckControl {
public:
  explicit TCheckBinding(Fl_Check_Button& box) : FBox(box) {}
  // Any non-zero FLTK value counts as checked; setting writes 1 or 0.
  bool Checked() const override { return FBox.value() != 0; }
  void SetChecked(bool checked) override { FBox.value(checked ? 1 : 0); }

private:
  Fl_Check_Button& FBox;
};

// Exposes only whether a widget is enabled; the rules use it for the "..." button beside the
// project file field.
class TEnableBinding : public TEnableControl {
public:
  explicit TEnableBinding(Fl_Widget& widget) : FWidget(widget) {}
  bool Enabled() const override { return ::Enabled(&FWidget); }
  void SetEnabled(bool enabled) override { ::SetEnabled(&FWidget, enabled); }

private:
  Fl_Widget& FWidget;
};

// Shows or hides a widget; the view methods use it for Next, Create and Back.
void SetShown(Fl_Widget* w, bool shown) {
  if (shown)
    w->show();
  else
    w->hide();
}

// Every text of the form in the sans serif at 11 pixels, but the headings.
void ApplyTextFont(Fl_Group& group) {
  // Walks the children depth-first. Headings are recognised by the bold italic serif that
  // heading() gives them, so any other widget with that font keeps its font and size as well.
  for (int i = 0; i < group.children(); ++i) {
    Fl_Widget* w = group.child(i);
    if (w->labelfont() != FL_TIMES_BOLD_ITALIC) {
      w->labelfont(FL_HELVETICA);
      w->labelsize(kTextSize);
    }
    // Inputs and browsers draw their text apart from their label, so their text size is set too.
    if (auto* input = dynamic_cast<Fl_Input_*>(w)) input->textsize(kTextSize);
    if (auto* list = dynamic_cast<Fl_Browser_*>(w)) list->textsize(kTextSize);
    // Groups such as the notebook and its pages are entered, so widgets nested inside them get the
    // font as well.
    if (Fl_Group* g = w->as_group()) ApplyTextFont(*g);
  }
}

}  // namespace

// The interfaces of the project rules over the window's widgets.
class Tfwiz::TBindings {
public:
  // Each binding refers to a widget made by BuildPages, so this must run after it, with every one
  // of these widget pointers set.
  explicit TBindings(Tfwiz& f)
      : cnew(*f.cnew), copen(*f.copen), cnon(*f.cnon), coui(*f.coui), cno(*f.cno), cyes(*f.cyes),
        cnein(*f.cnein), cja(*f.cja), cnone(*f.cnone), couais(*f.couais), tfich(*f.tfich),
        Titre(*f.Titre), prompt(*f.prompt), init(*f.init), rep(*f.rep), passe(*f.passe),
        tmessage(*f.tmessage), fichier(*f.fichier), sousdossiers(*f.sousdossiers), bopen(*f.bopen) {}
  TRadioBinding cnew, copen, cnon, coui, cno, cyes, cnein, cja, cnone, couais;
  TEditBinding tfich, Titre, prompt, init, rep, passe, tmessage, fichier;
  TCheckBinding sousdossiers;
  TEnableBinding bopen;
};

// The order matters: the widgets must exist before the font pass and the bindings, the fields
// before the pages and the builder that take them, and the handlers are bound last, once Pages and
// Builder exist.
Tfwiz::Tfwiz(std::function<std::string()> viewerFileName)
    : TForm(kDesignWidth, kDesignHeight, kCaption) {
  color(ToFlColor(clBtnFace));
  BuildPages();
  end();
  ApplyTextFont(*this);
  size_range(w(), h(), w(), h());  // a fixed size: no maximise box

  FBindings = std::make_unique<TBindings>(*this);
  TBindings& b = *FBindings;
  // Each optional value groups its no radio, its yes radio and its edit field in that order; the
  // default page is given as the list model, not the list widget.
  Fields.reset(new TWizardFields{b.Titre,
                                 {b.cnon, b.coui, b.prompt},
                                 {b.cno, b.cyes, b.init},
                                 b.rep,
                                 FichiersModel,
                                 {b.cnein, b.cja, b.passe},
                                 {b.cnone, b.couais, b.tmessage},
                                 b.fichier,
                                 b.sousdossiers});
  // These fields start disabled, so they start silver as well; after this, the rules' SetColor
  // keeps the binding's colour in step.
  for (TEditBinding* e : {&b.tfich, &b.prompt, &b.init, &b.passe, &b.tmessage})
    e->SetColor(TFieldColor::fcSilver);
  Pages = std::make_unique<TWizardPages>(*this, TProjectChoice{b.cnew, b.copen, b.tfich, b.bopen},
                                         *Fields, Dialogs());
  // The builder reads the settings through this lambda when it needs them, so it sees the fields
  // as they are at build time, not at construction.
  Builder = std::make_unique<TInkfolioBuilder>(
      *this, [this] { return ReadSettings(*Fields); }, std::move(viewerFileName));
  // The copier's messages go through the same dialog service as the pages' messages.
  Builder->copie.Dialogs = &Dialogs();
  // Closing the window during a build ends the program at once: the build stops, its clean-up
  // runs and the unfinished Inkfolio goes.
  Builder->ProcessMessages = [this] {
    Application.ProcessMessages();
    if (!Application.Terminated()) return;
    // The flag must be set before throwing: once the exception leaves, the builder's clean-up
    // decides from it whether to remove the target.
    Builder->RemoveIncompleteTarget = true;
    throw EUserCanceled(kClosedDuringBuild);
  };
  BindHandlers();
}

// Both timers are stopped so that neither can call into the builder after the window is gone.
Tfwiz::~Tfwiz() {
  tic.SetEnabled(false);
  clic.SetEnabled(false);
}

// All positions are design pixels at 96 per inch passed through Scale. Pages are added to the
// notebook in the order of the wp page indices, because each page is closed through its index.
void Tfwiz::BuildPages() {
  auto S = [](int v) { return Scale(v); };
  // A page's heading and its wrapped texts, at design coordinates inside the page.
  auto heading = [&](const char* text) {
    // Each heading is recorded so that FormShow can shrink any that the serif font would cut.
    auto* l = new TLabel(S(kPageX), S(kPageY), S(kPageW), S(28), text);
    l->labelfont(FL_TIMES_BOLD_ITALIC);
    l->labelsize(kHeadingSize);
    FHeadings.push_back(l);
    return l;
  };
  // x indents the text from the page's left edge and narrows it by as much, keeping the right
  // edges aligned: text(149, 20, ..., 48) starts at 153 + 48 = 201 design pixels and is 281 - 48 =
  // 233 wide, beside a 40-pixel icon button.
  auto text = [&](int y, int h, const char* caption, int x = 0) {
    auto* l = new TLabel(S(kPageX + x), S(kPageY + y), S(kPageW - x), S(h), caption);
    l->SetWordWrap(true);
    return l;
  };
  auto radio = [&](int y, const char* caption) {
    return new TRadioButton(S(kPageX), S(kPageY + y), S(kPageW), S(18), caption);
  };
  // w is the right end measured from the page's left edge, so the field spans x to w: edit(186,
  // 16, kPageW - 30) starts at 169 and is 235 wide, ending at 404, four pixels before the 26-wide
  // "..." button at 408.
  auto edit = [&](int y, int x = 0, int w = kPageW) {
    return new TEdit(S(kPageX + x), S(kPageY + y), S(w - x), S(21));
  };
  auto iconButton = [&](int y, const char* picture, const char* hint) {
    auto* b = new TExplorerButton(S(kPageX), S(kPageY + y), S(40), S(40), hint);
    b->SetBitmap(LoadBitmapResource(picture));
    b->SetOptions(boIconOnly | boShowBevel);
    return b;
  };
  // An optional value: its "no" and "yes" choices and the edit field under them.
  auto optional = [&](int y, const char* no, const char* yes, TRadioButton*& rno,
                      TRadioButton*& ryes, TEdit*& field) {
    rno = radio(y, no);
    ryes = radio(y + 22, yes);
    field = edit(y + 46, 16);
    TRadioButton::Pair(*rno, *ryes);
    rno->value(1);
    SetEnabled(field, false);
  };
  // A page of an optional value: its heading, its explanation and the choice.
  auto optionalPage = [&](int index, const char* name, const char* title, const char* explanation,
                          const char* no, const char* yes, TRadioButton*& rno, TRadioButton*& ryes,
                          TEdit*& field) {
    // The page is added, filled and closed by index, so index must be the position this page takes
    // in the notebook.
    page->AddPage(name);
    heading(title);
    text(34, 56, explanation);
    optional(100, no, yes, rno, ryes, field);
    page->Page(index)->end();
  };

  panel = new TTransBitmap(S(8), S(8), S(137), S(255));
  panel->SetLook(loPanel);
  panel->SetBevelOuter(bvLowered);
  panel->SetBackgroundColor(clTeal);
  panel->SetBitmap(LoadBitmapResource("WIZ_PANEL"));

  // The notebook covers the page area; the widgets made after each AddPage go into that page until
  // its end().
  page = new TNotebook(S(kPageX), S(kPageY), S(kPageW), S(kPageH));

  page->AddPage("Welcome");
  heading("Welcome to Inkforge Wizard");
  text(34, 30, "This wizard will help you create an Inkfolio with all your pages, images, sounds and files.");
  text(70, 60, "First, you need to create a project to store all informations about the Inkfolio. "
               "If you have already do this, select open existing one ; otherwise, click Next.");
  cnew = radio(140, "Create a new project.");
  copen = radio(162, "Open existing project.");
  TRadioButton::Pair(*cnew, *copen);
  // A new project is the default, so the project file field and its button start disabled.
  cnew->value(1);
  tfich = edit(186, 16, kPageW - 30);
  bopen = new TButton(S(kPageX + kPageW - 26), S(kPageY + 186), S(26), S(21), "...");
  SetEnabled(tfich, false);
  SetEnabled(bopen, false);
  page->Page(wpWelcome)->end();

  page->AddPage("Title");
  heading("Executable title");
  text(34, 40, "Type the title of the Inkfolio in the following textbox. This title will appear "
               "on the dialog boxes.");
  Titre = edit(80);
  Titre->SetMaxLength(50);
  page->Page(wpTitle)->end();

  optionalPage(wpPrompt, "Prompt", "Confirmation prompt",
               "The Inkfolio can ask the user to confirm a question before the pages are shown. "
               "If you want that, select the prompt choice and type the question; otherwise, "
               "click Next.",
               "No prompt.", "Prompt user with :", cnon, coui, prompt);
  optionalPage(wpInitText, "Initialization", "Initialization text",
               "The Inkfolio can show a short text of yours while it initializes the pages. If "
               "you want that, select the choice below and type the text; otherwise, click Next.",
               "Do not display a short text.", "Display the following text :", cno, cyes, init);
  // optionalPage makes the field, so its typing limit is set afterwards.
  init->SetMaxLength(70);

  page->AddPage("Files");
  heading("Inkfolio files");
  text(34, 56, "Please select the path with the files that you want to include in the executable "
               "(these files will be compressed with ZIP technology).");
  rep = edit(96, 0, kPageW - 30);
  bs = new TButton(S(kPageX + kPageW - 26), S(kPageY + 96), S(26), S(21), "...");
  bs->tooltip("Browse directory");
  bexplore = iconButton(136, "BTN_EXPLORE", "Launch Explorer");
  text(149, 20, "Open the folder in the file manager.", 48);
  sousdossiers = new Fl_Check_Button(S(kPageX), S(kPageY + 180), S(kPageW), S(18),
                                     "Include the files of the sub-folders");
  page->Page(wpFolder)->end();

  page->AddPage("Default page");
  heading("Default page");
  text(34, 30, "Please select in the following list the default page to show when running the "
               "web browser.");
  fichiers = new TFileListBox(S(kPageX), S(kPageY + 70), S(kPageW), S(180));
  // Only HTML files are listed as candidates for the default page; BindHandlers gives the list
  // model this same mask.
  fichiers->SetMask("*.htm;*.html");
  page->Page(wpDefaultPage)->end();

  optionalPage(wpPassword, "Password", "Password protection",
               "You can protect the pages with a password: the user must type it before the "
               "pages are shown. If you want that, select the choice below and type the "
               "password; otherwise, click Next.",
               "No password protection", "Ask user for this password :", cnein, cja, passe);
  optionalPage(wpMessage, "Message", "Finished message",
               "The Inkfolio can show a message of yours when the user closes the web browser. "
               "If you want that, select the choice below and type the message; otherwise, "
               "click Next.",
               "Do not display a message.", "Display the following message :", cnone, couais,
               tmessage);

  page->AddPage("Target");
  heading("Inkfolio name");
  text(34, 40, "Enter now the target path and filename for the Inkfolio. This is the file that "
               "will get executed by the user.");
  fichier = edit(80, 0, kPageW - 30);
  bse = new TButton(S(kPageX + kPageW - 26), S(kPageY + 80), S(26), S(21), "...");
  text(130, 40, "You can save your settings in a project file. if you want to do that, click on "
                "the following button :");
  bsave = new TButton(S(kPageX), S(kPageY + 172), S(120), S(25), "&Save the project");
  page->Page(wpTarget)->end();

  page->AddPage("Summary");
  heading("Create Inkfolio");
  text(34, 16, "You are now ready to create your Inkfolio. ");
  text(50, 44, "Review the settings below: click Back to change them, or Create to build the "
               "Inkfolio with them.");
  text(94, 16, "Current project settings :");
  // The summary is read-only and wraps; its lines come through SetReport, and its right-click menu
  // gets its "Save as ..." item in BindHandlers.
  settings = new TMemo(S(kPageX), S(kPageY + 112), S(kPageW), S(143));
  settings->SetColor(clSilver);
  settings->ReadOnly = true;
  settings->WordWrap = true;
  settings->PopupMenu = &mpop;
  page->Page(wpSummary)->end();

  page->AddPage("Progress");
  anim = new TAnimation(S(kPageX), S(kPageY + 4), S(kPageW), S(70));
  anim->SetCenter(true);
  anim->SetTransparent(true);
  anim->SetContinuous(true);
  anim->Clip().SetResName("BUILD_CLIP");
  text(92, 16, "Compressing the data files :", 18);
  LED1 = new TLED(S(kPageX), S(kPageY + 93));
  Gauge = new TProgressBar(S(kPageX), S(kPageY + 112), S(kPageW), S(16));
  Gauge->SetRange(0, 100);
  text(146, 16, "Compiling the Inkfolio :", 18);
  LED2 = new TLED(S(kPageX), S(kPageY + 147));
  jauge = new TProgressBar(S(kPageX), S(kPageY + 166), S(kPageW), S(16));
  // jauge counts the compile steps, 0 to 3, while Gauge above runs in percent.
  jauge->SetRange(0, 3);
  text(200, 16, "Inkfolio created.", 18);
  LED3 = new TLED(S(kPageX), S(kPageY + 201));
  // The first two lamps are green and the last one yellow; ToggleLamp flips them during the build.
  LED1->SetColor(lcGreen);
  LED2->SetColor(lcGreen);
  LED3->SetColor(lcYellow);
  page->Page(wpProgress)->end();

  page->AddPage("Done");
  heading("Inkfolio created");
  text(34, 40, "Your Inkfolio is now ready to be executed. Please select now between the "
               "following options :");
  benvoi = iconButton(90, "BTN_LAUNCH", "Launch Inkfolio.");
  text(103, 20, "Run now the Inkfolio.", 48);
  bnew = iconButton(144, "BTN_NEW", "Create a new one.");
  text(157, 20, "Create a new Inkfolio.", 48);
  // The warnings list stays hidden until Warn adds its first line.
  avis = new Fl_Browser(S(kPageX), S(kPageY + 185), S(kPageW), S(kPageH - 190));
  avis->format_char(0);  // file names are shown as they are
  avis->hide();
  page->Page(wpDone)->end();
  page->end();

  auto* line = new Fl_Box(FL_ENGRAVED_FRAME, S(8), S(270), S(426), S(2), nullptr);
  (void)line;
  babout = new TButton(S(8), S(280), S(75), S(25), "&About");
  bprec = new TButton(S(190), S(280), S(75), S(25), "< &Back");
  // Next and Create occupy the same spot; only one is meant to show at a time, so Create starts
  // hidden.
  Button1 = new TButton(S(265), S(280), S(75), S(25), "&Next >");
  bcreate = new TButton(S(265), S(280), S(75), S(25), "C&reate");
  bannul = new TButton(S(359), S(280), S(75), S(25), "&Cancel");
  // Back starts disabled, since the first page has nothing before it.
  SetEnabled(bprec, false);
  bcreate->hide();

  tic.SetEnabled(false);
  // Intervals in milliseconds; both timers drive the builder, and their handlers are set in
  // BindHandlers.
  tic.SetInterval(100);
  clic.SetEnabled(false);
  clic.SetInterval(200);
}

// The handlers capture the object held by Pages by reference; it is owned by this window, like the
// widgets whose callbacks use it.
void Tfwiz::BindHandlers() {
  TWizardPages& p = *Pages;
  TWizardFields& f = *Fields;
  babout->OnClick = [&p] { p.baboutClick(); };
  bprec->OnClick = [&p] { p.bprecClick(); };
  Button1->OnClick = [&p] { p.Button1Click(); };
  bcreate->OnClick = [this] {
    const ProjectSettings settings = ReadSettings(*Fields);
    // The settings are read fresh at each click, and the build starts only when ConfirmPageCheck
    // on the chosen folder returns true.
    if (ConfirmPageCheck(settings.PageFolder, settings.SubFolders, Dialogs())) Builder->bcreateClick();
  };
  bannul->OnClick = [&p] { p.bannulClick(); };
  cnew->OnClick = [&p] { p.cnewClick(); };
  copen->OnClick = [&p] { p.copenClick(); };
  for (auto [no, yes, choice] : {std::tuple{cnon, coui, &f.Prompt}, std::tuple{cno, cyes, &f.InitText},
                                 std::tuple{cnein, cja, &f.AccessPassword},
                                 std::tuple{cnone, couais, &f.FinishedMessage}}) {
    // choice is copied into an init-capture because a structured binding cannot be captured
    // directly before C++20; it points at the matching member of Fields.
    no->OnClick = [&p, choice = choice] { p.NoClick(*choice); };
    yes->OnClick = [&p, choice = choice] { p.YesClick(*choice); };
  }
  bopen->OnClick = [&p] { p.bopenClick(); };
  bs->OnClick = [&p] { p.bsClick(); };
  bexplore->OnClick = [&p] { p.bexploreClick(); };
  bse->OnClick = [&p] { p.bseClick(); };
  bsave->OnClick = [&p] { p.bsaveClick(); };
  // The summary's menu saves the project under a new name through the pages' bssClick.
  mpop.Add("Save as ...", [&p] { p.bssClick(); });
  benvoi->OnClick = [this] { Builder->benvoiClick(); };
  bnew->OnClick = [this] { Builder->bnewClick(); };

  // The page list shows the model's entries; a click selects in the model.
  FichiersModel.SetMask(fichiers->Mask());
  FichiersModel.OnChange = [this] {
    // Only what differs is pushed to the list, so a change that the list already shows is not set
    // on it again.
    if (fichiers->Items() != FichiersModel.Items()) fichiers->SetItems(FichiersModel.Items());
    if (fichiers->ItemIndex() != FichiersModel.ItemIndex()) fichiers->SetItemIndex(FichiersModel.ItemIndex());
  };
  // A click in the list goes to the model, whose OnChange then finds nothing to push back.
  fichiers->OnChange = [this] { FichiersModel.SetItemIndex(fichiers->ItemIndex()); };

  // An EUserCanceled from a build step is dropped only when the application is ending, the case
  // ProcessMessages raises when the window is closed; any other cancel propagates.
  tic.SetOnTimer([this] {
    try {
      Builder->ticTimer();
    } catch (const EUserCanceled&) {
      if (!Application.Terminated()) throw;
    }
  });
  clic.SetOnTimer([this] { Builder->clicTimer(); });
  OnShow = [this] { FormShow(); };
}

// Enter that the focused widget leaves unused (or pressed while no widget has the focus)
// presses the default button, Next, while it shows; FLTK would otherwise move the focus on.
int Tfwiz::handle(int event) {
  // visible_r and active_r keep Enter from reaching Next while it is hidden with Create in its
  // place, or disabled; Enter then goes to the form's usual handling.
  if ((event == FL_KEYBOARD || event == FL_SHORTCUT) && (Fl::event_key() == FL_Enter || Fl::event_key() == FL_KP_Enter) &&
      Button1->visible_r() && Button1->active_r()) {
    Button1->do_callback();
    return 1;
  }
  return TForm::handle(event);
}

void Tfwiz::FormShow() {
  const int ppi = Application.ScreenPPI();
  // Scaled from the 96 ppi design with integer division: at 120 ppi, a 400-pixel design width
  // becomes 400 * 120 / 96 = 500; the size range then pins the window to that size.
  const int width = kDesignWidth * ppi / 96, height = kDesignHeight * ppi / 96;
  size_range(width, height, width, height);
  size(width, height);
  res.DesignRes = 96;
  res.ApplyFix(*this);
  // The desktop's serif may be wider than the one the pages were laid out with: a heading
  // that would be cut gets a smaller size.
  for (TLabel* l : FHeadings) l->FitCaption(kTextSize);
  // The pages' own show logic runs after the window has its final size and the headings their
  // fitted fonts.
  Pages->FormShow();
}

// --- TWizardView

void Tfwiz::SetPageIndex(int index) { page->SetPageIndex(index); }
void Tfwiz::SetBackEnabled(bool enabled) { ::SetEnabled(bprec, enabled); }
void Tfwiz::SetNextVisible(bool visible) { SetShown(Button1, visible); }
void Tfwiz::SetCreateVisible(bool visible) { SetShown(bcreate, visible); }
void Tfwiz::SetReport(const TStringList& lines) { settings->SetLines(lines.Lines()); }
// The summary as the memo currently wraps it, which depends on the memo's width.
std::vector<std::string> Tfwiz::WrappedReport() const { return settings->WrappedLines(); }

// An OnChooseFolder handler replaces FLTK's directory chooser; fl_dir_chooser returns null on
// cancel, and folder is then left unchanged.
bool Tfwiz::ChooseFolder(std::string& folder) {
  if (OnChooseFolder) return OnChooseFolder(folder);
  const char* chosen = fl_dir_chooser(kChooseFolderTitle, folder.c_str(), 0);
  if (!chosen) return false;
  folder = chosen;
  return true;
}

// Without an OnAbout handler, only a message with the version text is shown.
void Tfwiz::ShowAbout() {
  if (OnAbout)
    OnAbout();
  else
    ShowWizardMessage(Dialogs(), kAboutText);
}

void Tfwiz::OpenFolder(const std::string& folder) { OpenFolderInFileManager(folder); }
void Tfwiz::Terminate() { Application.Terminate(); }

// --- TBuildView

void Tfwiz::SetCreateEnabled(bool enabled) { ::SetEnabled(bcreate, enabled); }
void Tfwiz::SetCancelEnabled(bool enabled) { ::SetEnabled(bannul, enabled); }
void Tfwiz::SetCancelCaption(const std::string& caption) { bannul->SetCaption(caption); }
void Tfwiz::SetBackVisible(bool visible) { SetShown(bprec, visible); }
void Tfwiz::ShowPage(int index) { Pages->ShowPage(index); }

// Every warning is appended; the list becomes visible with the first one and stays shown.
void Tfwiz::Warn(const std::string& text) {
  avis->add(text.c_str());
  avis->show();
}

// Any timer value other than tic selects clic.
void Tfwiz::SetTimer(TBuildTimer timer, bool enabled) {
  (timer == TBuildTimer::tic ? tic : clic).SetEnabled(enabled);
}

void Tfwiz::SetAnimationPlaying(bool playing) { anim->SetPlaying(playing); }

// The lamp values are 1 to 3, mapped to LED1 to LED3 by subtracting one.
void Tfwiz::ToggleLamp(TBuildLamp lamp) {
  TLED* const lamps[] = {LED1, LED2, LED3};
  lamps[int(lamp) - 1]->Toggle();
}

void Tfwiz::SetGauge(int percent) { Gauge->SetPosition(percent); }
void Tfwiz::SetJauge(int step) { jauge->SetPosition(step); }

// The Inkfolio is started by its full path: a bare name would be looked for in $PATH.
void Tfwiz::StartProgram(const std::string& path) { StartProcess(ExpandFileName(path), {}); }

// The window releases itself before firing OnNewWizard, the hook through which "Create a new one."
// leads to a fresh wizard window.
void Tfwiz::ReleaseWizard() {
  Release();
  FireEvent(OnNewWizard);
}
