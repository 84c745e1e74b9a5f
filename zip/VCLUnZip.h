// TVCLUnZip: the archive reader component. Holds an archive's directory (read from the
// central directory, or rebuilt by scanning the local headers when the end record's offsets
// do not fit) and its sorted views; extraction builds on it.
#pragma once
#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <string>

#include "base/Exceptions.h"
#include "base/StringList.h"
#include "zip/kpZipObj.h"

namespace msg {
constexpr const char* IncompleteZip = "Incomplete Zip File";
constexpr const char* UserAborted = "User Aborted Operation";
}  // namespace msg

// An archive without end record (or a multi-volume archive whose volume is missing).
class EIncompleteZip : public EZipError {
public:
  EIncompleteZip() : EZipError(msg::IncompleteZip) {}
};

enum TIncompleteZipMode : uint8_t { izAssumeMulti = 0, izAssumeBad = 1 };
enum TUZOverwriteMode : uint8_t { Prompt = 0, Always = 1, Never = 2 };

class TVCLUnZip : public TObject {
public:
  TVCLUnZip() = default;
  ~TVCLUnZip() override = default;
  TVCLUnZip(const TVCLUnZip&) = delete;
  TVCLUnZip& operator=(const TVCLUnZip&) = delete;
  const char* ClassName() const override { return "TVCLUnZip"; }

  // ---- Published properties ----
  const std::string& ZipName() const { return FZipName; }
  // A new name drops the directory, the views and the end record held for the old archive
  // and closes its file. The name is kept as given (Linux names are case-sensitive).
  virtual void SetZipName(const std::string& name);
  std::string DestDir;
  TZipSortMode SortMode() const { return FSortMode; }
  // Rebuilds the view of a held directory in the new order.
  void SetSortMode(TZipSortMode mode);
  bool RecreateDirs = false;
  TUZOverwriteMode OverwriteMode = Prompt;
  TStringList FilesList;
  bool DoAll = false;
  TIncompleteZipMode IncompleteZipMode = izAssumeMulti;
  bool KeepZipOpen = false;
  bool DoProcessMessages = true;
  bool RetainAttributes = true;

  // ---- Public state ----
  std::string Password;
  // Set (typically from a handler run while messages are processed) to stop a long
  // operation; cleared when honoured with EUserCanceled "User Aborted Operation".
  bool CancelRequest = false;

  // ---- Events ----
  // No end record was found; the handler may change the mode (izAssumeBad: rebuild).
  std::function<void(TObject& sender, TIncompleteZipMode& mode)> OnInCompleteZip;
  // Volume nextDisk (1-based) of a multi-volume archive is needed; the handler may set the
  // file name (it comes in as the name of a block file, KTEMP.002 style, when ZipName is one).
  std::function<void(TObject& sender, int nextDisk, std::string& fileName)> OnGetNextDisk;

  // ---- Application services, installed by the program (absent in tools and tests) ----
  std::function<void()> ProcessMessages;     // lets the application process pending messages
  std::function<void(bool busy)> BusyCursor;  // hourglass on / back to normal

  // ---- Extraction (VCLUnZipExtract.cpp) ----
  // The total percentage of the bytes extracted by the current UnZip run.
  std::function<void(TObject& sender, int percent)> OnTotalPercentDone;
  // The reader's message boxes ("Unknown Compression Method" captioned "Zip Error", ...).
  std::function<void(const std::string& caption, const std::string& text)> OnMessage;
  // Extracts the selected entries (DoAll: every named entry; otherwise those whose name
  // matches a FilesList pattern, letter case ignored) into DestDir, which is created when
  // missing and is the current folder during the run. Returns the number extracted: an entry
  // whose check byte does not match the password is skipped but counted, one whose CRC-32
  // fails or whose data passes its declared size is deleted and not counted, one whose name would leave DestDir is not written nor
  // counted. Raises the directory's errors, EFatalZipError "Premature end of file reached",
  // EFCreateError for an output that cannot be created.
  int UnZip();
  // One line per entry, in the view's order: name, "#" when encrypted, "@" when commented,
  // then tab-separated date, time, sizes, rate, method and folder.
  void FillList(TStringList& lines);
  bool Selected(const TZipHeaderInfo& entry) const;

  // ---- The directory ----
  // Reads the archive's directory unless the one held is still current (same file date and
  // size). Raises EFOpenError when the file cannot be opened, EIncompleteZip when it has no
  // end record (izAssumeMulti) or misses a volume, EUserCanceled on a cancel request during
  // a scan, EListError "Duplicate Object index" when two central headers name one local
  // header. On failure no directory is held. A central directory that is cut short or
  // damaged is replaced by a rebuild from the local headers.
  void ReadZip();
  // Entries held, in the current view's order (0 when no directory is held).
  int Count() const;
  TZipHeaderInfo& Entry(int index) const;
  // The directory in archive order (owns the records), or nullptr when none is held.
  TSortedZip* Files() const { return FFiles.get(); }
  // The view in SortMode order (the directory itself for ByNone), or nullptr.
  TSortedZip* SortedFiles() const { return FSortedFiles ? FSortedFiles.get() : FFiles.get(); }
  const TEndCentral& EndCentral() const { return FEndCentral; }
  // True when the last ReadZip had to rebuild the directory from the local headers.
  bool Rebuilt() const { return FRebuilt; }
  // Drops the directory, its views and the end record.
  void ClearDirectory();

  // ---- The archive file ----
  void OpenZip();  // opens ZipName for reading if not open; raises EFOpenError
  void CloseZip();
  bool ZipIsOpen() const { return FZipStream != nullptr; }
  TStream& ZipStream();  // the open archive (opened if needed)
  int CurrentDisk() const { return FCurrentDisk; }
  int64_t ZipSize() const { return FZipSize; }

protected:
  // Directory reading steps.
  bool ReadCentralDirectory();
  void RebuildByScanning(bool endFound);
  void BuildView();
  // Opens volume disk (0-based) of a multi-volume archive as the archive stream.
  void SwitchVolume(int disk);
  // Every so often during long work: lets messages be processed, honours CancelRequest.
  void Yield();

  std::string FZipName;
  TZipSortMode FSortMode = ByNone;
  std::unique_ptr<TFileStream> FZipStream;
  std::unique_ptr<TSortedZip> FFiles;        // archive order, owns the records
  std::unique_ptr<TSortedZip> FSortedFiles;  // another order's view, owns nothing
  TEndCentral FEndCentral;
  time_t FZipDate = -1;  // date and size of the archive when its directory was read
  int64_t FZipSize = -1;
  int FCurrentDisk = 0;
  bool FRebuilt = false;
};
