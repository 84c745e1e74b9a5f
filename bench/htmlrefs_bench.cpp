// The page check's reading of HTML references: throughput (MB/s) of FindHtmlRefs over every
// .html/.htm page of a folder, next to the HTML5 parser gumbo reading the same references.
//   bench_htmlrefs_bench FOLDER [RUNS]      (FOLDER e.g. a site made by bench/make_site.sh)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/wizard/GumboRefs.h"
#include "wizard/HtmlRefs.h"

namespace {
using Clock = std::chrono::steady_clock;

template <typename F>
double BestSeconds(int runs, F scan) {
  double best = 1e9;
  for (int i = 0; i < runs; ++i) {
    auto t0 = Clock::now();
    scan();
    best = std::min(best, std::chrono::duration<double>(Clock::now() - t0).count());
  }
  return best;
}
}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s FOLDER [RUNS]\n", argv[0]);
    return 2;
  }
  int runs = argc > 2 ? std::atoi(argv[2]) : 5;
  std::vector<std::string> pages;
  size_t bytes = 0;
  for (const auto& f : std::filesystem::recursive_directory_iterator(argv[1])) {
    auto ext = f.path().extension();
    if (ext != ".html" && ext != ".htm") continue;
    std::ifstream in(f.path(), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    pages.push_back(text.str());
    bytes += pages.back().size();
  }
  size_t refs = 0;
  double ours = BestSeconds(runs, [&] {
    refs = 0;
    for (const std::string& p : pages) refs += FindHtmlRefs(p).Refs.size();
  });
  size_t gumboRefs = 0;
  double gumbo = BestSeconds(std::max(1, runs / 5), [&] {
    gumboRefs = 0;
    for (const std::string& p : pages) gumboRefs += GumboHtmlRefs(p).Refs.size();
  });
  double mb = double(bytes) / 1e6;
  std::printf("%zu pages, %.1f MB\n", pages.size(), mb);
  std::printf("FindHtmlRefs   %8.3f s %8.1f MB/s  %zu references\n", ours, mb / ours, refs);
  std::printf("gumbo          %8.3f s %8.1f MB/s  %zu references\n", gumbo, mb / gumbo, gumboRefs);
  std::printf("speed-up       %8.1fx\n", gumbo / ours);
  return 0;
}
