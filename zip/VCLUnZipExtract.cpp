// TVCLUnZip's extraction: entry selection, decryption, decoding, CRC check, time stamps and
// progress; and the entry list of FillList.
#include "zip/VCLUnZipExtract.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <new>

#include "base/DosTime.h"
#include "base/FileSystem.h"
#include "base/Paths.h"
#include "base/Streams.h"
#include "zip/Crc32.h"
#include "zip/EntryName.h"
#include "zip/Inflate.h"
#include "zip/VCLUnZip.h"
#include "base/WildcardMatch.h"
#include "zip/ZipCrypt.h"
#include "zip/ZipFormat.h"
#include "zip/kpZipObj.h"

namespace {

constexpr size_t kInputBufferSize = 32780;

// Short names of the compression methods 0 to 8, as the entry list shows them.
const char* const kMethodNames[] = {"STOR", "SHR", "RED1", "RED2", "RED3", "RED4", "IMP", "TOK", "DEF"};

// The output file of one entry: created fresh, deleted again unless kept.
class TOutputFile {
public:
  explicit TOutputFile(const std::string& path) : FPath(path) {
    // "Always" replaces what is there: remove it first so that a link is never followed.
    DeleteFile(path);
    FHandle = FileCreateExclusive(path, 0644);
    if (FHandle == INVALID_HANDLE_VALUE) throw EFCreateError(path);
  }
  ~TOutputFile() {
    Close();
    if (!FKeep) DeleteFile(FPath);
  }
  void Write(const uint8_t* data, size_t size) {
    while (size > 0) {
      long long n = FileWrite(FHandle, data, size);
      if (n <= 0) throw EWriteError(msg::WriteError);
      data += n;
      size -= size_t(n);
    }
  }
  void Close() {
    if (FHandle != INVALID_HANDLE_VALUE) FileClose(FHandle);
    FHandle = INVALID_HANDLE_VALUE;
  }
  void Keep() { FKeep = true; }

private:
  std::string FPath;
  THandle FHandle = INVALID_HANDLE_VALUE;
  bool FKeep = false;
};

}  // namespace

std::string SafeOutputPath(const std::string& destDir, const std::string& directory,
                           const std::string& fileName, bool recreateDirs) {
  auto badPart = [](const std::string& part) {
    return part.empty() || part == "." || part == ".." || part.find('\0') != std::string::npos;
  };
  if (badPart(fileName) || fileName.find('/') != std::string::npos) return "";
  std::string path = ExcludeTrailingPathDelimiter(destDir);
  if (recreateDirs && !directory.empty()) {
    if (directory[0] == '/') return "";
    size_t pos = 0;
    while (pos < directory.size()) {
      size_t end = directory.find('/', pos);
      if (end == std::string::npos) end = directory.size();
      std::string part = directory.substr(pos, end - pos);
      if (part == "..") return "";
      if (!part.empty() && part != ".") path += "/" + part;
      pos = end + 1;
    }
  }
  return path + "/" + fileName;
}

TEntryExtractor::TEntryExtractor() : FInput(kInputBufferSize), FInflater(std::make_unique<TInflater>()) {}
TEntryExtractor::~TEntryExtractor() = default;

