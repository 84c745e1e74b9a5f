// Reading the project's values from the page widgets; the in-memory set of widgets.
#include "wizard/ProjectSettings.h"

// Copies each widget's current value as it stands, with no check, so a value the Next checks would
// refuse, such as an empty title, is copied unchanged.
ProjectSettings ReadSettings(const TWizardFields& f) {
  ProjectSettings s;
  s.Title = f.Titre.Text();
  s.Prompt = f.Prompt.Value();
  s.InitText = f.InitText.Value();
  s.PageFolder = f.rep.Text();
  s.DefaultPage = f.fichiers.FileName();
  s.AccessPassword = f.AccessPassword.Value();
  s.FinishedMessage = f.FinishedMessage.Value();
  s.TargetFile = f.fichier.Text();
  s.SubFolders = f.sousdossiers.Checked();
  return s;
}

// Fields binds references to the widget members, which are declared before it and so are built
// first; this is also why copying is deleted, since a copy's Fields would point at the original's
// widgets.
TWizardModel::TWizardModel()
    : Fields{Titre,
             {cnon, coui, prompt},
             {cno, cyes, init},
             rep,
             fichiers,
             {cnein, cja, passe},
             {cnone, couais, tmessage},
             fichier,
             sousdossiers} {}
