// Zip archive records: local and central headers (TZipHeaderInfo), the end record
// (TEndCentral) and the sorted entry list (TSortedZip).
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "base/Exceptions.h"
#include "base/Persistent.h"
#include "base/Streams.h"
#include "zip/ZipFormat.h"
#include "zip/kpCntn.h"

// A record that cannot be written as it stands (a name or comment that does not match its
// length field) or a damaged archive.
class EZipError : public Exception { using Exception::Exception; };

// Gives the stream of the next volume when a central header continues there; nullptr when
// there is none. The stream stays owned by whoever gives it.
using TNextVolumeFunc = std::function<TStream*()>;

// One archive entry as the local and central headers describe it. Names in memory use "/"
// between folders; the stored name is Directory + FileName.
class TZipHeaderInfo : public TPersistent {
public:
  const char* ClassName() const override { return "TZipHeaderInfo"; }

  uint16_t VersionMadeBy = kVersion20;
  uint16_t VersionNeeded = kVersion20;
  uint16_t BitFlag = 0;
  uint16_t CompressionMethod = kMethodDeflated;
  uint32_t FileDateTime = 0;  // DOS stamp: date in the high 16 bits, time in the low
  uint32_t CRC32 = 0xFFFFFFFF;
  uint32_t CompressedSize = 0;
  uint32_t UncompressedSize = 0;
  uint16_t FileNameLength = 0;
  uint16_t ExtraFieldLength = 0;
  uint16_t FileCommentLength = 0;
  uint16_t DiskNumberStart = 0;
  uint16_t InternalAttributes = kInternalText;
  uint32_t ExternalAttributes = kArchiveAttribute;
  uint32_t RelativeOffset = 0;  // where the local header is (found, when scanned)
  uint32_t CentralOffset = 0;   // where the central header was read from
  std::string FileName;         // after the last "/"
  std::string Directory;        // up to and including the last "/", or empty
  std::optional<std::string> FileComment;  // loaded on demand (LoadComment)

  void Assign(const TPersistent& source) override;

  bool Encrypted() const { return (BitFlag & kFlagEncrypted) != 0; }
  bool HasDataDescriptor() const { return (BitFlag & kFlagDataDescriptor) != 0; }
  bool HasComment() const { return FileCommentLength != 0; }
  // Directory + FileName with every backslash turned into "/", as written in the archive.
  std::string StoredName() const;
  // Splits a name read from an archive (backslashes taken as "/") into Directory and
  // FileName and sets FileNameLength.
  void SetStoredName(const std::string& name);

  // The 30 fixed bytes, then the stored name (the extra field is never written). Raises
  // EZipError when FileNameLength does not match the stored name.
  void WriteLocalHeader(TStream& stream) const;
  // The 46 fixed bytes, the stored name, then the comment when its length is non-zero.
  // The extra field is not held, so its length is written as 0. Raises EZipError when the
  // name or the held comment does not match its length (a comment must be loaded first).
  void WriteCentralHeader(TStream& stream) const;
  uint32_t LocalHeaderSize() const { return 30u + FileNameLength + ExtraFieldLength; }
  uint32_t CentralHeaderSize() const { return 46u + FileNameLength + FileCommentLength; }

  // Reads a local header at the stream's position. True when the 30 bytes, the signature and
  // the whole name are there; the stream is then just after the name (before the extra
  // field). Version made by, comment length, disk, attributes and central position become
  // 0; RelativeOffset becomes the position read from. On false nothing is changed and the
  // stream is back where it was.
  bool ReadLocalHeader(TStream& stream);
  // Reads a central header at the stream's position. True when the 46 bytes, the signature
  // and the whole record (name, extra field, comment) are there; the stream is then after
  // the record, the comment skipped. When the stream ends inside the fixed part and
  // nextVolume is given, the rest comes from the stream it gives (spanned archives). On false
  // nothing is changed and the stream is back where it was.
  bool ReadCentralHeader(TStream& stream, const TNextVolumeFunc& nextVolume = {});
  // Reads the entry's comment from the archive (it follows the central header); true when
  // it is now held. The stream's position is kept.
  bool LoadComment(TStream& archive);

protected:
  void AssignTo(TPersistent& dest) const override;
};

// The end of central directory record.
class TEndCentral : public TPersistent {
public:
  const char* ClassName() const override { return "TEndCentral"; }

  uint32_t Signature = kEndCentralSignature;
  uint16_t ThisDisk = 0;          // number of this disk
  uint16_t CentralStartDisk = 0;  // disk where the central directory starts
  uint16_t EntriesThisDisk = 0;
  uint16_t TotalEntries = 0;
  uint32_t CentralSize = 0;
  uint32_t CentralOffset = 0;
  uint16_t CommentLength = 0;
  std::optional<std::string> Comment;  // loaded on demand (LoadComment)
  int64_t CommentPos = 0;  // file size minus comment length (set by FindEnd)
  int64_t EndPos = -1;     // where the record was found (set by FindEnd), -1 when not read

  void Assign(const TPersistent& source) override;
  // Signature, zeros, no comment.
  void ResetEnd();
  // The 22 fixed bytes, then the comment when its length is non-zero. Raises EZipError when
  // the held comment does not match its length (a comment must be loaded first).
  void WriteEnd(TStream& stream) const;
  // Looks for the record in the last 65,535 bytes of the stream; the occurrence nearest the
  // end wins. False (record unchanged) when there is none or the stream is shorter than 22
  // bytes. The comment is not read.
  bool FindEnd(TStream& stream);
  uint32_t EndSize() const { return 22u + CommentLength; }
  // Holds a new comment and sets its length; raises EZipError above 65,535 bytes.
  void SetComment(const std::string& comment);
  bool LoadComment(TStream& archive);

protected:
  void AssignTo(TPersistent& dest) const override;
};

// Orders of the directory views.
enum TZipSortMode : uint8_t {
  ByName = 0,             // directory + file name, case-insensitive
  ByFileName = 1,
  ByDirectoryName = 2,
  ByDate = 3,             // newest first; equal stamps keep their arrival order
  ByCompressedSize = 4,   // largest first; equal sizes keep their arrival order
  ByUnCompressedSize = 5,
  ByRate = 6,             // highest packing rate first
  ByNone = 7,             // order in the archive: disk, then local header offset
};

// A sorted list of TZipHeaderInfo records.
class TSortedZip : public TSortedObjectList {
public:
  explicit TSortedZip(TZipSortMode mode = ByNone, TDuplicates duplicates = dupIgnore,
                      bool ownsObjects = true)
      : TSortedObjectList(ownsObjects), SortMode(mode) {
    Duplicates = duplicates;
  }
  const char* ClassName() const override { return "TSortedZip"; }

  TZipSortMode SortMode;

  int Compare(const TObject* item, const TObject* key) const override;
  TZipHeaderInfo& Item(int index) const { return static_cast<TZipHeaderInfo&>(*Get(index)); }
};

// The packing rate of an entry in percent (0 when it holds no bytes).
int PackRate(const TZipHeaderInfo& info);
// A DOS stamp as a sortable value: the stamp itself when it is a real date and time, else 0.
uint32_t DosStampKey(uint32_t stamp);
// Case-insensitive text order of the directory views.
int CompareText(const std::string& a, const std::string& b);
