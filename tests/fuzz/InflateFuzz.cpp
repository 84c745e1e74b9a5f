// libFuzzer target for the inflater: arbitrary bytes never crash it, and it agrees with zlib.
// The first input byte picks how the source hands out the rest (whole, or in small pieces);
// the remaining bytes are the raw Deflate stream.
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "zip/Inflate.h"

namespace {

using Bytes = std::vector<uint8_t>;
constexpr size_t kMaxOutput = 4 << 20;  // both decoders stop here, so bombs stay quick

struct TOutputFull {};

enum class TOutcome { Ok, Truncated, Invalid, TooLarge };

[[noreturn]] void Disagree(const char* what) {
  std::fprintf(stderr, "inflater and zlib disagree: %s\n", what);
  std::abort();
}

TOutcome Ours(const uint8_t* data, size_t size, unsigned piece, Bytes& out, TInflateResult& r) {
  static TInflater inflater;  // reused across inputs, as the archive reader reuses it
  size_t pos = 0;
  try {
    r = inflater.Inflate(
        [&](uint8_t* buf, size_t n) {
          n = std::min(n, size - pos);
          if (piece) n = std::min<size_t>(n, piece);
          std::memcpy(buf, data + pos, n);
          pos += n;
          return n;
        },
        [&](const uint8_t* p, size_t n) {
          if (out.size() + n > kMaxOutput) throw TOutputFull();
          out.insert(out.end(), p, p + n);
        });
  } catch (const EInflateTruncated&) {
    return TOutcome::Truncated;
  } catch (const EInflateError&) {
    return TOutcome::Invalid;
  } catch (const TOutputFull&) {
    return TOutcome::TooLarge;
  }
  if (r.InputRead > size || r.InputUsed > r.InputRead || r.OutputSize != out.size())
    Disagree("inconsistent counters");
  return TOutcome::Ok;
}

TOutcome Zlib(const uint8_t* data, size_t size, Bytes& out, uint64_t& used) {
  z_stream z{};
  inflateInit2(&z, -15);
  z.next_in = const_cast<Bytef*>(data);
  z.avail_in = uInt(size);
  static Bytes buffer(kMaxOutput + 1);
  z.next_out = buffer.data();
  z.avail_out = uInt(buffer.size());
  int rc = inflate(&z, Z_FINISH);
  out.assign(buffer.data(), buffer.data() + z.total_out);
  used = z.total_in;
  inflateEnd(&z);
  if (rc == Z_STREAM_END) return out.size() > kMaxOutput ? TOutcome::TooLarge : TOutcome::Ok;
  if (rc == Z_DATA_ERROR) return TOutcome::Invalid;
  if (z.avail_out == 0) return TOutcome::TooLarge;
  return TOutcome::Truncated;  // Z_BUF_ERROR with the input used up
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  static const unsigned pieces[8] = {0, 0, 0, 0, 1, 2, 7, 13};
  const unsigned piece = pieces[data[0] & 7];
  ++data;
  --size;

  Bytes ours, theirs;
  TInflateResult r;
  uint64_t zlibUsed = 0;
  TOutcome a = Ours(data, size, piece, ours, r);
  TOutcome b = Zlib(data, size, theirs, zlibUsed);
  if (a == TOutcome::TooLarge || b == TOutcome::TooLarge) return 0;

  // Whatever either decoder delivered before stopping is the same prefix of the output.
  size_t common = std::min(ours.size(), theirs.size());
  if (!std::equal(ours.begin(), ours.begin() + long(common), theirs.begin()))
    Disagree("different output");
  // zlib reads on through some damage that it reports later, e.g. a code-length code with no
  // codes at all, so it may still want input where we already refused the stream.
  if (a == TOutcome::Invalid && b == TOutcome::Truncated) return 0;
  if (a != b) {
    static const char* names[] = {"ok", "truncated", "invalid", "too large"};
    std::fprintf(stderr, "ours %s, zlib %s\n", names[int(a)], names[int(b)]);
    Disagree("different verdicts");
  }
  if (a == TOutcome::Ok) {
    if (ours.size() != theirs.size()) Disagree("different output size");
    if (r.InputUsed != zlibUsed) Disagree("different input used");
    if (!r.FinalBlockEnded) Disagree("final block not reported");
  }
  return 0;
}
