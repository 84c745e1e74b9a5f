// The build pipeline of the wizard window: Create, the build timer, the done page, and the
// two actions after a build.
#include "wizard/InkfolioBuilder.h"

#include "base/Exceptions.h"
#include "base/FileSystem.h"
#include "base/Paths.h"
#include "base/Streams.h"
#include "wizard/BuildScript.h"
#include "wizard/KeptFile.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <exception>
#include <memory>
#include <thread>
#include <vector>

#include "base/Cp1252.h"
#include "platform/FolderLock.h"
#include "zip/Crc32.h"

namespace {
constexpr unsigned kTargetMode = 0755;  // the Inkfolio is a program
constexpr const char* kExitCaption = "Exit";
constexpr const char* kReservedTarget =
    "The Inkfolio cannot be written to %s: the build uses that file for its own temporary data.";
constexpr const char* kTargetIsInput = "The Inkfolio cannot be written to %s: it would replace %s, which the build reads.";
constexpr const char* kNotWhole = "The Inkfolio %s was not written whole.";
constexpr const char* kNotPutBack =
    "The Inkfolio was written, but your own file could not be put back; it is kept as %s.";
constexpr const char* kLeftBehind = "The temporary file %s could not be removed.";
constexpr const char* kNotPacked = "The file %s could not be packed: %s.";
constexpr const char* kCannotRead = "it cannot be read";
constexpr const char* kNameClash =
    "Two files of the page folder are named %s (names that differ only in case are one); only one could be packed.";
constexpr const char* kSkipped = "%s is not packed: it is not a regular file, or a link that leads out of the page folder";
constexpr const char* kNoDefaultPage = "The default page %s could not be packed.";
constexpr const char* kScriptNotOurs = "The archive does not hold the script INKFORGE.IFX that the build wrote.";
constexpr const char* kWaiting = "waiting for another build that uses the folder %s";
constexpr const char* kTempTargetSuffix = ".inkforge-new";  // the new Inkfolio until it is whole
constexpr int64_t kAppendChunk = 1 << 20;                 // bytes appended between two checks
constexpr int kLockPollMs = 100;

std::string FolderOfPath(const std::string& path) {
  const std::string dir = ArchiveDir(path);
  return dir.empty() ? (path.find(PathDelim) == std::string::npos ? std::string(".") : std::string("/")) : dir;
}

// An earlier Inkfolio starts with the viewer program's bytes.
bool StartsLike(const std::string& path, const std::string& viewer) {
  try {
    TFileStream a(path, fmOpenRead | fmRegularOnly), b(viewer, fmOpenRead | fmRegularOnly);
    std::vector<uint8_t> x(4096), y(4096);
    const long n = long(std::min<int64_t>(b.GetSize(), 4096));
    return n > 0 && a.Read(x.data(), n) == n && b.Read(y.data(), n) == n && x == y;
  } catch (const Exception&) {
    return false;
  }
}
}  // namespace

// The clean-up of a build, run when ticTimer leaves, after failure as after success: the
// script goes and the user's own files of its name (in any case) come back, likewise the
// temporary archive and a KTEMP.ZIP of the user's, and the new Inkfolio's temporary file
// unless it became the target; the folder locks go last. Then the last lamp lights and the
// done page's timer starts.
class TInkfolioBuilder::TCleanup {
public:
  explicit TCleanup(TInkfolioBuilder& builder) : FBuilder(builder) {}
  TCleanup(const TCleanup&) = delete;
  TCleanup& operator=(const TCleanup&) = delete;
  ~TCleanup() { Run(); }

  // Runs the clean-up once. Returns what went wrong ("" when all is well): a file of the
  // user's that could not be put back (it stays in its hidden folder), or a temporary file
  // that could not be removed. On the way out of a failure the same is told as a warning.
  std::string Run() {
    if (FDone) return std::string();
    FDone = true;
    std::string problem;
    auto removed = [&](const std::string& path) {
      if (path.empty() || FileKindOf(path, false) == TFileKind::Missing || DeleteFile(path)) return;
      if (problem.empty()) problem = Format(kLeftBehind, {path});
    };
    auto restored = [&](TKeptFile& kept) {
      const std::string aside = kept.AsidePath();
      if (!kept.Restore() && problem.empty()) problem = Format(kNotPutBack, {aside});
    };
    removed(ScriptPath);
    for (auto& kept : UserScripts) restored(*kept);
    removed(ArchivePath);
    restored(UserArchive);
    if (!FBuilder.FComplete) removed(TempTarget);
    restored(OwnTarget);
    for (auto& lock : Locks) lock->Release();
    FBuilder.FView.ToggleLamp(TBuildLamp::LED3);
    FBuilder.FView.SetTimer(TBuildTimer::clic, true);
    if (!problem.empty() && std::uncaught_exceptions() > 0) FBuilder.FView.Warn(problem);
    return problem;
  }

