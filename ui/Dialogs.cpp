// The FLTK dialogs: message boxes, the Yes/No question, the question over a list, the input
// box and the file dialogs, each a modal window of its own; and the switch to a replacement.
#include "ui/Dialogs.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Browser.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_File_Chooser.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Return_Button.H>
#include <FL/Fl_Window.H>
#include <FL/fl_draw.H>

#include <algorithm>
#include <memory>
#include <vector>

#include "base/FileSystem.h"
#include "base/Paths.h"
#include "ui/Application.h"
#include "ui/Colors.h"
#include "ui/FileFilter.h"
#include "ui/PlainText.h"

namespace {

// Limits the input box field, both its typing limit and the initial value, in bytes.
constexpr int kMaxInputLength = 255;
constexpr int kTextSize = 14;
constexpr int kButtonW = 90, kButtonH = 28, kPad = 14, kIconSize = 36;
constexpr int kListW = 600, kListH = 260;  // the list of a question over a list

struct TIconLook {
  const char* Symbol;
  TColor Colour;
  const char* DefaultCaption;
};

TIconLook LookOf(TMsgIcon icon) {
  switch (icon) {
    case TMsgIcon::Error: return {"X", 0xCC2020, "Erreur"};
    case TMsgIcon::Warning: return {"!", 0xE0A000, "Avertissement"};
    case TMsgIcon::Information: return {"i", 0x2060C0, "Information"};
    case TMsgIcon::Question: return {"?", 0x2060C0, "Confirmation"};
    case TMsgIcon::NoIcon: break;
  }
  // NoIcon has no symbol and no caption, so no icon box is drawn and the caption falls back to the
  // title.
  return {nullptr, 0, nullptr};
}

// The caption shown: the one given, else the icon's own ("Erreur" for the error box), else
// the application's title.
std::string CaptionFor(const std::string& caption, TMsgIcon icon) {
  if (!caption.empty()) return caption;
  const TIconLook look = LookOf(icon);
  if (look.DefaultCaption) return look.DefaultCaption;
  return Application.Title;
}

struct TBoxLayout {
  std::string Caption, Text;
  TMsgIcon Icon = TMsgIcon::NoIcon;
  std::vector<std::string> Buttons;
  int DefaultButton = 0;  // answered by Enter
  int EscapeButton = -1;  // answered by Escape; -1: Escape does nothing
  std::string* Input = nullptr;  // an input field holding *Input, written back on button 0
  const std::vector<std::string>* List = nullptr;  // lines shown in a scrollable list
};

class TBoxWindow : public Fl_Window {
public:
  // Keeps a reference to the layout, which must outlive the window. RunBox's layout argument does.
  TBoxWindow(int w, int h, const TBoxLayout& layout) : Fl_Window(w, h), Layout(layout) {}
  int handle(int event) override {
    // When there is no Escape button, the Escape shortcut is consumed here before Fl_Window's
    // default handling, which would close the window.
    if (event == FL_SHORTCUT && Fl::event_key() == FL_Escape && Layout.EscapeButton < 0)
      return 1;  // swallowed: the box cannot be left by Escape
    return Fl_Window::handle(event);
  }
  const TBoxLayout& Layout;
  int Result = -1;
  bool Done = false;
};

// Ties a button to its box and index. The tags are owned by a vector in RunBox and live until it
// returns.
struct TButtonTag {
  TBoxWindow* Box;
  int Index;
};

void ButtonPressed(Fl_Widget*, void* data) {
  auto* tag = static_cast<TButtonTag*>(data);
  // Recording the index and Done ends RunBox's wait loop.
  tag->Box->Result = tag->Index;
  tag->Box->Done = true;
}

void BoxClosed(Fl_Widget* w, void*) {
  auto* box = static_cast<TBoxWindow*>(w);
  // The window callback runs on Escape or on the close button. Escape is ignored without an Escape
  // button, or answers that button. Closing answers -1.
  if (Fl::event() == FL_SHORTCUT && Fl::event_key() == FL_Escape) {
    if (box->Layout.EscapeButton < 0) return;
    box->Result = box->Layout.EscapeButton;
  } else {
    box->Result = -1;
  }
  box->Done = true;
}

// The text as FLTK draws it: a CR, alone or before an LF, breaks the line as on Windows.
std::string ShownText(const std::string& text) {
  std::string shown;
  for (size_t i = 0; i < text.size(); ++i) {
    // In a CR LF pair the CR is dropped and the LF kept. A lone CR becomes LF, so "a\r\nb\rc"
    // shows as "a\nb\nc".
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    shown += text[i] == '\r' ? '\n' : text[i];
  }
  return shown;
}

int RunBox(const TBoxLayout& layout) {
  // The display must be open before the font metrics used by fl_measure are available.
  fl_open_display();
  fl_font(FL_HELVETICA, kTextSize);
  // The text comes from the caller (often from a user): shown as it is.
  const std::string label = PlainLabel(ShownText(layout.Text));
  int tw = 360, th = 0;
  // fl_measure writes back the width and height the label needs. When that width exceeds 360, the
  // height is measured again with the width set to 360.
  fl_measure(label.c_str(), tw, th);
  // Wrap long texts at 360 pixels; short ones keep their own width.
  if (tw > 360) {
    tw = 360;
    th = 0;
    fl_measure(label.c_str(), tw, th);
  }
  const TIconLook look = LookOf(layout.Icon);
  const int iconW = look.Symbol ? kIconSize + kPad : 0;
  const int inputH = layout.Input ? 26 + kPad / 2 : 0;
  const int listH = layout.List ? kListH + kPad / 2 : 0;
  // Buttons as wide as their longest caption, at least kButtonW.
  int buttonW = kButtonW;
  // E.g. a caption measuring 80 pixels needs 104, which beats the 90 minimum.
  for (const std::string& caption : layout.Buttons) {
    int bw = 0, bh = 0;
    fl_measure(caption.c_str(), bw, bh);
    buttonW = std::max(buttonW, bw + 24);
  }
  // Buttons are 8 pixels apart, e.g. two 90-pixel buttons take 2*98-8 = 188.
  const int buttonsW = int(layout.Buttons.size()) * (buttonW + 8) - 8;
  // The text row is at least as tall as the icon.
  const int textH = std::max(th, look.Symbol ? kIconSize : 0);
  int w = kPad + iconW + std::max(tw, layout.Input ? 300 : 0) + kPad;
  // The widest of content, button row plus pads, 220, and the list with its pads.
  w = std::max({w, buttonsW + 2 * kPad, 220, layout.List ? kListW + 2 * kPad : 0});
  // Rows from top to bottom: pad, text, half pad, input, list, half pad, buttons, pad.
  const int h = kPad + textH + kPad / 2 + inputH + listH + kPad / 2 + kButtonH + kPad;

  // Widgets created with new from here until box.end() become children of the window and are
  // deleted with it.
  TBoxWindow box(w, h, layout);
  box.copy_label(CaptionFor(layout.Caption, layout.Icon).c_str());
  box.callback(BoxClosed);
  if (look.Symbol) {
    auto* icon = new Fl_Box(FL_OVAL_BOX, kPad, kPad, kIconSize, kIconSize, look.Symbol);
    icon->color(ToFlColor(look.Colour));
    icon->labelcolor(FL_WHITE);
    icon->labelfont(FL_HELVETICA_BOLD);
    icon->labelsize(22);
  }
  auto* text = new Fl_Box(kPad + iconW, kPad, w - 2 * kPad - iconW, textH);
  text->copy_label(label.c_str());
  text->labelsize(kTextSize);
  text->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE | FL_ALIGN_WRAP |
              (layout.Input ? FL_ALIGN_TOP : FL_ALIGN_CENTER));
  Fl_Input* input = nullptr;
  if (layout.Input) {
    input = new Fl_Input(kPad + iconW, kPad + textH + kPad / 2, w - 2 * kPad - iconW, 26);
    input->maximum_size(kMaxInputLength);
    input->value(layout.Input->substr(0, kMaxInputLength).c_str());
    input->textsize(kTextSize);
  }
  if (layout.List) {
    auto* list = new Fl_Browser(kPad, kPad + textH + kPad / 2 + inputH, w - 2 * kPad, kListH);
    list->format_char(0);  // the lines are shown as they are, "@" included
    list->textsize(kTextSize - 2);
    for (const std::string& line : *layout.List) list->add(line.c_str());
  }
  std::vector<std::unique_ptr<TButtonTag>> tags;
  int bx = (w - buttonsW) / 2;
  const int by = h - kPad - kButtonH;
  for (size_t i = 0; i < layout.Buttons.size(); ++i) {
    Fl_Button* b;
    // The default button is an Fl_Return_Button, so Enter presses it.
    if (int(i) == layout.DefaultButton)
      b = new Fl_Return_Button(bx, by, buttonW, kButtonH);
    else
      b = new Fl_Button(bx, by, buttonW, kButtonH);
    b->copy_label(layout.Buttons[i].c_str());
    tags.push_back(std::make_unique<TButtonTag>(TButtonTag{&box, int(i)}));
    b->callback(ButtonPressed, tags.back().get());
    // With an input field, the Escape button also gets Escape as its shortcut. Without one, Escape
    // reaches BoxClosed through the window.
    if (int(i) == layout.EscapeButton && layout.Input) b->shortcut(FL_Escape);
    bx += buttonW + 8;
  }
  box.end();
  box.set_modal();
  int sx, sy, sw, sh;
  Fl::screen_work_area(sx, sy, sw, sh);
  // Centred in the screen's work area.
  box.position(sx + (sw - w) / 2, sy + (sh - h) / 2);
  // Once shown, the loop below handles messages until a button or the close callback sets Done, or
  // the window stops being shown.
  box.show();
  if (input) input->take_focus();
  while (!box.Done && box.shown()) TApplication::HandleMessage();
  box.hide();
  // The edited text is written back only when button 0 answered.
  if (input && box.Result == 0) *layout.Input = input->value();
  // -1 when the window went away without an answer.
  return box.Done ? box.Result : -1;
}

