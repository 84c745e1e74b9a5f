// The colours the forms use, as 0xRRGGBB values, and their conversion to FLTK colours.
#pragma once
#include <FL/Enumerations.H>
#include <cstdint>

using TColor = uint32_t;

constexpr TColor clBlack = 0x000000;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clWindow = 0xFFFFFF;   // background of edit fields and lists
constexpr TColor clBtnFace = 0xD4D0C8;  // background of forms, disabled edit fields
constexpr TColor clSilver = 0xC0C0C0;
constexpr TColor clGray = 0x808080;
constexpr TColor clTeal = 0x008080;
constexpr TColor clNavy = 0x000080;
constexpr TColor clRed = 0xFF0000;
constexpr TColor clGreen = 0x008000;
constexpr TColor clYellow = 0xFFFF00;

inline Fl_Color ToFlColor(TColor c) {
  return fl_rgb_color(uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c));
}