TExtractResult TEntryExtractor::Extract(TStream& archive, const TZipHeaderInfo& entry,
                                        const std::string& outPath, const std::string& password) {
  // 1. The local header, then the data.
  const int64_t size = archive.GetSize();
  archive.SetPosition(entry.RelativeOffset);
  TZipHeaderInfo local;
  if (!local.ReadLocalHeader(archive)) throw EFatalZipError(msg::PrematureEnd);
  int64_t dataStart = archive.GetPosition() + local.ExtraFieldLength;
  int64_t remaining = entry.CompressedSize;
  if (!InBounds(dataStart, 0, size)) throw EFatalZipError(msg::PrematureEnd);
  archive.SetPosition(dataStart);

  // 2. Encryption header: its last byte checks the password.
  TZipKeys keys;
  const bool encrypted = entry.Encrypted();
  if (encrypted) {
    uint8_t header[kEncryptionHeaderSize];
    if (remaining < long(kEncryptionHeaderSize) ||
        ReadFully(archive, header, long(kEncryptionHeaderSize)) != long(kEncryptionHeaderSize))
      throw EFatalZipError(msg::PrematureEnd);
    keys.InitKeys(password);
    keys.DecryptBuffer(header, kEncryptionHeaderSize);
    remaining -= kEncryptionHeaderSize;
    const uint8_t check = entry.HasDataDescriptor() ? uint8_t(entry.FileDateTime >> 8)
                                                    : uint8_t(entry.CRC32 >> 24);
    if (header[kEncryptionHeaderSize - 1] != check) return TExtractResult::WrongPassword;
  }

  TOutputFile out(outPath);
  uint32_t crc = 0xFFFFFFFFu;
  // A Deflate bomb (or a stored entry whose sizes disagree) is stopped as soon as it passes
  // the declared size: nothing beyond it reaches the disk.
  struct TTooLong {};
  uint64_t room = entry.UncompressedSize;
  auto sink = [&](const uint8_t* data, size_t n) {
    if (n > room) throw TTooLong{};
    room -= n;
    out.Write(data, n);
    crc = UpdateCRC32(crc, data, n);
    if (OnWritten) OnWritten(n);
  };
  // Input in buffer-sized pieces, decrypted as it comes; an archive that ends before the
  // entry's data does is a fatal error.
  auto source = [&](uint8_t* buffer, size_t want) -> size_t {
    size_t n = size_t(std::min<int64_t>(int64_t(want), remaining));
    if (n == 0) return 0;
    if (OnRefill) OnRefill();
    long got = ReadFully(archive, buffer, long(n));
    if (got != long(n)) throw EFatalZipError(msg::PrematureEnd);
    if (encrypted) keys.DecryptBuffer(buffer, n);
    remaining -= int64_t(n);
    return n;
  };

  // 3. Decode by method.
  try {
    switch (entry.CompressionMethod) {
      case kMethodStored:
        for (size_t n; (n = source(FInput.data(), FInput.size())) > 0;) sink(FInput.data(), n);
        break;
      case kMethodDeflated:
        try {
          FInflater->Inflate(source, sink, uint64_t(remaining));
        } catch (const EInflateTruncated&) {
          throw EFatalZipError(msg::PrematureEnd);
        } catch (const std::bad_alloc&) {
          if (OnMessage) OnMessage(msg::InflateOutOfMemoryCaption, msg::InflateOutOfMemory);
        }
        break;
      default:
        if (OnMessage) OnMessage(msg::UnknownMethodCaption, msg::UnknownMethod);
        break;
    }
  } catch (const TTooLong&) {
    return TExtractResult::TooLong;  // out deletes the partial file
  }

  // 4. Time stamp, then the check.
  out.Close();
  FileSetAge(outPath, FileDateToDateTime(entry.FileDateTime));
  if (~crc != entry.CRC32) return TExtractResult::BadCrc;
  out.Keep();
  return TExtractResult::Extracted;
}

bool TVCLUnZip::Selected(const TZipHeaderInfo& entry) const {
  if (DoAll) return !entry.FileName.empty();
  for (const auto& pattern : FilesList.Lines()) {
    // A pattern with a folder separator is matched against the stored folder and name.
    const bool withFolder = pattern.find('/') != std::string::npos || pattern.find('\\') != std::string::npos;
    std::string p = pattern;
    std::replace(p.begin(), p.end(), '\\', '/');
    const TEntryName name = DecodedNameOf(entry);
    if (WildcardMatch(p, withFolder ? name.Directory + name.FileName : name.FileName)) return true;
  }
  return false;
}

