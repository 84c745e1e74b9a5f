// The wizard's pages: the Next checks, navigation, page changes and the pages' buttons.
#include "wizard/WizardPages.h"

#include "base/Exceptions.h"
#include "base/FileSystem.h"
#include "base/Paths.h"
#include "wizard/ProjectFile.h"
#include "wizard/SettingsReport.h"

TFileDialogOptions TargetSaveDialogOptions() {
  TFileDialogOptions o;
  o.Title = "Save the Inkfolio";
  o.Filter = "Executables (*.exe)|*.exe|All files (*.*)|*.*";
  o.DefaultExt = "exe";
  o.FileName = "*.exe";
  o.PathMustExist = true;
  o.OverwritePrompt = true;
  return o;
}

TWizardPages::TWizardPages(TWizardView& view, const TProjectChoice& first, TWizardFields& fields,
                           TDialogs& dialogs)
    : FView(view), FFirst(first), FFields(fields), FDialogs(dialogs) {}

// An out-of-range page is ignored and leaves FPage unchanged; a valid one runs the page-change
// rules even when it is already shown.
void TWizardPages::ShowPage(int page) {
  if (page < 0 || page >= wpCount) return;
  FPage = page;
  FView.SetPageIndex(page);
  pagePageChanged();
}

// FPage starts at -1, so this moves to page 0 before the buttons are set, which leaves Back
// disabled.
void TWizardPages::FormShow() {
  ShowPage(wpWelcome);
  UpdateButtons();
}

void TWizardPages::pagePageChanged() {
  FView.SetCreateVisible(FPage == wpSummary);
  if (FPage == wpTitle) FFields.Titre.SetFocus();
  if (FPage == wpDefaultPage) {
    // A folder the list already shows, also when written with a trailing "/" (as a loaded
    // project may have it), keeps its entries and selection.
    const std::string folder = FFields.rep.Text();
    const std::string shown = FFields.fichiers.Directory();
    // Trailing delimiters are stripped before comparing, so "/data/" and "/data" count as the same
    // folder and the user's selection survives; an empty Directory() means the list was never
    // pointed anywhere.
    if (shown.empty() || ExcludeTrailingPathDelimiter(shown) != ExcludeTrailingPathDelimiter(folder))
      FFields.fichiers.SetDirectory(folder);
  }
  if (FPage == wpSummary) {
    TStringList report;
    BuildSettingsReport(FFields, report);
    FView.SetReport(report);
  }
}

// Next shows through wpTarget and hides from wpSummary on; Back is enabled from wpTitle on.
void TWizardPages::UpdateButtons() {
  FView.SetBackEnabled(FPage > wpWelcome);
  FView.SetNextVisible(FPage <= wpTarget);
}

void TWizardPages::Button1Click() {
  if (FPage < wpWelcome || FPage > wpTarget) return;  // Next is hidden there
  if (!CheckPage()) return;
  ShowPage(FPage + 1);
  UpdateButtons();
}

void TWizardPages::bprecClick() {
  // Back works up to and including the summary page, never from the progress or done pages.
  if (FPage <= wpWelcome || FPage > wpSummary) return;  // Back is disabled or hidden there
  ShowPage(FPage - 1);
  UpdateButtons();
}

bool TWizardPages::CheckPage() {
  using TCheck = bool (TWizardPages::*)();
  // Indexed by page number, so the order must follow TWizardPage; the static_assert checks only
  // the count, not the order.
  static const TCheck kChecks[] = {
      &TWizardPages::CheckProjectFile, &TWizardPages::CheckTitle,    &TWizardPages::CheckPrompt,
      &TWizardPages::CheckInitText,    &TWizardPages::CheckFolder,   &TWizardPages::CheckDefaultPage,
      &TWizardPages::CheckPassword,    &TWizardPages::CheckMessage,  &TWizardPages::CheckTarget,
  };
  static_assert(sizeof kChecks / sizeof kChecks[0] == wpTarget + 1, "one check per page up to the target");
  if (FPage < wpWelcome || FPage > wpTarget) return false;
  return (this->*kChecks[FPage])();
}

bool TWizardPages::Refuse(const std::string& message) {
  ShowWizardMessage(FDialogs, message);
  return false;
}

namespace {
// A "yes" choice left with an empty text becomes the "no" choice.
bool DropEmpty(TOptionalChoice& choice) {
  // DropEmpty always returns true, so the optional pages never refuse; they only turn an empty
  // "yes" into "no".
  if (choice.Present() && choice.Edit.Text().empty()) choice.SelectNo();
  return true;
}
}  // namespace

bool TWizardPages::CheckProjectFile() {
  if (!FFirst.copen.Checked()) return true;
  TEditControl& tfich = FFirst.tfich;
  const std::string path = tfich.Text();
  if (path.empty()) {
    Refuse(pagetext::SelectProject);
    tfich.SetFocus();
    return false;
  }
  // A missing file also clears tfich, so the user must choose again.
  if (!FileExists(path)) {
    Refuse(Format(pagetext::FileNotFound, {path}));
    tfich.SetText("");
    tfich.SetFocus();
    return false;
  }
  // A file that is not a project is told, and the user goes on as with a new project.
  LoadProject(FFields, path, FDialogs);
  return true;
}

bool TWizardPages::CheckTitle() {
  if (!FFields.Titre.Text().empty()) return true;
  Refuse(pagetext::NoTitle);
  FFields.Titre.SetFocus();
  return false;
}

