// Tfhtml: start-up, extraction, prompts, browser launch and clean-up of the viewer.
#include "viewer/uhtml.h"

#include <cerrno>

#include "base/Exceptions.h"
#include "base/FileSystem.h"
#include "base/Paths.h"
#include "base/Streams.h"
#include "base/Uri.h"
#include "platform/Process.h"
#include "platform/TempFiles.h"
#include "platform/TempFolder.h"

using namespace viewer;

std::string StripTrailingBackslash(const std::string& path) {
  if (!path.empty() && path.back() == PathDelim) return path.substr(0, path.size() - 1);
  return path;
}

namespace {
// The first max characters of UTF-8 text.
std::string CutToCharacters(const std::string& s, size_t max) {
  size_t chars = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    if ((uint8_t(s[i]) & 0xC0) != 0x80 && chars++ == max) return s.substr(0, i);
  }
  return s;
}

// A bare file name that stays inside the folder it is joined to.
bool IsPlainFileName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}
}  // namespace

Tfhtml::Tfhtml(TfhtmlView& view, TDialogs& dialogs, std::unique_ptr<TViewerUnZip> reader)
    : FView(view), FDialogs(dialogs), unzip(std::move(reader)) {
  OwnExe = OwnExecutablePath();
  // exec: started maximised, waited for without processing messages (the form is hidden).
  exec.Associate = false;
  exec.Wait = true;
  exec.WaitStyle = wSuspend;
  exec.WindowStyle = wsMaximize;
  unzip->OnTotalPercentDone = [this](int percent) { unzipTotalPercentDone(percent); };
  unzip->OnProcessMessages = [this] { FView.ProcessMessages(); };
}

Tfhtml::~Tfhtml() {
  // A viewer closed before it finished (its window closed while waiting, say) leaves nothing.
  if (!ExtractDir.empty()) CleanUp();
}

std::string Tfhtml::Line(TScriptLine line) const {
  return CutToCharacters(lignes.Text(line), kMaxLineLength);
}

void Tfhtml::unzipTotalPercentDone(int percent) {
  if (unzip->DoAll) FView.SetProgress(percent);
}

void Tfhtml::FormShow() {
  try {
    StartUp();
  } catch (const std::exception& e) {
    ShowError(kUnhandledErrorCaption, e.what());
    CleanUpAndEnd();
  }
}

void Tfhtml::StartUp() {
  // 1-2. A fresh extraction folder of our own, removed again if a signal ends the viewer and
  // locked while the viewer runs; first the folders of viewers that were killed go.
  InstallTerminationCleanup();
  RemoveOrphanTempFolders(kTempPrefix);
  ExtractDir = StripTrailingBackslash(FFolder.Create(kTempPrefix));
  if (ExtractDir.empty()) throw EFCreateError(GetTempDir() + kTempPrefix);
  SetTerminationCleanupFolder(ExtractDir);

  CopyArchive();  // 3

  // 4. Size the form for the screen's resolution.
  int ppi = FView.ScreenPixelsPerInch();
  FView.SetFormSize(ppi * kDesignWidth / 96, ppi * kDesignHeight / 96, ppi);

  // 5. Extract the script alone.
  ChDir(ExtractDir);
  unzip->DestDir = ExtractDir;
  unzip->ZipName = ExtractDir + kArchiveCopyName;
  unzip->FilesList.Clear();
  unzip->Password = inkfolio::ArchivePassword;
  unzip->FilesList.Add(inkfolio::ScriptFileName);
  unzip->DoAll = false;
  if (unzip->UnZip() == 0) {  // 6
    ShowError(FTitle, kFirstExtractionFailed);
    CleanUpAndEnd();
    return;
  }

  // 7. Read the script and remove it at once.
  lignes.LoadFromFile(ScriptPath());
  DeleteFile(ScriptPath());

  if (!Prompts()) return;  // 8

  // 9. Show the initialisation text and wait for the timer.
  FView.SetText(Line(TScriptLine::InitText));
  FView.PlayAnimation(true);
  FTimerArmed = true;
  FView.EnableTimer(true);
}

void Tfhtml::CopyArchive() {
  TFileStream self(OwnExe, fmOpenRead | fmShareDenyNone);
  int64_t count = self.GetSize() - ArchiveOffset;
  if (count < 0) count = 0;
  self.SetPosition(ArchiveOffset);
  const std::string copy = ExtractDir + kArchiveCopyName;
  THandle h = FileCreateExclusive(copy, 0600);
  if (h == INVALID_HANDLE_VALUE) throw EFCreateError(copy);
  FileClose(h);
  TFileStream out(copy, fmOpenWrite);
  if (count > 0) out.CopyFrom(self, count);
}

bool Tfhtml::Prompts() {
  FTitle = Line(TScriptLine::Title);
  FView.SetApplicationTitle(FTitle);
  if (IsSet(TScriptLine::Prompt) &&
      FDialogs.AskYesNo(FTitle, Line(TScriptLine::Prompt), TMsgIcon::None) == TAnswer::No) {
    CleanUpAndEnd();
    return false;
  }
  FView.SetCaption(Line(TScriptLine::Title));
  if (IsSet(TScriptLine::Password)) {
    std::string answer;
    if (!FDialogs.InputBox(kPasswordCaption, kPasswordPrompt, answer)) answer.clear();
    if (answer != Line(TScriptLine::Password)) {
      FDialogs.MessageBox(kWrongPasswordCaption, kWrongPassword, TMsgIcon::Error);
      CleanUpAndEnd();
      return false;
    }
  }
  return true;
}