int TVCLUnZip::UnZip() {
  ReadZip();
  const bool wasOpen = ZipIsOpen();
  TStream& archive = ZipStream();

  // The run works in DestDir (created when missing) and comes back where it was.
  const std::string dest = DestDir.empty() ? GetCurrentDir() : DestDir;
  if (!DirectoryExists(dest)) ForceDirectories(dest);
  const std::string previous = GetCurrentDir();
  struct TDirGuard {
    std::string Dir;
    ~TDirGuard() {
      try {
        ChDir(Dir);
      } catch (const std::exception&) {
      }
    }
  } back{previous};
  ChDir(dest);

  std::vector<TZipHeaderInfo*> chosen;
  int64_t total = 0;
  for (int i = 0; i < Files()->Count(); ++i) {
    TZipHeaderInfo& e = Files()->Item(i);
    if (!Selected(e)) continue;
    chosen.push_back(&e);
    total += e.UncompressedSize;
  }

  TEntryExtractor extractor;
  // done counts the bytes written; settled the declared sizes of the entries finished. An
  // entry that wrote less than it declared (skipped, damaged, empty) settles at its end, so
  // the percentage never goes back and the run ends at 100 whatever became of each entry.
  int64_t done = 0, settled = 0;
  auto report = [&] {
    if (OnTotalPercentDone) OnTotalPercentDone(*this, PercentOf(done, total));
  };
  extractor.OnWritten = [&](size_t n) {
    done += int64_t(n);
    report();
  };
  auto settle = [&](const TZipHeaderInfo& e) {
    settled += e.UncompressedSize;
    if (done < settled) {
      done = settled;
      report();
    }
  };
  extractor.OnRefill = [this] {
    if (DoProcessMessages && ProcessMessages) ProcessMessages();
  };
  extractor.OnMessage = OnMessage;

  int count = int(chosen.size());
  try {
    for (TZipHeaderInfo* e : chosen) {
      const TEntryName name = DecodedNameOf(*e);
      std::string path = SafeOutputPath(dest, name.Directory, name.FileName, RecreateDirs);
      if (path.empty()) {  // a name that would leave DestDir is never written
        --count;
      } else {
        if (RecreateDirs) ForceDirectories(ExtractFileDir(path));
        const TExtractResult result = extractor.Extract(archive, *e, path, Password);
        if (result == TExtractResult::BadCrc || result == TExtractResult::TooLong) --count;
      }
      settle(*e);
    }
  } catch (...) {
    if (!wasOpen && !KeepZipOpen) CloseZip();
    throw;
  }
  if (!wasOpen && !KeepZipOpen) CloseZip();
  return count;
}

void TVCLUnZip::FillList(TStringList& lines) {
  ReadZip();
  for (int i = 0; i < Count(); ++i) {
    const TZipHeaderInfo& e = Entry(i);
    const TEntryName name = DecodedNameOf(e);
    std::string line = name.FileName;
    if (e.Encrypted()) line += "#";
    if (e.HasComment()) line += "@";
    time_t t = FileDateToDateTime(e.FileDateTime);
    struct tm tmv {};
    localtime_r(&t, &tmv);
    char date[16], clock[16], cols[128];
    strftime(date, sizeof date, "%m/%d/%y", &tmv);
    int hour12 = tmv.tm_hour % 12 == 0 ? 12 : tmv.tm_hour % 12;
    snprintf(clock, sizeof clock, "%02d:%02d%s", hour12, tmv.tm_min, tmv.tm_hour < 12 ? "am" : "pm");
    int rate = e.UncompressedSize == 0 ? 0 : 100 - PercentOf(e.CompressedSize, e.UncompressedSize);
    const char* method = e.CompressionMethod < 9 ? kMethodNames[e.CompressionMethod] : "????";
    snprintf(cols, sizeof cols, "\t%8s\t%7s\t%8u\t%8u\t%3d%s\t%s\t", date, clock, unsigned(e.UncompressedSize),
             unsigned(e.CompressedSize), std::max(rate, 0), "%", method);
    lines.Add(line + cols + name.Directory);
  }
}

int ExtractArchive(const std::string& zipName, const std::string& destDir, const std::string& password,
                   const std::vector<std::string>& patterns, bool recreateDirs) {
  TVCLUnZip unzip;
  unzip.SetZipName(zipName);
  unzip.DestDir = destDir;
  unzip.Password = password;
  unzip.OverwriteMode = Always;
  unzip.RetainAttributes = false;
  unzip.RecreateDirs = recreateDirs;
  unzip.DoAll = patterns.empty();
  for (const auto& p : patterns) unzip.FilesList.Add(p);
  return unzip.UnZip();
}
