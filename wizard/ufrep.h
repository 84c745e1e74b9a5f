// The directory chooser Tfrep ("Select a directory"): the directory tree over the drives
// with the buttons OK and Cancel, shown modally by the wizard window's "..." on page 4.
#pragma once
#include <string>

#include "ui/Controls.h"
#include "ui/Forms.h"
#include "widgets/dirtree.h"
#include "widgets/explbtn.h"

class Tfrep : public TForm {
public:
  static constexpr int kClientWidth = 297, kClientHeight = 327;
  static constexpr const char* kCaption = "Select a directory";
  static constexpr const char* kText =
      "Select the directory where the wizard can find the files for the Inkfolio.";

  // A hidden chooser whose tree reads through source (the system's drives when null; it must
  // outlive the chooser). The drives are read when the chooser is first shown.
  explicit Tfrep(TDriveSource* source = nullptr);

  TLabel* Label1;
  TDirTree* rep;
  TExplorerButton* bok;
  TExplorerButton* bcancel;

  // Shows the chooser modally, with folder selected when it names a folder the tree can
  // reach (else the selection stays as it was). OK puts the tree's selected folder into
  // folder (GetSelectedDir: the path ending in "/", or "?" when nothing is selected) and
  // returns true; Cancel and the close box leave folder alone and return false.
  bool Execute(std::string& folder);

  void bokClick();
  void bcancelClick();

private:
  std::string FChosen;
};