class TFltkDialogs : public TDialogs {
public:
  void MessageBox(const std::string& caption, const std::string& text, TMsgIcon icon) override {
    TBoxLayout s;
    s.Caption = caption;
    s.Text = text;
    s.Icon = icon;
    s.Buttons = {"OK"};
    // Escape answers OK.
    s.EscapeButton = 0;
    RunBox(s);
  }

  TAnswer AskYesNo(const std::string& caption, const std::string& text, TMsgIcon icon) override {
    TBoxLayout s;
    s.Caption = caption;
    s.Text = text;
    s.Icon = icon;
    // No Escape button here: Escape does nothing and closing the window gives Closed. The "&"
    // marks each button's shortcut letter.
    s.Buttons = {"&Oui", "&Non"};
    const int r = RunBox(s);
    return r == 0 ? TAnswer::Yes : r == 1 ? TAnswer::No : TAnswer::Closed;
  }

  bool AskOverList(const std::string& caption, const std::string& text,
                   const std::vector<std::string>& lines, const std::string& yes,
                   const std::string& no) override {
    TBoxLayout s;
    s.Caption = caption;
    s.Text = text;
    s.Icon = TMsgIcon::Warning;
    s.Buttons = {yes, no};
    // Enter and Escape both give button 1, so true needs the first button to be clicked.
    s.DefaultButton = 1;  // Enter takes the safe answer
    s.EscapeButton = 1;
    s.List = &lines;
    return RunBox(s) == 0;
  }

