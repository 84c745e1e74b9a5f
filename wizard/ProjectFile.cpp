// Saving and loading the project file.
#include "wizard/ProjectFile.h"

#include "base/Exceptions.h"
#include "base/FileSystem.h"

TFileDialogOptions ProjectOpenDialogOptions() {
  TFileDialogOptions o;
  o.Title = "Open a project file";
  o.Filter = "Inkforge Wizard Project (*.ifp)|*.ifp|All files (*.*)|*.*";
  o.DefaultExt = "ifp";
  o.FileName = "*.ifp";
  o.PathMustExist = true;
  o.FileMustExist = true;
  return o;
}

TFileDialogOptions ProjectSaveDialogOptions() {
  TFileDialogOptions o;
  o.Title = "Save the project";
  o.Filter = "Inkforge Wizard project (*.ifp)|*.ifp|All files (*.*)|*.*";
  o.DefaultExt = "ifp";
  o.FileName = "*.ifp";
  o.PathMustExist = true;
  o.OverwritePrompt = true;
  return o;
}

void ShowWizardMessage(TDialogs& dialogs, const std::string& text) {
  dialogs.MessageBox(ApplicationTitle, text, TMsgIcon::None);
}

static std::string OptionalLine(const TOptionalChoice& choice) {
  return choice.Present() ? choice.Edit.Text() : projtext::Absent;
}

TStringList ProjectLines(const TWizardFields& f) {
  TStringList lines;
  lines.Add(projtext::Header);
  lines.Add(f.Titre.Text());
  lines.Add(OptionalLine(f.Prompt));
  lines.Add(OptionalLine(f.InitText));
  lines.Add(f.rep.Text());
  lines.Add(f.fichiers.FileName());
  lines.Add(OptionalLine(f.AccessPassword));
  lines.Add(OptionalLine(f.FinishedMessage));
  lines.Add(f.fichier.Text());
  return lines;
}

void SaveProject(const TWizardFields& fields, const std::string& path) {
  TStringList lines = ProjectLines(fields);
  // A line break inside a value would shift every later line of the file.
  static const char* const kValueNames[] = {
      "header", "title", "confirmation prompt", "initialization text", "files directory",
      "default page", "password", "finished message", "Inkfolio file"};
  for (int i = 0; i < lines.Count(); ++i)
    if (lines[i].find_first_of("\r\n") != std::string::npos)
      throw Exception(Format(projtext::LineBreakInValue, {kValueNames[i]}));
  lines.SaveToFile(path);
}

static void ApplyOptional(TOptionalChoice& choice, const std::string& line) {
  if (line == projtext::Absent) {
    choice.SelectNo();
  } else {
    choice.Edit.SetText(line);
    choice.SelectYes(/*focus=*/false);
  }
}

bool LoadProject(TWizardFields& f, const std::string& path, TDialogs& dialogs) {
  TStringList lines;
  lines.LoadFromFile(path);
  if (lines.LineOrEmpty(0) != projtext::Header) {
    ShowWizardMessage(dialogs, projtext::NotAProject);
    return false;
  }
  f.Titre.SetText(lines.LineOrEmpty(1));
  ApplyOptional(f.Prompt, lines.LineOrEmpty(2));
  ApplyOptional(f.InitText, lines.LineOrEmpty(3));

  std::string folder = lines.LineOrEmpty(4);
  if (DirectoryExists(folder)) {
    f.rep.SetText(folder);
  } else {
    ShowWizardMessage(dialogs, projtext::DirectoryPrefix + folder + projtext::DirectoryMissingSuffix);
    f.rep.SetText("");
  }
  f.fichiers.SetDirectory(f.rep.Text());
  f.fichiers.SetFileName(lines.LineOrEmpty(5));  // may raise: the rest stays as it was

  ApplyOptional(f.AccessPassword, lines.LineOrEmpty(6));
  ApplyOptional(f.FinishedMessage, lines.LineOrEmpty(7));
  f.fichier.SetText(lines.LineOrEmpty(8));
  return true;
}
