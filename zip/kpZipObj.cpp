// Zip archive records: byte layout of the headers and the end record, the sort orders.
#include "zip/kpZipObj.h"

#include <algorithm>
#include <vector>

#include "base/DosTime.h"
#include "base/Paths.h"

// Read may return fewer bytes than asked, so it is called until count bytes came; a return of 0 or
// less stops the loop, and a count of 0 or less reads nothing.
long ReadFully(TStream& stream, void* buffer, long count) {
  long got = 0;
  auto* p = static_cast<uint8_t*>(buffer);
  while (got < count) {
    long n = stream.Read(p + got, count - got);
    if (n <= 0) break;
    got += n;
  }
  return got;
}

namespace {

// Reads exactly count bytes into out, or false.
bool ReadText(TStream& stream, long count, std::string& out) {
  // Sized first so data() has count writable bytes; after a short read out holds the bytes that
  // came followed by zeros.
  out.assign(size_t(count), '\0');
  return ReadFully(stream, out.data(), count) == count;
}

void CheckNameLength(const std::string& name, uint16_t length) {
  if (name.size() != length)
    throw EZipError(Format("The name length %d of the entry \"%s\" does not match its name",
                           {IntToStr(length), name}));
}

// Loads a comment of length bytes at pos, keeping the stream's position.
bool LoadCommentAt(TStream& stream, int64_t pos, uint16_t length, std::optional<std::string>& out) {
  // No comment: any held one is dropped, and false is returned since nothing was read.
  if (length == 0) {
    out.reset();
    return false;
  }
  int64_t keep = stream.GetPosition();
  int64_t size = stream.GetSize();
  std::string text;
  // The bounds check comes first, so no seek is made past the end; Seek must land exactly on pos.
  bool ok = InBounds(pos, length, size) && stream.Seek(pos, soFromBeginning) == pos &&
            ReadText(stream, length, text);
  // The saved position is restored whether or not the read worked, and only a full read replaces
  // out, so a failed one keeps a previously held comment.
  stream.SetPosition(keep);
  if (ok) out = std::move(text);
  return ok;
}

}  // namespace

// ---- TZipHeaderInfo ----

std::string TZipHeaderInfo::StoredName() const {
  std::string name = Directory + FileName;
  std::replace(name.begin(), name.end(), '\\', '/');
  return name;
}

void TZipHeaderInfo::SetStoredName(const std::string& name) {
  std::string n = name;
  std::replace(n.begin(), n.end(), '\\', '/');
  // Split after the last slash: "dir/sub/a.txt" gives Directory "dir/sub/" and FileName "a.txt";
  // "dir/" gives an empty FileName; a name without a slash gives an empty Directory.
  size_t slash = n.rfind('/');
  Directory = slash == std::string::npos ? std::string() : n.substr(0, slash + 1);
  FileName = slash == std::string::npos ? n : n.substr(slash + 1);
  FileNameLength = uint16_t(n.size());
}

void TZipHeaderInfo::Assign(const TPersistent& source) {
  auto* other = dynamic_cast<const TZipHeaderInfo*>(&source);
  // Other sources go to the base; copying onto itself does nothing.
  if (!other) return TPersistent::Assign(source);
  if (other == this) return;
  VersionMadeBy = other->VersionMadeBy;
  VersionNeeded = other->VersionNeeded;
  BitFlag = other->BitFlag;
  CompressionMethod = other->CompressionMethod;
  FileDateTime = other->FileDateTime;
  CRC32 = other->CRC32;
  CompressedSize = other->CompressedSize;
  UncompressedSize = other->UncompressedSize;
  FileNameLength = other->FileNameLength;
  ExtraFieldLength = other->ExtraFieldLength;
  FileCommentLength = other->FileCommentLength;
  DiskNumberStart = other->DiskNumberStart;
  InternalAttributes = other->InternalAttributes;
  ExternalAttributes = other->ExternalAttributes;
  RelativeOffset = other->RelativeOffset;
  CentralOffset = other->CentralOffset;
  FileName = other->FileName;
  Directory = other->Directory;
  // The comment is copied only when its length is non-zero and it is held; a copy with a length
  // but no held comment must load it before WriteCentralHeader.
  if (other->FileCommentLength != 0 && other->FileComment)
    FileComment = other->FileComment;
  else
    FileComment.reset();
}

