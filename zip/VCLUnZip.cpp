// TVCLUnZip: reading an archive's directory, by its central directory or by scanning.
#include "zip/VCLUnZip.h"

#include <cctype>
#include <cstring>
#include <vector>

#include "base/FileSystem.h"
#include "base/Paths.h"

namespace {

constexpr int64_t kYieldEvery = 10240;  // scanned bytes between two message pumps
constexpr long kScanChunk = 64 * 1024;
// A central directory up to this size is read into memory at once (65,534 headers with
// names of a few hundred bytes stay far below it); a larger span is read from the file.
constexpr int64_t kMaxDirectoryInMemory = 64 * 1024 * 1024;

// Restores the normal cursor when the scan ends, however it ends.
class TBusyGuard {
public:
  explicit TBusyGuard(const std::function<void(bool)>& busy) : FBusy(busy) {
    if (FBusy) FBusy(true);
  }
  ~TBusyGuard() {
    if (FBusy) FBusy(false);
  }

private:
  const std::function<void(bool)>& FBusy;
};

// Position of the first local header signature at or after from, or -1.
int64_t FindLocalSignature(TStream& stream, int64_t from, const std::function<void()>& yield) {
  std::vector<uint8_t> buf(size_t(kScanChunk) + 3);
  int64_t base = from;  // file position of buf[0]
  long held = 0;        // bytes carried over from the previous chunk
  int64_t sinceYield = 0;
  stream.SetPosition(from);
  for (;;) {
    long n = ReadFully(stream, buf.data() + held, kScanChunk);
    if (n <= 0) return -1;
    long total = held + n;
    for (long i = 0; i + 4 <= total; ++i)
      if (buf[size_t(i)] == 'P' && GetU32(buf.data() + i) == kLocalHeaderSignature) return base + i;
    sinceYield += n;
    if (sinceYield >= kYieldEvery) {
      sinceYield = 0;
      yield();
    }
    // Keep the last three bytes: a signature may straddle two chunks.
    held = std::min<long>(3, total);
    std::memmove(buf.data(), buf.data() + total - held, size_t(held));
    base += total - held;
  }
}

}  // namespace

void TVCLUnZip::SetZipName(const std::string& name) {
  if (name == FZipName) return;
  CloseZip();
  ClearDirectory();
  FZipName = name;
}

void TVCLUnZip::SetSortMode(TZipSortMode mode) {
  FSortMode = mode;
  if (FFiles) BuildView();
}

int TVCLUnZip::Count() const {
  const TSortedZip* view = SortedFiles();
  return view ? view->Count() : 0;
}

TZipHeaderInfo& TVCLUnZip::Entry(int index) const {
  const TSortedZip* view = SortedFiles();
  if (!view) throw EListError(Format(msg::ListIndexError, {IntToStr(index)}));
  return view->Item(index);
}

void TVCLUnZip::ClearDirectory() {
  FSortedFiles.reset();
  FFiles.reset();
  FEndCentral.ResetEnd();
  FZipDate = -1;
  FZipSize = -1;
  FCurrentDisk = 0;
  FRebuilt = false;
  FCentralNames.clear();
  FMissing.clear();
}

void TVCLUnZip::OpenZip() {
  if (!FZipStream) FZipStream = std::make_unique<TFileStream>(FZipName, fmOpenRead | fmShareDenyNone);
}

void TVCLUnZip::CloseZip() { FZipStream.reset(); }

TStream& TVCLUnZip::ZipStream() {
  OpenZip();
  return *FZipStream;
}

void TVCLUnZip::Yield() {
  if (!DoProcessMessages) return;
  if (ProcessMessages) ProcessMessages();
  if (CancelRequest) {
    CancelRequest = false;
    throw EUserCanceled(msg::UserAborted);
  }
}

void TVCLUnZip::SwitchVolume(int disk) {
  if (disk == FCurrentDisk && FZipStream) return;
  // Block volumes are named like the archive with the extension ".001", ".002", ...
  std::string name;
  std::string ext = ExtractFileExt(FZipName);
  if (ext.size() == 4 && std::isdigit((unsigned char)ext[1]) && std::isdigit((unsigned char)ext[2]) &&
      std::isdigit((unsigned char)ext[3])) {
    char number[16];
    std::snprintf(number, sizeof number, ".%03d", disk + 1);
    name = ChangeFileExt(FZipName, number);
  }
  if (OnGetNextDisk) OnGetNextDisk(*this, disk + 1, name);
  if (name.empty() || !FileExists(name)) throw EIncompleteZip();
  FZipStream = std::make_unique<TFileStream>(name, fmOpenRead | fmShareDenyNone);
  FCurrentDisk = disk;
}

