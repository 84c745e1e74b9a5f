// The bitmap panel: a panel or button that draws a picture whose transparent colour (its
// bottom-left pixel) is replaced by a background colour, with an optional wrapped caption.
#pragma once
#include <FL/Fl_Widget.H>

#include <string>
#include <vector>

#include "ui/Events.h"
#include "ui/WrapText.h"
#include "widgets/Paint.h"

enum TBitmapDisplay {
  bdTopLeft, bdTopCenter, bdTopRight,
  bdMiddleLeft, bdMiddleCenter, bdMiddleRight,
  bdBottomLeft, bdBottomCenter, bdBottomRight,
};
enum TBitmapNumber { bn1, bn2, bn3 };
enum TPanelBevel { bvNone, bvLowered, bvRaised };
enum TBorderStyle { bsNone, bsSingle };
// The caption beside the picture (cdBitmapLeft: left of it), or at an anchor of the area.
enum TCaptionDisplay {
  cdBitmapLeft, cdBitmapRight, cdBitmapTop, cdBitmapBottom,
  cdTopLeft, cdTopCenter, cdTopRight,
  cdMiddleLeft, cdMiddleCenter, cdMiddleRight,
  cdBottomLeft, cdBottomCenter, cdBottomRight,
};
enum TTransLook { loButton, loPanel, loClickablePanel };
enum TTransState { stUp, stDown, stDisabled };

// The panel's geometry, computed without a display.
namespace transbitmap {

struct TFrame {
  int Width = 0, Height = 0;  // of the whole control
  TTransLook Look = loButton;
  bool Focus = false;
  int FocusWidth = 2;
  TPanelBevel BevelInner = bvNone, BevelOuter = bvRaised;
  int BevelWidth = 1, BorderWidth = 0;
  TBorderStyle BorderStyle = bsNone;
  bool Down = false;
};
// The client area (inside a single border) less the focus width, and in the panel looks less
// each present bevel and the border, in the button look less 2 pixels and then one pixel
// larger to the right and bottom while down, to the left and top while up.
TRect InnerRect(const TFrame& f);

// Which of the bitmap's equal images is shown: 0, 1 or 2, or -1 for the whole bitmap (the
// panel looks).
int ImageIndex(TTransLook look, TTransState state, TBitmapNumber number);

// The caption broken at spaces into lines at most `width` wide, at most maxLines of them;
// a line cut short ends with the ellipsis "…".
std::vector<std::string> WrapCaption(const std::string& caption, int width, int maxLines,
                                     const TTextMeasure& measure);

struct TPlacement {
  TRect Picture;  // where the image goes (its own size, or the stretched area)
  TPoint Caption; // top-left of the caption block
};
// Places a picture of w × h and a caption block of cw × ch inside `inner`.
TPlacement Place(const TRect& inner, int w, int h, int cw, int ch, TBitmapDisplay display,
                 TCaptionDisplay caption, bool stretch);

}  // namespace transbitmap

class TTransBitmap : public Fl_Widget {
public:
  static constexpr int kNewSize = 123;
  TTransBitmap(int x, int y, int w = kNewSize, int h = kNewSize, const char* caption = nullptr);

