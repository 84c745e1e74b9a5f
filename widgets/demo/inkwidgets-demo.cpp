// inkwidgets-demo: the effect label, the flat bitmap button and the bitmap panel, each in each
// of its states, to look at them (and to take screenshots).
// Usage: inkwidgets-demo [--seconds N]
#include <FL/Fl.H>

#include <cstdlib>
#include <cstring>

#include "ui/Application.h"
#include "ui/Controls.h"
#include "ui/Forms.h"
#include "ui/Timer.h"
#include "widgets/LblEffct.h"
#include "widgets/TransBitmap.h"
#include "widgets/explbtn.h"

namespace {

// TWidgetsForm lays out the whole demo in its constructor; each widget made with new before end()
// is added to the form, since an FLTK group takes new widgets until end() is called.
class TWidgetsForm : public TForm {
public:
  // The form is 800 by 420 pixels; the side panel fills the left column, the effect labels sit at
  // x 170 and 520, and the two button rows are at y 320 and 384.
  TWidgetsForm() : TForm(800, 420, "Inkforge widgets: labels, buttons, panels") {
    color(ToFlColor(clBtnFace));
    // The wizard's side panel: panel look, lowered outer bevel, teal background.
    auto* side = new TTransBitmap(8, 8, 147, 270);
    side->SetLook(loPanel);
    side->SetBevelOuter(bvLowered);
    side->SetBackgroundColor(clTeal);
    side->SetBitmap(LoadBitmapResource("WIZ_PANEL"));
    // 280 puts the caption just under the 270-high panel that starts at y 8.
    Caption(8, 280, "TTransBitmap panel");

    Labels();
    Buttons();
    Panels();
    end();
  }

  // The Tools button keeps a pointer to this menu, so the menu is a member of the form and not a
  // local of Buttons().
  TPopupMenu menu;

private:
  // Caption adds an 11-point label, 440 by 16, below a sample; the pointer is not kept because the
  // form holds the label.
  void Caption(int x, int y, const char* text) {
    auto* l = new TLabel(x, y, 440, 16, text);
    l->labelsize(11);
  }

  // Effect gives every effect label the same 28-point bold italic Times font before the scheme and
  // style, and returns the label so callers can set more on it.
  TLabelEffect* Effect(int x, int y, int w, int h, const char* caption, TColourScheme scheme,
                       TEffectStyle style) {
    auto* l = new TLabelEffect(x, y, w, h, caption);
    l->SetFont(FL_TIMES_BOLD_ITALIC, 28);
    l->SetColourScheme(scheme);
    l->SetEffectStyle(style);
    return l;
  }

  void Labels() {
    auto* gold = Effect(170, 8, 300, 40, "Inkforge Wizard", csGold, esRaised);
    // This runs after Effect has already applied csGold, so the highlight colour is set after the
    // scheme.
    gold->SetColourHighlight(clYellow);
    Caption(170, 46, "raised, gold scheme (the splash)");
    Effect(170, 66, 150, 40, "Sunken", csWindows, esSunken);
    Effect(330, 66, 150, 40, "Shadow", csSteel, esShadow);
    Caption(170, 104, "sunken / shadow, steel scheme");
    Effect(170, 124, 150, 44, "Flying", csText, esFlying);
    auto* button = Effect(330, 124, 150, 44, "Press me", csEmbossed, esRaised);
    button->SetAsButton(true);
    Caption(170, 168, "flying / as a button (embossed)");
    // csCustom leaves highlight direction, depth and shadow colour to the calls that follow.
    auto* custom = Effect(170, 188, 300, 44, "Deep & wide", csCustom, esRaised);
    custom->SetDirectionHighlight(edUpLeft);
    custom->SetDepthHighlight(3);
    custom->SetColourShadow(clNavy);
    custom->SetShowAccelChar(false);
    Caption(170, 232, "custom: highlight up-left, depth 3");

    // Built without Effect so that it gets its own font; the 150 by 230 box is tall and narrow for
    // text turned 90 degrees.
    auto* up = new TLabelEffect(520, 8, 150, 230, "Upwards 90");
    up->SetFont(FL_HELVETICA_BOLD, 22);
    up->SetColourScheme(csSteel);
    up->SetAngle(90);
    up->SetTransparent(false);
    up->SetColor(clWhite);
    Caption(520, 240, "Angle 90, opaque");
  }

  // Icon makes a 64 by 56 button and loads its picture by resource name.
  TExplorerButton* Icon(int x, int y, const char* picture, const char* caption) {
    auto* b = new TExplorerButton(x, y, 64, 56, caption);
    b->SetBitmap(LoadBitmapResource(picture));
    return b;
  }

