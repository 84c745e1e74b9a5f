// Buffered streams: TS_BufferStream reads and writes another stream through an 8192-byte
// buffer; TLFNFileStream is the same over a file it opens and owns.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/Streams.h"

class TS_BufferStream : public TStream {
public:
  static constexpr long kBufferSize = 8192;
  enum TBufferState { bsNeither = 0, bsReading = 1, bsWriting = 2 };

  // Buffers strm, which the caller owns and keeps alive longer than this stream.
  explicit TS_BufferStream(TStream& strm);
  // Flushes pending writes (a failure is lost here: call Close or Flush to see it).
  ~TS_BufferStream() override;
  TS_BufferStream(const TS_BufferStream&) = delete;
  TS_BufferStream& operator=(const TS_BufferStream&) = delete;

  // Delivers up to count bytes; fewer only at the end of the underlying stream.
  // Pending writes are flushed first (EWriteError when they cannot all be written).
  long Read(void* buffer, long count) override;
  // Accepts up to count bytes, continuing at the logical position after reads. Returns
  // fewer than count when a flush of the full buffer could not write everything.
  long Write(const void* buffer, long count) override;
  // Origins 0, 1 and 2 (from the end: the size minus |offset|). Another origin raises
  // EStreamError "Invalid seek origin (%d)"; a target before the start or a pending write
  // that cannot be flushed raises EStreamError "Seek error". Returns the new position.
  int64_t Seek(int64_t offset, int origin) override;
  // The logical size: the underlying size or the end of pending writes, whichever is larger.
  int64_t GetSize() override;
  void SetSize(int64_t newSize) override;

  // Pushes one byte back in front of the unread bytes, so the next Read returns it first.
  // EStreamError "Putback overflow" when nothing read from the buffer is left to step over.
  void Putback(uint8_t b);
  // Writes the pending bytes in one call and empties the buffer; true when all were written.
  bool Flush();
  // Flushes and raises EWriteError ("Erreur d'écriture du flux") when pending bytes could
  // not all be written: the way to learn that the last writes really reached the stream.
  virtual void Close();

  TBufferState State() const { return FState; }
  // Raised after each refill and after each flush.
  std::function<void()> OnRefill;
  std::function<void()> OnFlush;

protected:
  // For owners of the underlying stream: the stream is destroyed after the final flush.
  explicit TS_BufferStream(std::unique_ptr<TStream> owned);
  TStream* Underlying() const { return FStrm; }
  // Drops the owned stream after a Close (later use raises EStreamError).
  void ReleaseUnderlying();

private:
  TStream& Strm();
  void Discard();  // empties the buffer, state neither

  std::unique_ptr<TStream> FOwned;
  TStream* FStrm = nullptr;
  std::vector<uint8_t> FBuffer;
  long FBufPtr = 0;  // reading: next unread byte; writing: end of pending bytes
  long FBufEnd = 0;  // reading: end of the valid bytes
  TBufferState FState = bsNeither;
};

// A buffered stream over the file name, opened with mode (fmCreate, or fmOpen* with share
// flags). Raises EFCreateError / EFOpenError when the file cannot be created or opened.
class TLFNFileStream : public TS_BufferStream {
public:
  TLFNFileStream(const std::string& fileName, uint16_t mode);
  // Flushes pending writes and closes the file; raises EWriteError when the final writes
  // failed or the close reported an error. Any later use of the stream raises EStreamError.
  void Close() override;
  // The open file's handle (INVALID_HANDLE_VALUE after Close), e.g. for its date.
  THandle Handle() const { return FFile ? FFile->Handle() : INVALID_HANDLE_VALUE; }
  const std::string& FileName() const { return FFileName; }

private:
  TLFNFileStream(std::unique_ptr<TFileStream> file, const std::string& fileName);
  TFileStream* FFile;
  std::string FFileName;
};
