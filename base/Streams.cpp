// TStream operations, file and memory streams.
#include "base/Streams.h"

#include <algorithm>
#include <cstring>

#include "base/Exceptions.h"

// Finds the size with three seeks: it remembers the current position, seeks to the end and takes
// that offset as the size, then seeks back. This works for any stream whose Seek returns the new
// position.
int64_t TStream::GetSize() {
  int64_t pos = Seek(0, soFromCurrent);
  int64_t size = Seek(0, soFromEnd);
  Seek(pos, soFromBeginning);
  return size;
}

// The base stream cannot be resized and always raises EStreamError; TFileStream and TMemoryStream
// override this.
void TStream::SetSize(int64_t) { throw EStreamError(msg::WriteError); }

// A zero count never calls Read. A short read, such as one that reaches the end early, raises
// EReadError.
void TStream::ReadBuffer(void* buffer, long count) {
  if (count != 0 && Read(buffer, count) != count) throw EReadError(msg::ReadError);
}

void TStream::WriteBuffer(const void* buffer, long count) {
  if (count != 0 && Write(buffer, count) != count) throw EWriteError(msg::WriteError);
}

// A count of 0 rewinds the source to its start and copies all of it, wherever its position was.
// For example, a count of 100000 copies in two passes: 61440 bytes (0xF000), then 38560 bytes.
int64_t TStream::CopyFrom(TStream& source, int64_t count) {
  if (count == 0) {
    source.SetPosition(0);
    count = source.GetSize();
  }
  constexpr long kMaxBuffer = 0xF000;  // the framework's copy buffer
  // The buffer holds count bytes, capped at 0xF000. The lower bound of 1 keeps it non-empty when
  // count is negative; the loop is then skipped and count is returned unchanged.
  std::vector<uint8_t> buf(size_t(std::min<int64_t>(std::max<int64_t>(count, 1), kMaxBuffer)));
  int64_t left = count;
  while (left > 0) {
    long n = long(std::min<int64_t>(left, int64_t(buf.size())));
    // If the source ends early, this raises EReadError, and the chunks already written stay in
    // this stream.
    source.ReadBuffer(buf.data(), n);
    WriteBuffer(buf.data(), n);
    left -= n;
  }
  return count;
}

// ---- TFileStream ----

TFileStream::TFileStream(const std::string& path, uint16_t mode) : FFileName(path) {
  // Only the exact fmCreate value creates the file; any other mode goes to FileOpen unchanged. A
  // negative handle means failure.
  if (mode == fmCreate) {
    FHandle = FileCreate(path);
    if (FHandle < 0) throw EFCreateError(path);
  } else {
    FHandle = FileOpen(path, mode);
    if (FHandle < 0) throw EFOpenError(path);
  }
}

TFileStream::~TFileStream() { FileClose(FHandle); }

// The handle is cleared before FileClose, so it is dropped even when closing fails and raises.
void TFileStream::Close() {
  THandle h = FHandle;
  FHandle = INVALID_HANDLE_VALUE;
  if (!FileClose(h)) throw EWriteError(msg::WriteError);
}

namespace {
// "Erreur de lecture du flux: PATH (system's text)" and the like.
std::string StreamErrorText(const char* message, const std::string& path, int err) {
  // Builds "message: path (system reason)".
  return std::string(message) + ": " + path + " (" + SysErrorMessage(err) + ")";
}
}  // namespace

long TFileStream::Read(void* buffer, long count) {
  // A count of 0 or less returns 0 without touching the handle. A negative FileRead result is an
  // error, while 0 is returned as the end of the file.
  if (count <= 0) return 0;
  long long n = FileRead(FHandle, buffer, size_t(count));
  // A failed read is never the end of the file.
  if (n < 0) throw EReadError(StreamErrorText(msg::ReadError, FFileName, LastError()));
  return long(n);
}

long TFileStream::Write(const void* buffer, long count) {
  if (count <= 0) return 0;
  long long n = FileWrite(FHandle, buffer, size_t(count));
  if (n < 0) throw EWriteError(StreamErrorText(msg::WriteError, FFileName, LastError()));
  return long(n);
}

int64_t TFileStream::Seek(int64_t offset, int origin) { return FileSeek(FHandle, offset, origin); }

void TFileStream::SetSize(int64_t newSize) {
  if (!FileTruncate(FHandle, newSize)) throw EWriteError(msg::WriteError);
  // Truncation can leave the position past the new end, for example 500 after SetSize(100); this
  // moves it back to 100.
  if (GetPosition() > newSize) Seek(newSize, soFromBeginning);
}

// ---- TMemoryStream ----

long TMemoryStream::Read(void* buffer, long count) {
  // Returns the bytes left or count, whichever is smaller. For example, with size 10, position 7
  // and count 5, it reads 3 bytes.
  if (count <= 0 || FPosition >= int64_t(FData.size())) return 0;
  long n = long(std::min<int64_t>(count, int64_t(FData.size()) - FPosition));
  std::memcpy(buffer, FData.data() + FPosition, size_t(n));
  FPosition += n;
  return n;
}

long TMemoryStream::Write(const void* buffer, long count) {
  if (count <= 0) return 0;
  // Seek allows positions past the end. Writing 2 bytes at position 10 of a 4-byte stream resizes
  // it to 12, and bytes 4 to 9 become zero.
  if (FPosition + count > int64_t(FData.size())) FData.resize(size_t(FPosition + count));
  std::memcpy(FData.data() + FPosition, buffer, size_t(count));
  FPosition += count;
  return count;
}

// An unknown origin leaves the position unchanged. A negative result is clamped to 0, but a
// position past the end is kept.
int64_t TMemoryStream::Seek(int64_t offset, int origin) {
  switch (origin) {
    case soFromBeginning: FPosition = offset; break;
    case soFromCurrent: FPosition += offset; break;
    case soFromEnd: FPosition = int64_t(FData.size()) + offset; break;
    default: break;
  }
  if (FPosition < 0) FPosition = 0;
  return FPosition;
}

void TMemoryStream::SetSize(int64_t newSize) {
  // A negative size empties the data; the position is clamped to the new size.
  FData.resize(size_t(std::max<int64_t>(newSize, 0)));
  if (FPosition > newSize) FPosition = newSize;
}

void TMemoryStream::LoadFromFile(const std::string& path) {
  // The position restarts at 0.
  FData = ReadFileBytes(path);
  FPosition = 0;
}

void TMemoryStream::SaveToFile(const std::string& path) { WriteFileBytes(path, FData); }

namespace {
template <class TBuffer>
TBuffer ReadWholeFile(const std::string& path) {
  TFileStream f(path, fmOpenRead | fmShareDenyWrite | fmRegularOnly);
  // The buffer is sized from GetSize and read exactly, so a file that shrinks in between raises
  // EReadError.
  TBuffer out(size_t(f.GetSize()), 0);
  f.ReadBuffer(out.data(), long(out.size()));
  return out;
}
}  // namespace

std::vector<uint8_t> ReadFileBytes(const std::string& path) { return ReadWholeFile<std::vector<uint8_t>>(path); }
std::string ReadFileText(const std::string& path) { return ReadWholeFile<std::string>(path); }

void WriteFileBytes(const std::string& path, const void* data, size_t size) {
  TFileStream f(path, fmCreate);
  f.WriteBuffer(data, long(size));
  // Closing explicitly reports a failed close as EWriteError instead of losing it in the
  // destructor.
  f.Close();
}
