// The flat bitmap button: a windowless button with a picture and a caption, flat and dimmed
// while the pointer is elsewhere, outlined while it is over it, sunken while pressed; buttons
// latch in groups and can open a drop-down menu. Its shaded picture is kept with the form as
// the binary property "IBitmap".
#pragma once
#include <FL/Fl_Widget.H>

#include <functional>
#include <string>

#include "base/Components.h"
#include "ui/Events.h"
#include "widgets/Paint.h"

class TPopupMenu;

enum TExplorerButtonLayout { blBitmapTop, blBitmapBottom, blBitmapLeft, blBitmapRight };
enum TExplorerButtonOption : unsigned {
  boMonoDisplay = 1,
  boIconOnly = 2,
  boPopupMark = 4,
  boShowBevel = 8,
};
using TExplorerButtonOptions = unsigned;  // a set of TExplorerButtonOption bits
enum TBevelStyle { bsLowered, bsRaised };
enum TShadingType { stLight, stMedium, stDark };

// The button's pictures and geometry, computed without a display.
namespace explorerbutton {

constexpr int kPopupMarkWidth = 10;  // added to the picture's width for the drop-down mark
constexpr int kGap = 2;              // between picture and caption
constexpr int kPatternSize = 8;

// The shaded copy: the top-left pixel's colour is transparent and stays; every other pixel
// becomes white, button highlight, button shadow or black by the sum of its red, green and
// blue. A pixel whose shade equals the transparent colour is moved one step off it, so that
// the shading never punches holes into the picture.
TBitmapImage Shade(const TBitmapImage& picture, TShadingType type);

// The caption as a hint: each single "&" removed, "&&" turned into "&".
std::string StripAccelerators(const std::string& caption);

// The 8 × 8 pattern of a latched button: button face, with button highlight where the column
// and the row have the same parity. Made on first use and shared; Release drops it.
const TBitmapImage& DownPattern();
bool DownPatternMade();
void ReleaseDownPattern();

struct TSize {
  int Width = 0, Height = 0;
};
// The size of a caption drawn in a box `width` wide, broken into lines at spaces when
// wordWrap is set (accelerator marks do not count).
using TCaptionMeasure = std::function<TSize(const std::string& caption, int width, bool wordWrap)>;

struct TLayoutInput {
  int Width = 0, Height = 0;
  int PictureWidth = 0, PictureHeight = 0;  // 0 × 0: no picture
  bool PopupMark = false;                   // boPopupMark with a drop-down menu
  std::string Caption;                      // empty when no caption is drawn
  TAlignment Alignment = taCenter;
  TExplorerButtonLayout Layout = blBitmapTop;
  bool WordWrap = false;
};
struct TLayout {
  TPoint Picture;      // top-left of the picture (the mark follows it on the right)
  TRect Caption;       // the caption's box
};
TLayout ComputeLayout(const TLayoutInput& in, const TCaptionMeasure& measure);

// The text cut at its end, with an ellipsis ("…"), so that it fits `width`; unchanged when it
// fits. Whole UTF-8 characters are dropped.
std::string EndEllipsis(const std::string& text, int width,
                        const std::function<int(const std::string&)>& measure);

// Where the drop-down mark's rows of 7, 5, 3 and 1 pixels start, right of a picture at p.
TPoint PopupMarkAt(TPoint picture, int pictureWidth, int pictureHeight);

}  // namespace explorerbutton

class TExplorerButton : public Fl_Widget, public TComponent {
public:
  static constexpr int kNewWidth = 50, kNewHeight = 40;
  // The owner, when given, also owns the button as a component (it is then destroyed with
  // whichever of its parent group and its owner goes first).
  TExplorerButton(int x, int y, int w = kNewWidth, int h = kNewHeight, const char* caption = nullptr,
                  TComponent* owner = nullptr);
  ~TExplorerButton() override;
  std::string ClassName() const override { return "TExplorerButton"; }

  TAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TAlignment a) { if (Store(FAlignment, a)) Changed(); }
  bool AllowAllUp() const { return FAllowAllUp; }
  // Copied to every other button of the same parent and group.
  void SetAllowAllUp(bool allow);
  TBevelStyle BevelStyle() const { return FBevelStyle; }
  void SetBevelStyle(TBevelStyle style) { if (Store(FBevelStyle, style)) Changed(); }
  const TBitmapImage& Bitmap() const { return FBitmap; }
  // Rebuilds the shaded copy while NoFocusBitmap is empty.
  void SetBitmap(const TBitmapImage& picture);
  const TBitmapImage& NoFocusBitmap() const { return FNoFocusBitmap; }
  void SetNoFocusBitmap(const TBitmapImage& picture);
  const TBitmapImage& DisabledBitmap() const { return FDisabledBitmap; }
  void SetDisabledBitmap(const TBitmapImage& picture);
  const TBitmapImage& ShadedBitmap() const { return FShaded; }
  std::string Caption() const { return label() ? label() : ""; }
  void SetCaption(const std::string& caption);
  int GroupIndex() const { return FGroupIndex; }
  // 0 raises a down button.
  void SetGroupIndex(int index);
  bool Down() const { return FDown; }
  // Changes only in a group; True raises the other buttons of the group.
  void SetDown(bool down);
  TPopupMenu* DropDownMenu() const { return FDropDownMenu; }
  void SetDropDownMenu(TPopupMenu* menu) { if (Store(FDropDownMenu, menu)) Changed(); }
  bool Enabled() const { return active() != 0; }
  // Also clears hot and pressed, and Down outside a group (so do activate and deactivate).
  void SetEnabled(bool enabled);
  TExplorerButtonLayout Layout() const { return FLayout; }
  void SetLayout(TExplorerButtonLayout layout) { if (Store(FLayout, layout)) Changed(); }
  TExplorerButtonOptions Options() const { return FOptions; }
  // boIconOnly hides the caption and tells it as the hint instead.
  void SetOptions(TExplorerButtonOptions options);
  TShadingType ShadingType() const { return FShadingType; }
  void SetShadingType(TShadingType type);  // rebuilds the shaded copy
  bool ShowDownPattern() const { return FShowDownPattern; }
  void SetShowDownPattern(bool show) { if (Store(FShowDownPattern, show)) Changed(); }
  TColor UnselectedFontColor() const { return FUnselectedFontColor; }
  void SetUnselectedFontColor(TColor c) { if (Store(FUnselectedFontColor, c)) Changed(); }
  bool WordWrap() const { return FWordWrap; }
  void SetWordWrap(bool wrap) { if (Store(FWordWrap, wrap)) Changed(); }
  TColor FontColor() const { return FFontColor; }
  void SetFontColor(TColor c) { if (Store(FFontColor, c)) Changed(); }

  // The hint shows as a tooltip while ShowHint is set.
  const std::string& Hint() const { return FHint; }
  void SetHint(const std::string& hint);
  bool ShowHint() const { return FShowHint; }
  void SetShowHint(bool show);
  // Shown on a right click (then the button forgets its press).
  TPopupMenu* PopupMenu = nullptr;

  bool Hot() const { return FHot; }
  bool Pressed() const { return FPressed; }

  TNotifyEvent OnClick;
  TNotifyEvent OnEnter, OnExit;  // the pointer enters and leaves

  // The mouse as the button sees it. `inside`: the pointer is over the button then.
  void MouseEnter();
  void MouseLeave();
  void MouseDown();  // left button; opens the drop-down menu when there is one
  void MouseMove(bool inside);
  void MouseUp(bool inside);
  void RightMouseUp();  // shows PopupMenu, then forgets the press
  // The caption's accelerator key: a press and a release where the pointer is.
  void AcceleratorKey();

  explorerbutton::TLayout CurrentLayout() const;

  void GetPropertyInfo(TPropList& props) const override;
  void DefineProperties(TFiler& filer) override;

  void draw() override;
  int handle(int event) override;

private:
  void Changed();
  void UpdateShade();
  void UpdateIconHint(const std::string& oldCaption, TExplorerButtonOptions oldOptions);
  void ForEachInGroup(const std::function<void(TExplorerButton&)>& f);
  bool PointerInside() const;
  void ForgetPress(bool inside);
  void DrawCaption(const TRect& r, TColor colour, int dx, int dy);

  TAlignment FAlignment = taCenter;
  bool FAllowAllUp = false;
  TBevelStyle FBevelStyle = bsRaised;
  TBitmapImage FBitmap, FNoFocusBitmap, FDisabledBitmap, FShaded;
  int FGroupIndex = 0;
  bool FDown = false;
  TPopupMenu* FDropDownMenu = nullptr;
  TExplorerButtonLayout FLayout = blBitmapTop;
  TExplorerButtonOptions FOptions = boMonoDisplay | boPopupMark | boShowBevel;
  TShadingType FShadingType = stMedium;
  bool FShowDownPattern = true;
  TColor FUnselectedFontColor = clWindowText;
  bool FWordWrap = false;
  TColor FFontColor = clWindowText;
  std::string FHint;
  bool FShowHint = false;
  bool FHot = false, FPressed = false;
};
