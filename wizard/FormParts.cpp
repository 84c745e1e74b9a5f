// Pictures and separator lines of the wizard's small forms.
#include "wizard/FormParts.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Group.H>

#include "widgets/TransBitmap.h"

TTransBitmap* NewPicture(int x, int y, const std::string& resName, int w, int h) {
  const TBitmapImage picture = LoadBitmapResource(resName);
  const bool stretch = w > 0 && h > 0;
  auto* image = new TTransBitmap(x, y, stretch ? w : picture.Width, stretch ? h : picture.Height);
  image->SetLook(loPanel);
  image->SetBevelOuter(bvNone);
  image->SetStretch(stretch);
  // The face of the group being built shows through the transparent pixels.
  uchar r, g, b;
  Fl::get_color(Fl_Group::current() ? Fl_Group::current()->color() : FL_BACKGROUND_COLOR, r, g, b);
  image->SetBackgroundColor(TColor(r) << 16 | TColor(g) << 8 | b);
  image->SetBitmap(picture);
  return image;
}

Fl_Box* NewSeparator(int x, int y, int w) {
  return new Fl_Box(FL_ENGRAVED_BOX, x, y, w, 2, nullptr);
}