void TVCLUnZip::ReadZip() {
  const bool wasOpen = ZipIsOpen();
  OpenZip();
  const time_t date = FileGetDateByHandle(FZipStream->Handle());
  const int64_t size = FZipStream->GetSize();
  if (FFiles && date == FZipDate && size == FZipSize) return;
  ClearDirectory();
  try {
    if (!FEndCentral.FindEnd(*FZipStream)) {
      TIncompleteZipMode mode = IncompleteZipMode;
      if (OnInCompleteZip) OnInCompleteZip(*this, mode);
      IncompleteZipMode = mode;
      if (mode == izAssumeMulti) throw EIncompleteZip();
      FEndCentral.ResetEnd();
      RebuildByScanning(false);
    } else {
      FCurrentDisk = FEndCentral.ThisDisk;
      if (FEndCentral.CentralStartDisk != FEndCentral.ThisDisk) SwitchVolume(FEndCentral.CentralStartDisk);
      // An archive with bytes in front (an Inkfolio, a self-extractor) records offsets from
      // its own start: the directory then ends where the end record begins.
      const int64_t shift = int64_t(FEndCentral.EndPos) - FEndCentral.CentralSize - FEndCentral.CentralOffset;
      const bool single = FEndCentral.ThisDisk == 0 && FEndCentral.CentralStartDisk == 0;
      if (ReadCentralDirectory(0)) {
      } else if (single && shift > 0 && ReadCentralDirectory(shift)) {
        FEndCentral.CentralOffset += uint32_t(shift);  // every offset held is a file position
      } else {
        RebuildByScanning(FEndCentral.ThisDisk == 0);
      }
    }
    BuildView();
  } catch (...) {
    ClearDirectory();
    if (!wasOpen) CloseZip();
    throw;
  }
  // Remembered after the work: a volume switch may have replaced the stream.
  FZipDate = date;
  FZipSize = size;
  if (!wasOpen && !KeepZipOpen) CloseZip();
}

bool TVCLUnZip::ReadCentralDirectory(int64_t shift) {
  TStream& stream = *FZipStream;
  const int64_t offset = FEndCentral.CentralOffset + shift;
  uint8_t sig[4];
  if (!InBounds(offset, 4, stream.GetSize()) || stream.Seek(offset, soFromBeginning) != offset ||
      ReadFully(stream, sig, 4) != 4 || GetU32(sig) != kCentralHeaderSignature)
    return false;
  stream.SetPosition(offset);

  const bool multiVolume = FEndCentral.ThisDisk != 0 || FEndCentral.CentralStartDisk != 0;
  TNextVolumeFunc next;
  if (multiVolume)
    next = [this]() -> TStream* {
      if (FCurrentDisk >= FEndCentral.ThisDisk) return nullptr;
      SwitchVolume(FCurrentDisk + 1);
      return FZipStream.get();
    };

  // A central directory with fewer headers than the end record counts, or one that places an
  // entry's data past the end of a single-file archive, is damaged; the local headers can
  // still give the directory.
  const int64_t size = stream.GetSize();
  // A single-file directory lies between its offset and the end record: read it in one go
  // rather than a few small reads per header.
  std::unique_ptr<TMemoryStream> memory;
  TStream* in = FZipStream.get();
  int64_t base = 0;
  if (!multiVolume && FEndCentral.EndPos > offset &&
      FEndCentral.EndPos - offset <= kMaxDirectoryInMemory) {
    std::vector<uint8_t> bytes(static_cast<size_t>(FEndCentral.EndPos - offset));
    if (ReadFully(stream, bytes.data(), long(bytes.size())) != long(bytes.size())) return false;
    memory = std::make_unique<TMemoryStream>(std::move(bytes));
    in = memory.get();
    base = offset;
  }
  auto files = std::make_unique<TSortedZip>(ByNone, dupError, true);
  FCentralNames.clear();
  bool whole = true;
  for (int i = 0; i < FEndCentral.TotalEntries; ++i) {
    auto info = std::make_unique<TZipHeaderInfo>();
    if (!info->ReadCentralHeader(*in, next)) return false;
    info->CentralOffset += uint32_t(base);
    const int64_t local = int64_t(info->RelativeOffset) + shift;
    FCentralNames.push_back({local, info->StoredName()});
    if (local > int64_t(UINT32_MAX) ||
        (!multiVolume &&
         !InBounds(local, int64_t(kLocalHeaderSize) + info->FileNameLength + info->CompressedSize, size)))
      whole = false;  // read on: the names of every entry are wanted
    info->RelativeOffset = uint32_t(local);
    if (whole) files->Add(std::move(info));
  }
  if (!whole) return false;
  FFiles = std::move(files);
  FRebuilt = false;
  return true;
}