void TZipHeaderInfo::AssignTo(TPersistent& dest) const {
  // A TZipHeaderInfo target copies through its own Assign; other targets go to the base.
  if (auto* other = dynamic_cast<TZipHeaderInfo*>(&dest)) return other->Assign(*this);
  TPersistent::AssignTo(dest);
}

void TZipHeaderInfo::WriteLocalHeader(TStream& stream) const {
  std::string name = StoredName();
  // Checked before any byte is written, so a mismatch leaves the stream untouched.
  CheckNameLength(name, FileNameLength);
  uint8_t h[kLocalHeaderSize];
  PutU32(h + 0, kLocalHeaderSignature);
  PutU16(h + 4, VersionNeeded);
  PutU16(h + 6, BitFlag);
  PutU16(h + 8, CompressionMethod);
  // The DOS stamp goes out as one 32-bit value: time at offsets 10-11, date at 12-13.
  PutU32(h + 10, FileDateTime);
  PutU32(h + 14, CRC32);
  PutU32(h + 18, CompressedSize);
  PutU32(h + 22, UncompressedSize);
  PutU16(h + 26, FileNameLength);
  PutU16(h + 28, ExtraFieldLength);
  stream.WriteBuffer(h, kLocalHeaderSize);
  stream.WriteBuffer(name.data(), long(name.size()));
}

void TZipHeaderInfo::WriteCentralHeader(TStream& stream) const {
  std::string name = StoredName();
  CheckNameLength(name, FileNameLength);
  // Both checks run before writing, so FileComment is known held and of the right size at the last
  // write.
  if (FileCommentLength != 0 && (!FileComment || FileComment->size() != FileCommentLength))
    throw EZipError(Format("The comment of the entry \"%s\" is not loaded", {name}));
  uint8_t h[kCentralHeaderSize];
  PutU32(h + 0, kCentralHeaderSignature);
  PutU16(h + 4, VersionMadeBy);
  PutU16(h + 6, VersionNeeded);
  PutU16(h + 8, BitFlag);
  PutU16(h + 10, CompressionMethod);
  PutU32(h + 12, FileDateTime);
  PutU32(h + 16, CRC32);
  PutU32(h + 20, CompressedSize);
  PutU32(h + 24, UncompressedSize);
  PutU16(h + 28, FileNameLength);
  PutU16(h + 30, 0);  // the extra field is not held, so none follows
  PutU16(h + 32, FileCommentLength);
  PutU16(h + 34, DiskNumberStart);
  PutU16(h + 36, InternalAttributes);
  PutU32(h + 38, ExternalAttributes);
  PutU32(h + 42, RelativeOffset);
  stream.WriteBuffer(h, kCentralHeaderSize);
  stream.WriteBuffer(name.data(), long(name.size()));
  if (FileCommentLength != 0) stream.WriteBuffer(FileComment->data(), FileCommentLength);
}

bool TZipHeaderInfo::ReadLocalHeader(TStream& stream) {
  // start is where a failed read puts the stream back and what RelativeOffset becomes, kept in 32
  // bits.
  const int64_t start = stream.GetPosition();
  uint8_t h[kLocalHeaderSize];
  std::string name;
  // Short-circuit order: the name is read only after the 30 bytes came and the signature matched;
  // its length comes from offset 26.
  bool ok = ReadFully(stream, h, kLocalHeaderSize) == kLocalHeaderSize &&
            GetU32(h) == kLocalHeaderSignature && ReadText(stream, GetU16(h + 26), name);
  if (!ok) {
    stream.SetPosition(start);
    return false;
  }
  // The local header has no version made by, comment, disk, attributes or central position, so
  // these are zeroed.
  VersionMadeBy = 0;
  VersionNeeded = GetU16(h + 4);
  BitFlag = GetU16(h + 6);
  CompressionMethod = GetU16(h + 8);
  FileDateTime = GetU32(h + 10);
  CRC32 = GetU32(h + 14);
  CompressedSize = GetU32(h + 18);
  UncompressedSize = GetU32(h + 22);
  ExtraFieldLength = GetU16(h + 28);
  FileCommentLength = 0;
  DiskNumberStart = 0;
  InternalAttributes = 0;
  ExternalAttributes = 0;
  RelativeOffset = uint32_t(start);
  CentralOffset = 0;
  FileComment.reset();
  SetStoredName(name);
  return true;
}

