// Embedded file store and its compressed container.
#include "embed/FileSrc.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <limits>
#include <vector>

#include "base/FileSystem.h"
#include "base/LittleEndian.h"
#include "base/Paths.h"
#include "platform/TempFiles.h"

namespace {
constexpr char kSignature[6] = {'P', 'M', 'C', 'S', '1', '0'};
constexpr int32_t kMaxRecord = kLzMaxStored;  // longest block record's B
constexpr size_t kCopyChunk = 1 << 16;
constexpr int kMaxTempTries = 100000;

void PutI32(TStream& s, int32_t v) {
  uint8_t b[4];
  PutU32(b, uint32_t(v));
  s.WriteBuffer(b, 4);
}

int32_t GetI32(TStream& s) {
  uint8_t b[4];
  s.ReadBuffer(b, 4);
  return int32_t(GetU32(b));
}

// Reads until count bytes came or the source ends; returns how many came.
long ReadFull(TStream& s, uint8_t* buf, long count) {
  long done = 0;
  while (done < count) {
    long n = s.Read(buf + done, count - done);
    if (n <= 0) break;
    done += n;
  }
  return done;
}

[[noreturn]] void DamagedContainer(const std::string& what) {
  throw ELzrw1KHCompressor("LZRW1KH : damaged compressed data (" + what + ")");
}

// A stream over a file handle it owns (the exclusively created temporary file).
class THandleStream : public TStream {
public:
  explicit THandleStream(THandle h) : FHandle(h) {}
  ~THandleStream() override { FileClose(FHandle); }
  long Read(void* buffer, long count) override {
    long long n = FileRead(FHandle, buffer, size_t(count));
    return n < 0 ? 0 : long(n);
  }
  long Write(const void* buffer, long count) override {
    long long n = FileWrite(FHandle, buffer, size_t(count));
    return n < 0 ? 0 : long(n);
  }
  int64_t Seek(int64_t offset, int origin) override { return FileSeek(FHandle, offset, origin); }

private:
  THandle FHandle;
};

const TComponentClassRegistration<TFileSource> kRegistration;
}  // namespace

// ---- TCompressStream ----

TCompressStream::TCompressStream() { std::memcpy(Signature, kSignature, sizeof Signature); }

void TCompressStream::CompressData(TStream& Source, TStream& Dest, int64_t Count) {
  Dest.WriteBuffer(Signature, sizeof Signature);
  int64_t P = Dest.GetPosition();
  PutI32(Dest, 0);  // T, filled in at the end
  // The coder may write up to 6 bytes past the block length before it falls back to verbatim.
  std::vector<uint8_t> in(kLzMaxBlock), out(kLzDestRoom);
  int64_t T = 0;
  while (Count > 0) {
    long want = long(std::min<int64_t>(Count, kLzMaxBlock));
    long n = ReadFull(Source, in.data(), want);
    if (n < want) throw EReadError(msg::ReadError);  // the source shrank while being stored
    uint16_t B = LzCompressBlock(in.data(), uint16_t(n), out.data());
    T += B + 4;
    if (T > std::numeric_limits<int32_t>::max())
      throw Exception("The file is too large to be stored (2 GB at most)");
    PutI32(Dest, B);
    Dest.WriteBuffer(out.data(), B);
    Count -= n;
  }
  int64_t E = Dest.GetPosition();
  Dest.SetPosition(P);
  PutI32(Dest, int32_t(T));
  Dest.SetPosition(E);
}

void TCompressStream::ExpandData(TStream& Source, TStream& Dest) {
  char sig[sizeof Signature];
  Source.ReadBuffer(sig, sizeof sig);
  if (std::memcmp(sig, Signature, sizeof sig) != 0) throw Exception("Wrong file type");
  int32_t T = GetI32(Source);
  if (T < 0) DamagedContainer("negative total length");
  std::vector<uint8_t> in(kLzMaxStored), out(kLzMaxBlock);
  while (T > 0) {
    int32_t B = GetI32(Source);
    if (B < 1 || B > kMaxRecord) DamagedContainer("block length " + IntToStr(B));
    if (int64_t(B) + 4 > T) DamagedContainer("block longer than the total length");
    Source.ReadBuffer(in.data(), B);
    uint16_t m = LzExpandBlock(in.data(), uint16_t(B), out.data());
    Dest.WriteBuffer(out.data(), m);
    T -= B + 4;
  }
}

// ---- TFileSource ----

TFileSource::TFileSource(TComponent* AOwner) : TComponent(AOwner) {}

TFileSource::~TFileSource() { DeleteTempFile(); }

void TFileSource::SetCompress(bool value) {
  FCompress = value;
  if (value) FStore = true;
}

std::string TFileSource::GetFileName() const { return FileExists(FFileName) ? FFileName : std::string(); }

void TFileSource::SetFileName(const std::string& value) {
  DeleteTempFile();
  FFileName = value;
  FIsTemporary = false;
  FExtension = ExtractFileExt(value);
}

void TFileSource::DeleteTempFile() {
  if (FIsTemporary) DeleteFile(FFileName);
  Release();
}

