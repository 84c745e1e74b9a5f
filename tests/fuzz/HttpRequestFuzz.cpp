// libFuzzer target for the loopback server's request parser and router: arbitrary bytes never
// crash them, heads come out the same however the bytes arrive, and a file is only ever
// routed for a plain name under the token that leads back to itself.
// The first input byte picks the size of the pieces the bytes arrive in (0: all at once).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/Uri.h"
#include "platform/HttpRequest.h"

namespace {

const std::string kToken = "00112233445566778899aabbccddeeff";
const std::string kHost = "127.0.0.1:8080";

[[noreturn]] void Broken(const char* what) {
  std::fprintf(stderr, "request parser: %s\n", what);
  std::abort();
}

// What a connection makes of the bytes: the heads it answers (one text per request), and how
// it ends ("bad", "large" or "more").
std::vector<std::string> Run(const std::string& bytes, size_t piece) {
  std::vector<std::string> seen;
  std::string buffer;
  size_t fed = 0;
  for (;;) {
    const size_t n = piece ? std::min(piece, bytes.size() - fed) : bytes.size() - fed;
    buffer.append(bytes, fed, n);
    fed += n;
    for (;;) {
      THttpRequest r;
      size_t consumed = 0;
      const THttpParse p = ParseHttpRequest(buffer.data(), buffer.size(), r, consumed);
      if (p == THttpParse::Incomplete) break;
      if (p != THttpParse::Complete) {
        seen.push_back(p == THttpParse::Bad ? "bad" : "large");
        return seen;
      }
      if (consumed == 0 || consumed > buffer.size()) Broken("consumed out of range");
      buffer.erase(0, consumed);
      const THttpRoute route = RouteHttpRequest(r, kToken, kHost);
      if (route.Status == 200) {
        const std::string& f = route.FileName;
        const std::string steps = "/" + f + "/";
        if (f.empty() || steps.find("//") != std::string::npos || steps.find("/./") != std::string::npos ||
            steps.find("/../") != std::string::npos || f.find('\0') != std::string::npos)
          Broken("a path that leaves the folder or names no file");
        if (r.Target.compare(0, kToken.size() + 2, "/" + kToken + "/") != 0) Broken("a file without the token");
        if (r.HeaderCount("host") != 1) Broken("a file without one Host");
        // The address the viewer would give for that name routes back to it.
        THttpRequest again = r;
        again.Target = "/" + kToken + "/" + PercentEncodePath(f);
        if (RouteHttpRequest(again, kToken, kHost).FileName != f) Broken("address does not lead back");
      } else if (!route.FileName.empty()) {
        Broken("a file name with an error status");
      }
      seen.push_back(r.Method + " " + r.Target + " " + std::to_string(r.Headers.size()) + " " +
                     std::to_string(route.Status));
    }
    if (fed == bytes.size()) {
      seen.push_back("more");
      return seen;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const size_t piece = data[0] % 32;
  const std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  if (Run(bytes, piece) != Run(bytes, 0)) Broken("the result depends on how the bytes arrive");
  return 0;
}