bool TZipHeaderInfo::ReadCentralHeader(TStream& stream, const TNextVolumeFunc& nextVolume) {
  const int64_t start = stream.GetPosition();
  uint8_t h[kCentralHeaderSize];
  // in switches to the next volume's stream when the fixed part is cut; the name and the rest are
  // then read from it.
  TStream* in = &stream;
  long got = ReadFully(stream, h, kCentralHeaderSize);
  auto restore = [&] {
    stream.SetPosition(start);
    return false;
  };
  // Example: the volume ends after 10 bytes; if their first 4 match the signature, the other 36
  // are read from the next volume. With no bytes at all the empty comparison passes and the next
  // volume is asked for.
  if (got < kCentralHeaderSize && nextVolume) {
    // A record cut by the end of a volume continues on the next one; bytes that already
    // contradict the signature are not a cut record.
    uint8_t sig[4];
    PutU32(sig, kCentralHeaderSignature);
    if (!std::equal(h, h + std::min<long>(got, 4), sig)) return restore();
    in = nextVolume();
    if (!in) return restore();
    got += ReadFully(*in, h + got, kCentralHeaderSize - got);
  }
  if (got < kCentralHeaderSize || GetU32(h) != kCentralHeaderSignature) return restore();
  const uint16_t nameLength = GetU16(h + 28), extraLength = GetU16(h + 30),
                 commentLength = GetU16(h + 32);
  // The whole record must be there: a length field that runs past the end is damage.
  const int64_t here = in->GetPosition();
  // The name, extra field and comment together must lie within the stream from here; only then is
  // the name read.
  if (!InBounds(here, int64_t(nameLength) + extraLength + commentLength, in->GetSize()))
    return restore();
  std::string name;
  if (!ReadText(*in, nameLength, name)) return restore();
  // The extra field is skipped and not held; the comment is skipped here and read later by
  // LoadComment from CentralOffset.
  in->Seek(int64_t(extraLength) + commentLength, soFromCurrent);

  VersionMadeBy = GetU16(h + 4);
  VersionNeeded = GetU16(h + 6);
  BitFlag = GetU16(h + 8);
  CompressionMethod = GetU16(h + 10);
  FileDateTime = GetU32(h + 12);
  CRC32 = GetU32(h + 16);
  CompressedSize = GetU32(h + 20);
  UncompressedSize = GetU32(h + 24);
  ExtraFieldLength = extraLength;
  FileCommentLength = commentLength;
  DiskNumberStart = GetU16(h + 34);
  InternalAttributes = GetU16(h + 36);
  ExternalAttributes = GetU32(h + 38);
  RelativeOffset = GetU32(h + 42);
  CentralOffset = uint32_t(in == &stream ? start : here - kCentralHeaderSize);
  FileComment.reset();
  // SetStoredName sets FileNameLength from the name just read, equal to the length field.
  SetStoredName(name);
  return true;
}

bool TZipHeaderInfo::LoadComment(TStream& archive) {
  // The comment follows the fixed part, name and extra field: CentralOffset 1000, name 8, extra 4
  // gives 1000 + 46 + 8 + 4 = 1058.
  int64_t pos = int64_t(CentralOffset) + kCentralHeaderSize + FileNameLength + ExtraFieldLength;
  return LoadCommentAt(archive, pos, FileCommentLength, FileComment);
}

// ---- TEndCentral ----

