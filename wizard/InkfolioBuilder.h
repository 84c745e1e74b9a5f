// The build of an Inkfolio, from the Create button to the done page: the viewer program
// copied to the target, the script written into the page folder, the page folder packed into
// a temporary archive, the archive appended to the target, the temporary files removed.
// Runs without a display: the window's part (lamps, gauges, animation, buttons, pages,
// timers, starting programs) is reached through TBuildView.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "base/StringList.h"
#include "embed/CopyFile.h"
#include "wizard/ProjectSettings.h"
#include "zip/VCLZip.h"

// Pages of the wizard window that the build shows.
constexpr int kProgressPage = 10;
constexpr int kDonePage = 11;

enum class TBuildTimer { tic, clic };  // tic: 100 ms, runs the build; clic: 200 ms, the done page
enum class TBuildLamp { LED1 = 1, LED2 = 2, LED3 = 3 };

// What the build does to the wizard window. The FLTK window binds these to its widgets; the
// headless build prints them. Calls come from the user-interface thread only and must not
// raise (some are made while a failure is on its way out).
class TBuildView {
public:
  virtual ~TBuildView() = default;
  // Buttons under the pages: bcreate, bannul (its caption too) and bprec.
  virtual void SetCreateEnabled(bool enabled) = 0;
  virtual void SetCancelEnabled(bool enabled) = 0;
  virtual void SetCancelCaption(const std::string& caption) = 0;
  virtual void SetBackVisible(bool visible) = 0;
  virtual void ShowPage(int page) = 0;
  virtual void SetTimer(TBuildTimer timer, bool enabled) = 0;
  // The progress page: the animation anim, the lamps (Toggle), Gauge (0-100), jauge (0-3).
  virtual void SetAnimationPlaying(bool playing) = 0;
  virtual void ToggleLamp(TBuildLamp lamp) = 0;
  virtual void SetGauge(int percent) = 0;
  virtual void SetJauge(int step) = 0;
  // After the build: start the Inkfolio without waiting, end the application, or release the
  // wizard window and show the start window again.
  virtual void StartProgram(const std::string& path) = 0;
  virtual void Terminate() = 0;
  virtual void ReleaseWizard() = 0;
};

class TInkfolioBuilder {
public:
  // settings: read when the build runs and when Launch is clicked (the wizard reads its
  // widgets). viewerFileName: the path of the restored viewer program ("" when it is gone).
  TInkfolioBuilder(TBuildView& view, std::function<ProjectSettings()> settings,
                   std::function<std::string()> viewerFileName);
  TInkfolioBuilder(const TInkfolioBuilder&) = delete;
  TInkfolioBuilder& operator=(const TInkfolioBuilder&) = delete;

  // The components of the form, set up as the form sets them: the writer (FilesList "*.*",
  // PackLevel 9, OverwriteMode Always, RetainAttributes, Recurse and StorePaths off, its total
  // percentage to Gauge) and the copier (no progress form, no file names, no move, the
  // source's date and time kept). The owner may set copie.Dialogs (the question of a missing
  // target folder) and zip.ProcessMessages.
  TVCLZip zip;
  TCopyFile copie;

  // Called between the build's steps and by the writer while it works: lets the window
  // process pending messages. It may raise (e.g. EUserCanceled) to stop the build; the
  // clean-up runs as after any failure.
  std::function<void()> ProcessMessages;
  // Remove the target again when the build fails after writing it (the wizard keeps it; the
  // headless build, whose output must be whole or absent, removes it).
  bool RemoveIncompleteTarget = false;

  // Create: disables Create and Cancel, hides Back, starts the animation, shows the progress
  // page and starts the build timer.
  void bcreateClick();
  // The build itself (the build timer's event). Raises the first failure after the clean-up
  // has run; the done page follows either way (the clean-up starts its timer). A whole
  // Inkfolio whose clean-up could not put a file of the user's back raises too, naming where
  // that file waits.
  void ticTimer();
  void zipTotalPercentDone(int percent);
  // The done page.
  void clicTimer();
  // Launch: starts the Inkfolio and ends the application.
  void benvoiClick();
  // Create a new one: releases the wizard window (the start window makes a fresh one).
  void bnewClick();

  // The last build: the bytes of the viewer copied and of the archive appended, and whether
  // it ended with the target whole (viewer followed by the whole archive).
  int64_t ViewerSize() const { return FViewerSize; }
  int64_t ArchiveSize() const { return FArchiveSize; }
  bool Complete() const { return FComplete; }
  // The script lines of the last build.
  const TStringList& Script() const { return FScript; }

private:
  class TCleanup;
  void Step();
  void Build(TCleanup& cleanup);

  TBuildView& FView;
  std::function<ProjectSettings()> FSettings;
  std::function<std::string()> FViewerFileName;
  TStringList FScript;
  int64_t FViewerSize = 0;
  int64_t FArchiveSize = 0;
  bool FComplete = false;
};