void Tfhtml::ticTimer() {
  if (!FTimerArmed || FEnded) return;
  FTimerArmed = false;  // 10
  FView.EnableTimer(false);
  try {
    FullExtraction();
  } catch (const std::exception& e) {
    ShowError(FTitle, e.what());
    CleanUpAndEnd();
  }
}

void Tfhtml::FullExtraction() {
  // 11. Every entry, the script among them.
  unzip->FilesList.Clear();
  unzip->DoAll = true;
  int count = unzip->UnZip();
  FView.ProcessMessages();  // the bar shows where the run ended before anything else happens
  // 12-13.
  fich.Clear();
  unzip->FillList(fich);
  DeleteFile(ScriptPath());
  DeleteFile(ExtractDir + kArchiveCopyName);
  if (count == 0) {  // 14
    ShowError(FTitle, kFullExtractionFailed);
    CleanUpAndEnd();
    return;
  }
  // The default page must be one of the pages just extracted: a plain name, nothing that
  // leads out of the folder.
  const std::string page = Line(TScriptLine::DefaultPage);
  if (!IsPlainFileName(page) || !FileExists(ExtractDir + "/" + page)) {
    ShowError(FTitle, Format(kPageNotInInkfolio, {page}));
    CleanUpAndEnd();
    return;
  }
  OpenPages(page);
}

void Tfhtml::OpenPages(const std::string& page) {
  const TBrowserCommand browser = FindBrowserCommand(Xdg);
  std::string url = FileUrl(ExtractDir + "/" + page);
  if (Serve || browser.Sandboxed) {
    // A snap or Flatpak browser has a /tmp of its own: it gets the pages from us instead.
    FServer = std::make_unique<THttpServer>(ExtractDir);
    FServer->Start();
    url = FServer->UrlOf(page);
  }
  LaunchBrowser(browser.Command, url);
}

void Tfhtml::LaunchBrowser(const std::string& command, const std::string& url) {
  // The registered browser first, then the opener of the desktop: a stale registration (its
  // program uninstalled) still gets the pages shown.
  struct TCandidate {
    std::string Program;
    std::vector<std::string> Arguments;
  };
  std::vector<TCandidate> candidates;
  TCandidate registered;
  if (!command.empty() && SplitBrowserCommand(command, registered.Program, registered.Arguments))
    candidates.push_back(registered);
  const std::string opener = FindProgramInPath(FallbackOpener);
  if (!opener.empty()) candidates.push_back({opener, {}});

  FView.PlayAnimation(false);
  FView.HideForm();
  FView.SetAppVisible(false);
  FView.ProcessMessages();  // gone from the screen before the wait blocks the thread

  bool started = false;
  int firstError = 0;
  for (const TCandidate& c : candidates) {
    exec.CommandLine = c.Program;
    exec.Parameters = c.Arguments;
    exec.Parameters.push_back(url);  // whole, however long
    started = exec.Execute();
    if (started) break;
    if (firstError == 0) firstError = exec.ErrorCode;
  }
  if (candidates.empty()) {
    FDialogs.MessageBox(FTitle, kNoBrowser, TMsgIcon::Error);
  } else if (!started) {
    FDialogs.MessageBox(FTitle, Format(kBrowserNotStarted, {SysErrorMessage(firstError)}), TMsgIcon::Error);
  } else if (exec.Exit.Ended && exec.Exit.Normal && exec.Exit.Status == 0 && exec.SecondsRun < QuickExitSeconds) {
    // The browser handed the address to a copy of itself that is already running: the
    // pages must stay until the user says they are done with them.
    FView.SetAppVisible(true);
    FDialogs.MessageBox(FTitle, kPagesOpenInBrowser, TMsgIcon::Information);
  }
  if (started && IsSet(TScriptLine::FinishedMessage))
    FDialogs.MessageBox(FTitle, Line(TScriptLine::FinishedMessage), TMsgIcon::None);
  CleanUpAndEnd();
}

void Tfhtml::ShowError(const std::string& caption, const std::string& message) {
  FDialogs.MessageBox(caption, message, TMsgIcon::Error);
}

void Tfhtml::CleanUp() {
  FServer.reset();  // no page is served any more
  if (ExtractDir.empty()) return;
  for (const auto& line : fich.Lines()) {
    size_t hash = line.find('#');
    std::string name = hash == std::string::npos ? "" : line.substr(0, hash);
    if (IsPlainFileName(name)) DeleteFile(ExtractDir + "/" + name);
  }
  DeleteFile(ScriptPath());
  DeleteFile(ExtractDir + kArchiveCopyName);
  // Leave the folder so that it is not in use, then remove it with whatever is left in it:
  // the folder was made by this viewer alone, so everything in it is ours.
  std::string home = ExtractFilePath(OwnExe);
  try {
    ChDir(home.empty() ? "/" : home);
  } catch (const std::exception&) {
    ChDir("/");
  }
  if (!RemoveFolderAndFiles(ExtractDir)) RemoveFolderAndFiles(ExtractDir);
  SetTerminationCleanupFolder("");
  FFolder.Release();
  ExtractDir.clear();
}

void Tfhtml::CleanUpAndEnd() {
  CleanUp();
  EndViewer();
}

void Tfhtml::EndViewer() {
  FEnded = true;
  FTimerArmed = false;
  FView.EnableTimer(false);
  FView.Terminate();
}
