// The pure half of the viewer's loopback web server: parsing one HTTP/1.x request head,
// deciding what answers it, and the content type of a file. No sockets, no files: the fuzz
// target and the unit tests drive these directly.
#pragma once
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

constexpr size_t kMaxRequestHead = 16 * 1024;  // request line and headers together
constexpr size_t kMaxRequestHeaders = 100;

struct THttpRequest {
  std::string Method;   // "GET"
  std::string Target;   // "/token/page.htm?x=1", as sent
  int MinorVersion = 1; // HTTP/1.0 or HTTP/1.1
  std::vector<std::pair<std::string, std::string>> Headers;  // names in lower case

  // The value of the first header of that (lower-case) name, "" when absent.
  std::string Header(const std::string& name) const;
  size_t HeaderCount(const std::string& name) const;
  // HTTP/1.1 keeps the connection unless "Connection: close"; HTTP/1.0 only with
  // "Connection: keep-alive".
  bool KeepAlive() const;
};

enum class THttpParse {
  Incomplete,  // no complete head yet: read more
  Complete,    // a head was parsed; consumed tells its length
  Bad,         // malformed: answer 400 and close
  TooLarge,    // the head passes kMaxRequestHead or kMaxRequestHeaders: answer 431 and close
};

// Parses the request head at the start of data[0, size). Lines end with CR LF (a bare LF is
// accepted). On Complete, request holds the head and consumed its length in bytes.
THttpParse ParseHttpRequest(const char* data, size_t size, THttpRequest& request, size_t& consumed);

// What answers a request.
struct THttpRoute {
  int Status = 404;       // 200, 400, 404, 405
  std::string FileName;   // with 200: the file to send, relative to the folder (decoded)
  bool HeadOnly = false;  // HEAD: headers without the body
  bool KeepAlive = false; // the connection stays open after the answer
};
// GET and HEAD only (405 otherwise); the Host header must be exactly host (400); the path
// must be "/" + token + "/" + a percent-encoded path below the folder, with any query ignored
// (404 otherwise: no listing, no "." or ".." step, no empty step). A request with a body is
// refused (400).
THttpRoute RouteHttpRequest(const THttpRequest& request, const std::string& token, const std::string& host);

// The Content-Type of a file by its extension (letter case ignored);
// "application/octet-stream" when unknown.
const char* ContentTypeOf(const std::string& fileName);
// The reason phrase of the statuses the server sends.
const char* ReasonOf(int status);
