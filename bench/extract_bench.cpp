// Extraction time of our reader on one archive: extract_bench ZIP DESTDIR PASSWORD.
// Prints the seconds taken and the entries extracted (compared with unzip by extract_bench.sh).
#include <chrono>
#include <cstdio>
#include <exception>

#include "zip/VCLUnZipExtract.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s ZIP DESTDIR PASSWORD\n", argv[0]);
    return 2;
  }
  try {
    auto start = std::chrono::steady_clock::now();
    int n = ExtractArchive(argv[1], argv[2], argv[3]);
    double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%.3f %d\n", s, n);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