  bool AllowDown() const { return FAllowDown; }
  void SetAllowDown(bool allow);  // clearing it raises a down control
  bool AutoSize() const { return FAutoSize; }
  void SetAutoSize(bool autoSize) { if (Store(FAutoSize, autoSize)) Changed(); }
  TColor BackgroundColor() const { return FBackgroundColor; }
  void SetBackgroundColor(TColor c) { if (Store(FBackgroundColor, c)) Changed(); }
  const TBitmapImage& Bitmap() const { return FBitmap; }
  void SetBitmap(const TBitmapImage& picture);
  TBitmapDisplay BitmapDisplay() const { return FBitmapDisplay; }
  void SetBitmapDisplay(TBitmapDisplay d) { if (Store(FBitmapDisplay, d)) Changed(); }
  TBitmapNumber BitmapNumber() const { return FBitmapNumber; }
  void SetBitmapNumber(TBitmapNumber n) { if (Store(FBitmapNumber, n)) Changed(); }
  TPanelBevel BevelInner() const { return FFrame.BevelInner; }
  void SetBevelInner(TPanelBevel b) { if (Store(FFrame.BevelInner, b)) Changed(); }
  TPanelBevel BevelOuter() const { return FFrame.BevelOuter; }
  void SetBevelOuter(TPanelBevel b) { if (Store(FFrame.BevelOuter, b)) Changed(); }
  int BevelWidth() const { return FFrame.BevelWidth; }
  void SetBevelWidth(int width);
  int BorderWidth() const { return FFrame.BorderWidth; }
  void SetBorderWidth(int width);
  TBorderStyle BorderStyle() const { return FFrame.BorderStyle; }
  void SetBorderStyle(TBorderStyle style) { if (Store(FFrame.BorderStyle, style)) Changed(); }
  std::string Caption() const { return label() ? label() : ""; }
  void SetCaption(const std::string& caption);
  TCaptionDisplay CaptionDisplay() const { return FCaptionDisplay; }
  void SetCaptionDisplay(TCaptionDisplay d) { if (Store(FCaptionDisplay, d)) Changed(); }
  int CaptionNbLines() const { return FCaptionNbLines; }
  void SetCaptionNbLines(int lines);  // at least 1
  bool Focus() const { return FFrame.Focus; }
  void SetFocus(bool focus) { if (Store(FFrame.Focus, focus)) Changed(); }
  TColor FocusColor() const { return FFocusColor; }
  void SetFocusColor(TColor c) { if (Store(FFocusColor, c)) Changed(); }
  int FocusWidth() const { return FFrame.FocusWidth; }
  void SetFocusWidth(int width);
  TTransLook Look() const { return FFrame.Look; }
  void SetLook(TTransLook look);
  TTransState State() const { return FState; }
  // stDown is refused (turned into stUp) unless AllowDown is set and the look is not loPanel.
  void SetState(TTransState state);
  bool Stretch() const { return FStretch; }
  void SetStretch(bool stretch) { if (Store(FStretch, stretch)) Changed(); }
  bool Enabled() const { return active() != 0; }
  void SetEnabled(bool enabled);
  TColor FontColor() const { return FFontColor; }
  void SetFontColor(TColor c) { if (Store(FFontColor, c)) Changed(); }

  TNotifyEvent OnClick, OnDblClick, OnMouseDown, OnMouseUp;

  // What the panel computes from its properties.
  TRect InnerRect() const;
  int ImageWidth() const;  // the bitmap's width, divided by the images of the button look
  // The image shown now, its transparent colour replaced as the look and state say.
  TBitmapImage ShownImage() const;
  TColor FillColor() const;  // what replaces the transparent colour and fills the inside
  const std::vector<std::string>& CaptionLines() const { return FLines; }
  bool Pressed() const { return FPressed; }
  bool MouseInside() const { return FMouseInside; }

  // The mouse as the panel sees it, in coordinates relative to the panel.
  void MouseDown(int x, int y);
  void MouseMove(int x, int y, bool leftButtonHeld);
  void MouseUp(int x, int y);
  void MouseEnter();
  void MouseLeave();

  void draw() override;
  int handle(int event) override;
  void resize(int x, int y, int w, int h) override;

private:
  void Changed();  // caption lines, size with AutoSize, repaint
  void UpdateCaption(bool autoSize);
  void ShowState(TTransState state);
  bool Presses() const { return FFrame.Look != loPanel && FState != stDisabled; }
  bool InsideInner(int x, int y) const { return InnerRect().Contains(x, y); }
  int CaptionRoom() const;
  TTextMeasure Measure() const;

  bool FAllowDown = false;
  bool FAutoSize = false;
  TColor FBackgroundColor = clBtnFace;
  TBitmapImage FBitmap;
  TBitmapDisplay FBitmapDisplay = bdMiddleCenter;
  TBitmapNumber FBitmapNumber = bn1;
  TCaptionDisplay FCaptionDisplay = cdBitmapTop;
  int FCaptionNbLines = 3;
  TColor FFocusColor = clHighlight;
  TTransState FState = stUp;
  bool FStretch = false;
  TColor FFontColor = clWindowText;
  transbitmap::TFrame FFrame;
  std::vector<std::string> FLines;
  int FCaptionWidth = 0, FCaptionHeight = 0;
  bool FPressed = false;
  TTransState FStateAtPress = stUp;
  bool FMouseInside = false;
};