void TEndCentral::ResetEnd() {
  Signature = kEndCentralSignature;
  ThisDisk = CentralStartDisk = EntriesThisDisk = TotalEntries = 0;
  CentralSize = CentralOffset = 0;
  CommentLength = 0;
  Comment.reset();
  CommentPos = 0;
  // EndPos -1 marks a record that was not found in a stream.
  EndPos = -1;
}

void TEndCentral::Assign(const TPersistent& source) {
  auto* other = dynamic_cast<const TEndCentral*>(&source);
  if (!other) return TPersistent::Assign(source);
  if (other == this) return;
  Signature = other->Signature;
  ThisDisk = other->ThisDisk;
  CentralStartDisk = other->CentralStartDisk;
  EntriesThisDisk = other->EntriesThisDisk;
  TotalEntries = other->TotalEntries;
  CentralSize = other->CentralSize;
  CentralOffset = other->CentralOffset;
  CommentLength = other->CommentLength;
  Comment = other->Comment;
  // A held comment is authoritative for the length written later.
  if (Comment) CommentLength = uint16_t(Comment->size());
  CommentPos = other->CommentPos;
  EndPos = other->EndPos;
}

void TEndCentral::AssignTo(TPersistent& dest) const {
  if (auto* other = dynamic_cast<TEndCentral*>(&dest)) return other->Assign(*this);
  TPersistent::AssignTo(dest);
}

void TEndCentral::SetComment(const std::string& comment) {
  // Raises before anything changes, so an oversize comment leaves the old one in place.
  if (comment.size() > 0xFFFF) throw EZipError("The archive comment is longer than 65,535 bytes");
  CommentLength = uint16_t(comment.size());
  // An empty comment is held as none with length 0, so WriteEnd writes no comment bytes.
  if (comment.empty())
    Comment.reset();
  else
    Comment = comment;
}

void TEndCentral::WriteEnd(TStream& stream) const {
  // A non-zero length needs the comment loaded (LoadComment) or set (SetComment) first.
  if (CommentLength != 0 && (!Comment || Comment->size() != CommentLength))
    throw EZipError("The archive comment is not loaded");
  uint8_t h[kEndCentralSize];
  PutU32(h + 0, Signature);
  PutU16(h + 4, ThisDisk);
  PutU16(h + 6, CentralStartDisk);
  PutU16(h + 8, EntriesThisDisk);
  PutU16(h + 10, TotalEntries);
  PutU32(h + 12, CentralSize);
  PutU32(h + 16, CentralOffset);
  PutU16(h + 20, CommentLength);
  stream.WriteBuffer(h, kEndCentralSize);
  if (CommentLength != 0) stream.WriteBuffer(Comment->data(), CommentLength);
}

bool TEndCentral::FindEnd(TStream& stream) {
  const int64_t size = stream.GetSize();
  // A 100-byte file is searched whole; a 1,000,000-byte file only from offset 934,465.
  const long n = long(std::min<int64_t>(size, kEndSearchSpan));
  // Fewer than 22 bytes cannot hold the record.
  if (n < kEndCentralSize) return false;
  const int64_t base = size - n;
  std::vector<uint8_t> buf(static_cast<size_t>(n));
  if (stream.Seek(base, soFromBeginning) != base || ReadFully(stream, buf.data(), n) != n)
    return false;
  // Backwards from the last place a whole record fits: the occurrence nearest the end wins.
  for (long i = n - kEndCentralSize; i >= 0; --i) {
    const uint8_t* p = buf.data() + i;
    // The first-byte test rejects most positions before the four-byte compare.
    if (p[0] != 'P' || GetU32(p) != kEndCentralSignature) continue;
    Signature = kEndCentralSignature;
    ThisDisk = GetU16(p + 4);
    CentralStartDisk = GetU16(p + 6);
    EntriesThisDisk = GetU16(p + 8);
    TotalEntries = GetU16(p + 10);
    CentralSize = GetU32(p + 12);
    CentralOffset = GetU32(p + 16);
    CommentLength = GetU16(p + 20);
    Comment.reset();
    EndPos = base + i;
    // A file of 1000 bytes with a 10-byte comment gives CommentPos 990.
    CommentPos = size - CommentLength;  // the comment ends the file
    return true;
  }
  return false;
}

