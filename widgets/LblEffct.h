// The effect label: a caption drawn three times (shadow, highlight, face), each moved by a
// direction and a depth, for raised, sunken, shadowed or flying lettering; it can turn the
// text by whole degrees and can behave like a push button.
#pragma once
#include <FL/Fl_Widget.H>

#include <array>
#include <string>

#include "ui/Events.h"
#include "widgets/Paint.h"

enum TEffectDirection { edNone, edUp, edUpRight, edRight, edDownRight, edDown, edDownLeft, edLeft, edUpLeft };
enum TEffectStyle { esNone, esCustom, esRaised, esSunken, esShadow, esFlying };
enum TColourScheme { csCustom, csText, csWindows, csEmbossed, csGold, csSteel };
using TEffectDepth = int;  // 0 to 10
using TAngleRange = int;   // 0 to 359 degrees

// What the label draws where, computed without a display.
namespace labeleffect {

constexpr int kMaxDepth = 10;

// Pixels per unit of depth.
TPoint DirectionOffset(TEffectDirection d);

struct TSchemeColours {
  TColor Highlight, Shadow, Face;
  bool operator==(const TSchemeColours& o) const {
    return Highlight == o.Highlight && Shadow == o.Shadow && Face == o.Face;
  }
};
// The fixed rows; the csCustom row is where a label's own custom row starts.
const TSchemeColours& SchemeRow(TColourScheme s);

// Where each layer is drawn relative to the client area: every layer is moved by -m, m
// being the most negative of 0 and the four offset components, so that none leaves the
// area at the top or the left.
struct TLayerOffsets {
  TPoint Shadow, Highlight, Face;
};
TLayerOffsets LayerOffsets(TEffectDirection dirHighlight, int depthHighlight,
                           TEffectDirection dirShadow, int depthShadow);

// The origin of a turned caption: the text turns about (Half, Half), Half being half the
// width of the caption followed by three spaces; w and h are the caption's width and height.
struct TRotatedOrigin {
  int Half, X0, Y0;
};
TRotatedOrigin RotatedOrigin(int widthWithSpaces, int w, int h, double cosA, double sinA);
// The corners of the background behind a turned, opaque caption: the text's rectangle
// enlarged by 7 pixels in width and 5 in height about its centre, turned like the text.
std::array<TPoint, 4> RotatedBackground(const TRotatedOrigin& o, int w, int h, double cosA,
                                        double sinA);

}  // namespace labeleffect

class TLabelEffect : public Fl_Widget {
public:
  TLabelEffect(int x, int y, int w, int h, const char* caption = nullptr);

  // The framework label's properties.
  std::string Caption() const { return label() ? label() : ""; }
  void SetCaption(const std::string& caption);
  TAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TAlignment a) { if (Store(FAlignment, a)) Changed(); }
  bool WordWrap() const { return FWordWrap; }
  void SetWordWrap(bool wrap) { if (Store(FWordWrap, wrap)) Changed(); }
  bool ShowAccelChar() const { return FShowAccelChar; }
  void SetShowAccelChar(bool show) { if (Store(FShowAccelChar, show)) Changed(); }
  bool Transparent() const { return FTransparent; }
  void SetTransparent(bool transparent);
  // With AutoSize the label takes the size of its lettering (once a display is open).
  bool AutoSize() const { return FAutoSize; }
  void SetAutoSize(bool autoSize) { if (Store(FAutoSize, autoSize)) Changed(); }
  TColor Color() const { return FColor; }  // the background when not transparent
  void SetColor(TColor c) { if (Store(FColor, c)) Changed(); }
  TColor FontColor() const { return FFontColor; }
  void SetFontColor(TColor c);
  // FLTK face and size in pixels; a new label has Times at 27 pixels (20 points).
  void SetFont(Fl_Font face, int size);

  TEffectDepth DepthHighlight() const { return FDepthHighlight; }
  TEffectDepth DepthShadow() const { return FDepthShadow; }
  TEffectDirection DirectionHighlight() const { return FDirectionHighlight; }
  TEffectDirection DirectionShadow() const { return FDirectionShadow; }
  // Unless a style change runs, each of these four turns EffectStyle into esCustom.
  void SetDepthHighlight(TEffectDepth depth);  // clamped to 0..10
  void SetDepthShadow(TEffectDepth depth);
  void SetDirectionHighlight(TEffectDirection d);
  void SetDirectionShadow(TEffectDirection d);

  TColor ColourHighlight() const { return FColourHighlight; }
  TColor ColourShadow() const { return FColourShadow; }
  // Stored also into the csCustom row; unless a scheme change runs, ColourScheme becomes
  // csCustom.
  void SetColourHighlight(TColor c);
  void SetColourShadow(TColor c);

  TEffectStyle EffectStyle() const { return FEffectStyle; }
  void SetEffectStyle(TEffectStyle style);
  TColourScheme ColourScheme() const { return FColourScheme; }
  void SetColourScheme(TColourScheme scheme);
  // This label's row of a scheme (the csCustom row changes; the others are fixed).
  const labeleffect::TSchemeColours& SchemeColours(TColourScheme s) const { return FSchemes[s]; }

  bool AsButton() const { return FAsButton; }
  void SetAsButton(bool asButton);  // True also sets EffectStyle to esRaised

  TAngleRange Angle() const { return FAngle; }
  // Clamped to 0..359; a turned label is left-justified.
  void SetAngle(TAngleRange degrees);
  double AngleCos() const { return FCos; }
  double AngleSin() const { return FSin; }

  labeleffect::TLayerOffsets Offsets() const;

  TNotifyEvent OnClick;
  // Raised only when the label is not a button.
  TNotifyEvent OnMouseDown, OnMouseUp;

  // The mouse as the label sees it, in coordinates relative to the label.
  void MouseDown(int x, int y);
  void MouseMove(int x, int y, bool leftButtonAlone);
  void MouseUp(int x, int y);

  void draw() override;
  int handle(int event) override;

private:
  void Changed();
  void AdjustBounds();
  // A depth or direction: unless a style change runs, the style becomes esCustom.
  template <class T>
  void SetLayer(T& field, T value) {
    if (!Store(field, value)) return;
    if (!FChangingStyle) FEffectStyle = esCustom;
    Changed();
  }
  bool Inside(int x, int y) const { return x >= 0 && x <= w() && y >= 0 && y <= h(); }

  TAlignment FAlignment = taLeftJustify;
  bool FWordWrap = false;
  bool FShowAccelChar = true;
  bool FTransparent = true;
  bool FAutoSize = false;
  TColor FColor = clBtnFace;
  TColor FFontColor = clGray;
  TEffectDepth FDepthHighlight = 1, FDepthShadow = 1;
  TEffectDirection FDirectionHighlight = edUpLeft, FDirectionShadow = edDownRight;
  TColor FColourHighlight = clWhite, FColourShadow = clBlack;
  TEffectStyle FEffectStyle = esRaised;
  TColourScheme FColourScheme = csWindows;
  std::array<labeleffect::TSchemeColours, 6> FSchemes;
  bool FAsButton = false;
  TAngleRange FAngle = 0;
  double FCos = 1, FSin = 0;
  bool FChangingStyle = false, FChangingScheme = false;
};
