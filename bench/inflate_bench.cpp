// Inflater throughput next to zlib's inflate on the same raw Deflate streams: about 50 MB of
// real text (the system's licence texts and HTML documentation), compressed by zlib at
// levels 6 and 9, decoded by both. Usage: bench_inflate_bench [megabytes]
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "zip/Inflate.h"

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

namespace {

void AppendFile(const fs::path& p, Bytes& out) {
  std::ifstream f(p, std::ios::binary);
  out.insert(out.end(), std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// The licence texts, then every HTML page under /usr/share/doc, in name order, repeated until
// the corpus reaches size bytes.
Bytes Corpus(size_t size) {
  std::vector<fs::path> files;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator("/usr/share/common-licenses", ec))
    if (e.is_regular_file()) files.push_back(e.path());
  std::sort(files.begin(), files.end());
  std::vector<fs::path> html;
  for (auto it = fs::recursive_directory_iterator("/usr/share/doc", ec); it != fs::end(it);
       it.increment(ec))
    if (it->is_regular_file(ec) && it->path().extension() == ".html") html.push_back(it->path());
  std::sort(html.begin(), html.end());
  files.insert(files.end(), html.begin(), html.end());
  Bytes out;
  while (out.size() < size && !files.empty()) {
    size_t before = out.size();
    for (const auto& p : files) {
      AppendFile(p, out);
      if (out.size() >= size) break;
    }
    if (out.size() == before) break;
  }
  out.resize(std::min(out.size(), size));
  return out;
}

Bytes DeflateRaw(const Bytes& data, int level) {
  z_stream z{};
  deflateInit2(&z, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
  Bytes out(deflateBound(&z, uLong(data.size())));
  z.next_in = const_cast<Bytef*>(data.data());
  z.avail_in = uInt(data.size());
  z.next_out = out.data();
  z.avail_out = uInt(out.size());
  if (deflate(&z, Z_FINISH) != Z_STREAM_END) std::abort();
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

double Seconds(const std::chrono::steady_clock::time_point& t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// zlib at its fastest: the whole stream in, the whole output buffer out, one call.
double ZlibInflate(const Bytes& in, Bytes& out) {
  auto t0 = std::chrono::steady_clock::now();
  z_stream z{};
  inflateInit2(&z, -15);
  z.next_in = const_cast<Bytef*>(in.data());
  z.avail_in = uInt(in.size());
  z.next_out = out.data();
  z.avail_out = uInt(out.size());
  if (inflate(&z, Z_FINISH) != Z_STREAM_END) std::abort();
  inflateEnd(&z);
  return Seconds(t0);
}

// Ours as the archive reader drives it: input through a source callback in 32 KiB pieces,
// output through a sink that copies each piece to its destination.
double OurInflate(TInflater& inflater, const Bytes& in, Bytes& out) {
  auto t0 = std::chrono::steady_clock::now();
  size_t pos = 0, outPos = 0;
  inflater.Inflate(
      [&](uint8_t* buf, size_t n) {
        n = std::min(n, in.size() - pos);
        std::memcpy(buf, in.data() + pos, n);
        pos += n;
        return n;
      },
      [&](const uint8_t* p, size_t n) {
        if (outPos + n > out.size()) std::abort();
        std::memcpy(out.data() + outPos, p, n);
        outPos += n;
      });
  return Seconds(t0);
}

}  // namespace

int main(int argc, char** argv) {
  const size_t megabytes = argc > 1 ? size_t(std::atol(argv[1])) : 50;
  const Bytes corpus = Corpus(megabytes << 20);
  std::printf("corpus: %.1f MB of licence texts and HTML pages\n", corpus.size() / 1e6);
  TInflater inflater;
  const int runs = 3;  // the best of three runs of each decoder
  for (int level : {6, 9}) {
    Bytes z = DeflateRaw(corpus, level);
    Bytes outZ(corpus.size()), outO(corpus.size());
    double tz = 1e9, to = 1e9;
    for (int r = 0; r < runs; ++r) {
      tz = std::min(tz, ZlibInflate(z, outZ));
      to = std::min(to, OurInflate(inflater, z, outO));
    }
    if (outZ != corpus || outO != corpus) {
      std::printf("level %d: output differs from the corpus\n", level);
      return 1;
    }
    const double mb = corpus.size() / 1e6;
    std::printf("level %d: %.1f MB -> %.1f MB | zlib %7.1f MB/s | ours %7.1f MB/s | ours/zlib time %.2f\n",
                level, mb, z.size() / 1e6, mb / tz, mb / to, to / tz);
  }
  return 0;
}
