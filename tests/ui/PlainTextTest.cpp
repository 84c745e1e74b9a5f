// Protects texts shown as they are: "@" (FLTK's symbol mark), "@@", "&" and "%" in labels and
// in every dialog's text, drawn whole (measured on the real display).
#include "ui/PlainText.h"

#include <gtest/gtest.h>

#include <FL/fl_draw.H>

#include "tests/ui/FltkDriver.h"
#include "ui/Application.h"
#include "ui/Controls.h"
#include "ui/Dialogs.h"

namespace {

struct TCase {
  const char* name;
  std::string text, label, buttonLabel;
};
const TCase kCases[] = {
    {"address", "Write to info@example.com before reading?", "Write to info@@example.com before reading?",
     "Write to info@@example.com before reading?"},
    {"leading at", "@->", "@@->", "@@->"},
    {"double at", "a @@ b", "a @@@@ b", "a @@@@ b"},
    {"ampersand", "Tom & Jerry &Co", "Tom & Jerry &Co", "Tom && Jerry &&Co"},
    {"percent", "100% %s %d", "100% %s %d", "100% %s %d"},
    {"plain", "Hello", "Hello", "Hello"},
};

TEST(PlainLabel, EscapesWhatFltkWouldInterpret) {
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(PlainLabel(c.text), c.label);
    EXPECT_EQ(PlainLabel(c.text, true), c.buttonLabel);
  }
}

// The width FLTK gives a label (symbols interpreted) equals that of the bare text (no
// symbols): nothing was cut or turned into a symbol.
int LabelWidth(const std::string& label, bool symbols) {
  fl_font(FL_HELVETICA, 14);
  int w = 0, h = 0;
  fl_measure(label.c_str(), w, h, symbols ? 1 : 0);
  return w;
}

TEST(PlainLabel, LabelsAreDrawnWhole) {
  fltk_test::OpenDisplay();
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(LabelWidth(PlainLabel(c.text), true), LabelWidth(c.text, false));
    TLabel label(0, 0, 100, 20, c.text);
    EXPECT_EQ(label.Caption(), c.text);
    EXPECT_EQ(std::string(label.label()), c.label);
  }
}

TEST(PlainLabel, DialogTextsAreShownAsTheyAre) {
  fltk_test::OpenDisplay();
  SetDialogs(nullptr);
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    bool found = false;
    fltk_test::TLater answer([&] {
      Fl_Window* w = fltk_test::FrontWindow();
      if (!w || !w->label() || std::string(w->label()) != "Caption & @ 100%") return false;
      found = fltk_test::FindByLabel(w, c.label) != nullptr;
      fltk_test::Click(fltk_test::FindByLabel(w, "OK"));
      return true;
    });
    Dialogs().MessageBox("Caption & @ 100%", c.text, TMsgIcon::NoIcon);
    EXPECT_TRUE(found);
  }
}

}  // namespace
