// TVCLZip: the zip operation (gathering, one entry at a time through the encoder and the
// cipher, the directory and the end record), updating and multi-volume output.
#include "zip/VCLZip.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <set>
#include <vector>

#include "base/Cp1252.h"
#include "base/Dialogs.h"
#include "base/DosTime.h"
#include "base/FileSystem.h"
#include "base/Notify.h"
#include "base/Paths.h"
#include "platform/TempFiles.h"
#include "zip/Crc32.h"
#include "zip/DirSearch.h"

namespace {

constexpr long kCrcPassChunk = 64001;      // reads of the CRC pre-pass
constexpr int64_t kCopyChunk = 64 * 1024;  // copies between files
constexpr const char* kVolumeTempName = "KPy76p09.tmp";  // multi-volume: one entry's data
constexpr const char* kUpdateSuffix = ".~upd";             // the update copy, beside the archive
constexpr int64_t kMaxZipOffset = 0xFFFFFFFFLL;           // 32-bit offsets and sizes only
constexpr const char* kTooLarge = "%s is too large for a Zip archive (4 GiB at most)";
constexpr const char* kArchiveTooLarge = "The archive %s would exceed 4 GiB";
constexpr const char* kNameTooLong = "The stored name of %s is longer than 65,535 bytes";
constexpr const char* kNoLocalHeader = "Damaged archive %s: no local header for %s";
constexpr const char* kMultiVolumeUpdate = "Cannot update the multi-volume archive %s";
constexpr const char* kSpanSuffix = ".~new";  // a spanned set's first volume, until it is whole
constexpr int kMaxEntries = 65534;            // the entry lists' limit
constexpr const char* kTooManyFiles =
    "The archive %s cannot hold %d files: a Zip archive holds at most 65,534 files";
constexpr int64_t kPrefetchCap = 4 * 1024 * 1024;  // larger sources: the calling thread's own
constexpr const char* kZipDialogTitle = "Open a Zip File";
constexpr const char* kZipDialogFilter =
    "Zip Files (*.ZIP)|*.zip|SFX Files (*.EXE)|*.exe|All Files (*.*)|*.*";

bool IsPattern(const std::string& line) { return line.find_first_of("*?[]") != std::string::npos; }

// Creates folder + name exclusively (never following or reusing an existing entry); when the
// name is taken, ".1", ".2", ... are appended. Returns the path of the new empty file.
std::string CreateExclusiveFile(const std::string& folder, const std::string& name) {
  std::string path;
  THandle h = CreateFirstFreeFile(
      [&](unsigned i) { return folder + name + (i == 0 ? std::string() : "." + std::to_string(i)); },
      10000, 0600, path);
  if (h == INVALID_HANDLE_VALUE) throw EFCreateError(folder + name);
  FileClose(h);  // empty: nothing written can be lost
  return path;
}

// The DOS attribute word of a file: archive, plus read-only when the owner may not write.
uint32_t DosAttributes(const std::string& path) {
  uint32_t attr = kArchiveAttribute;
  int mode = FileGetMode(path);
  if (mode >= 0 && (mode & 0200) == 0) attr |= 0x01;
  return attr;
}

std::string FolderOf(const std::string& path) {
  std::string dir = ExtractFilePath(path);
  return dir.empty() ? std::string("./") : dir;
}

}  // namespace

// ---- TMultiZipInfo ----

void TMultiZipInfo::Assign(const TPersistent& source) {
  auto* other = dynamic_cast<const TMultiZipInfo*>(&source);
  if (!other) return TPersistent::Assign(source);
  BlockSize = other->BlockSize;
  FirstBlockSize = other->FirstBlockSize;
  MultiMode = other->MultiMode;
  CheckDiskLabels = other->CheckDiskLabels;
  WriteDiskLabels = other->WriteDiskLabels;
}

// ---- The encoder's view of the current entry ----

class TVCLZip::TEntryIO : public TDeflateIO {
public:
  TEntryIO(TVCLZip& zip, const std::string& path) : FZip(zip), FPath(path) {}
  long ReadSource(uint8_t* buffer, size_t n) override { return FZip.ReadSource(buffer, n); }
  void WriteBuffer(uint8_t* bytes, size_t n) override { FZip.WriteBuffer(bytes, n); }
  std::string SourcePath() const override { return FPath; }

private:
  TVCLZip& FZip;
  std::string FPath;
};

