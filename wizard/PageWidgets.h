// The page widgets that the project rules act on, as small interfaces (button, edit, radio button)
// with plain implementations, the "no"/"yes" choice of an optional value, and the file list.
// The wizard window implements the interfaces with its real widgets; tests and headless
// tools use the plain ones.
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/Exceptions.h"

// Background colours an edit field takes.
enum class TFieldColor { fcWindow, fcBtnFace, fcSilver };

// A control that the pages switch on and off (a button).
class TEnableControl {
public:
  virtual ~TEnableControl() = default;
  virtual bool Enabled() const = 0;
  virtual void SetEnabled(bool enabled) = 0;
};

class TEditControl : public TEnableControl {
public:
  virtual std::string Text() const = 0;
  virtual void SetText(const std::string& text) = 0;
  virtual TFieldColor Color() const = 0;
  virtual void SetColor(TFieldColor color) = 0;
  virtual void SetFocus() = 0;
};

class TRadioControl {
public:
  virtual ~TRadioControl() = default;
  virtual bool Checked() const = 0;
  // Changes the state only; the choice's click handler is run by TOptionalChoice.
  virtual void SetChecked(bool checked) = 0;
};

// A check box has the two states of a radio button, without a partner.
using TCheckControl = TRadioControl;

class TEnableModel : public TEnableControl {
public:
  explicit TEnableModel(bool enabled = true) : FEnabled(enabled) {}
  bool Enabled() const override { return FEnabled; }
  void SetEnabled(bool enabled) override { FEnabled = enabled; }

private:
  bool FEnabled;
};

// An edit field held in memory. Focused tells whether SetFocus was called (for tests).
class TEditModel : public TEditControl {
public:
  explicit TEditModel(bool enabled = true, TFieldColor color = TFieldColor::fcWindow)
      : FEnabled(enabled), FColor(color) {}
  std::string Text() const override { return FText; }
  void SetText(const std::string& text) override { FText = text; }
  bool Enabled() const override { return FEnabled; }
  void SetEnabled(bool enabled) override { FEnabled = enabled; }
  TFieldColor Color() const override { return FColor; }
  void SetColor(TFieldColor color) override { FColor = color; }
  void SetFocus() override { Focused = true; }
  bool Focused = false;

private:
  std::string FText;
  bool FEnabled;
  TFieldColor FColor;
};

class TRadioModel : public TRadioControl {
public:
  explicit TRadioModel(bool checked = false) : FChecked(checked) {}
  bool Checked() const override { return FChecked; }
  void SetChecked(bool checked) override { FChecked = checked; }

private:
  bool FChecked;
};

using TCheckModel = TRadioModel;

// One optional value: a "no" radio, a "yes" radio and the edit field beside "yes".
// The edit is enabled with the window colour exactly when "yes" is selected; "no" empties it.
class TOptionalChoice {
public:
  TOptionalChoice(TRadioControl& no, TRadioControl& yes, TEditControl& edit)
      : No(no), Yes(yes), Edit(edit) {}
  TRadioControl& No;
  TRadioControl& Yes;
  TEditControl& Edit;

  // Click handlers, run after the radio buttons changed state. focus is false while the
  // first page is shown (loading a project must not move the focus).
  void YesClick(bool focus);
  void NoClick();
  // Selecting a choice: check it, clear its partner, run its handler.
  void SelectYes(bool focus);
  void SelectNo();

  bool Present() const { return Yes.Checked(); }
  // The edit's text when "yes" is selected, nothing otherwise.
  std::optional<std::string> Value() const;
};

// A list of the files of one folder (that folder only) whose names match Mask, sorted by
// name ignoring case, with at most one selected entry. Starts showing no folder.
class TFileListModel {
public:
  virtual ~TFileListModel() = default;
  const std::string& Directory() const { return FDirectory; }
  // Shows the files of folder. An empty text leaves the list as it is; the folder already
  // shown keeps its entries and selection; a folder that cannot be read lists nothing.
  void SetDirectory(const std::string& folder);
  const std::string& Mask() const { return FMask; }
  void SetMask(const std::string& mask);
  // Reads the folder again; the selection is lost.
  void Update();

  const std::vector<std::string>& Items() const { return FItems; }
  int ItemIndex() const { return FItemIndex; }
  // -1 clears the selection; any index outside the list clears it too.
  void SetItemIndex(int index);
  // The selected entry, "" when none is selected.
  std::string FileName() const;
  // Selects the entry of that name (an exact match first, else one differing only in letter
  // case). Raises EInvalidFileName and keeps the selection when there is none.
  void SetFileName(const std::string& name);

  // Runs after the entries or the selection changed (the window redraws its list).
  std::function<void()> OnChange;

private:
  void Changed();
  std::string FDirectory;
  std::string FMask = "*.htm;*.html";
  std::vector<std::string> FItems;
  int FItemIndex = -1;
};