void TVCLUnZip::RebuildByScanning(bool endFound) {
  TBusyGuard busy(BusyCursor);
  const int announced = endFound ? FEndCentral.TotalEntries : 0;
  if (FCurrentDisk != 0) SwitchVolume(0);
  TStream& stream = *FZipStream;
  const int64_t size = stream.GetSize();
  auto files = std::make_unique<TSortedZip>(ByNone, dupError, true);

  int64_t reached = 0;
  int64_t pos = FindLocalSignature(stream, 0, [this] { Yield(); });
  if (pos >= 0) {
    stream.SetPosition(pos);
    reached = pos;
    for (;;) {
      auto info = std::make_unique<TZipHeaderInfo>();
      if (!info->ReadLocalHeader(stream)) break;
      const int64_t dataStart = stream.GetPosition();
      int64_t next = dataStart + info->ExtraFieldLength + int64_t(info->CompressedSize);
      if (info->HasDataDescriptor()) {
        // The descriptor may or may not start with its own signature.
        uint8_t sig[4];
        stream.SetPosition(next);
        bool withSig = ReadFully(stream, sig, 4) == 4 && GetU32(sig) == kDataDescriptorSignature;
        next += kDataDescriptorSize + (withSig ? 4 : 0);
      }
      // An entry whose data runs past the end of the file is cut short: the scan ends there.
      if (!InBounds(dataStart, next - dataStart, size)) break;
      files->Add(std::move(info));
      stream.SetPosition(next);
      reached = next;
      Yield();
    }
  }

  // The end record's offsets may all be off by the same amount (an archive with bytes in
  // front of it): that difference relates a central header to the local header it names.
  const int64_t shift = endFound ? reached - int64_t(FEndCentral.CentralOffset) : 0;
  FEndCentral.CentralOffset = uint32_t(reached);
  FEndCentral.ThisDisk = FEndCentral.CentralStartDisk = 0;
  FEndCentral.EntriesThisDisk = FEndCentral.TotalEntries = uint16_t(files->Count());

  // A central header completes the scanned entry it names (same disk and offset, after the
  // shift, and the same stored name); the entry keeps the position where it was found.
  stream.SetPosition(reached);
  std::unique_ptr<TMemoryStream> memory;  // the headers up to the end record, read at once
  TStream* in = &stream;
  const int64_t endPos = endFound ? FEndCentral.EndPos : size;
  if (endPos > reached && endPos - reached <= kMaxDirectoryInMemory) {
    std::vector<uint8_t> bytes(static_cast<size_t>(endPos - reached));
    bytes.resize(size_t(ReadFully(stream, bytes.data(), long(bytes.size()))));
    memory = std::make_unique<TMemoryStream>(std::move(bytes));
    in = memory.get();
  }
  TZipHeaderInfo central, key;
  while (central.ReadCentralHeader(*in)) {
    if (memory) central.CentralOffset += uint32_t(reached);
    const int64_t offset = int64_t(central.RelativeOffset) + shift;
    if (offset < 0 || offset > int64_t(UINT32_MAX)) continue;
    key.DiskNumberStart = central.DiskNumberStart;
    key.RelativeOffset = uint32_t(offset);
    int index;
    if (!files->Find(&key, index)) continue;
    TZipHeaderInfo& entry = files->Item(index);
    // The scan walked the archive by the local sizes: a central header that disagrees with
    // them is damaged and would send extraction past the entry's data.
    if (entry.StoredName() != central.StoredName() || entry.CompressedSize != central.CompressedSize)
      continue;
    const uint32_t found = entry.RelativeOffset;
    entry.Assign(central);
    entry.RelativeOffset = found;
  }
  // Entries that the central directory lists but the scan could not find are damaged: their
  // names are kept so that a check can name them.
  for (const auto& [offset, name] : FCentralNames) {
    bool found = false;
    for (int i = 0; i < files->Count() && !found; ++i)
      found = files->Item(i).RelativeOffset == offset && files->Item(i).StoredName() == name;
    if (!found) FMissing.push_back(name);
  }
  for (int i = int(FCentralNames.size()); i < announced; ++i) FMissing.push_back(std::string());
  // An end record that announces entries of which nothing at all is found: no archive here.
  if (files->Count() == 0 && announced > 0)
    throw EZipError(Format(msg::NoEntriesFound, {FZipName, IntToStr(announced)}));
  FFiles = std::move(files);
  FRebuilt = true;
}

void TVCLUnZip::BuildView() {
  FSortedFiles.reset();
  if (FSortMode == ByNone || !FFiles) return;
  auto view = std::make_unique<TSortedZip>(FSortMode, dupAccept, false);
  for (int i = 0; i < FFiles->Count(); ++i) view->Add(FFiles->Get(i));
  FSortedFiles = std::move(view);
}