// Frees the working state of a zip however it ends; after a failure it also deletes every
// output file written (the new archive or its volumes, or the update copy) and restores the
// view of the directory held before. An archive being updated is never touched here.
class TVCLZip::TCleanupGuard {
public:
  TCleanupGuard(TVCLZip& zip, TZipSortMode sortMode, bool keepZipOpen)
      : FZip(zip), FSortMode(sortMode), FKeepZipOpen(keepZipOpen) {}
  void Succeeded() { FSucceeded = true; }
  ~TCleanupGuard() {
    TVCLZip& z = FZip;
    try {
      z.FPrefetch.reset();  // workers stop first
      z.FSource.reset();
      z.FTemp.reset();
      if (!z.FTempName.empty()) DeleteFile(z.FTempName);
      z.FTempName.clear();
      z.FOutput.reset();
      if (!FSucceeded)
        for (const auto& name : z.FVolumeNames) DeleteFile(name);
      z.FVolumeNames.clear();
      z.FCurrent = nullptr;
      z.FNameList.reset();
      z.FEntryList.reset();
      z.FNewEnd.reset();
      z.KeepZipOpen = FKeepZipOpen;
      if (!FSucceeded) z.SetSortMode(FSortMode);
      if (!z.KeepZipOpen) z.CloseZip();
    } catch (...) {
      // Clean-up never replaces the error that brought us here.
    }
  }

private:
  TVCLZip& FZip;
  TZipSortMode FSortMode;
  bool FKeepZipOpen;
  bool FSucceeded = false;
};

// ---- Properties ----

TVCLZip::TVCLZip() = default;
TVCLZip::~TVCLZip() = default;

void TVCLZip::SetZipName(const std::string& name) {
  if (name == FZipName) return;
  std::string chosen = name;
  if (!name.empty() && name.back() == '?' && FileDialogs) {
    TFileDialogOptions options;
    options.Title = kZipDialogTitle;
    options.Filter = kZipDialogFilter;
    std::string dir = ExtractFileDir(name);
    options.InitialDir = !dir.empty() && DirectoryExists(dir) ? dir : "/";
    if (!FileDialogs->OpenFile(options)) throw EUserCanceled(msg::UserCanceledZipName);
    chosen = options.FileName;
  }
  TVCLUnZip::SetZipName(chosen);
}

void TVCLZip::SetStoreVolumes(bool value) {
  FStoreVolumes = value;
  if (value) StorePaths = true;
}

// ---- Names ----

// The folder stored with a file's name: empty without StorePaths; otherwise the path's folder
// with "/" between parts and after the last, without a leading "/" and without "." and ".."
// parts, so that no stored name can point outside the folder it is extracted into.
std::string TVCLZip::StoredDirectory(const std::string& path) const {
  if (!StorePaths) return std::string();
  std::string dir = ExtractFilePath(path), out, part;
  // Files found below RootDir are stored relative to it.
  const std::string root = RootDir.empty() ? std::string() : IncludeTrailingPathDelimiter(RootDir);
  if (!root.empty() && dir.compare(0, root.size(), root) == 0) dir.erase(0, root.size());
  for (size_t i = 0; i <= dir.size(); ++i) {
    if (i == dir.size() || dir[i] == '/') {
      if (!part.empty() && part != "." && part != "..") out += part + "/";
      part.clear();
    } else {
      part += dir[i];
    }
  }
  return out;
}

std::string TVCLZip::ReducedName(const std::string& line) const {
  return StoredDirectory(line) + ExtractFileName(line);
}

// ---- Gathering ----

bool TVCLZip::FreshenKeeps(const std::string& path) {
  TSortedZip* old = Files();
  if (!old) return false;
  TSortedZip byName(ByName, dupAccept, false);
  for (int i = 0; i < old->Count(); ++i) byName.Add(old->Get(i));
  TZipHeaderInfo key;
  key.Directory = StoredDirectory(path);
  key.FileName = ExtractFileName(path);
  int index;
  return byName.Find(&key, index);
}

