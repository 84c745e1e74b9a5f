// Saving and loading the project file.
#include "wizard/ProjectFile.h"

#include "base/Cp1252.h"
#include "base/Exceptions.h"
#include "base/FileSystem.h"
#include "base/Streams.h"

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
  // Written only when on: a project without it keeps the nine lines older readers know.
  if (f.sousdossiers.Checked()) lines.Add(projtext::SubFoldersOn);
  return lines;
}

void SaveProject(const TWizardFields& fields, const std::string& path) {
  TStringList lines = ProjectLines(fields);
  // A line break inside a value would shift every later line of the file.
  static const char* const kValueNames[] = {
      "header", "title", "confirmation prompt", "initialization text", "files directory",
      "default page", "password", "finished message", "Inkfolio file",
      "sub-folders option"};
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

namespace {
constexpr int kProjectLines = 10;  // nine, and the optional sub-folders line
constexpr long kReadChunk = 4096;
constexpr const char* kUtf8Bom = "\xEF\xBB\xBF";

// The bytes of the file up to the end of its tenth line (a NUL byte or the end of the file
// may come first): a project file of millions of lines is never read whole. nulLine: the line
// (from 1) in which a NUL byte ended the text, 0 when none did.
std::string ReadProjectHead(const std::string& path, int& nulLine) {
  nulLine = 0;
  TFileStream file(path, fmOpenRead | fmShareDenyWrite | fmRegularOnly);
  std::string head;
  int ends = 0;
  char buf[kReadChunk];
  for (long n; (n = file.Read(buf, kReadChunk)) > 0;) {
    for (long i = 0; i < n; ++i) {
      const char c = buf[i];
      const bool crlf = c == '\n' && !head.empty() && head.back() == '\r';
      // One byte past the last line end, to see whether a CR is followed by its LF.
      if (ends == kProjectLines && !crlf) return head;
      if (c == '\0') {
        nulLine = ends + 1;
        return head;
      }
      head += c;
      if ((c == '\r' || c == '\n') && !crlf) ++ends;
    }
  }
  return head;
}
}  // namespace

void ReadProjectLines(const std::string& path, TStringList& lines) {
  int nulLine;
  std::string head = ReadProjectHead(path, nulLine);
  // A NUL ends the text; a project cut short by one is no text file.
  if (nulLine > 0) throw Exception(Format(projtext::NulByte, {path, IntToStr(nulLine)}));
  // A text editor of Linux writes UTF-8, sometimes behind a byte-order mark.
  if (head.compare(0, 3, kUtf8Bom) == 0) head.erase(0, 3);
  lines.SetText(Utf8OrCp1252ToUtf8(head));
  while (lines.Count() > kProjectLines) lines.Delete(lines.Count() - 1);
}

bool LoadProject(TWizardFields& f, const std::string& path, TDialogs& dialogs) {
  TStringList lines;
  ReadProjectLines(path, lines);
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
  f.sousdossiers.SetChecked(lines.LineOrEmpty(9) == projtext::SubFoldersOn);
  return true;
}
