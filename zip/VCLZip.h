// TVCLZip: the archive writer component. Gathers files named by FilesList, adds each as an
// entry (Deflate, encrypted when a password is set), writes the central directory and the end
// record; can update an existing archive and split its output over several volumes.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/Exceptions.h"
#include "base/StringList.h"
#include "zip/BufferStream.h"
#include "zip/Deflate.h"
#include "zip/EntryPrefetch.h"
#include "zip/VCLUnZip.h"
#include "zip/ZipCrypt.h"
#include "zip/kpZipObj.h"

class TDialogs;

namespace msg {
constexpr const char* UserCanceledZip = "User canceled Zip operation.";
constexpr const char* UserCanceledZipName = "User canceled setting zip file name.";
constexpr const char* NoNextDisk = "Spanned output needs a handler that names the next disk";
constexpr const char* SameNextDisk = "The next disk's file must differ from the current one: %s";
constexpr const char* VolumeTooSmall = "No room for a %d-byte record on volume %d";
}  // namespace msg

enum TZipAction : uint8_t { zaUpdate = 0, zaReplace = 1, zaFreshen = 2 };
enum TMultiMode : uint8_t { mmNone = 0, mmSpan = 1, mmBlocks = 2 };
// Why a file is not added: srNoOverwrite (ordinal 1), its name is already taken in the
// archive; srBadPath, it is not a regular file (a FIFO, a device, a socket, a broken link, or a
// link that leaves the folder searched); srFileOpenError, it cannot be opened.
enum TSkipReason : uint8_t { srBadPath = 0, srNoOverwrite = 1, srFileOpenError = 2, srCreateError = 3 };

// Multi-volume settings; Assign copies the five values.
class TMultiZipInfo : public TPersistent {
public:
  const char* ClassName() const override { return "TMultiZipInfo"; }
  void Assign(const TPersistent& source) override;

  int32_t BlockSize = 1457600;
  int32_t FirstBlockSize = 1457600;
  TMultiMode MultiMode = mmNone;
  bool CheckDiskLabels = true;  // reading spanned archives
  bool WriteDiskLabels = true;  // no disk labels exist here; kept for stored forms
};

class TVCLZip : public TVCLUnZip {
public:
  TVCLZip();
  ~TVCLZip() override;
  const char* ClassName() const override { return "TVCLZip"; }

  // Whether path may be packed: a regular file, or a link to a regular file inside root (a
  // folder's real path; "" accepts any link). Nothing else is ever opened.
  enum class TSourceCheck { Ok, Gone, Folder, NotAFile };
  static TSourceCheck CheckSource(const std::string& path, const std::string& root);

  // ---- Published properties (the reader's come first) ----
  // A name ending in "?" asks for the archive with the file dialog of Dialogs (raises
  // EUserCanceled "User canceled setting zip file name." when cancelled; without Dialogs the
  // name is taken as it stands). The case of the name is kept.
  void SetZipName(const std::string& name) override;
  int PackLevel = 6;  // 0-9; Zip raises EInvalidPackLevel for any other value
  bool Recurse = false;
  bool Dispose = false;
  bool StorePaths = false;
  bool StoreVolumes() const { return FStoreVolumes; }
  void SetStoreVolumes(bool value);  // True also turns StorePaths on
  TZipAction ZipAction = zaUpdate;
  // Threads that compress entries: 0 is one per core, 1 the calling thread alone. With more,
  // workers compress the next files (up to 4 MiB each) into memory while the calling thread
  // encrypts and writes in order; the archive's bytes and the events are the same.
  int Workers = 0;
  std::string RootDir;
  const TMultiZipInfo& MultiZipInfo() const { return FMultiZipInfo; }
  TMultiZipInfo& MultiZipInfo() { return FMultiZipInfo; }
  void SetMultiZipInfo(const TMultiZipInfo& info) { FMultiZipInfo.Assign(info); }

  // The dialogs used by the "?" form of ZipName; not owned. The GUI sets &Dialogs().
  TDialogs* FileDialogs = nullptr;
  // Receives the encoder's notices; not owned (null: dropped).
  TNotifier* Notifier = nullptr;

