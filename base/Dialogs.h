// The one interface through which every modal dialog of the programs goes: message boxes,
// the Yes/No question, the question over a list, the input box and the file dialogs. The user interface (ui/Dialogs.h)
// implements it with FLTK windows; tests answer it from a script (tests/support).
#pragma once
#include <string>
#include <vector>

// Icon of a message box. X11's headers define None as a macro: in code that includes
// them, write TMsgIcon::NoIcon (the same value).
#pragma push_macro("None")
#undef None
enum class TMsgIcon { None, Information, Warning, Error, Question, NoIcon = None };
#pragma pop_macro("None")

// How a Yes/No question was answered. Closing the box with its close box is told apart,
// since some callers count it as yes.
enum class TAnswer { Yes, No, Closed };

struct TFileDialogOptions {
  std::string Title;
  std::string Filter;      // "Text files (*.txt)|*.txt|All files (*.*)|*.*"
  std::string DefaultExt;  // without the dot, added when the chosen name has no extension
  std::string FileName;    // initial name; the chosen path on return
  std::string InitialDir;
  bool PathMustExist = false;
  bool FileMustExist = false;
  bool OverwritePrompt = false;  // ask before replacing an existing file (save dialogs)
};

class TDialogs {
public:
  virtual ~TDialogs() = default;
  // A message box with one OK button.
  virtual void MessageBox(const std::string& caption, const std::string& text, TMsgIcon icon) = 0;
  // A question with the buttons "&Oui" and "&Non".
  virtual TAnswer AskYesNo(const std::string& caption, const std::string& text, TMsgIcon icon) = 0;
  // An input box ("OK" and "Annuler") with one text field of at most 255 characters,
  // holding value initially. Returns false when cancelled; value then stays unchanged.
  virtual bool InputBox(const std::string& caption, const std::string& prompt, std::string& value) = 0;
  // A question over a list of lines (scrollable when long) with two buttons, yes first; true
  // when yes was pressed, false for no or the close box.
  virtual bool AskOverList(const std::string& caption, const std::string& text,
                           const std::vector<std::string>& lines, const std::string& yes,
                           const std::string& no) = 0;
  // File dialogs; false when cancelled. The chosen path is put into options.FileName.
  virtual bool OpenFile(TFileDialogOptions& options) = 0;
  virtual bool SaveFile(TFileDialogOptions& options) = 0;
};
