// Reading an archive's directory: through the central directory, and rebuilt by scanning
// when the archive has 512 bytes in front of it (the viewer's case).
// Usage: bench_zipdir [entries] [entry size] — writes <tmp>/bench_zipdir.zip and .._shifted.zip
// for peers (bench/zipdir.sh times unzip -l and python zipfile on the same files).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/FileSystem.h"
#include "base/Streams.h"
#include "platform/TempFiles.h"
#include "zip/Crc32.h"
#include "zip/VCLUnZip.h"

namespace {

void WriteArchive(const std::string& path, int entries, int entrySize, int front) {
  TFileStream out(path, fmCreate);
  std::string junk(size_t(front), '\0');
  out.WriteBuffer(junk.data(), long(junk.size()));
  TSortedZip list(ByNone, dupError, true);
  std::string data(size_t(entrySize), 'd');
  for (int i = 0; i < entries; ++i) {
    auto h = std::make_unique<TZipHeaderInfo>();
    h->CompressionMethod = kMethodStored;
    h->SetStoredName("pages/page" + std::to_string(i) + ".htm");
    h->FileDateTime = 0x5A8C6000;
    h->CRC32 = Crc32Of(data.data(), data.size());
    h->CompressedSize = h->UncompressedSize = uint32_t(data.size());
    h->RelativeOffset = uint32_t(out.GetPosition() - front);  // offsets of the bare archive
    h->WriteLocalHeader(out);
    out.WriteBuffer(data.data(), long(data.size()));
    list.Add(std::move(h));
  }
  TEndCentral end;
  end.CentralOffset = uint32_t(out.GetPosition() - front);
  for (int i = 0; i < list.Count(); ++i) list.Item(i).WriteCentralHeader(out);
  end.CentralSize = uint32_t(out.GetPosition() - front) - end.CentralOffset;
  end.EntriesThisDisk = end.TotalEntries = uint16_t(entries);
  end.WriteEnd(out);
}

double TimeRead(const std::string& path, int runs, int& count, bool& rebuilt) {
  auto t0 = std::chrono::steady_clock::now();
  for (int r = 0; r < runs; ++r) {
    TVCLUnZip unzip;
    unzip.SetZipName(path);
    unzip.ReadZip();
    count = unzip.Count();
    rebuilt = unzip.Rebuilt();
  }
  std::chrono::duration<double, std::milli> ms = std::chrono::steady_clock::now() - t0;
  return ms.count() / runs;
}

}  // namespace

int main(int argc, char** argv) {
  int entries = argc > 1 ? std::atoi(argv[1]) : 20000;
  int entrySize = argc > 2 ? std::atoi(argv[2]) : 2000;
  std::string plain = GetTempDir() + "bench_zipdir.zip", shifted = GetTempDir() + "bench_zipdir_shifted.zip";
  WriteArchive(plain, entries, entrySize, 0);
  WriteArchive(shifted, entries, entrySize, 512);
  std::printf("%d entries of %d bytes, archive %lld bytes\n", entries, entrySize, FileSizeOf(plain));
  for (const auto& path : {plain, shifted}) {
    int count = 0;
    bool rebuilt = false;
    double ms = TimeRead(path, 5, count, rebuilt);
    std::printf("%-8s %6d entries  %8.2f ms per read\n", rebuilt ? "scan" : "central", count, ms);
  }
  return 0;
}