int TFileSource::MakeTempHandle(std::string& path) {
  time_t now = time(nullptr);
  struct tm lt;
  localtime_r(&now, &lt);
  std::string base = ExcludeTrailingPathDelimiter(GetTempDir()) + "/~fs" + IntToStr(lt.tm_sec);
  // The extension comes from a description: it must not lead the name out of the folder.
  if (FExtension.find('/') != std::string::npos || FExtension.find('\0') != std::string::npos)
    throw EFOpenError(base + "0" + FExtension);
  THandle h = CreateFirstFreeFile([&](unsigned N) { return base + IntToStr(N) + FExtension; },
                                  unsigned(kMaxTempTries), 0600, path);
  if (h == INVALID_HANDLE_VALUE) throw EFOpenError(path);
  return h;
}

std::string TFileSource::MakeTempFile() {
  std::string path;
  FileClose(MakeTempHandle(path));
  return path;
}

void TFileSource::GetPropertyInfo(TPropList& props) const {
  TComponent::GetPropertyInfo(props);
  using C = TFileSource;
  props.push_back(BooleanProperty<C>("Compress", &C::GetCompress, &C::SetCompress));
  props.push_back(StringProperty<C>("DisplayLabel", &C::GetDisplayLabel, &C::SetDisplayLabel).NotEmpty());
  props.push_back(StringProperty<C>("Extension", &C::GetExtension, &C::SetExtension).NotEmpty());
  props.push_back(StringProperty<C>("FileName", &C::GetFileName, &C::SetFileName)
                      .NotEmpty()
                      .StoredIf<C>([](const C& c) { return !c.GetStore(); }));
  props.push_back(BooleanProperty<C>("Store", &C::GetStore, &C::SetStore));
}

void TFileSource::DefineProperties(TFiler& filer) {
  TComponent::DefineProperties(filer);
  filer.DefineBinaryProperty(
      "FileData", [this](TStream& s) { ReadFileData(s); }, [this](TStream& s) { WriteFileData(s); },
      FStore);
}

void TFileSource::WriteFileData(TStream& Stream) {
  if (!FileExists(FFileName))
    throw Exception(GetName() + " cannot store file: " + FFileName + " (file is missing)");
  TFileStream file(FFileName, fmOpenRead | fmShareDenyWrite);
  int64_t Count = file.GetSize();
  if (FCompress) {
    TCompressStream cs;
    cs.CompressData(file, Stream, Count);
  } else {
    if (Count > std::numeric_limits<int32_t>::max())
      throw Exception("The file is too large to be stored (2 GB at most)");
    PutI32(Stream, int32_t(Count));
    if (Count > 0) Stream.CopyFrom(file, Count);
  }
}

void TFileSource::ReadFileData(TStream& Stream) {
  std::string path;
  THandle h = MakeTempHandle(path);
  // Registered before anything can fail, so a damaged payload leaves no file behind.
  FFileName = path;
  FIsTemporary = true;
  Hold(h);
  {
    THandleStream file(h);
    if (FCompress) {
      TCompressStream cs;
      cs.ExpandData(Stream, file);
    } else {
      int32_t L = GetI32(Stream);
      if (L < 0) throw EReadError(msg::ReadError);
      std::vector<uint8_t> buf(std::min<size_t>(size_t(L), kCopyChunk));
      for (int64_t left = L; left > 0;) {
        long n = long(std::min<int64_t>(left, int64_t(buf.size())));
        Stream.ReadBuffer(buf.data(), n);
        file.WriteBuffer(buf.data(), n);
        left -= n;
      }
    }
  }
  RemoveStaleCopies();
}

// The restored file is held with a shared lock from its creation for as long as it is ours:
// a copy with no holder was left by a program that could not clean up (killed).
void TFileSource::Hold(THandle h) {
  Release();
  if (::flock(h, LOCK_SH) == 0) FHold = ::fcntl(h, F_DUPFD_CLOEXEC, 0);
}

void TFileSource::Release() {
  if (FHold >= 0) ::close(FHold);
  FHold = -1;
}

// Copies of this same file that killed programs left in the temporary folder: named as this
// component names them, the user's own, plain files with the same bytes, and held by no one.
// Anything else with such a name is left alone.
void TFileSource::RemoveStaleCopies() const {
  const std::string folder = ExcludeTrailingPathDelimiter(GetTempDir());
  struct stat mine;
  std::vector<TDirEntry> entries;
  if (::stat(FFileName.c_str(), &mine) != 0 || !ListDirectory(folder, entries)) return;
  std::string ours;
  for (const TDirEntry& e : entries) {
    const std::string& n = e.Name;
    const size_t ext = FExtension.size();
    if (n.size() <= 3 + ext || n.compare(0, 3, "~fs") != 0 || n.compare(n.size() - ext, ext, FExtension) != 0 ||
        n.find_first_not_of("0123456789", 3) != n.size() - ext)
      continue;
    const std::string path = folder + "/" + n;
    struct stat st, held;
    if (path == FFileName || ::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::getuid() ||
        st.st_nlink != 1 || st.st_size != mine.st_size)
      continue;
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    bool stale = ::fstat(fd, &held) == 0 && held.st_ino == st.st_ino && held.st_dev == st.st_dev &&
                 ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    try {
      if (stale && ours.empty()) ours = ReadFileText(FFileName);
      stale = stale && ReadFileText(path) == ours;
    } catch (const Exception&) {
      stale = false;  // unreadable: not known to be ours
    }
    if (stale) ::unlink(path.c_str());
    ::close(fd);
  }
}
