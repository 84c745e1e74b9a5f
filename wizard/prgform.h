// The copier's progress form Tprogform (the label LFilename over the bar ProgressBar1) and
// the progress view that TCopyFile drives through it.
#pragma once
#include <memory>
#include <string>

#include "embed/CopyFile.h"
#include "ui/Controls.h"
#include "ui/Forms.h"

class Tprogform : public TForm {
public:
  Tprogform();
  TLabel* LFilename;
  TProgressBar* ProgressBar1;
};

// Shows a Tprogform for one copy: created on Show, repainted after every position, released
// on Hide (also after a failed copy).
class TProgformView : public TCopyProgressView {
public:
  ~TProgformView() override;
  void Show(const std::string& caption, const std::string& label) override;
  void SetPosition(int percent) override;
  void Hide() override;
  Tprogform* Form() const { return FForm; }

private:
  Tprogform* FForm = nullptr;
};