  bool InputBox(const std::string& caption, const std::string& prompt,
                std::string& value) override {
    // Edits go to a copy; value changes only when OK answers.
    std::string edited = value;
    TBoxLayout s;
    s.Caption = caption.empty() ? Application.Title : caption;
    s.Text = prompt;
    s.Buttons = {"OK", "Annuler"};
    s.EscapeButton = 1;
    s.Input = &edited;
    if (RunBox(s) != 0) return false;
    value = edited;
    return true;
  }

  bool OpenFile(TFileDialogOptions& options) override { return RunChooser(options, false); }
  bool SaveFile(TFileDialogOptions& options) override { return RunChooser(options, true); }

private:
  bool RunChooser(TFileDialogOptions& o, bool save) {
    fl_open_display();
    std::string name = o.FileName;
    // A wildcard name ("*.exe") only hints at the kind of file: start with no name.
    if (name.find_first_of("*?") != std::string::npos) name.clear();
    std::string dir = o.InitialDir;
    // Without a start directory, the directory part of the given name is used, then the current
    // directory.
    if (dir.empty() && !ExtractFilePath(name).empty()) dir = ExtractFilePath(name);
    if (dir.empty()) dir = GetCurrentDir();
    const std::string filter = FltkFilter(o.Filter);
    const std::string title =
        !o.Title.empty() ? o.Title : save ? "Enregistrer sous" : "Ouvrir";
    // An empty filter shows every file ("*"). CREATE lets a new name be typed when saving.
    Fl_File_Chooser chooser(dir.c_str(), filter.empty() ? "*" : filter.c_str(),
                            save ? Fl_File_Chooser::CREATE : Fl_File_Chooser::SINGLE,
                            title.c_str());
    chooser.preview(0);
    if (!name.empty()) chooser.value(name.c_str());
    while (true) {
      // The chooser is shown again after each warning or refused overwrite, until a name passes
      // every check or the dialog is cancelled.
      chooser.show();
      while (chooser.shown()) TApplication::HandleMessage();
      // Cancelling returns false and leaves o.FileName as it was.
      if (!chooser.value() || chooser.count() == 0) return false;
      // The default extension is added before any check, so the checks see the final name.
      const std::string chosen = ApplyDefaultExt(chooser.value(), o.DefaultExt);
      if (o.FileMustExist && !FileExists(chosen)) {
        MessageBox(title, chosen + "\nFichier introuvable.\nVérifiez le nom du fichier.",
                   TMsgIcon::Warning);
        continue;
      }
      // The path check runs only when the chosen name has a directory part.
      if ((o.PathMustExist || o.FileMustExist) && !ExtractFilePath(chosen).empty() &&
          !DirectoryExists(ExtractFilePath(chosen))) {
        MessageBox(title, chosen + "\nChemin introuvable.\nVérifiez le chemin.",
                   TMsgIcon::Warning);
        continue;
      }
      // Any answer but Yes, closing included, goes back to the chooser.
      if (save && o.OverwritePrompt && FileExists(chosen) &&
          AskYesNo(title, chosen + " existe déjà.\nVoulez-vous le remplacer ?",
                   TMsgIcon::Warning) != TAnswer::Yes)
        continue;
      o.FileName = chosen;
      return true;
    }
  }
};

// Not owned here; its owner keeps it alive while installed.
TDialogs* g_override = nullptr;

}  // namespace

TDialogs& Dialogs() {
  // The FLTK dialogs are built on first use and serve whenever no override is set.
  static TFltkDialogs fltk;
  return g_override ? *g_override : fltk;
}

// Passing nullptr makes Dialogs return the FLTK dialogs again.
void SetDialogs(TDialogs* dialogs) { g_override = dialogs; }