  std::string TempTarget;  // set once the copier is about to write it
  std::string ScriptPath;  // set once the script is about to be written
  std::string ArchivePath; // set once the archive's place is free for the writer
  std::vector<std::unique_ptr<TKeptFile>> UserScripts;
  TKeptFile UserArchive;
  TKeptFile OwnTarget;  // marks the temporary Inkfolio as the build's own
  std::vector<std::unique_ptr<TFolderLock>> Locks;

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
  std::string problem;
  {
    TCleanup cleanup(*this);
    Build(cleanup);
    problem = cleanup.Run();
  }
  if (!problem.empty()) throw Exception(problem);
}

// Takes the lock of folder (once per folder), waiting while another build holds it; the wait
// ends with an error when ProcessMessages raises (a cancel, a signal). Then puts right what a
// killed build left there.
void TInkfolioBuilder::LockFolder(TCleanup& cleanup, const std::string& folder) {
  const std::string real = RealPath(folder);
  if (real.empty() || std::find(FLockedFolders.begin(), FLockedFolders.end(), real) != FLockedFolders.end()) return;
  auto lock = std::make_unique<TFolderLock>();
  for (bool told = false; !lock->TryLock(real);) {
    if (errno != EWOULDBLOCK) return;  // a folder that cannot be opened has nothing to protect
    if (!told) FView.Warn(Format(kWaiting, {folder}));
    told = true;
    Step();
    std::this_thread::sleep_for(std::chrono::milliseconds(kLockPollMs));
  }
  cleanup.Locks.push_back(std::move(lock));
  FLockedFolders.push_back(real);
  for (const std::string& stuck : TKeptFile::RecoverKilledBuild(folder)) FView.Warn(Format(kLeftBehind, {stuck}));
}

// Refuses a target that would replace a file the build reads: a file of the page folder (an
// earlier Inkfolio there excepted) or one of InputFiles, by device and inode.
void TInkfolioBuilder::CheckTarget(const ProjectSettings& s) {
  const std::string& target = s.TargetFile;
  for (const std::string& input : InputFiles)
    if (SameFile(target, input)) throw Exception(Format(kTargetIsInput, {target, input}));
  std::vector<TDirEntry> entries;
  if (FileKindOf(target) != TFileKind::Regular || !ListDirectory(s.PageFolder, entries)) return;
  const std::string viewer = FViewerFileName();
  for (const TDirEntry& e : entries) {
    const std::string page = IncludeTrailingPathDelimiter(s.PageFolder) + e.Name;
    if (!e.IsDirectory && SameFile(target, page) && !StartsLike(target, viewer))
      throw Exception(Format(kTargetIsInput, {target, page}));
  }
}

