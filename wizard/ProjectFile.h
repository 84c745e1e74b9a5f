// The project file (*.ifp): nine Windows-1252 lines with CR LF (a tenth, "+", when the
// sub-folders are packed), saved from and loaded into the page widgets, and the options of
// its open and save dialogs.
#pragma once
#include <string>

#include "base/Dialogs.h"
#include "base/StringList.h"
#include "wizard/ProjectSettings.h"

namespace projtext {
constexpr const char* Header = "Inkforge Wizard project";
constexpr const char* Absent = "#";  // an optional value that is not given
constexpr const char* SubFoldersOn = "+";  // the tenth line: the sub-folders are packed
constexpr const char* NotAProject = "This file is not an Inkforge Wizard project !";
constexpr const char* DirectoryPrefix = "The directory ";
constexpr const char* DirectoryMissingSuffix =
    " does not exist. You will be going to select another path";
constexpr const char* NulByte = "The project file %s holds a NUL byte in line %d: it is not a text file.";
constexpr const char* LineBreakInValue =
    "The %s holds a line break and cannot be saved in a project file.";
}  // namespace projtext

// Open dialog `dlg` and save dialog `dsp` of the project file.
TFileDialogOptions ProjectOpenDialogOptions();
TFileDialogOptions ProjectSaveDialogOptions();

// A wizard message: no icon, the application's title as caption, one OK button.
void ShowWizardMessage(TDialogs& dialogs, const std::string& text);

// The lines of the project file for what the widgets hold: nine, ten with sub-folders.
TStringList ProjectLines(const TWizardFields& fields);

// Writes the project to path (created or replaced). Raises Exception when a value holds a
// line break, ECodePageError when a character cannot be written in Windows-1252 (in both
// cases before the file is touched), EFCreateError or EWriteError for file system errors.
void SaveProject(const TWizardFields& fields, const std::string& path);

// The first ten lines of the project file at path (fewer when it is shorter), as UTF-8: the file is
// read as UTF-8 when its bytes are valid UTF-8 (a byte-order mark is skipped), else as
// Windows-1252. Only the bytes of those lines are read. Raises EFOpenError when the file cannot
// be opened (a FIFO or device included), EReadError, and Exception when a NUL byte comes
// before the end of the tenth line.
void ReadProjectLines(const std::string& path, TStringList& lines);

// Loads the project file at path into the widgets, as run from the first page (no focus is
// moved). Returns false, with every field unchanged, after telling the user that the file is
// not a project file. A missing page folder is told and `rep` emptied. Raises EFOpenError
// when the file cannot be read, and EInvalidFileName when the default page is not in the list:
// loading ends there, the fields set before keep their new values.
bool LoadProject(TWizardFields& fields, const std::string& path, TDialogs& dialogs);
