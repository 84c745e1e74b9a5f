// Loading and checking a project for the headless build.
#include "wizard/HeadlessProject.h"

#include "base/Dialogs.h"
#include "wizard/ProjectFile.h"

namespace {
// Dialogs that keep the first message shown instead of showing it.
class TFirstMessage : public TDialogs {
public:
  std::string Text;
  bool Shown = false;
  void MessageBox(const std::string&, const std::string& text, TMsgIcon) override { Keep(text); }
  TAnswer AskYesNo(const std::string&, const std::string& text, TMsgIcon) override {
    Keep(text);
    return TAnswer::No;
  }
  bool InputBox(const std::string&, const std::string&, std::string&) override { return false; }
  bool AskOverList(const std::string&, const std::string& text, const std::vector<std::string>&,
                   const std::string&, const std::string&) override {
    Keep(text);
    return false;
  }
  bool OpenFile(TFileDialogOptions&) override { return false; }
  bool SaveFile(TFileDialogOptions&) override { return false; }

private:
  void Keep(const std::string& text) {
    if (!Shown) Text = text;
    Shown = true;
  }
};
}  // namespace

ProjectSettings PrepareProject(const std::string& path, const std::string& targetOverride) {
  TFirstMessage dialogs;
  TWizardPagesModel wizard(dialogs);
  TWizardPages& pages = wizard.Pages;
  pages.FormShow();
  pages.OpenProjectFile(path);
  // Every refusal shows a message, so each Next either moves on or ends the loop.
  while (pages.PageIndex() <= wpTarget) {
    if (pages.PageIndex() == wpTarget && !targetOverride.empty())
      wizard.Widgets.fichier.SetText(targetOverride);
    try {
      pages.Button1Click();
    } catch (const EInvalidFileName&) {
      // A folder that is gone is told first; the page list's error that follows says less, as
      // it does for a folder that holds no page at all.
      const std::string folder = wizard.Widgets.Fields.rep.Text();
      TFileListModel pagesThere;
      pagesThere.SetDirectory(folder);
      if (!dialogs.Shown && !folder.empty() && pagesThere.Items().empty())
        throw EProjectRefused(Format(pagetext::NoPageFiles, {folder}));
      if (!dialogs.Shown) throw;
    } catch (const Exception&) {
      if (!dialogs.Shown) throw;
    }
    if (dialogs.Shown) throw EProjectRefused(dialogs.Text);
  }
  return ReadSettings(wizard.Widgets.Fields);
}
