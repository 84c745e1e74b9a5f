// The directory tree's icons, drawn here as pixel tables: a folder, an open folder, a disk,
// a home, a removable medium and a network place (16 × 16, with transparency).
#pragma once
#include <cstdint>
#include <vector>

#include "widgets/DirTreeModel.h"

constexpr int kDirIconSize = 16;

// The RGBA bytes (16 × 16 × 4, rows top to bottom) of an icon; empty for an unknown index.
std::vector<uint8_t> DirIconPixels(int icon);