void TVCLZip::GatherFiles() {
  FBytesToDo = 0;
  FBytesDone = 0;
  const bool freshen = ZipAction == zaFreshen;
  // The archive being written (and the one being updated) is never added to itself.
  auto isOutput = [this](const std::string& path) {
    return SameFile(path, FOutputName) || SameFile(path, FZipName);
  };

  std::vector<std::string> patterns;
  TStringList files;
  FGathered.clear();
  auto take = [&](const std::string& path, int64_t size, const std::string& root) {
    if (isOutput(path) || (freshen && !FreshenKeeps(path))) return;
    files.Add(path);
    FGathered.push_back({size, root});
    FBytesToDo += size;
  };

  for (int i = 0; i < FilesList.Count(); ++i) {
    const std::string& line = FilesList[i];
    if (IsPattern(line)) {
      patterns.push_back(line);
    } else if (FileKindOf(line) == TFileKind::Missing) {
      if (OnNoSuchFile) OnNoSuchFile(*this, line);
    } else {
      // A line that names a folder stays; the folder is not a file and is passed over.
      take(line, FileKindOf(line) == TFileKind::Directory ? 0 : FileSizeOf(line), std::string());
    }
  }

  for (const auto& pattern : patterns) {
    std::string folder = ExtractFilePath(pattern);
    if (!folder.empty()) folder = ExcludeTrailingPathDelimiter(folder);
    if (folder.empty()) folder = RootDir;
    // Subfolders come back as full paths; they are given back under the folder as written,
    // so that stored paths stay relative when the folder was.
    const std::string base = IncludeTrailingPathDelimiter(folder);
    const std::string full = IncludeTrailingPathDelimiter(ExpandFileName(base));
    TDirSearch search(folder, Recurse, ExtractFileName(pattern));
    // Links among the files found must stay inside the folder searched.
    const std::string root = RealPath(base);
    TDirEntry rec;
    for (std::string path = search.Next(rec); !path.empty(); path = search.Next(rec)) {
      if (path.compare(0, base.size(), base) != 0 && path.compare(0, full.size(), full) == 0)
        path = base + path.substr(full.size());
      take(path, rec.Size, root.empty() ? std::string("/") : root);
    }
  }
  FilesList = files;
}

// ---- Updating ----

void TVCLZip::CopyKeptEntries() {
  TSortedZip* old = Files();
  if (!old) return;
  TStream& in = ZipStream();
  for (int i = 0; i < old->Count(); ++i) {
    const TZipHeaderInfo& entry = old->Item(i);
    auto copy = std::make_unique<TZipHeaderInfo>();
    copy->Assign(entry);
    if (copy->HasComment() && !copy->FileComment && !copy->LoadComment(in)) copy->FileCommentLength = 0;

    bool keep = true;
    const std::string stored = entry.StoredName();
    for (int j = 0; j < FilesList.Count(); ++j) {
      const std::string& line = FilesList[j];
      if (IsPattern(line) || !SameText(ReducedName(line), stored)) continue;
      if (ZipAction == zaReplace) {
        keep = false;  // the file replaces the entry whatever their dates
      } else {
        const time_t entryTime = FileDateToDateTime(entry.FileDateTime);
        const time_t fileTime = FileDateToDateTime(DateTimeToFileDate(FileAge(line)));
        keep = entryTime >= fileTime;
        if (keep) FilesList.Delete(j);
      }
      break;
    }
    if (!keep) continue;

    // The data starts after the entry's own local header, whose extra field may differ from
    // the one the central header announces; the copy is written without extra field and
    // without data descriptor (its header carries the sizes and the CRC).
    TZipHeaderInfo local;
    in.SetPosition(entry.RelativeOffset);
    if (!local.ReadLocalHeader(in))
      throw EZipError(Format(kNoLocalHeader, {FZipName, stored}));
    const int64_t dataStart = in.GetPosition() + local.ExtraFieldLength;
    if (!InBounds(dataStart, copy->CompressedSize, in.GetSize()))
      throw EZipError(Format(kNoLocalHeader, {FZipName, stored}));
    copy->ExtraFieldLength = 0;
    copy->BitFlag &= uint16_t(~kFlagDataDescriptor);
    copy->DiskNumberStart = uint16_t(FVolume);
    if (FOutput->GetPosition() > kMaxZipOffset)
      throw EZipError(Format(kArchiveTooLarge, {FZipName}));
    copy->RelativeOffset = uint32_t(FOutput->GetPosition());
    copy->WriteLocalHeader(*FOutput);
    in.SetPosition(dataStart);
    if (copy->CompressedSize > 0) FOutput->CopyFrom(in, copy->CompressedSize);
    AddEntry(std::move(copy));
  }
}

