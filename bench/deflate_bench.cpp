// Benchmark of the Deflate encoder against zlib (raw deflate, same level): compressed size
// and time over corpora of files, each file compressed on its own as the archive writer does.
//
//   bench_deflate_bench [--level N] [--repeat R] CORPUS...
//
// A CORPUS is a file or a folder (taken recursively). Files are read into memory first, so
// only compression is timed, as CPU time of the thread; each figure is the best of R runs,
// ours and zlib's alternating. Every stream of ours is also
// inflated with zlib and compared with its source, outside the timing.
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "zip/Deflate.h"

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

namespace {

struct MemIO : TDeflateIO {
  const Bytes* src = nullptr;
  size_t pos = 0;
  Bytes* out = nullptr;
  long ReadSource(uint8_t* buffer, size_t n) override {
    size_t take = std::min(n, src->size() - pos);
    std::memcpy(buffer, src->data() + pos, take);
    pos += take;
    return long(take);
  }
  void WriteBuffer(uint8_t* bytes, size_t n) override { out->insert(out->end(), bytes, bytes + n); }
};

size_t OursOne(TDeflater& deflater, const Bytes& src, Bytes& out, int level) {
  out.clear();
  MemIO io;
  io.src = &src;
  io.out = &out;
  TDeflateResult r = deflater.Compress(level, io);
  return size_t(r.CompressedSize);
}

size_t ZlibOne(const Bytes& src, Bytes& out, int level) {
  z_stream zs{};
  deflateInit2(&zs, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
  out.resize(deflateBound(&zs, uLong(src.size())));
  zs.next_in = const_cast<Bytef*>(src.data());
  zs.avail_in = uInt(src.size());
  zs.next_out = out.data();
  zs.avail_out = uInt(out.size());
  deflate(&zs, Z_FINISH);
  size_t n = zs.total_out;
  deflateEnd(&zs);
  return n;
}

bool InflatesTo(const Bytes& stream, const Bytes& src) {
  z_stream zs{};
  inflateInit2(&zs, -15);
  Bytes out(src.size() + 1);
  zs.next_in = const_cast<Bytef*>(stream.data());
  zs.avail_in = uInt(stream.size());
  zs.next_out = out.data();
  zs.avail_out = uInt(out.size());
  int rc = inflate(&zs, Z_FINISH);
  size_t n = zs.total_out;
  inflateEnd(&zs);
  return rc == Z_STREAM_END && n == src.size() && std::equal(src.begin(), src.end(), out.begin());
}

std::vector<Bytes> Load(const std::string& path) {
  std::vector<std::string> names;
  if (fs::is_directory(path)) {
    for (auto& e : fs::recursive_directory_iterator(path))
      if (e.is_regular_file()) names.push_back(e.path().string());
    std::sort(names.begin(), names.end());
  } else {
    names.push_back(path);
  }
  std::vector<Bytes> files;
  for (auto& n : names) {
    std::ifstream f(n, std::ios::binary);
    files.emplace_back(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
  }
  return files;
}

// CPU time of this thread: on a shared machine it moves far less with the load than wall time.
double ThreadSeconds() {
  timespec ts;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

template <class F>
double Seconds(F run) {
  double t0 = ThreadSeconds();
  run();
  return ThreadSeconds() - t0;
}

}  // namespace

int main(int argc, char** argv) {
  int level = 9, repeat = 1;
  std::vector<std::string> corpora;
  for (int i = 1; i < argc; i++) {
    std::string a = argv[i];
    if (a == "--level" && i + 1 < argc) level = std::atoi(argv[++i]);
    else if (a == "--repeat" && i + 1 < argc) repeat = std::max(1, std::atoi(argv[++i]));
    else corpora.push_back(a);
  }
  if (corpora.empty()) {
    std::fprintf(stderr, "usage: %s [--level N] [--repeat R] CORPUS...\n", argv[0]);
    return 2;
  }
  int failures = 0;
  std::printf("%-40s %6s %12s %12s %12s %8s %8s %8s %8s\n", "corpus", "files", "bytes", "ours",
              "zlib", "size", "ours s", "zlib s", "time");
  for (const std::string& corpus : corpora) {
    std::vector<Bytes> files = Load(corpus);
    size_t in = 0, ours = 0, zlib = 0;
    for (auto& f : files) in += f.size();
    Bytes out;
    TDeflater deflater;
    // The two alternate, so that a change of load hits both alike; the best run of each counts.
    double tOurs = 1e30, tZlib = 1e30;
    for (int i = 0; i < repeat; i++) {
      tOurs = std::min(tOurs, Seconds([&] {
        ours = 0;
        for (auto& f : files) ours += OursOne(deflater, f, out, level);
      }));
      tZlib = std::min(tZlib, Seconds([&] {
        zlib = 0;
        for (auto& f : files) zlib += ZlibOne(f, out, level);
      }));
    }
    for (auto& f : files) {  // correctness, untimed: method 8 streams inflate, method 0 is a copy
      MemIO io;
      io.src = &f;
      io.out = &out;
      out.clear();
      TDeflateResult r = deflater.Compress(level, io);
      bool ok = r.Method == TDeflateResult::kMethodStored ? out == f : InflatesTo(out, f);
      if (!ok) failures++;
    }
    std::string name = corpus.size() > 40 ? "..." + corpus.substr(corpus.size() - 37) : corpus;
    std::printf("%-40s %6zu %12zu %12zu %12zu %8.4f %8.3f %8.3f %8.3f\n", name.c_str(),
                files.size(), in, ours, zlib, double(ours) / double(zlib), tOurs, tZlib,
                tOurs / tZlib);
  }
  std::printf("level %d; size = ours / zlib bytes, time = ours / zlib CPU seconds (best of %d)\n",
              level, repeat);
  if (failures) std::printf("%d files did NOT round-trip\n", failures);
  return failures ? 1 : 0;
}
