// Deflate (RFC 1951) encoder of the archive writer: the classic hash-chain compressor with lazy
// matching, levels 0-9, and the choice to store a small incompressible file whole.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/Exceptions.h"

class TNotifier;

// A match about to be encoded does not repeat the bytes it claims to (an internal fault).
// Message: "Start: %d, Match: %d, Length: %d" (string position, match start, length).
class EInvalidMatch : public Exception {
public:
  using Exception::Exception;
};
// PackLevel outside 0-9. Message: "Invalid compression level %d: PackLevel must be 0 to 9".
class EInvalidPackLevel : public Exception {
public:
  using Exception::Exception;
};
// The encoder found its own state inconsistent (a guard that a correct run never reaches) or
// the I/O broke its contract (a read that returned more bytes than asked). The entry is
// abandoned rather than written damaged.
class EDeflateError : public Exception {
public:
  using Exception::Exception;
};

constexpr int kMinPackLevel = 0;
constexpr int kMaxPackLevel = 9;
// Raises EInvalidPackLevel unless 0 <= level <= 9. The writer may call it when PackLevel is set.
void CheckPackLevel(int level);

// The encoder's only way to the outside world, implemented by the archive writer for one entry.
class TDeflateIO {
public:
  virtual ~TDeflateIO() = default;
  // Copies up to n source bytes into buffer and returns how many; 0 (or a negative value)
  // means the end of the source, after which ReadSource is not called again. Short reads are
  // fine; returning more than n raises EDeflateError. This is where the writer counts
  // progress; the encoder itself computes the CRC-32 of what it receives.
  virtual long ReadSource(uint8_t* buffer, size_t n) = 0;
  // Takes the next n bytes of entry data, in order. The bytes are the encoder's scratch copy:
  // the writer may change them in place (encrypt them) and must not keep the pointer. Pieces
  // are at most 1024 bytes, except a stored block or a whole stored file (up to 64 KiB) which
  // comes as one piece. Anything thrown (cancellation, stream errors) passes through Compress
  // unchanged.
  virtual void WriteBuffer(uint8_t* bytes, size_t n) = 0;
  // The source's path, shown after the texts of the guard notices.
  virtual std::string SourcePath() const { return std::string(); }
};

// What one compression sets in the entry's record.
struct TDeflateResult {
  static constexpr uint16_t kMethodStored = 0;
  static constexpr uint16_t kMethodDeflated = 8;

  // 8, or 0 when the file was stored whole: the bytes written are then the source bytes.
  uint16_t Method = kMethodDeflated;
  uint64_t CompressedSize = 0;    // bytes handed to WriteBuffer (without any encryption header)
  uint64_t UncompressedSize = 0;  // bytes ReadSource returned
  uint32_t Crc32 = 0;             // CRC-32 of those bytes (final value, complemented)
  uint16_t InternalAttributes = 1;  // 1 text, 0 binary
  uint16_t FlagBits = 0;          // kFlagLevelFast, kFlagLevelMax (zip/ZipFormat.h) or 0; set even when Method is 0
};

// How the archive writer uses the encoder, once per entry:
//   1. write the local header (and the encryption header when there is a password);
//   2. result = deflater.Compress(PackLevel, io): io reads the open source from its start and
//      writes every byte it is given after the headers (encrypting it in place first when
//      there is a password);
//   3. record.CompressionMethod = result.Method; record.InternalAttributes =
//      result.InternalAttributes; record.BitFlag |= result.FlagBits (bit 0 for encryption is
//      the writer's); CRC-32 and sizes from the result (add 12 to the compressed size for the
//      encryption header); rewrite the local header.
// The method-0 case needs nothing special from the writer: the encoder only stores a file
// whole when the whole file still lies in its window and nothing has been written yet, so the
// source is never read twice and the output never rewound.
class TDeflater {
public:
  // notifier receives the texts of the two guards ("out of range for window! - ",
  // "Length out of range! - "); null means they are dropped. Not owned.
  explicit TDeflater(TNotifier* notifier = nullptr);
  ~TDeflater();
  TDeflater(const TDeflater&) = delete;
  TDeflater& operator=(const TDeflater&) = delete;

  void SetNotifier(TNotifier* notifier) { FNotifier = notifier; }

  // Compresses one source into one Deflate stream at PackLevel (0-9; anything else raises
  // EInvalidPackLevel before any I/O). The working state (about 500 KB whatever the file's
  // size) is set up afresh for every call, in memory that the deflater allocates on first use
  // and keeps; the copy of the source it holds is wiped on return, also when an exception
  // leaves. One compression at a time per TDeflater.
  TDeflateResult Compress(int PackLevel, TDeflateIO& io);

private:
  TNotifier* FNotifier;
  std::unique_ptr<unsigned char[]> FWorkspace;
};

namespace deflate_internal {
// The encoder's Huffman construction on its own, for tests: code lengths (0 for unused
// symbols, or the forced partner of a lone symbol) for up to 286 symbol frequencies, limited
// to maxLength bits (1-15).
std::vector<int> HuffmanCodeLengths(const std::vector<uint32_t>& freq, int maxLength);
}  // namespace deflate_internal
