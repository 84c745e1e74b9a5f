// The wizard's pages without a display: the project choice of the first page, the check that
// Next makes on each page, moving one page on or back, what showing a page does, and the
// buttons of the pages. The window binds it to its widgets through TWizardView and the
// page-widget interfaces; the headless build and the tests use the models below.
#pragma once
#include <string>
#include <vector>

#include "base/StringList.h"
#include "base/Dialogs.h"
#include "wizard/ProjectSettings.h"

namespace pagetext {
constexpr const char* SelectProject = "Please select a project file or create one.";
constexpr const char* FileNotFound = "The file %s was not found.";
constexpr const char* NoTitle = "Please type a title for the Inkfolio.";
constexpr const char* NoDirectory = "Please select a directory.";
constexpr const char* CannotCreateDirectory = "Cannot create the directory :\r%s.";
// What the directory chooser gives when no folder is selected: refused like a folder that
// cannot be made (on Linux "?" is a valid name; it is never created).
constexpr const char* NoFolderChosen = "?";
constexpr const char* NoPageFiles = "The directory %s does not contain page files !\rPlease select another path.";
constexpr const char* NoPage = "Please select a page.";
constexpr const char* NoTarget = "Select an executable file to create.";
constexpr const char* CloseQuestion = "Do you wish to close Inkforge Wizard ?";
}  // namespace pagetext

// The pages of the page book.
enum TWizardPage {
  wpWelcome, wpTitle, wpPrompt, wpInitText, wpFolder, wpDefaultPage, wpPassword, wpMessage,
  wpTarget, wpSummary, wpProgress, wpDone,
  wpCount
};

// Save dialog `ds` of the Inkfolio.
TFileDialogOptions TargetSaveDialogOptions();

// The first page's widgets: "Create a new project." (cnew), "Open existing project." (copen),
// the project file's edit tfich and its "..." button bopen.
struct TProjectChoice {
  TRadioControl& cnew;
  TRadioControl& copen;
  TEditControl& tfich;
  TEnableControl& bopen;
};

// What the pages do to the window beyond the page widgets. Calls come from the user-interface
// thread.
class TWizardView {
public:
  virtual ~TWizardView() = default;
  // The page book shows that page (the pages run their page-change rules themselves).
  virtual void SetPageIndex(int page) = 0;
  virtual void SetBackEnabled(bool enabled) = 0;
  virtual void SetNextVisible(bool visible) = 0;
  virtual void SetCreateVisible(bool visible) = 0;
  // The memo `settings`: its lines, and its lines as it wraps them on the screen.
  virtual void SetReport(const TStringList& lines) = 0;
  virtual std::vector<std::string> WrappedReport() const = 0;
  // The directory chooser, shown modally with folder selected; false when cancelled.
  virtual bool ChooseFolder(std::string& folder) = 0;
  virtual void ShowAbout() = 0;
  // Opens the folder in the desktop's file manager; the result is not checked.
  virtual void OpenFolder(const std::string& folder) = 0;
  // Ends the application.
  virtual void Terminate() = 0;
};

class TWizardPages {
public:
  // The widgets, view and dialogs must outlive the pages.
  TWizardPages(TWizardView& view, const TProjectChoice& first, TWizardFields& fields,
               TDialogs& dialogs);
  TWizardPages(const TWizardPages&) = delete;
  TWizardPages& operator=(const TWizardPages&) = delete;

  int PageIndex() const { return FPage; }
  // Shows a page and runs the page-change rules: Create on the summary page only, the focus
  // on the title page, the page list pointed at the folder, the report on the summary page.
  void ShowPage(int page);
  // The window is shown: page 0.
  void FormShow();

  // Next: checks the page shown and moves one page on when the check passes. An error raised
  // by the loading of a project passes on, and the page stays.
  void Button1Click();
  // The check alone: true when the page shown may be left. A refusal has shown its message.
  bool CheckPage();
  // Back: one page back, without a check.
  void bprecClick();

  // Radio buttons, run after the button changed state.
  void cnewClick();
  void copenClick();
  void YesClick(TOptionalChoice& choice);  // coui, cyes, cja, couais
  void NoClick(TOptionalChoice& choice);   // cnon, cno, cnein, cnone

  // A project named on the command line: "Open existing project." selected and the path in
  // tfich, as if chosen with bopen.
  void OpenProjectFile(const std::string& path);

  void bopenClick();     // open dialog of the project file
  void bsClick();        // directory chooser into rep
  void bexploreClick();  // file manager on the page folder
  void bseClick();       // save dialog of the target
  void bsaveClick();     // saves the project
  void bssClick();       // saves the report as the memo shows it
  void baboutClick();
  void bannulClick();    // asks, then ends the application

  // The hidden list `ff` of the folder check.
  TFileListModel ff;

private:
  bool CheckProjectFile();
  bool CheckTitle();
  bool CheckPrompt();
  bool CheckInitText();
  bool CheckFolder();
  bool CheckDefaultPage();
  bool CheckPassword();
  bool CheckMessage();
  bool CheckTarget();
  bool Refuse(const std::string& message);
  void pagePageChanged();
  void UpdateButtons();

  TWizardView& FView;
  TProjectChoice FFirst;
  TWizardFields& FFields;
  TDialogs& FDialogs;
  int FPage = -1;
};

// A view held in memory: records what the pages asked for.
class TWizardViewModel : public TWizardView {
public:
  void SetPageIndex(int page) override { Page = page; }
  void SetBackEnabled(bool enabled) override { BackEnabled = enabled; }
  void SetNextVisible(bool visible) override { NextVisible = visible; }
  void SetCreateVisible(bool visible) override { CreateVisible = visible; }
  void SetReport(const TStringList& lines) override { Report = lines; }
  std::vector<std::string> WrappedReport() const override;
  bool ChooseFolder(std::string& folder) override;
  void ShowAbout() override { ++AboutShown; }
  void OpenFolder(const std::string& folder) override { Opened.push_back(folder); }
  void Terminate() override { Terminated = true; }

  int Page = -1;
  bool BackEnabled = false, NextVisible = true, CreateVisible = false;
  TStringList Report;
  std::string ChosenFolder;  // the directory chooser's answer; "" cancels
  int AboutShown = 0;
  std::vector<std::string> Opened;
  bool Terminated = false;
};

// Every widget of the pages held in memory, in the window's initial state, with the pages
// over them.
class TWizardPagesModel {
public:
  explicit TWizardPagesModel(TDialogs& dialogs);
  TRadioModel cnew{true}, copen;
  TEditModel tfich{false, TFieldColor::fcSilver};
  TEnableModel bopen{false};
  TWizardModel Widgets;
  TWizardViewModel View;
  TWizardPages Pages;
};
