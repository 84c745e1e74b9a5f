// The settings report of the summary page: the review lines built from the page widgets,
// and saving a list of lines as a Windows-1252 text file.
#pragma once
#include <string>

#include "base/Dialogs.h"
#include "base/StringList.h"
#include "wizard/ProjectSettings.h"

// Save dialog `dss` of the report.
TFileDialogOptions ReportSaveDialogOptions();

// Empties report and fills it with the 12 to 16 lines of the settings the widgets hold.
void BuildSettingsReport(const TWizardFields& fields, TStringList& report);

// Writes the lines to path (created or replaced), each followed by CR LF, in Windows-1252.
// Raises ECodePageError before touching the file when a character cannot be written,
// EFCreateError or EWriteError for file system errors.
void SaveReport(const TStringList& lines, const std::string& path);
