// Pixel tables of the directory tree's icons: one character per pixel, one colour per
// character ('.' is transparent).
#include "widgets/DirIcons.h"

namespace {

// One colour of the pictures, looked up by the character that stands for it.
struct TInk {
  char Key;
  uint32_t Rgb;
};
// A character missing from this table, such as '.', matches no entry, so its pixel keeps its zero
// bytes and stays fully transparent.
const TInk kInks[] = {
    {'k', 0x3C3C3C},  // outline
    {'y', 0xF4CF5A},  // folder
    {'Y', 0xD9A42B},  // folder back, tab
    {'w', 0xFAFAFA},  // white
    {'g', 0xC4C4C4},  // light grey
    {'G', 0x8A8A8A},  // grey
    {'b', 0x4F8BDB},  // blue
    {'B', 0x2B5FA8},  // dark blue
    {'r', 0xC8463C},  // roof
    {'n', 0x3FB04F},  // green lamp
};

using TPicture = const char* const[kDirIconSize];

// Each picture has kDirIconSize rows, and every row must hold at least kDirIconSize characters,
// since DirIconPixels reads columns 0 to 15 of each. The kPictures table lists the pictures in
// TDirIcon order.
TPicture kFolder = {
    "................",
    "................",
    ".kkkkk..........",
    ".kYYYYk.........",
    ".kYYYYYkkkkkkkk.",
    ".kyyyyyyyyyyyyk.",
    ".kyyyyyyyyyyyyk.",
    ".kyyyyyyyyyyyyk.",
    ".kyyyyyyyyyyyyk.",
    ".kyyyyyyyyyyyyk.",
    ".kyyyyyyyyyyyyk.",
    ".kyyyyyyyyyyyyk.",
    ".kyyyyyyyyyyyyk.",
    ".kkkkkkkkkkkkkk.",
    "................",
    "................",
};
// The open folder: its front is drawn slanting to the right over the tab colour.
TPicture kFolderOpen = {
    "................",
    "................",
    ".kkkkk..........",
    ".kYYYYk.........",
    ".kYYYYYkkkkkkk..",
    ".kYYYYYYYYYYYk..",
    ".kYYYkkkkkkkkkkk",
    ".kYYkyyyyyyyyyyk",
    ".kYYkyyyyyyyyyk.",
    ".kYkyyyyyyyyyyk.",
    ".kYkyyyyyyyyyk..",
    ".kkyyyyyyyyyyk..",
    ".kkyyyyyyyyyk...",
    ".kkkkkkkkkkkk...",
    "................",
    "................",
};
// A disk drawn as a box, with two 'n' pixels as its green lamp.
TPicture kDrive = {
    "................",
    "................",
    "................",
    "................",
    "..kkkkkkkkkkkk..",
    ".kwwwwwwwwwwwwk.",
    ".kggggggggggggk.",
    ".kggggggggggggk.",
    ".kggggggggggggk.",
    ".kkkkkkkkkkkkkk.",
    ".kGGGGGGGGGGGGk.",
    ".kGGGGGGGGGnnGk.",
    ".kGGGGGGGGGGGGk.",
    "..kkkkkkkkkkkk..",
    "................",
    "................",
};
// A house with a red roof and a chimney, a blue window, and a door in the tab colour.
TPicture kHome = {
    "................",
    ".......kk.......",
    "......krrk.kk...",
    ".....krrrrkkk...",
    "....krrrrrrkk...",
    "...krrrrrrrrk...",
    "..krrrrrrrrrrk..",
    ".kkkkkkkkkkkkkk.",
    "..kwwwwwwwwwwk..",
    "..kwbbwwwkkkwk..",
    "..kwbbwwwkYkwk..",
    "..kwwwwwwkYkwk..",
    "..kwwwwwwkYkwk..",
    "..kkkkkkkkkkkk..",
    "................",
    "................",
};
// A removable medium: a blue body with one dark blue row and a single 'n' lamp.
TPicture kRemovable = {
    "................",
    "......kkkk......",
    "......kwwk......",
    "......kGGk......",
    "....kkkkkkkk....",
    "....kbbbbbbk....",
    "....kbbbbbbk....",
    "....kbBBBBbk....",
    "....kbbbbbbk....",
    "....kbbbbbbk....",
    "....kbbbbbbk....",
    "....kbbbbbbk....",
    "....kbbnbbbk....",
    "....kkkkkkkk....",
    "................",
    "................",
};
// A network place: a screen over a stand and a base line.
TPicture kNetwork = {
    "................",
    "..kkkkkkkkkkkk..",
    "..kBBBBBBBBBBk..",
    "..kBbbbbbbbbBk..",
    "..kBbbbbbbbbBk..",
    "..kBbbbbbbbbBk..",
    "..kBBBBBBBBBBk..",
    "..kkkkkkkkkkkk..",
    "......kGGk......",
    "....kkkkkkkk....",
    ".......kk.......",
    ".......kk.......",
    ".kkkkkkkkkkkkkk.",
    "................",
    "................",
    "................",
};

// By image index (TDirIcon).
const char* const* const kPictures[diIconCount] = {kFolder, kFolderOpen, kDrive,
                                                    kHome,   kRemovable,  kNetwork};

}  // namespace

std::vector<uint8_t> DirIconPixels(int icon) {
  // Any index outside 0 to diIconCount - 1 gives an empty vector rather than reading past
  // kPictures.
  if (icon < 0 || icon >= diIconCount) return {};
  // The buffer is zero-filled, so every pixel starts as transparent black.
  std::vector<uint8_t> rgba(size_t(kDirIconSize) * kDirIconSize * 4, 0);
  // Each pixel is checked against every ink; the keys are distinct, so at most one ink matches.
  for (int y = 0; y < kDirIconSize; ++y)
    for (int x = 0; x < kDirIconSize; ++x)
      for (const TInk& ink : kInks)
        if (kPictures[icon][y][x] == ink.Key) {
          // Four bytes per pixel, rows top to bottom: x = 3, y = 2 starts at (2 × 16 + 3) × 4 =
          // 140.
          uint8_t* p = &rgba[(size_t(y) * kDirIconSize + size_t(x)) * 4];
          p[0] = uint8_t(ink.Rgb >> 16);
          p[1] = uint8_t(ink.Rgb >> 8);
          p[2] = uint8_t(ink.Rgb);
          // Only pixels drawn with an ink become opaque.
          p[3] = 0xFF;
        }
  return rgba;
}
