// The wizard window Tfwiz: the side panel, the page book `page` with its twelve pages, the
// buttons under them, and the bindings of the pages' logic and of the build to its widgets.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/Controls.h"
#include "ui/FileListBox.h"
#include "ui/Forms.h"
#include "ui/Memo.h"
#include "ui/Timer.h"
#include "widgets/Ani95.h"
#include "widgets/Led.h"
#include "widgets/Resfix.h"
#include "widgets/TransBitmap.h"
#include "widgets/explbtn.h"
#include "wizard/InkfolioBuilder.h"
#include "wizard/WizardPages.h"

class Fl_Browser;
class Fl_Check_Button;

class Tfwiz : public TForm, public TWizardView, public TBuildView {
public:
  static constexpr int kDesignWidth = 442, kDesignHeight = 314;
  static constexpr const char* kCaption = "Inkforge Wizard 1.0";

  // viewerFileName gives the path of the restored viewer program (the start window's store);
  // the dialogs in use when the window is made are the ones it uses.
  explicit Tfwiz(std::function<std::string()> viewerFileName);
  ~Tfwiz() override;

  // What the start-up forms plug in. ChooseFolder: the directory chooser (default: the folder
  // dialog of the toolkit); About: the about box (default: a plain message); NewWizard: runs
  // after "Create a new one." released this window (default: nothing more).
  std::function<bool(std::string& folder)> OnChooseFolder;
  TNotifyEvent OnAbout;
  TNotifyEvent OnNewWizard;

  // Starts on the first page with a project file chosen, as `inkforge FILE.ifp` does.
  void OpenProjectFile(const std::string& path) { Pages->OpenProjectFile(path); }

  // The widgets, by their names in the form.
  TTransBitmap* panel;
  TNotebook* page;
  TButton *babout, *bprec, *Button1, *bcreate, *bannul;
  // Page 0
  TRadioButton *cnew, *copen;
  TEdit* tfich;
  TButton* bopen;
  // Pages 1 to 3
  TEdit* Titre;
  TRadioButton *cnon, *coui;
  TEdit* prompt;
  TRadioButton *cno, *cyes;
  TEdit* init;
  // Page 4 and 5
  TEdit* rep;
  TButton* bs;
  TExplorerButton* bexplore;
  Fl_Check_Button* sousdossiers;
  TFileListBox* fichiers;
  // Pages 6 to 8
  TRadioButton *cnein, *cja;
  TEdit* passe;
  TRadioButton *cnone, *couais;
  TEdit* tmessage;
  TEdit* fichier;
  TButton *bse, *bsave;
  Fl_Browser* avis;  // the build's notices, on the done page (hidden while there are none)
  // Page 9
  TMemo* settings;
  TPopupMenu mpop;
  // Page 10
  TAnimation* anim;
  TLED *LED1, *LED2, *LED3;
  TProgressBar *Gauge, *jauge;
  // Page 11
  TExplorerButton *benvoi, *bnew;

  TTimer tic, clic;
  TResolutionFix res;

  // The logic behind the widgets.
  std::unique_ptr<TWizardPages> Pages;
  std::unique_ptr<TInkfolioBuilder> Builder;
  // The page widgets as the project rules see them.
  std::unique_ptr<TWizardFields> Fields;
  TFileListModel FichiersModel;

  void FormShow();
  int handle(int event) override;

  // TWizardView
  void SetPageIndex(int index) override;
  void SetBackEnabled(bool enabled) override;
  void SetNextVisible(bool visible) override;
  void SetCreateVisible(bool visible) override;
  void SetReport(const TStringList& lines) override;
  std::vector<std::string> WrappedReport() const override;
  bool ChooseFolder(std::string& folder) override;
  void ShowAbout() override;
  void OpenFolder(const std::string& folder) override;
  void Terminate() override;

  // TBuildView
  void SetCreateEnabled(bool enabled) override;
  void SetCancelEnabled(bool enabled) override;
  void SetCancelCaption(const std::string& caption) override;
  void SetBackVisible(bool visible) override;
  void ShowPage(int page) override;
  void SetTimer(TBuildTimer timer, bool enabled) override;
  void SetAnimationPlaying(bool playing) override;
  void ToggleLamp(TBuildLamp lamp) override;
  void SetGauge(int percent) override;
  void SetJauge(int step) override;
  void StartProgram(const std::string& path) override;
  void ReleaseWizard() override;
  void Warn(const std::string& text) override;

private:
  class TBindings;
  void BuildPages();
  void BindHandlers();
  std::unique_ptr<TBindings> FBindings;
  std::vector<TLabel*> FHeadings;
};
