// The build pipeline of the wizard window: Create, the build timer, the done page, and the
// two actions after a build.
#include "wizard/InkfolioBuilder.h"

#include "base/Exceptions.h"
#include "base/FileSystem.h"
#include "base/Paths.h"
#include "base/Streams.h"
#include "wizard/BuildScript.h"
#include "wizard/KeptFile.h"

namespace {
constexpr unsigned kTargetMode = 0755;  // the Inkfolio is a program
constexpr const char* kExitCaption = "Exit";
constexpr const char* kReservedTarget =
    "The Inkfolio cannot be written to %s: the build uses that file for its own temporary data.";
constexpr const char* kNotWhole = "The Inkfolio %s was not written whole.";
constexpr const char* kNotPutBack =
    "The Inkfolio was written, but your own file could not be put back; it is kept as %s.";
}  // namespace

// The clean-up of a build, run when ticTimer leaves, after failure as after success: the
// script goes and the user's own INKFORGE.IFX comes back, likewise the temporary archive and
// a KTEMP.ZIP of the user's; then the last lamp lights and the done page's timer starts.
class TInkfolioBuilder::TCleanup {
public:
  explicit TCleanup(TInkfolioBuilder& builder) : FBuilder(builder) {}
  TCleanup(const TCleanup&) = delete;
  TCleanup& operator=(const TCleanup&) = delete;
  ~TCleanup() { Run(); }

  // Runs the clean-up once. Returns the path of a file of the user's that could not be put
  // back ("" when all is well); it then stays in its hidden folder.
  std::string Run() {
    if (FDone) return std::string();
    FDone = true;
    std::string stranded;
    if (!ScriptPath.empty()) DeleteFile(ScriptPath);
    if (!UserScript.Restore()) stranded = UserScript.AsidePath();
    if (!ArchivePath.empty()) DeleteFile(ArchivePath);
    if (!UserArchive.Restore() && stranded.empty()) stranded = UserArchive.AsidePath();
    if (TargetWritten && !FBuilder.FComplete && FBuilder.RemoveIncompleteTarget) DeleteFile(Target);
    FBuilder.FView.ToggleLamp(TBuildLamp::LED3);
    FBuilder.FView.SetTimer(TBuildTimer::clic, true);
    return stranded;
  }

  std::string Target;
  bool TargetWritten = false;  // the copier created the target
  std::string ScriptPath;      // set once the script is about to be written
  std::string ArchivePath;     // set once the archive's place is free for the writer
  TKeptFile UserScript;
  TKeptFile UserArchive;

private:
  TInkfolioBuilder& FBuilder;
  bool FDone = false;
};

TInkfolioBuilder::TInkfolioBuilder(TBuildView& view, std::function<ProjectSettings()> settings,
                                   std::function<std::string()> viewerFileName)
    : FView(view), FSettings(std::move(settings)), FViewerFileName(std::move(viewerFileName)) {
  zip.FilesList.Add("*.*");
  zip.PackLevel = 9;
  zip.OverwriteMode = Always;
  zip.RetainAttributes = false;
  zip.Recurse = false;
  zip.StorePaths = false;
  zip.OnTotalPercentDone = [this](TObject&, int percent) { zipTotalPercentDone(percent); };
  zip.ProcessMessages = [this] {
    if (ProcessMessages) ProcessMessages();
  };
  copie.Progress = false;
  copie.ShowFileNames = false;
  copie.Movefile = false;
  copie.TransferTimeDate = true;
  copie.MessageCaption = ApplicationTitle;
}

void TInkfolioBuilder::Step() {
  if (ProcessMessages) ProcessMessages();
}

void TInkfolioBuilder::bcreateClick() {
  FView.SetCreateEnabled(false);
  FView.SetCancelEnabled(false);
  FView.SetBackVisible(false);
  FView.SetAnimationPlaying(true);
  FView.ShowPage(kProgressPage);
  FView.SetTimer(TBuildTimer::tic, true);
}

void TInkfolioBuilder::ticTimer() {
  FView.SetTimer(TBuildTimer::tic, false);
  FViewerSize = FArchiveSize = 0;
  FComplete = false;
  std::string stranded;
  {
    TCleanup cleanup(*this);
    Build(cleanup);
    stranded = cleanup.Run();
  }  // a file that could not be put back is tried once more here
  if (!stranded.empty() && DirectoryExists(ExtractFilePath(stranded)))
    throw Exception(Format(kNotPutBack, {stranded}));
}

void TInkfolioBuilder::Build(TCleanup& cleanup) {
  const ProjectSettings s = FSettings();
  const std::string& target = s.TargetFile;
  const std::string scriptPath = ScriptFilePath(s.PageFolder);
  const std::string archivePath = TempArchivePath(target);
  cleanup.Target = target;
  // A target that is one of the build's own temporary files would be deleted by the clean-up.
  for (const std::string& reserved : {scriptPath, archivePath})
    if (ExpandFileName(target) == ExpandFileName(reserved))
      throw Exception(Format(kReservedTarget, {target}));

  Step();
  DeleteFile(target);
  copie.CopyFrom = FViewerFileName();
  copie.CopyTo = target;
  copie.Execute();
  if (FileExists(target)) {
    cleanup.TargetWritten = true;
    FViewerSize = FileSizeOf(target);
    FileSetMode(target, kTargetMode);
  }
  FView.ToggleLamp(TBuildLamp::LED1);

  Step();
  zip.RootDir = s.PageFolder;
  zip.Password = inkfolio::ArchivePassword;
  zip.SetZipName(archivePath);
  zip.FilesList.Clear();  // the writer replaces its patterns by the files they found
  zip.FilesList.Add("*.*");
  cleanup.UserArchive.Keep(archivePath);
  cleanup.ArchivePath = archivePath;

  BuildScriptLines(s, FScript);
  cleanup.UserScript.Keep(scriptPath);
  cleanup.ScriptPath = scriptPath;
  FScript.SaveToFile(scriptPath);

  Step();
  zip.Zip();
  FView.ToggleLamp(TBuildLamp::LED2);
  FView.SetJauge(1);

  Step();
  {
    TFileStream out(target, fmOpenReadWrite | fmShareDenyNone);
    out.Seek(0, soFromEnd);
    FView.SetJauge(2);
    TFileStream archive(archivePath, fmOpenRead | fmShareDenyNone);
    FArchiveSize = out.CopyFrom(archive, 0);
    out.Close();  // a close that fails may have lost the last bytes
  }
  FView.SetJauge(3);
  if (FileSizeOf(target) != FViewerSize + FArchiveSize) throw Exception(Format(kNotWhole, {target}));
  FComplete = true;
}

void TInkfolioBuilder::zipTotalPercentDone(int percent) { FView.SetGauge(percent); }

void TInkfolioBuilder::clicTimer() {
  // The timer would show the done page again every 200 ms; once is enough.
  FView.SetTimer(TBuildTimer::clic, false);
  FView.SetAnimationPlaying(false);
  FView.ShowPage(kDonePage);
  FView.SetCancelCaption(kExitCaption);
  FView.SetCancelEnabled(true);
}

void TInkfolioBuilder::benvoiClick() {
  FView.StartProgram(FSettings().TargetFile);
  FView.Terminate();
}

void TInkfolioBuilder::bnewClick() { FView.ReleaseWizard(); }
