// Tfhtml: the viewer's start-up, extraction, prompts, browser launch and clean-up, kept apart
// from its FLTK window so that it runs without a display.
#pragma once
#include <memory>
#include <string>

#include "base/Dialogs.h"
#include "base/StringList.h"
#include "inkfolio/InkfolioScript.h"
#include "platform/BrowserLookup.h"
#include "platform/HttpServer.h"
#include "platform/TempFolder.h"
#include "viewer/ExecFile.h"
#include "viewer/ViewerUnZip.h"

#ifndef INK_VIEWER_LENGTH
#define INK_VIEWER_LENGTH 1114112
#endif

namespace viewer {
constexpr long long kViewerLength = INK_VIEWER_LENGTH;   // length of the padded viewer program
constexpr long long kArchiveOffset = inkfolio::ArchiveOffset(kViewerLength);
constexpr const char* kArchiveCopyName = "/INKFORGE.ZIP";
constexpr const char* kTempPrefix = "ifx";
constexpr const char* kInitialTitle = "Inkfolio 1.0";
constexpr const char* kInitialCaption = "Inkforge 1.0";
constexpr const char* kInitialText = "Initializing the data... Please wait...";
constexpr const char* kFirstExtractionFailed = "Error : please verify disk space.";
constexpr const char* kFullExtractionFailed = "Error : please verify disk space";
constexpr const char* kPasswordCaption = "Password protection";
constexpr const char* kPasswordPrompt = "Please enter the password :";
constexpr const char* kWrongPasswordCaption = "Erreur";
constexpr const char* kWrongPassword =
    "Password incorrect. You may be not allowed to access to this Inkfolio.";
constexpr const char* kUnhandledErrorCaption = "Erreur de l'application";
constexpr const char* kPagesOpenInBrowser =
    "The pages are open in your web browser.\n\n"
    "Close this window when you have finished reading them: the pages are then removed.";
constexpr const char* kNoBrowser =
    "No web browser was found to show the pages of this Inkfolio.\n\n"
    "Set a default web browser for HTML files and start it again.";
constexpr const char* kBrowserNotStarted = "The web browser could not be started (%s).";
constexpr const char* kPageNotInInkfolio = "The default page \"%s\" is not one of the pages of this Inkfolio.";
constexpr const char* kServeOption = "--serve";  // serve the pages over the loopback interface
constexpr int kDesignWidth = 300, kDesignHeight = 162;
constexpr int kTimerInterval = 300;  // ms from the end of start-up to the full extraction
constexpr int kMaxLineLength = 4096;
}  // namespace viewer

// What Tfhtml asks of its window; the FLTK form implements it, tests record it.
class TfhtmlView {
public:
  virtual ~TfhtmlView() = default;
  virtual void SetApplicationTitle(const std::string& title) = 0;
  virtual void SetCaption(const std::string& caption) = 0;
  virtual int ScreenPixelsPerInch() = 0;
  virtual void SetFormSize(int width, int height, int pixelsPerInch) = 0;
  virtual void SetText(const std::string& text) = 0;   // the label texte
  virtual void SetProgress(int percent) = 0;           // the bar jauge
  virtual void PlayAnimation(bool play) = 0;           // anim
  virtual void HideForm() = 0;
  virtual void SetAppVisible(bool visible) = 0;        // the task-bar button (app)
  virtual void EnableTimer(bool enabled) = 0;          // tic: calls ticTimer once it fires
  virtual void ProcessMessages() = 0;
  virtual void Terminate() = 0;                        // end the program's message loop
};

class Tfhtml {
public:
  Tfhtml(TfhtmlView& view, TDialogs& dialogs, std::unique_ptr<TViewerUnZip> unzip);
  ~Tfhtml();

  // Start-up steps: extraction folder, archive copy, script, prompts; arms the timer.
  void FormShow();
  // The full extraction and the browser launch; the timer's event.
  void ticTimer();
  void unzipTotalPercentDone(int percent);
  // Starts the browser found (command, as FindBrowser gives it; "" for none) on url, falling
  // back to FallbackOpener when there is none or it cannot be started; waits for it, shows the
  // finished message, cleans up and ends.
  void LaunchBrowser(const std::string& command, const std::string& url);

  // Settings that the program takes from its environment; tests point them elsewhere.
  std::string OwnExe;                  // the viewer's own file
  long long ArchiveOffset = viewer::kArchiveOffset;
  TXdgDirs Xdg = TXdgDirs::FromEnvironment();
  std::string FallbackOpener = "xdg-open";   // when no browser is registered
  double QuickExitSeconds = 3.0;        // a browser ending sooner handed the pages on
  // Serve the pages over HTTP on the loopback interface even to a browser that could open
  // them as files (--serve); sandboxed browsers always get them that way.
  bool Serve = false;

  // State, readable by tests.
  std::string ExtractDir;
  TScriptReader lignes;  // the script
  TStringList fich;    // the entry list for the clean-up
  TExecFile exec;
  bool Ended() const { return FEnded; }
  // A script line, "" when missing, cut to 4,096 characters.
  std::string Line(TScriptLine line) const;
  bool IsSet(TScriptLine line) const { return lignes.Present(line); }

private:
  void StartUp();
  void FullExtraction();
  void OpenPages(const std::string& page);
  void CopyArchive();
  bool Prompts();
  void ShowError(const std::string& caption, const std::string& message);
  void CleanUp();
  void EndViewer();
  // The one way out after start-up: the clean-up, then the end of the viewer.
  void CleanUpAndEnd();
  std::string ScriptPath() const { return ExtractDir + "/" + inkfolio::ScriptFileName; }
  std::string ApplicationTitle() const { return FTitle; }

  TfhtmlView& FView;
  TDialogs& FDialogs;
  std::unique_ptr<TViewerUnZip> unzip;
  std::string FTitle = viewer::kInitialTitle;
  bool FEnded = false;
  bool FTimerArmed = false;
  TLockedTempFolder FFolder;              // ExtractDir, locked while this viewer runs
  std::unique_ptr<THttpServer> FServer;   // the pages over HTTP, when served
};

// StripTrailingBackslash of the original: one trailing "/" removed.
std::string StripTrailingBackslash(const std::string& path);
