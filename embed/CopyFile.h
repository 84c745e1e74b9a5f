// File copier: TCopyFile copies one file to another path in 8,192-byte chunks, with an
// optional progress form, an optional move and the transfer of the source's date and time,
// and asks before creating a missing destination folder.
#pragma once
#include <string>

#include "base/Components.h"

class TDialogs;

// The copier's progress form (Tprogform: the label LFilename over the bar ProgressBar1, range
// 0 to 100). Implemented by the user interface; TCopyFile shows it for one Execute.
class TCopyProgressView {
public:
  virtual ~TCopyProgressView() = default;
  // Creates and shows the form with the caption and the label text, the bar at 0.
  virtual void Show(const std::string& caption, const std::string& label) = 0;
  // Sets the bar and repaints the form at once. No input is processed: the copy runs to its
  // end without giving control to the user.
  virtual void SetPosition(int percent) = 0;
  // Closes and releases the form; also called when the copy fails.
  virtual void Hide() = 0;
};

class TCopyFile : public TComponent {
public:
  explicit TCopyFile(TComponent* AOwner = nullptr);
  std::string ClassName() const override { return "TCopyFile"; }

  // Published (written with the form: the Booleans always, the strings when not empty).
  std::string CopyFrom;
  std::string CopyTo;
  bool Progress = true;
  std::string OnNotExists;  // text shown when there is nothing to copy
  bool ShowFileNames = false;
  std::string Caption;      // of the progress form
  bool Movefile = false;    // delete the source after a complete copy
  // Give the destination the source's modification time. The permission bits are always
  // given to the destination, so that a copied program stays executable.
  bool TransferTimeDate = true;

  // Not published; set by the owner before Execute.
  // The dialogs for the folder question, "Process Aborted" and OnNotExists. When none is set,
  // a missing destination folder raises Exception "Destination Directory <dir> doesn't
  // exists..." and OnNotExists is not shown.
  TDialogs* Dialogs = nullptr;
  // The progress form; nothing is shown when none is set, whatever Progress says.
  TCopyProgressView* ProgressView = nullptr;
  // Caption of the plain OnNotExists message box (the application's title).
  std::string MessageCaption;

  // Percentage of the source copied so far (half to even); not reset between copies.
  int GetProcessed() const { return FProcessed; }

  // Performs the copy. A missing source is reported through OnNotExists only. Raises
  // EInOutError when the source's size cannot be taken, EFOpenError ("Ne peut ouvrir le
  // fichier %s") and EFCreateError ("Ne peut créer le fichier %s"; also when CopyTo names
  // the source itself, by any path or a hard link), and EInOutError when a read, a write or
  // the destination's close fails (the incomplete destination is then removed). The source is
  // deleted (Movefile) only after a complete copy.
  void Execute();

  void GetPropertyInfo(TPropList& props) const override;

private:
  int FProcessed = 0;
};