void TInkfolioBuilder::Build(TCleanup& cleanup) {
  const ProjectSettings s = FSettings();
  const std::string& target = s.TargetFile;
  const std::string scriptPath = ScriptFilePath(s.PageFolder);
  const std::string archivePath = TempArchivePath(target);
  const std::string tempTarget = ExtractFilePath(target) + "." + ExtractFileName(target) + kTempTargetSuffix;
  FLockedFolders.clear();
  // A target that is one of the build's own temporary files would be deleted by the clean-up.
  for (const std::string& reserved : {scriptPath, archivePath})
    if (ExpandFileName(target) == ExpandFileName(reserved))
      throw Exception(Format(kReservedTarget, {target}));
  CheckTarget(s);

  // One build at a time in the page folder and in the target's folder.
  LockFolder(cleanup, s.PageFolder);
  LockFolder(cleanup, FolderOfPath(target));

  // The new Inkfolio is written beside the target and replaces it only when whole.
  Step();
  cleanup.OwnTarget.Keep(tempTarget, true);
  cleanup.TempTarget = tempTarget;
  copie.CopyFrom = FViewerFileName();
  copie.CopyTo = tempTarget;
  copie.Execute();
  // No viewer (its file is gone) or no copy (a folder the user would not have made): the
  // target cannot be opened to take the archive.
  if (!FileExists(tempTarget)) throw EFOpenError(target);
  FViewerSize = FileSizeOf(tempTarget);
  FileSetMode(tempTarget, kTargetMode);
  LockFolder(cleanup, FolderOfPath(target));  // a folder the copier has just made
  FView.ToggleLamp(TBuildLamp::LED1);

  Step();
  zip.RootDir = s.PageFolder;
  // With sub-folders the entries keep their paths below the page folder ("images/logo.png").
  zip.Recurse = s.SubFolders;
  zip.StorePaths = s.SubFolders;
  zip.Password = inkfolio::ArchivePassword;
  zip.SetZipName(archivePath);
  zip.FilesList.Clear();  // the writer replaces its patterns by the files they found
  zip.FilesList.Add("*.*");
  cleanup.UserArchive.Keep(archivePath, true);
  cleanup.ArchivePath = archivePath;

  BuildScriptLines(s, FScript);
  // Names that differ only in case are one entry: every variant of the script's name goes.
  std::vector<TDirEntry> entries;
  ListDirectory(s.PageFolder, entries);
  for (const TDirEntry& e : entries)
    if (!e.IsDirectory && LowerCase(e.Name) == LowerCase(inkfolio::ScriptFileName) && e.Name != inkfolio::ScriptFileName) {
      cleanup.UserScripts.push_back(std::make_unique<TKeptFile>());
      cleanup.UserScripts.back()->Keep(IncludeTrailingPathDelimiter(s.PageFolder) + e.Name);
    }
  cleanup.UserScripts.push_back(std::make_unique<TKeptFile>());
  cleanup.UserScripts.back()->Keep(scriptPath, true);
  cleanup.ScriptPath = scriptPath;
  FScript.SaveToFile(scriptPath);

  Step();
  // Every file of the page folder is packed or the build fails; files that are no pages
  // (FIFOs, devices, links leading out) are passed over and named.
  zip.OnSkippingFile = [this](TObject&, TSkipReason reason, int index) {
    switch (reason) {
      case srBadPath: FView.Warn(Format(kSkipped, {zip.FilesList[index]})); return;
      case srNoOverwrite: throw Exception(Format(kNameClash, {zip.Entry(index).StoredName()}));
      default: throw Exception(Format(kNotPacked, {zip.FilesList[index], kCannotRead}));
    }
  };
  // The Inkfolio itself is no page, whether old or new; with sub-folders, hidden files are
  // left out like the hidden folders the search does not enter.
  zip.OnStartZip = [&](TObject&, const std::string& path, bool& skip) {
    skip = SameFile(path, target) || SameFile(path, tempTarget) ||
           (s.SubFolders && ExtractFileName(path)[0] == '.');
  };
  zip.Zip();
  CheckArchive(s);
  FView.ToggleLamp(TBuildLamp::LED2);
  FView.SetJauge(1);

  Step();
  {
    TFileStream out(tempTarget, fmOpenReadWrite | fmShareDenyNone);
    out.Seek(0, soFromEnd);
    FView.SetJauge(2);
    TFileStream archive(archivePath, fmOpenRead | fmShareDenyNone);
    const int64_t size = archive.GetSize();
    for (int64_t done = 0; done < size; done += kAppendChunk) {
      out.CopyFrom(archive, std::min(kAppendChunk, size - done));
      Step();
    }
    FArchiveSize = size;
    out.Close();  // a close that fails may have lost the last bytes
  }
  FView.SetJauge(3);
  if (FileSizeOf(tempTarget) != FViewerSize + FArchiveSize) throw Exception(Format(kNotWhole, {target}));
  Step();  // a stop before the rename leaves the target as it was
  if (!RenameFile(tempTarget, target)) throw EFCreateError(target);
  FComplete = true;
}

// The archive holds the script the build wrote, under its exact name, and the default page.
void TInkfolioBuilder::CheckArchive(const ProjectSettings& s) {
  const std::string script = Utf8ToCp1252(FScript.GetText());
  bool scriptFound = false, pageFound = false;
  for (int i = 0; i < zip.Count(); ++i) {
    const TZipHeaderInfo& e = zip.Entry(i);
    const std::string name = e.StoredName();
    if (name == inkfolio::ScriptFileName)
      scriptFound = e.UncompressedSize == script.size() && e.CRC32 == Crc32Of(script.data(), script.size());
    pageFound = pageFound || name == s.DefaultPage;
  }
  if (!scriptFound) throw Exception(kScriptNotOurs);
  if (!pageFound) throw Exception(Format(kNoDefaultPage, {s.DefaultPage}));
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