// ---- Entries ----

void TVCLZip::AddEntry(std::unique_ptr<TZipHeaderInfo> info) {
  if (FEntryList->Count() >= kMaxEntries)
    throw EZipError(Format(kTooManyFiles, {FZipName, IntToStr(FEntryList->Count() + 1)}));
  FNameList->Add(info.get());  // "Duplicate Object index" before the entry list owns it
  FEntryList->Add(std::move(info));
  FNewEnd->TotalEntries = uint16_t(FEntryList->Count());
  FNewEnd->EntriesThisDisk = FNewEnd->TotalEntries;
}

TStream& TVCLZip::DataStream() {
  if (FTemp) return *FTemp;
  return *FOutput;
}

// Whether path may be packed: a regular file, or a link to a regular file that, when root is
// given, lies inside root (a folder's real path). Anything else is never opened: a FIFO would
// block, a device would never end, a link leaving the folder would ship another file.
TVCLZip::TSourceCheck TVCLZip::CheckSource(const std::string& path, const std::string& root) {
  switch (FileKindOf(path, false)) {
    case TFileKind::Regular: return TSourceCheck::Ok;
    case TFileKind::Missing: return TSourceCheck::Gone;
    case TFileKind::Directory: return TSourceCheck::Folder;
    case TFileKind::Other: return TSourceCheck::NotAFile;
    case TFileKind::Link: break;
  }
  if (FileKindOf(path) != TFileKind::Regular) return TSourceCheck::NotAFile;
  if (root.empty()) return TSourceCheck::Ok;
  const std::string real = RealPath(path);
  const std::string inside = IncludeTrailingPathDelimiter(root);
  return real.compare(0, inside.size(), inside) == 0 ? TSourceCheck::Ok : TSourceCheck::NotAFile;
}