bool TEndCentral::LoadComment(TStream& archive) {
  return LoadCommentAt(archive, CommentPos, CommentLength, Comment);
}

// ---- TSortedZip ----

int PackRate(const TZipHeaderInfo& info) {
  // An entry with no uncompressed bytes gives 0 without calling PercentOf.
  if (info.UncompressedSize < 1) return 0;
  return PercentOf(info.CompressedSize, info.UncompressedSize);
}

uint32_t DosStampKey(uint32_t stamp) {
  // February allows 29 here; the leap-year test below rejects 29 February in other years.
  static const int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // Year in bits 25-31 counted from 1980, month 21-24, day 16-20, hour 11-15, minute 5-10, seconds
  // / 2 in 0-4.
  const unsigned year = 1980 + (stamp >> 25), month = (stamp >> 21) & 15, day = (stamp >> 16) & 31;
  const unsigned hour = (stamp >> 11) & 31, minute = (stamp >> 5) & 63, sec2 = stamp & 31;
  if (month < 1 || month > 12 || day < 1 || int(day) > kDays[month - 1]) return 0;
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  if (month == 2 && day == 29 && !leap) return 0;
  // sec2 up to 29 means up to 58 seconds.
  if (hour > 23 || minute > 59 || sec2 > 29) return 0;
  // Fields run from year down to seconds, so valid stamps compare as their date-times do.
  return stamp;
}

int CompareText(const std::string& a, const std::string& b) {
  // compare gives any negative or positive value, not just -1 and +1; the sorted list uses only
  // the sign.
  return LowerCase(a).compare(LowerCase(b));
}

namespace {
// -1, 0 or +1 for a < b, a == b, a > b.
template <class T>
int Sign(T a, T b) {
  return a < b ? -1 : a > b ? 1 : 0;
}
// The "never equal" orders: the item stays before a key that is not larger, so equal keys
// keep their arrival order.
template <class T>
int LargestFirst(T item, T key) {
  // Never 0: Find then never reports a match, so the duplicates policy never applies, a new item
  // lands after every item not smaller than it, and IndexOf falls back to the plain search.
  return key > item ? 1 : -1;
}
}  // namespace

int TSortedZip::Compare(const TObject* itemObject, const TObject* keyObject) const {
  // The casts need every item and key to be a TZipHeaderInfo.
  const auto& item = static_cast<const TZipHeaderInfo&>(*itemObject);
  const auto& key = static_cast<const TZipHeaderInfo&>(*keyObject);
  switch (SortMode) {
    case ByName:
      // Directory and FileName are joined as held, without the backslash replacement of
      // StoredName.
      return CompareText(item.Directory + item.FileName, key.Directory + key.FileName);
    case ByFileName:
      return CompareText(item.FileName, key.FileName);
    case ByDirectoryName:
      return CompareText(item.Directory, key.Directory);
    case ByDate:
      // Invalid stamps become 0 and so sort after every valid one.
      return LargestFirst(DosStampKey(item.FileDateTime), DosStampKey(key.FileDateTime));
    case ByCompressedSize:
      return LargestFirst(item.CompressedSize, key.CompressedSize);
    case ByUnCompressedSize:
      return LargestFirst(item.UncompressedSize, key.UncompressedSize);
    case ByRate:
      // Item rate 80, key 50 gives -30: the item sorts first. Equal rates give 0, so the list's
      // Duplicates policy decides.
      return PackRate(key) - PackRate(item);
    case ByNone: {
      // Disk first, then offset; equal in both gives 0 and the duplicates policy decides.
      int r = Sign(item.DiskNumberStart, key.DiskNumberStart);
      return r != 0 ? r : Sign(item.RelativeOffset, key.RelativeOffset);
    }
  }
  // Reached only for a SortMode outside the listed values.
  return -1;
}
