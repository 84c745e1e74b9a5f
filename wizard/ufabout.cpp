// The about box.
#include "wizard/ufabout.h"

#include "ui/Application.h"
#include "ui/Colors.h"
#include "wizard/FormParts.h"

Tfabout::Tfabout(const std::string& resName) : TForm(kDesignWidth, kDesignHeight, kCaption) {
  fs = FStore.fs;
  color(ToFlColor(clBtnFace));  // the face of the wizard's windows
  Image1 = NewPicture(Scale(16), Scale(16), "EMBLEM", Scale(32), Scale(32));
  Label1 = new TLabel(Scale(60), Scale(16), Scale(250), Scale(18), kVersion);
  Label1->labelfont(FL_HELVETICA_BOLD);
  Label2 = new TLabel(Scale(60), Scale(34), Scale(250), Scale(32),
                      "Packs a folder of web pages into one program that opens them in a browser.");
  Label2->SetWordWrap(true);
  NewSeparator(Scale(12), Scale(74), Scale(302));
  Image2 = NewPicture(Scale(16), Scale(84), "SPLASH_PIC", Scale(112), Scale(120));
  Label3 = new TLabel(Scale(140), Scale(92), Scale(176), Scale(110),
                      "Made by the Inkforge project.\n\nIts Deflate, ZIP and file store "
                      "are its own code; FLTK draws the windows.");
  Label3->SetWordWrap(true);
  NewSeparator(Scale(12), Scale(214), Scale(302));
  Button1 = new TButton(Scale(123), Scale(230), Scale(80), Scale(27), "&Ok");
  Button1->OnClick = [this] { Button1Click(); };
  end();
  set_modal();
  res.DesignRes = Application.ScreenPPI();  // laid out at the screen's resolution already

  // The chime plays once per showing and asynchronously, so the box stays responsive while it
  // sounds; OK, the close box and the destructor each stop it early.
  wav.Loop = false;
  wav.Async = true;
  // The sound file is restored here, before the show handler can ask for its name.
  FStore.Load(resName);
  OnShow = [this] { FormShow(); };
  OnClose = [this] { wav.Stop(); };
}

Tfabout::~Tfabout() { wav.Stop(); }

void Tfabout::FormShow() {
  // Resized on every showing to the design size scaled for the screen, so the resolution fix
  // starts from the same size each time.
  size(Scale(kDesignWidth), Scale(kDesignHeight));
  res.ApplyFix(*this);
  // The name is read again on each showing, so the player follows the file the store holds now.
  wav.WaveName = SoundFileName();
  FSoundStarted = wav.Play();
}

void Tfabout::Button1Click() {
  // Stopped before ModalResult ends the modal run, so the chime does not outlast the box.
  wav.Stop();
  ModalResult = mrOk;
}