bool TVCLZip::ZipOneFile(int line) {
  const std::string& path = FilesList[line];
  const TGathered& gathered = FGathered[size_t(line)];
  FFileBytes = 0;
  std::unique_ptr<TPrefetched> ahead = FPrefetch ? FPrefetch->Take(size_t(line), [this] { Yield(); }) : nullptr;
  // A file not added takes its bytes out of the total, so the total percentage still ends
  // at 100.
  auto notAdded = [&] {
    FSource.reset();
    FBytesToDo -= gathered.Size;
    return false;
  };
  // Files that are not added are named through OnSkippingFile (FileIndex: the line of
  // FilesList), except those that vanished and named folders, passed over as before.
  auto skipped = [&](TSkipReason reason) {
    notAdded();
    if (OnSkippingFile) OnSkippingFile(*this, reason, line);
    return false;
  };
  switch (CheckSource(path, gathered.Root)) {
    case TSourceCheck::Ok: break;
    case TSourceCheck::Gone:
    case TSourceCheck::Folder: return notAdded();
    case TSourceCheck::NotAFile: return skipped(srBadPath);
  }
  if (ahead && ahead->State == TPrefetched::OpenFailed) return skipped(srFileOpenError);
  if (!ahead) {
    try {
      FSource = std::make_unique<TLFNFileStream>(path, fmOpenRead | fmShareDenyNone | fmRegularOnly);
    } catch (const EStreamError&) {
      return skipped(srFileOpenError);
    }
  }
  auto info = std::make_unique<TZipHeaderInfo>();
  info->ExternalAttributes = DosAttributes(path);
  const time_t age = ahead ? ahead->Age : FileGetDateByHandle(FSource->Handle());
  info->FileDateTime = age == time_t(-1) ? 0xFFFFFFFFu : DateTimeToFileDate(age);
  const int64_t size = ahead ? ahead->Size : FSource->GetSize();
  if (size > kMaxZipOffset) throw EZipError(Format(kTooLarge, {path}));
  info->UncompressedSize = uint32_t(size);
  info->FileName = ExtractFileName(path);
  info->Directory = StoredDirectory(path);
  const size_t nameLength = info->StoredName().size();
  if (nameLength > 0xFFFF) throw EZipError(Format(kNameTooLong, {path}));
  info->FileNameLength = uint16_t(nameLength);
  info->InternalAttributes = kInternalUnknown;
  // Other readers take a name as UTF-8 only when told; ASCII names keep the flags as they were.
  // Info-ZIP's unzip converts the names of entries made on MS-DOS from the OEM code page
  // whatever bit 11 says, so these entries are marked as made on Unix, with the file's mode
  // in the high half of the external attributes (the DOS attributes stay in the low half).
  if (!IsAscii(info->StoredName())) {
    info->BitFlag |= kFlagUtf8Names;
    info->VersionMadeBy = kVersionMadeByUnix;
    info->ExternalAttributes |= uint32_t(kUnixRegularFile | unsigned(std::max(FileGetMode(path), 0))) << 16;
  }

  int index;
  if (FNameList->Find(info.get(), index)) {
    if (OnSkippingFile) {
      // While the handler runs, the directory view is the list of names being written.
      std::swap(FSortedFiles, FNameList);
      try {
        OnSkippingFile(*this, srNoOverwrite, index);
      } catch (...) {
        std::swap(FSortedFiles, FNameList);
        throw;
      }
      std::swap(FSortedFiles, FNameList);
    }
    return notAdded();
  }

  if (FMultiZipInfo.MultiMode != mmNone) EnsureRoom(info->LocalHeaderSize());
  const int64_t headerPos = FOutput->GetPosition();
  if (headerPos > kMaxZipOffset) throw EZipError(Format(kArchiveTooLarge, {FZipName}));
  info->RelativeOffset = uint32_t(headerPos);
  info->DiskNumberStart = uint16_t(FVolume);
  info->WriteLocalHeader(*FOutput);

  if (FMultiZipInfo.MultiMode != mmNone) {
    FTempName = CreateExclusiveFile(GetTempDir(), kVolumeTempName);
    FTemp = std::make_unique<TLFNFileStream>(FTempName, fmOpenReadWrite);
  }

  if (!Password.empty() && ahead) {
    if (ahead->PrepassError) std::rethrow_exception(ahead->PrepassError);
    info->CRC32 = ahead->PrepassCrc;
    FKeys.InitKeys(Password);
    WriteEncryptionHeader(DataStream(), FKeys, info->CRC32, FRandom);
  } else if (!Password.empty()) {
    std::vector<uint8_t> buf(kCrcPassChunk);
    uint32_t crc = 0xFFFFFFFFu;
    for (long n; (n = FSource->Read(buf.data(), kCrcPassChunk)) > 0;) {
      crc = UpdateCRC32(crc, buf.data(), size_t(n));
      Yield();  // a long pre-pass can be stopped too
    }
    info->CRC32 = ~crc;
    FSource->SetPosition(0);
    FKeys.InitKeys(Password);
    WriteEncryptionHeader(DataStream(), FKeys, info->CRC32, FRandom);
  }

  bool skip = false;
  if (OnStartZip) OnStartZip(*this, path, skip);
  if (skip) {
    // Nothing of a skipped file stays in the archive: back to where its header began.
    FOutput->SetPosition(headerPos);
    FOutput->SetSize(headerPos);
    FTemp.reset();
    if (!FTempName.empty()) DeleteFile(FTempName);
    FTempName.clear();
    return notAdded();
  }

  FCurrent = info.get();
  TDeflateResult result;
  if (ahead) {
    result = Replay(*ahead);
  } else {
    FDeflater.SetNotifier(Notifier);
    TEntryIO io(*this, path);
    result = FDeflater.Compress(PackLevel, io);
  }
  FCurrent = nullptr;

  const uint64_t compressed = result.CompressedSize + (Password.empty() ? 0 : kEncryptionHeaderSize);
  if (compressed > uint64_t(kMaxZipOffset) || result.UncompressedSize > uint64_t(kMaxZipOffset))
    throw EZipError(Format(kTooLarge, {path}));
  info->CompressionMethod = result.Method;
  info->InternalAttributes = result.InternalAttributes;
  info->BitFlag |= result.FlagBits;
  info->CRC32 = result.Crc32;
  info->UncompressedSize = uint32_t(result.UncompressedSize);
  info->CompressedSize = uint32_t(compressed);
  if (!Password.empty()) info->BitFlag |= kFlagEncrypted;

  const int64_t end = FOutput->GetPosition();
  FOutput->SetPosition(headerPos);
  info->WriteLocalHeader(*FOutput);
  FOutput->SetPosition(end);
  if (FTemp) {
    CopyTempToOutput();
    FTemp.reset();
    DeleteFile(FTempName);
    FTempName.clear();
  }
  FSource.reset();
  if (OnEndZip)
    OnEndZip(*this, path, info->UncompressedSize, info->CompressedSize, FOutput->GetSize());
  AddEntry(std::move(info));
  return true;
}

