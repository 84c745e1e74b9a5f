// Pictures and separator lines of the wizard's small forms.
#include "wizard/FormParts.h"

#include <FL/Fl_Box.H>

#include "widgets/TransBitmap.h"

TTransBitmap* NewPicture(int x, int y, const std::string& resName, int w, int h) {
  const TBitmapImage picture = LoadBitmapResource(resName);
  const bool stretch = w > 0 && h > 0;
  auto* image = new TTransBitmap(x, y, stretch ? w : picture.Width, stretch ? h : picture.Height);
  image->SetLook(loPanel);
  image->SetBevelOuter(bvNone);
  image->SetStretch(stretch);
  image->SetBitmap(picture);
  return image;
}

Fl_Box* NewSeparator(int x, int y, int w) {
  auto* line = new Fl_Box(FL_ENGRAVED_BOX, x, y, w, 2, nullptr);
  return line;
}