  void Buttons() {
    Caption(8, 300, "TExplorerButton: icon only, dimmed, hot, pressed, latched, disabled, menu");
    // With boIconOnly the caption is not drawn; TExplorerButton::UpdateIconHint then makes "Launch
    // Explorer" the button's tooltip.
    Icon(8, 320, "BTN_EXPLORE", "Launch Explorer")->SetOptions(boMonoDisplay | boIconOnly | boShowBevel);
    Icon(78, 320, "BTN_EXPLORE", "Explore");
    // MouseEnter only sets the hot flag and repaints, so no pointer is needed to get the hot look.
    Icon(148, 320, "BTN_EXPLORE", "Explore")->MouseEnter();  // as if the pointer were over it
    auto* pressed = Icon(218, 320, "BTN_NEW", "New");
    // MouseEnter sets the hot flag; MouseDown, which requires an active and visible button, adds
    // the pressed flag.
    pressed->MouseEnter();
    pressed->MouseDown();
    auto* latched = Icon(288, 320, "BTN_LAUNCH", "Launch");
    // SetDown does nothing while the group index is 0, so the index must be set first.
    latched->SetGroupIndex(1);
    latched->SetDown(true);
    // SetEnabled(false) deactivates the button and clears its hot and pressed flags.
    Icon(358, 320, "BTN_NEW", "New")->SetEnabled(false);
    auto* drop = Icon(428, 320, "BTN_NEW", "Tools");
    // Both entries have empty actions.
    menu.Add("Open...", [] {});
    menu.Add("Save", [] {});
    // With a drop-down menu, MouseDown pops the menu up and MouseUp fires no OnClick. The popup
    // mark is drawn only with boPopupMark, which this button lacks.
    drop->SetDropDownMenu(&menu);
    // The '&' marks S as the accelerator key; DrawCaption draws it underlined.
    auto* save = new TExplorerButton(8, 384, 130, 26, "&Save the project");
    save->SetOptions(boShowBevel);
    save->MouseEnter();
    auto* ok = new TExplorerButton(148, 384, 62, 26, "&Ok");
    ok->SetOptions(boShowBevel);
    auto* cancel = new TExplorerButton(218, 384, 62, 26, "&Cancel");
    cancel->SetOptions(boShowBevel);
    // A disabled button draws its caption twice: once in highlight colour, offset by one pixel,
    // and once in shadow colour.
    cancel->SetEnabled(false);
  }

  // Three 80 by 80 panels at x 520, 610 and 700 share one row with the explorer buttons.
  void Panels() {
    Caption(520, 300, "TTransBitmap buttons: up, latched, disabled");
    auto* run = new TTransBitmap(520, 320, 80, 80, "Run now the Inkfolio.");
    run->SetBitmap(LoadBitmapResource("BTN_LAUNCH"));
    run->SetCaptionDisplay(cdBitmapBottom);
    run->SetFocus(true);
    auto* latched = new TTransBitmap(610, 320, 80, 80, "Create a new one.");
    latched->SetBitmap(LoadBitmapResource("BTN_NEW"));
    latched->SetCaptionDisplay(cdBitmapBottom);
    latched->SetAllowDown(true);
    latched->SetState(stDown);
    auto* off = new TTransBitmap(700, 320, 80, 80, "Not now");
    off->SetBitmap(LoadBitmapResource("BTN_EXPLORE"));
    off->SetCaptionDisplay(cdBitmapBottom);
    off->SetEnabled(false);
  }
};

}  // namespace

int main(int argc, char** argv) {
  // With seconds left at 0, no timer is set up and the demo runs until it is closed.
  double seconds = 0;
  for (int i = 1; i < argc; ++i)
    if (!std::strcmp(argv[i], "--seconds") && i + 1 < argc) seconds = std::atof(argv[++i]);
  Application.Title = "Inkforge Wizard";
  auto* form = Application.CreateForm<TWidgetsForm>();
  form->Show();
  // quit is declared outside the if so that it lives through Run(); for seconds <= 0 it is never
  // given an interval or a handler.
  TTimer quit;
  if (seconds > 0) {
    // For example, --seconds 2.5 gives an interval of 2500 ms.
    quit.SetInterval(unsigned(seconds * 1000));
    quit.SetOnTimer([] { Application.Terminate(); });
  }
  // When the timer fires, its handler calls Application.Terminate(), which ends Run().
  Application.Run();
  return 0;
}