long TVCLZip::ReadSource(uint8_t* buffer, size_t n) {
  const long got = FSource->Read(buffer, long(n));
  if (got <= 0) return 0;
  CountRead(got);
  return got;
}

// Progress of got source bytes read.
void TVCLZip::CountRead(long got) {
  FFileBytes += got;
  FBytesDone += got;
  if (OnFilePercentDone) OnFilePercentDone(*this, PercentOf(FFileBytes, FCurrent ? FCurrent->UncompressedSize : 0));
  if (OnTotalPercentDone) OnTotalPercentDone(*this, PercentOf(FBytesDone, FBytesToDo));
}

// An entry a worker compressed, handed on as the encoder would have: the same progress, the
// same notices and writes in the same order (encrypted and written here), the same failure.
TDeflateResult TVCLZip::Replay(TPrefetched& ahead) {
  size_t at = 0;
  for (const TPrefetched::TStep& step : ahead.Steps) {
    switch (step.Kind) {
      case TPrefetched::Read: CountRead(long(step.Count)); break;
      case TPrefetched::Write:
        WriteBuffer(ahead.Output.data() + at, step.Count);
        at += step.Count;
        break;
      case TPrefetched::Notice:
        if (Notifier) Notifier->ShowMessage(step.Text);
        break;
    }
  }
  if (ahead.Error) std::rethrow_exception(ahead.Error);
  return ahead.Result;
}

// Workers for the gathered files, unless one thread is asked for or one file is all there is.
void TVCLZip::StartPrefetch() {
  const int workers = TEntryPrefetch::WorkerCount(Workers);
  if (workers <= 1 || FilesList.Count() < 2) return;
  std::vector<TEntryPrefetch::TJob> jobs;
  jobs.reserve(size_t(FilesList.Count()));
  for (int i = 0; i < FilesList.Count(); ++i) {
    const TGathered& g = FGathered[size_t(i)];
    jobs.push_back({FilesList[i], g.Root, g.Size <= kPrefetchCap, g.Size});
  }
  FPrefetch = std::make_unique<TEntryPrefetch>(std::move(jobs), PackLevel, !Password.empty(), workers, kPrefetchCap);
}

void TVCLZip::WriteBuffer(uint8_t* bytes, size_t n) {
  if (!Password.empty()) FKeys.EncryptBuffer(bytes, n);
  DataStream().WriteBuffer(bytes, long(n));
  Yield();  // lets the application process its messages; honours CancelRequest
}

// ---- Output and volumes ----

std::string TVCLZip::VolumeName(int volume) const {
  char ext[16];
  std::snprintf(ext, sizeof ext, ".%3.3d", volume + 1);
  return ChangeFileExt(FOutputBase, ext);
}

void TVCLZip::OpenOutput() {
  if (FMultiZipInfo.MultiMode == mmBlocks) FOutputName = VolumeName(0);
  else if (!FSpanFirst.empty()) FOutputName = FSpanFirst;
  else FOutputName = FOutputBase;
  if (FUpdating) {
    FOutput = std::make_unique<TLFNFileStream>(FOutputName, fmOpenReadWrite);
  } else {
    FVolumeNames.push_back(FOutputName);
    FOutput = std::make_unique<TLFNFileStream>(FOutputName, fmCreate);
  }
  FNameList = std::make_unique<TSortedZip>(ByName, dupError, false);
  FEntryList = std::make_unique<TSortedZip>(ByNone, dupError, true);
  FNewEnd = std::make_unique<TEndCentral>();
}

int64_t TVCLZip::RoomLeft() { return FCapacity - FOutput->GetSize(); }

// Moves to a new volume when bytes do not fit on the current one; raises when they would not
// fit on an empty volume either.
void TVCLZip::EnsureRoom(int64_t bytes) {
  if (bytes <= RoomLeft()) return;
  NextVolume();
  if (bytes > RoomLeft())
    throw EZipError(Format(msg::VolumeTooSmall, {IntToStr(bytes), IntToStr(FVolume + 1)}));
}

