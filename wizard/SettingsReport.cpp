// Building and saving the settings report.
#include "wizard/SettingsReport.h"

// FileName starts the dialog on the pattern rather than a name; with OverwritePrompt the user
// confirms before an existing file is replaced.
TFileDialogOptions ReportSaveDialogOptions() {
  TFileDialogOptions o;
  o.Title = "Save the settings as ...";
  o.Filter = "Text files (*.txt)|*.txt|All files (*.*)|*.*";
  o.DefaultExt = "txt";
  o.FileName = "*.txt";
  o.PathMustExist = true;
  o.OverwritePrompt = true;
  return o;
}

// The "Yes"/"No" line of an optional value, and its indented text line when present.
static void AddOptional(TStringList& report, const TOptionalChoice& choice,
                        const std::string& heading, const std::string& detail) {
  // A present choice gives two lines, a heading ending in "Yes" and an indented text line, while
  // an absent one gives only the "No" heading, so each optional value adds one or two lines.
  if (choice.Present()) {
    report.Add(heading + "Yes");
    report.Add(detail + choice.Edit.Text());
  } else {
    report.Add(heading + "No");
  }
}

void BuildSettingsReport(const TWizardFields& f, TStringList& report) {
  report.Clear();
  report.Add("Rapport");
  report.Add("o Title : " + f.Titre.Text());
  AddOptional(report, f.Prompt, "o Display confirmation prompt : ", "  Confirmation prompt : ");
  AddOptional(report, f.InitText, "o Personnal initialization text : ", "  Initialization : ");
  report.Add("o Files directory : " + f.rep.Text());
  // Unlike the optional values, an unchecked box adds no line at all rather than a "No" line.
  if (f.sousdossiers.Checked()) report.Add("o Include the files of the sub-folders : Yes");
  report.Add("o Default page : " + f.fichiers.FileName());
  AddOptional(report, f.AccessPassword, "o Password protection : ", "  Password : ");
  AddOptional(report, f.FinishedMessage, "o Display finished message : ", "  Message text : ");
  report.Add("o Inkfolio file : " + f.fichier.Text());
  report.Add("");
  report.Add("<-- End settings -->");
  // The start marker is inserted at index 0 after everything else, so it ends up first, above
  // "Rapport".
  report.Insert(0, "<-- Start setting -->");
}

// The lines are written as given, with nothing added around them.
void SaveReport(const TStringList& lines, const std::string& path) { lines.SaveToFile(path); }
