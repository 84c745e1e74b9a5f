// The nine values of one project and the page widgets that hold them.
#pragma once
#include <optional>
#include <string>

#include "wizard/PageWidgets.h"

constexpr const char* ApplicationTitle = "Inkforge Wizard";

struct ProjectSettings {
  std::string Title;
  std::optional<std::string> Prompt;  // confirmation prompt
  std::optional<std::string> InitText;
  std::string PageFolder;
  std::string DefaultPage;  // bare file name, "" when none is selected
  std::optional<std::string> AccessPassword;
  std::optional<std::string> FinishedMessage;
  std::string TargetFile;
  bool SubFolders = false;  // the files of the sub-folders are packed too
};

// The page widgets of the wizard window that store a project. The window builds one over
// its own widgets; the widgets must outlive it.
struct TWizardFields {
  TEditControl& Titre;
  TOptionalChoice Prompt;    // cnon, coui, prompt
  TOptionalChoice InitText;  // cno, cyes, init
  TEditControl& rep;
  TFileListModel& fichiers;
  TOptionalChoice AccessPassword;   // cnein, cja, passe
  TOptionalChoice FinishedMessage;  // cnone, couais, tmessage
  TEditControl& fichier;
  TCheckControl& sousdossiers;  // "Include the files of the sub-folders", page of the folder
};

// Reads the nine values from the widgets.
ProjectSettings ReadSettings(const TWizardFields& fields);

// A complete set of page widgets held in memory, in the wizard's initial state: empty texts,
// every "no" choice selected and its edit disabled and silver.
class TWizardModel {
public:
  TWizardModel();
  TWizardModel(const TWizardModel&) = delete;
  TWizardModel& operator=(const TWizardModel&) = delete;

  TEditModel Titre;
  TRadioModel cnon{true}, coui;
  TEditModel prompt{false, TFieldColor::fcSilver};
  TRadioModel cno{true}, cyes;
  TEditModel init{false, TFieldColor::fcSilver};
  TEditModel rep;
  TFileListModel fichiers;
  TRadioModel cnein{true}, cja;
  TEditModel passe{false, TFieldColor::fcSilver};
  TRadioModel cnone{true}, couais;
  TEditModel tmessage{false, TFieldColor::fcSilver};
  TEditModel fichier;
  TCheckModel sousdossiers;

  TWizardFields Fields;
};