void TVCLZip::NextVolume() {
  FOutput->Close();
  FOutput.reset();
  ++FVolume;
  std::string name;
  if (FMultiZipInfo.MultiMode == mmBlocks) {
    name = VolumeName(FVolume);
    FCapacity = FMultiZipInfo.BlockSize;
  } else {
    name = FOutputName;
    if (!OnGetNextDisk) throw EZipError(msg::NoNextDisk);
    OnGetNextDisk(*this, FVolume + 1, name);
    // A volume already written is never overwritten by the next one.
    std::vector<std::string> taken = FVolumeNames;
    if (!FSpanFirst.empty()) taken.push_back(FZipName);  // the first volume's final name
    for (const auto& written : taken)
      if (name.empty() || SameFile(name, written) || name == written)
        throw EZipError(Format(msg::SameNextDisk, {name}));
    FCapacity = DiskFree(FolderOf(name));
  }
  FOutputName = name;
  FVolumeNames.push_back(FOutputName);
  FOutput = std::make_unique<TLFNFileStream>(FOutputName, fmCreate);
  FNewEnd->EntriesThisDisk = 0;
}

void TVCLZip::CopyTempToOutput() {
  FTemp->SetPosition(0);
  int64_t remaining = FTemp->GetSize();
  while (remaining > 0) {
    int64_t room = RoomLeft();
    if (room <= 0) {
      NextVolume();
      room = RoomLeft();
      if (room <= 0) throw EZipError(Format(msg::VolumeTooSmall, {IntToStr(remaining), IntToStr(FVolume + 1)}));
    }
    const int64_t piece = std::min({room, remaining, kCopyChunk});
    FOutput->CopyFrom(*FTemp, piece);
    remaining -= piece;
  }
}

void TVCLZip::WriteCentralDirectory() {
  const bool multi = FMultiZipInfo.MultiMode != mmNone;
  FNewEnd->CentralStartDisk = uint16_t(FVolume);
  FNewEnd->CentralOffset = uint32_t(FOutput->GetPosition());
  FNewEnd->EntriesThisDisk = 0;
  int64_t total = 0;
  for (int i = 0; i < FEntryList->Count(); ++i) {
    const TZipHeaderInfo& info = FEntryList->Item(i);
    if (multi && int64_t(info.CentralHeaderSize()) > RoomLeft()) {
      EnsureRoom(info.CentralHeaderSize());
      if (i == 0) {
        FNewEnd->CentralStartDisk = uint16_t(FVolume);
        FNewEnd->CentralOffset = 0;
      }
    }
    const int64_t before = FOutput->GetPosition();
    if (before > kMaxZipOffset) throw EZipError(Format(kArchiveTooLarge, {FZipName}));
    info.WriteCentralHeader(*FOutput);
    total += FOutput->GetPosition() - before;
    ++FNewEnd->EntriesThisDisk;
  }
  if (total > kMaxZipOffset || FOutput->GetPosition() > kMaxZipOffset)
    throw EZipError(Format(kArchiveTooLarge, {FZipName}));
  FNewEnd->CentralSize = uint32_t(total);
  FNewEnd->TotalEntries = uint16_t(FEntryList->Count());
  if (multi && int64_t(FNewEnd->EndSize()) > RoomLeft()) {
    EnsureRoom(FNewEnd->EndSize());
    FNewEnd->EntriesThisDisk = 0;
  }
  FNewEnd->ThisDisk = uint16_t(FVolume);
  FNewEnd->WriteEnd(*FOutput);
}

void TVCLZip::DisposeFiles() {
  for (int i = 0; i < FDisposeList.Count(); ++i) {
    bool skip = false;
    if (OnDisposeFile) OnDisposeFile(*this, FDisposeList[i], skip);
    if (!skip) DeleteFile(FDisposeList[i]);
  }
  FDisposeList.Clear();
}

// ---- The zip operation ----

