// Raw Deflate (RFC 1951) decoder: compressed bytes pulled from a source in pieces, decoded
// bytes pushed to a sink in pieces, with a 32 KiB window. Used by the archive reader.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "base/Exceptions.h"

class TStream;

// Damaged or malformed Deflate data. The message reads "Invalid Deflate stream: <reason>".
class EInflateError : public Exception {
public:
  using Exception::Exception;
};
// The input ended (the source gave no more bytes, or the input limit was reached) before the
// final block did. The archive reader turns this into "Premature end of file reached".
class EInflateTruncated : public EInflateError {
public:
  using EInflateError::EInflateError;
};

constexpr const char* kInvalidDeflateStream = "Invalid Deflate stream: ";
constexpr uint64_t kNoInputLimit = UINT64_MAX;

// Fills buffer with up to size bytes of compressed input and returns how many it wrote; 0 means
// there is no more input (the source is not called again). It must not return more than size.
using TInflateSource = std::function<size_t(uint8_t* buffer, size_t size)>;
// Receives the next size decoded bytes; data is valid only during the call.
using TInflateSink = std::function<void(const uint8_t* data, size_t size)>;

struct TInflateResult {
  uint64_t InputUsed = 0;         // compressed bytes up to and including the final block's last byte
  uint64_t InputRead = 0;         // bytes taken from the source (>= InputUsed: it reads ahead)
  uint64_t OutputSize = 0;        // decoded bytes handed to the sink
  bool FinalBlockEnded = false;   // the final block's end was reached
};

// A reusable decoder. It allocates its working memory (about 310 KB) once, in the constructor.
class TInflater {
public:
  TInflater();
  ~TInflater();
  TInflater(const TInflater&) = delete;
  TInflater& operator=(const TInflater&) = delete;

  // Decodes one raw Deflate stream (no zlib or gzip wrapper). Takes at most inputLimit bytes
  // from source (the entry's compressed size), and may take bytes beyond the stream's end up
  // to that limit; InputUsed says where the stream ended. The sink receives the output in
  // pieces of up to about 160 KiB and receives every decoded byte before Inflate returns.
  // Raises EInflateTruncated when the input ends too early and EInflateError on invalid data,
  // after handing the sink what was decoded before that point; errors raised by source or
  // sink pass through unchanged. Either way Result() tells how far decoding got.
  TInflateResult Inflate(const TInflateSource& source, const TInflateSink& sink,
                         uint64_t inputLimit = kNoInputLimit);

  // Progress of the last (or current) Inflate call, also valid after it raised.
  const TInflateResult& Result() const;

  struct TState;

private:
  std::unique_ptr<TState> FState;
};

// Decodes the whole raw Deflate stream held in data[0, size); raises as TInflater::Inflate.
// Bytes after the final block are ignored (result->InputUsed tells where it ended).
std::vector<uint8_t> InflateBytes(const void* data, size_t size, TInflateResult* result = nullptr);

// Decodes from input's position, reading at most inputLimit bytes, and writes the output to
// output's position; raises as TInflater::Inflate, and EWriteError when output refuses bytes.
TInflateResult InflateStream(TStream& input, TStream& output, uint64_t inputLimit = kNoInputLimit);