bool TWizardPages::CheckPrompt() { return DropEmpty(FFields.Prompt); }
bool TWizardPages::CheckInitText() { return DropEmpty(FFields.InitText); }
bool TWizardPages::CheckPassword() { return DropEmpty(FFields.AccessPassword); }
bool TWizardPages::CheckMessage() { return DropEmpty(FFields.FinishedMessage); }

bool TWizardPages::CheckFolder() {
  TEditControl& rep = FFields.rep;
  std::string folder = rep.Text();
  if (folder.empty()) return Refuse(pagetext::NoDirectory);
  // For example, "/data/" becomes "/data" and is written back to rep; a lone "/" is kept.
  if (folder.size() > 1 && folder.back() == PathDelim) folder.pop_back();  // "/" stays the root
  rep.SetText(folder);
  // The folder is created only when it does not exist; a refusal puts the current directory into
  // rep.
  if (folder == pagetext::NoFolderChosen || (!DirectoryExists(folder) && !CreateDir(folder))) {
    Refuse(Format(pagetext::CannotCreateDirectory, {folder}));
    rep.SetText(GetCurrentDir());
    return false;
  }
  // Read again every time: the user may have put pages there since the last Next.
  if (ff.Directory() == folder)
    ff.Update();
  else
    ff.SetDirectory(folder);
  // A folder with no page files empties rep.
  if (ff.Items().empty()) {
    Refuse(Format(pagetext::NoPageFiles, {folder}));
    rep.SetText("");
    return false;
  }
  return true;
}

bool TWizardPages::CheckDefaultPage() {
  // Refuse always returns false, so a refusal makes the whole expression false.
  return FFields.fichiers.ItemIndex() >= 0 || Refuse(pagetext::NoPage);
}

bool TWizardPages::CheckTarget() {
  return !FFields.fichier.Text().empty() || Refuse(pagetext::NoTarget);
}

namespace {
void SwitchProjectFile(const TProjectChoice& first) {
  const bool on = first.copen.Checked();
  first.tfich.SetEnabled(on);
  first.bopen.SetEnabled(on);
  first.tfich.SetColor(on ? TFieldColor::fcWindow : TFieldColor::fcBtnFace);
}
}  // namespace

void TWizardPages::cnewClick() { SwitchProjectFile(FFirst); }

void TWizardPages::copenClick() {
  SwitchProjectFile(FFirst);
  FFirst.tfich.SetFocus();
}

// The flag passed is false only on the welcome page.
void TWizardPages::YesClick(TOptionalChoice& choice) { choice.YesClick(FPage != wpWelcome); }
void TWizardPages::NoClick(TOptionalChoice& choice) { choice.NoClick(); }

// copenClick runs before the text is set, so tfich is already enabled when it receives the path.
void TWizardPages::OpenProjectFile(const std::string& path) {
  FFirst.copen.SetChecked(true);
  FFirst.cnew.SetChecked(false);
  copenClick();
  FFirst.tfich.SetText(path);
}

void TWizardPages::bopenClick() {
  TFileDialogOptions o = ProjectOpenDialogOptions();
  if (FDialogs.OpenFile(o)) FFirst.tfich.SetText(o.FileName);
}

void TWizardPages::bsClick() {
  std::string folder = FFields.rep.Text();
  if (FView.ChooseFolder(folder)) FFields.rep.SetText(folder);
}

void TWizardPages::bexploreClick() {
  const std::string folder = FFields.rep.Text();
  FView.OpenFolder(folder.empty() ? GetCurrentDir() : folder);
}

void TWizardPages::bseClick() {
  TFileDialogOptions o = TargetSaveDialogOptions();
  if (FDialogs.SaveFile(o)) FFields.fichier.SetText(o.FileName);
}

void TWizardPages::bsaveClick() {
  TFileDialogOptions o = ProjectSaveDialogOptions();
  // Errors from SaveProject are not caught here, so they pass to the caller.
  if (FDialogs.SaveFile(o)) SaveProject(FFields, o.FileName);
}

void TWizardPages::bssClick() {
  TFileDialogOptions o = ReportSaveDialogOptions();
  if (!FDialogs.SaveFile(o)) return;
  TStringList lines;
  // The wrapped lines are saved, so the file breaks its lines where the memo does on screen.
  for (const std::string& line : FView.WrappedReport()) lines.Add(line);
  SaveReport(lines, o.FileName);
}

void TWizardPages::baboutClick() { FView.ShowAbout(); }

void TWizardPages::bannulClick() {
  if (FDialogs.AskYesNo(ApplicationTitle, pagetext::CloseQuestion, TMsgIcon::None) == TAnswer::Yes)
    FView.Terminate();
}

std::vector<std::string> TWizardViewModel::WrappedReport() const { return Report.Lines(); }

// An empty ChosenFolder stands for cancel and leaves folder untouched.
bool TWizardViewModel::ChooseFolder(std::string& folder) {
  if (ChosenFolder.empty()) return false;
  folder = ChosenFolder;
  return true;
}

// View and Widgets are declared before Pages, so they exist when Pages binds to them; the
// TProjectChoice built here holds references to the radio, edit and button members.
TWizardPagesModel::TWizardPagesModel(TDialogs& dialogs)
    : Pages(View, {cnew, copen, tfich, bopen}, Widgets.Fields, dialogs) {}