int TVCLZip::Zip() {
  CheckPackLevel(PackLevel);
  const TZipSortMode savedSortMode = FSortMode;
  const bool savedKeepZipOpen = KeepZipOpen;
  FVolume = 0;
  FVolumeNames.clear();
  FDisposeList.Clear();
  FBytesToDo = FBytesDone = 0;
  KeepZipOpen = true;
  TCleanupGuard guard(*this, savedSortMode, savedKeepZipOpen);
  SetSortMode(ByNone);

  const TMultiMode mode = FMultiZipInfo.MultiMode;
  if (mode == mmSpan) FCapacity = DiskFree(FolderOf(FZipName));
  else if (mode == mmBlocks) FCapacity = FMultiZipInfo.FirstBlockSize;

  // An existing archive is updated through a copy written beside it, which replaces it only
  // once complete. Multi-volume output always starts a new set of volumes; a spanned set's
  // first volume is written beside an existing file of the archive's name and replaces it
  // only when the whole set is written.
  FUpdating = mode == mmNone && FileExists(FZipName);
  FSpanFirst.clear();
  if (FUpdating) {
    ReadZip();
    if (FEndCentral.ThisDisk != 0) throw EZipError(Format(kMultiVolumeUpdate, {FZipName}));
    FOutputBase = CreateExclusiveFile(ExtractFilePath(FZipName), "." + ExtractFileName(FZipName) + kUpdateSuffix);
    FVolumeNames.push_back(FOutputBase);
    OpenOutput();
    if (FEndCentral.CommentLength != 0 && !FEndCentral.Comment) FEndCentral.LoadComment(ZipStream());
    FNewEnd->Assign(FEndCentral);
    if (!FNewEnd->Comment) FNewEnd->SetComment(std::string());
    FNewEnd->EntriesThisDisk = FNewEnd->TotalEntries = 0;
    CopyKeptEntries();
  } else {
    ClearDirectory();
    FOutputBase = FZipName;
    if (mode == mmSpan && FileKindOf(FZipName, false) != TFileKind::Missing)
      FSpanFirst = CreateExclusiveFile(ExtractFilePath(FZipName), "." + ExtractFileName(FZipName) + kSpanSuffix);
    OpenOutput();
  }

  int added = 0;
  if (FilesList.Count() > 0) {
    GatherFiles();
    CheckEntryCount();
    bool stopNow = false;
    if (OnStartZipInfo) OnStartZipInfo(*this, FilesList.Count(), FBytesToDo, stopNow);
    if (stopNow) throw EUserCanceled(msg::UserCanceledZip);
    StartPrefetch();
    for (int i = 0; i < FilesList.Count(); ++i) {
      if (!ZipOneFile(i)) continue;
      ++added;
      if (Dispose) FDisposeList.Add(FilesList[i]);
    }
    FPrefetch.reset();
  }

  WriteCentralDirectory();
  FOutput->Close();
  FOutput.reset();
  FinishOutput();
  guard.Succeeded();

  // The new archive is complete and in place.
  FNumberOfVolumes = FVolume + 1;
  FEndCentral.Assign(*FNewEnd);
  FFiles = std::move(FEntryList);
  FSortedFiles.reset();
  FSortMode = savedSortMode;
  BuildView();
  FZipDate = FileAge(FZipName);
  FZipSize = FileSizeOf(FZipName);
  FCurrentDisk = FVolume;
  if (Dispose) DisposeFiles();
  return added;
}

// Puts the finished output where it belongs. Raises (and the output is deleted) when the
// archive cannot be replaced.
void TVCLZip::FinishOutput() {
  if (FMultiZipInfo.MultiMode == mmBlocks) {
    if (FVolume == 0) {
      if (!RenameFile(FOutputName, FZipName)) throw EFCreateError(FZipName);
      FVolumeNames = {FZipName};
    } else {
      FZipName = FOutputName;
    }
  } else if (!FSpanFirst.empty()) {
    if (!RenameFile(FSpanFirst, FZipName)) throw EFCreateError(FZipName);
    std::replace(FVolumeNames.begin(), FVolumeNames.end(), FSpanFirst, FZipName);
  } else if (FUpdating) {
    CloseZip();
    const int mode = FileGetMode(FZipName);
    if (mode >= 0) FileSetMode(FOutputBase, unsigned(mode));
    if (!RenameFile(FOutputBase, FZipName)) throw EFCreateError(FZipName);
  }
}

void TVCLZip::CheckEntryCount() {
  // Names that differ only in case are one entry; files that meet a kept entry's name replace
  // it or are passed over.
  std::set<std::string> names;
  if (FEntryList)
    for (int i = 0; i < FEntryList->Count(); ++i) names.insert(LowerCase(FEntryList->Item(i).StoredName()));
  for (int i = 0; i < FilesList.Count(); ++i) names.insert(LowerCase(ReducedName(FilesList[i])));
  if (names.size() > size_t(kMaxEntries))
    throw EZipError(Format(kTooManyFiles, {FZipName, IntToStr(int64_t(names.size()))}));
}
