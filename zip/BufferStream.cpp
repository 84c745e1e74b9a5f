// Buffered streams. The buffer holds either bytes read ahead (state reading: FBufPtr..FBufEnd
// unread) or bytes not yet written (state writing: 0..FBufPtr pending), never both, so the
// logical position is always the underlying position corrected by the buffered bytes.
#include "zip/BufferStream.h"

#include <algorithm>
#include <cstring>

#include "base/Exceptions.h"
#include "zip/StringResource.h"

namespace {
constexpr const char* kStreamClosed = "The stream is closed";

EStreamError SeekError() { return EStreamError(StreamMessage(sSeekError)); }
}  // namespace

TS_BufferStream::TS_BufferStream(TStream& strm) : FStrm(&strm), FBuffer(kBufferSize) {}

TS_BufferStream::TS_BufferStream(std::unique_ptr<TStream> owned)
    : FOwned(std::move(owned)), FStrm(FOwned.get()), FBuffer(kBufferSize) {}

TS_BufferStream::~TS_BufferStream() {
  try {
    if (FStrm && FState == bsWriting) Flush();
  } catch (...) {
    // A destructor must not throw; Close reports this failure to callers that need it.
  }
}

TStream& TS_BufferStream::Strm() {
  if (!FStrm) throw EStreamError(kStreamClosed);
  return *FStrm;
}

void TS_BufferStream::Discard() {
  FBufPtr = FBufEnd = 0;
  FState = bsNeither;
}

void TS_BufferStream::ReleaseUnderlying() {
  Discard();
  FStrm = nullptr;
  FOwned.reset();
}

long TS_BufferStream::Read(void* buffer, long count) {
  Strm();  // raises on a closed stream
  if (count <= 0) return 0;
  if (FState == bsWriting && !Flush()) throw EWriteError(msg::WriteError);
  uint8_t* out = static_cast<uint8_t*>(buffer);
  long done = 0;
  while (done < count) {
    if (FState != bsReading || FBufPtr >= FBufEnd) {
      long n = Strm().Read(FBuffer.data(), kBufferSize);
      if (n > 0) {
        FBufPtr = 0;
        FBufEnd = n;
        FState = bsReading;
      }
      // An empty refill keeps the consumed bytes, so a putback at the end still works.
      if (OnRefill) OnRefill();
      if (n <= 0) break;
    }
    long n = std::min(count - done, FBufEnd - FBufPtr);
    std::memcpy(out + done, FBuffer.data() + FBufPtr, size_t(n));
    FBufPtr += n;
    done += n;
  }
  return done;
}

long TS_BufferStream::Write(const void* buffer, long count) {
  Strm();
  if (count <= 0) return 0;
  if (FState == bsReading) {
    // Continue at the logical position, not where the read-ahead left the stream.
    long unread = FBufEnd - FBufPtr;
    if (unread > 0) {
      int64_t logical = Strm().Seek(0, soFromCurrent) - unread;
      if (Strm().Seek(logical, soFromBeginning) != logical) return 0;
    }
    Discard();
  }
  const uint8_t* in = static_cast<const uint8_t*>(buffer);
  long accepted = 0;
  long mine = 0;  // bytes of this call still pending in the buffer
  while (accepted < count) {
    long n = std::min(count - accepted, kBufferSize - FBufPtr);
    std::memcpy(FBuffer.data() + FBufPtr, in + accepted, size_t(n));
    FBufPtr += n;
    FState = bsWriting;
    accepted += n;
    mine += n;
    if (FBufPtr == kBufferSize) {
      long pending = FBufPtr;
      long written = std::max(0L, Strm().Write(FBuffer.data(), pending));
      Discard();
      if (OnFlush) OnFlush();
      // What the failed flush lost of this call was not accepted.
      if (written < pending) return accepted - std::min(mine, pending - written);
      mine = 0;
    }
  }
  return accepted;
}

bool TS_BufferStream::Flush() {
  if (FState != bsWriting) return true;
  long pending = FBufPtr;
  long written = pending > 0 ? Strm().Write(FBuffer.data(), pending) : 0;
  Discard();
  if (OnFlush) OnFlush();
  return written == pending;
}

void TS_BufferStream::Close() {
  if (!Flush()) throw EWriteError(msg::WriteError);
}

int64_t TS_BufferStream::Seek(int64_t offset, int origin) {
  int64_t under = Strm().Seek(0, soFromCurrent);
  int64_t logical = under;
  if (FState == bsReading) logical -= FBufEnd - FBufPtr;
  if (FState == bsWriting) logical += FBufPtr;
  int64_t target;
  switch (origin) {
    case soFromBeginning: target = offset; break;
    case soFromCurrent: target = logical + offset; break;
    case soFromEnd: target = GetSize() - (offset < 0 ? -offset : offset); break;
    default:
      throw EStreamError(Format(StreamMessage(sInvalidSeekOrigin), {IntToStr(origin)}));
  }
  if (target == logical) return target;
  if (target < 0) throw SeekError();
  if (!Flush()) throw SeekError();
  if (Strm().Seek(target, soFromBeginning) != target) throw SeekError();
  Discard();
  return target;
}

int64_t TS_BufferStream::GetSize() {
  int64_t size = Strm().GetSize();
  if (FState == bsWriting) size = std::max(size, Strm().Seek(0, soFromCurrent) + FBufPtr);
  return size;
}

void TS_BufferStream::SetSize(int64_t newSize) {
  int64_t logical = Seek(0, soFromCurrent);
  if (!Flush()) throw EWriteError(msg::WriteError);
  if (FState == bsReading) {
    if (Strm().Seek(logical, soFromBeginning) != logical) throw SeekError();
    Discard();
  }
  Strm().SetSize(newSize);
}

void TS_BufferStream::Putback(uint8_t b) {
  Strm();
  // Pending writes go out first: a putback only ever steps over bytes that were read.
  if (FState == bsWriting && !Flush()) throw EWriteError(msg::WriteError);
  if (FState != bsReading || FBufPtr == 0) throw EStreamError(StreamMessage(sPutbackOverflow));
  FBuffer[size_t(--FBufPtr)] = b;
}

TLFNFileStream::TLFNFileStream(const std::string& fileName, uint16_t mode)
    : TLFNFileStream(std::make_unique<TFileStream>(fileName, mode), fileName) {}

TLFNFileStream::TLFNFileStream(std::unique_ptr<TFileStream> file, const std::string& fileName)
    : TS_BufferStream(std::unique_ptr<TStream>(file.release())),
      FFile(static_cast<TFileStream*>(Underlying())),
      FFileName(fileName) {}

void TLFNFileStream::Close() {
  if (!FFile) return;
  bool ok = Flush();
  TFileStream* file = FFile;
  FFile = nullptr;
  try {
    file->Close();
  } catch (const EWriteError&) {
    ok = false;
  }
  ReleaseUnderlying();
  if (!ok) throw EWriteError(msg::WriteError);
}
