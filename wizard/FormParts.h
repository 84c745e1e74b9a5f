// Pieces the wizard's small forms share: a picture from the program's resources shown with
// its transparent colour (the bottom-left pixel) replaced by the form's face, and an etched
// separator line.
#pragma once
#include <string>

class Fl_Box;
class TTransBitmap;

// A picture of the resource resName at (x, y), of its own size unless w and h are given
// (then it is stretched to them). Empty when the program holds no such picture.
TTransBitmap* NewPicture(int x, int y, const std::string& resName, int w = 0, int h = 0);
// A horizontal line w pixels long, etched into the face.
Fl_Box* NewSeparator(int x, int y, int w);