  // ---- Events ----
  std::function<void(TObject& sender, int numFiles, int64_t totalBytes, bool& stopNow)> OnStartZipInfo;
  std::function<void(TObject& sender, const std::string& fName, bool& skip)> OnStartZip;
  std::function<void(TObject& sender, const std::string& fName, int64_t uncompressedSize,
                     int64_t compressedSize, int64_t currentZipSize)> OnEndZip;
  std::function<void(TObject& sender, int percent)> OnFilePercentDone;
  // OnTotalPercentDone is the reader's event (TVCLUnZip), raised by Zip as well.
  // fileIndex: for srNoOverwrite the index of the entry that holds the name (in the
  // directory view while the handler runs); for the other reasons the line of FilesList.
  // A handler that raises ends the zip (the partial output is deleted).
  std::function<void(TObject& sender, TSkipReason reason, int fileIndex)> OnSkippingFile;
  std::function<void(TObject& sender, const std::string& fName)> OnNoSuchFile;
  std::function<void(TObject& sender, const std::string& fName, bool& skip)> OnDisposeFile;
  std::function<void(TObject& sender, const std::string& fName, bool& skip)> OnDeleteEntry;  // not raised by Zip

  // ---- The zip operation ----
  // Adds the files of FilesList to ZipName (a new archive, or an update of the existing one)
  // and returns how many files were added (entries kept from an existing archive are not
  // counted). Patterns in FilesList are replaced by the files they found. Raises
  // EUserCanceled on cancellation, EInvalidPackLevel, EInOutError when a pattern's folder
  // cannot be entered, stream and list errors; before any error leaves, the partial output is
  // deleted and an archive being updated is left as it was.
  int Zip();

  // During a zip: bytes of the gathered files, and bytes read so far.
  int64_t BytesToDo() const { return FBytesToDo; }
  int64_t BytesDone() const { return FBytesDone; }
  // Number of volumes written by the last zip.
  int NumberOfVolumes() const { return FNumberOfVolumes; }

private:
  class TEntryIO;
  class TCleanupGuard;
  friend class TEntryIO;
  friend class TCleanupGuard;

  void GatherFiles();
  bool FreshenKeeps(const std::string& path);
  std::string StoredDirectory(const std::string& path) const;
  std::string ReducedName(const std::string& line) const;
  void CopyKeptEntries();
  bool ZipOneFile(int line);
  void CheckEntryCount();
  void AddEntry(std::unique_ptr<TZipHeaderInfo> info);
  long ReadSource(uint8_t* buffer, size_t n);
  void CountRead(long got);
  TDeflateResult Replay(TPrefetched& ahead);
  void StartPrefetch();
  void WriteBuffer(uint8_t* bytes, size_t n);
  void OpenOutput();
  void NextVolume();
  std::string VolumeName(int volume) const;
  int64_t RoomLeft();
  void EnsureRoom(int64_t bytes);
  void CopyTempToOutput();
  void WriteCentralDirectory();
  void FinishOutput();
  void DisposeFiles();
  TStream& DataStream();  // where entry data goes: the volume's temporary file, or the output

  TMultiZipInfo FMultiZipInfo;
  bool FStoreVolumes = false;
  int FNumberOfVolumes = 0;
  TDeflater FDeflater;
  TRandomGenerator FRandom;

  // Working state of one zip operation.
  std::unique_ptr<TLFNFileStream> FOutput;
  std::unique_ptr<TSortedZip> FNameList;   // ByName, duplicates an error, not owning
  std::unique_ptr<TSortedZip> FEntryList;  // ByNone, duplicates an error, owning
  std::unique_ptr<TEndCentral> FNewEnd;
  TZipHeaderInfo* FCurrent = nullptr;
  std::unique_ptr<TLFNFileStream> FSource;
  std::unique_ptr<TLFNFileStream> FTemp;  // multi-volume: the current entry's data
  std::string FTempName;
  int64_t FBytesToDo = 0;
  int64_t FBytesDone = 0;
  int64_t FFileBytes = 0;
  TZipKeys FKeys;
  int FVolume = 0;
  int64_t FCapacity = 0;
  std::string FOutputBase;  // the archive, or the update copy; volumes are named after it
  std::string FOutputName;  // the file being written now
  std::vector<std::string> FVolumeNames;  // every output file written, for the clean-up
  bool FUpdating = false;
  struct TGathered {
    int64_t Size;
    std::string Root;  // real path of the folder searched ("" for a named file)
  };
  std::vector<TGathered> FGathered;  // parallel to FilesList after gathering
  std::string FSpanFirst;  // spanned output: the first volume's name until the set is whole
  TStringList FDisposeList;
  std::unique_ptr<TEntryPrefetch> FPrefetch;  // the workers of a zip, when there are any
};
