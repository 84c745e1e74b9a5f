// The directory chooser.
#include "wizard/ufrep.h"

#include "base/FileSystem.h"
#include "ui/Colors.h"
#include "widgets/Paint.h"

namespace {

// Makes one of the chooser's two buttons: a bevelled explorer button with the named mark bitmap to
// the left of its caption.
TExplorerButton* NewButton(int x, int y, int w, int h, const char* caption, const char* mark) {
  auto* b = new TExplorerButton(x, y, w, h, caption);
  b->SetOptions(boShowBevel);
  b->SetLayout(blBitmapLeft);
  b->SetBitmap(LoadBitmapResource(mark));
  return b;
}

}  // namespace

Tfrep::Tfrep(TDriveSource* source) : TForm(kClientWidth, kClientHeight, kCaption) {
  color(ToFlColor(clBtnFace));  // the face of the wizard's windows
  Label1 = new TLabel(Scale(8), Scale(6), Scale(281), Scale(30), kText);
  Label1->SetWordWrap(true);
  rep = new TDirTree(Scale(8), Scale(40), Scale(281), Scale(242), source);
  // The drives are read only when the tree is first shown, which is why Execute selects the folder
  // from OnShow rather than before ShowModal.
  rep->ReadOnStart = true;
  rep->SetDirType({dtNormal, dtAll});
  rep->SetAllowNetwork(true);
  bok = NewButton(Scale(64), Scale(292), Scale(80), Scale(27), "&Ok", "MARK_OK");
  bok->OnClick = [this] { bokClick(); };
  bcancel = NewButton(Scale(154), Scale(292), Scale(80), Scale(27), "&Cancel", "MARK_CANCEL");
  bcancel->OnClick = [this] { bcancelClick(); };
  end();
  set_modal();
}

bool Tfrep::Execute(std::string& folder) {
  // An empty or missing folder keeps whatever selection the tree already had; OnShow is cleared
  // then, so an earlier call's folder is not selected again.
  if (!folder.empty() && DirectoryExists(folder)) {
    // The tree reads its drives when first shown: show it before selecting.
    OnShow = [this, folder] { rep->SelectDir(folder); };
  } else {
    OnShow = nullptr;
  }
  const bool ok = ShowModal() == mrOk;
  OnShow = nullptr;
  // folder changes only on OK; FChosen holds what bokClick read from the tree before the modal run
  // ended.
  if (ok) folder = FChosen;
  return ok;
}

void Tfrep::bokClick() {
  FChosen = rep->GetSelectedDir();
  ModalResult = mrOk;
}

void Tfrep::bcancelClick() { ModalResult = mrCancel; }
