// The framework's stream classes: the abstract TStream, file and memory streams, and
// the stream-to-stream copy.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "base/FileSystem.h"

enum TSeekOrigin { soFromBeginning = 0, soFromCurrent = 1, soFromEnd = 2 };

class TStream {
public:
  virtual ~TStream() = default;
  // Reads up to count bytes; returns how many came (0 at the end).
  virtual long Read(void* buffer, long count) = 0;
  // Writes up to count bytes; returns how many were accepted.
  virtual long Write(const void* buffer, long count) = 0;
  // Moves the position; returns the new position.
  virtual int64_t Seek(int64_t offset, int origin) = 0;

  int64_t GetPosition() { return Seek(0, soFromCurrent); }
  void SetPosition(int64_t pos) { Seek(pos, soFromBeginning); }
  virtual int64_t GetSize();
  virtual void SetSize(int64_t newSize);

  // Read or write exactly count bytes, or raise EReadError / EWriteError.
  void ReadBuffer(void* buffer, long count);
  void WriteBuffer(const void* buffer, long count);
  // Copies count bytes from source's position into this stream; count 0 copies the whole
  // source from its start. Returns the number of bytes copied. Raises EReadError when the
  // source ends early and EWriteError when this stream refuses bytes.
  int64_t CopyFrom(TStream& source, int64_t count);
};

// A stream over an operating-system file handle it owns.
class TFileStream : public TStream {
public:
  // Opens path with one of the fmOpen* modes (share flags or'ed in) or fmCreate.
  // Raises EFOpenError ("Ne peut ouvrir le fichier %s") or EFCreateError.
  TFileStream(const std::string& path, uint16_t mode);
  // Closes the file if Close has not; a failure is lost here.
  ~TFileStream() override;
  TFileStream(const TFileStream&) = delete;
  TFileStream& operator=(const TFileStream&) = delete;

  // A failing read raises EReadError, a failing write EWriteError; their texts are the
  // framework's messages followed by the path and the system's reason.
  long Read(void* buffer, long count) override;
  long Write(const void* buffer, long count) override;
  int64_t Seek(int64_t offset, int origin) override;
  void SetSize(int64_t newSize) override;
  // Closes the file; raises EWriteError when the system reports that written bytes may be
  // lost. Later reads and writes fail.
  void Close();
  THandle Handle() const { return FHandle; }
  const std::string& FileName() const { return FFileName; }

private:
  THandle FHandle = INVALID_HANDLE_VALUE;
  std::string FFileName;
};

// A stream held in memory; grows on write.
class TMemoryStream : public TStream {
public:
  TMemoryStream() = default;
  explicit TMemoryStream(std::vector<uint8_t> bytes) : FData(std::move(bytes)) {}
  long Read(void* buffer, long count) override;
  long Write(const void* buffer, long count) override;
  int64_t Seek(int64_t offset, int origin) override;
  int64_t GetSize() override { return int64_t(FData.size()); }
  void SetSize(int64_t newSize) override;
  void Clear() { FData.clear(); FPosition = 0; }
  void LoadFromFile(const std::string& path);
  void SaveToFile(const std::string& path);
  const std::vector<uint8_t>& Bytes() const { return FData; }
  std::vector<uint8_t>& Bytes() { return FData; }

private:
  std::vector<uint8_t> FData;
  int64_t FPosition = 0;
};

// Reads a whole regular file into memory; raises EFOpenError (also for a FIFO or device) or
// EReadError.
std::vector<uint8_t> ReadFileBytes(const std::string& path);
std::string ReadFileText(const std::string& path);  // the same bytes, as a string
// Creates or replaces a file with the bytes; raises EFCreateError / EWriteError.
void WriteFileBytes(const std::string& path, const void* data, size_t size);
inline void WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  WriteFileBytes(path, bytes.data(), bytes.size());
}
inline void WriteFileBytes(const std::string& path, const std::string& bytes) {
  WriteFileBytes(path, bytes.data(), bytes.size());
}
