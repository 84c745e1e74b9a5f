// Protects the loopback server's request parsing and routing: heads split at every kind of
// line end, malformed and oversized heads refused, and only GET/HEAD of a plain file name under
// the token with the right Host answered with a file.
#include "platform/HttpRequest.h"

#include <gtest/gtest.h>

namespace {

// The route accepts only this 32-character token and exactly this Host value, port included.
const std::string kToken = "0123456789abcdef0123456789abcdef";
const std::string kHost = "127.0.0.1:4321";

// consumed receives the number of bytes up to and including the blank line that ends the head.
THttpParse Parse(const std::string& s, THttpRequest& r, size_t& consumed) {
  return ParseHttpRequest(s.data(), s.size(), r, consumed);
}

TEST(HttpRequest, ParsesHeadsAndTellsWhereTheyEnd) {
  THttpRequest r;
  size_t consumed = 0;
  // Two heads in one buffer: the first ends with CR LF, the second with bare LF; header names
  // match case-insensitively and values lose outer spaces but keep inner ones.
  const std::string two = "GET /a HTTP/1.1\r\nHost: x\r\nX-Y:  v w \r\n\r\nHEAD /b HTTP/1.0\nhost:y\n\n";
  ASSERT_EQ(Parse(two, r, consumed), THttpParse::Complete);
  EXPECT_EQ(r.Method, "GET");
  EXPECT_EQ(r.Target, "/a");
  EXPECT_EQ(r.MinorVersion, 1);
  EXPECT_EQ(r.Header("host"), "x");
  EXPECT_EQ(r.Header("x-y"), "v w");
  EXPECT_TRUE(r.KeepAlive());
  // consumed stops at the first head's blank line, so the rest begins at the HEAD request.
  const std::string rest = two.substr(consumed);
  ASSERT_EQ(Parse(rest, r, consumed), THttpParse::Complete);
  EXPECT_EQ(r.Method, "HEAD");
  EXPECT_EQ(r.MinorVersion, 0);
  EXPECT_EQ(r.Header("host"), "y");
  // HTTP/1.0 without a Connection header is not kept alive.
  EXPECT_FALSE(r.KeepAlive());
  EXPECT_EQ(consumed, rest.size());
  // Empty lines before a request line are skipped.
  const std::string leading = "\r\n\r\nGET / HTTP/1.1\r\n\r\n";
  // The trailing "GET" belongs to the next request and is not counted; the leading empty lines
  // are.
  ASSERT_EQ(Parse(leading + "GET", r, consumed), THttpParse::Complete);
  EXPECT_EQ(consumed, leading.size());
}

TEST(HttpRequest, MalformedIncompleteAndOversizedHeads) {
  struct Case {
    const char* name;
    std::string bytes;
    THttpParse expected;
  };
  // A head reaching kMaxRequestHead bytes without ending is TooLarge rather than Incomplete, and
  // empty lines count toward that limit too.
  const Case cases[] = {
      {"nothing yet", "", THttpParse::Incomplete},
      {"half a head", "GET / HTTP/1.1\r\nHost: x\r\n", THttpParse::Incomplete},
      {"no version", "GET /\r\n\r\n", THttpParse::Bad},
      {"HTTP/2 in the request line", "GET / HTTP/2.0\r\n\r\n", THttpParse::Bad},
      {"two spaces", "GET  / HTTP/1.1\r\n\r\n", THttpParse::Bad},
      {"space in the target", "GET /a b HTTP/1.1\r\n\r\n", THttpParse::Bad},
      {"control byte in the target", "GET /a\x01 HTTP/1.1\r\n\r\n", THttpParse::Bad},
      {"method with a slash", "G/ET / HTTP/1.1\r\n\r\n", THttpParse::Bad},
      {"header without colon", "GET / HTTP/1.1\r\nHost x\r\n\r\n", THttpParse::Bad},
      {"folded header", "GET / HTTP/1.1\r\nA: b\r\n c\r\n\r\n", THttpParse::Bad},
      {"space before the colon", "GET / HTTP/1.1\r\nHost : x\r\n\r\n", THttpParse::Bad},
      {"NUL in a value", std::string("GET / HTTP/1.1\r\nA: \0\r\n\r\n", 26), THttpParse::Bad},
      {"head too long", "GET / HTTP/1.1\r\nA: " + std::string(kMaxRequestHead, 'a'), THttpParse::TooLarge},
      {"endless empty lines", std::string(kMaxRequestHead, '\n'), THttpParse::TooLarge},
      {"too many headers",
       [] {
         std::string s = "GET / HTTP/1.1\r\n";
         // The loop runs kMaxRequestHeaders + 1 times, one header over the limit.
         for (size_t i = 0; i <= kMaxRequestHeaders; ++i) s += "A: b\r\n";
         return s + "\r\n";
       }(),
       THttpParse::TooLarge},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    THttpRequest r;
    size_t consumed = 0;
    EXPECT_EQ(Parse(c.bytes, r, consumed), c.expected);
  }
}

TEST(HttpRequest, RoutesOnlyPlainFilesUnderTheTokenWithTheRightHost) {
  struct Case {
    const char* name;
    std::string head;
    int status;
    std::string file;
  };
  const std::string t = "/" + kToken + "/";
  // Begins with CR LF to end the request line, so "two Hosts" gets a second Host header by putting
  // this suffix after a first one.
  const std::string host = "\r\nHost: " + kHost + "\r\n\r\n";
  // Every head parses as Complete; the status comes from routing alone: 200 only for a plain,
  // decoded name under the token, 404 for any other target, 400 for a wrong, missing or repeated
  // Host or a request body, 405 for other methods.
  const Case cases[] = {
      {"a page", "GET " + t + "index.htm HTTP/1.1" + host, 200, "index.htm"},
      {"HEAD", "HEAD " + t + "index.htm HTTP/1.1" + host, 200, "index.htm"},
      {"encoded name", "GET " + t + "a%20b%23c.html HTTP/1.1" + host, 200, "a b#c.html"},
      {"non-ASCII name", "GET " + t + "caf%C3%A9.html HTTP/1.1" + host, 200, "caf\xC3\xA9.html"},
      {"query ignored", "GET " + t + "p.htm?x=1&y=/.. HTTP/1.1" + host, 200, "p.htm"},
      {"no token", "GET /index.htm HTTP/1.1" + host, 404, ""},
      {"another token", "GET /" + std::string(32, 'f') + "/index.htm HTTP/1.1" + host, 404, ""},
      {"token prefix only", "GET /" + kToken + "x/index.htm HTTP/1.1" + host, 404, ""},
      {"listing", "GET " + t + " HTTP/1.1" + host, 404, ""},
      {"token without slash", "GET /" + kToken + " HTTP/1.1" + host, 404, ""},
      {"dot dot", "GET " + t + "../etc/passwd HTTP/1.1" + host, 404, ""},
      {"encoded dot dot", "GET " + t + "%2e%2e HTTP/1.1" + host, 404, ""},
      {"encoded slash", "GET " + t + "..%2Fx HTTP/1.1" + host, 404, ""},
      {"sub-folder", "GET " + t + "sub/a.htm HTTP/1.1" + host, 200, "sub/a.htm"},
      {"dot step", "GET " + t + "sub/./a.htm HTTP/1.1" + host, 404, ""},
      {"dot dot step", "GET " + t + "sub/../a.htm HTTP/1.1" + host, 404, ""},
      {"empty step", "GET " + t + "sub//a.htm HTTP/1.1" + host, 404, ""},
      {"trailing slash", "GET " + t + "sub/ HTTP/1.1" + host, 404, ""},
      {"encoded NUL", "GET " + t + "a%00b HTTP/1.1" + host, 404, ""},
      {"broken escape", "GET " + t + "a%zz HTTP/1.1" + host, 404, ""},
      {"absolute form", "GET http://" + kHost + t + "a.htm HTTP/1.1" + host, 404, ""},
      {"another Host", "GET " + t + "a.htm HTTP/1.1\r\nHost: evil.example:4321\r\n\r\n", 400, ""},
      {"another port", "GET " + t + "a.htm HTTP/1.1\r\nHost: 127.0.0.1:80\r\n\r\n", 400, ""},
      {"no Host", "GET " + t + "a.htm HTTP/1.1\r\n\r\n", 400, ""},
      {"two Hosts", "GET " + t + "a.htm HTTP/1.1\r\nHost: " + kHost + host, 400, ""},
      {"POST", "POST " + t + "a.htm HTTP/1.1" + host, 405, ""},
      {"OPTIONS", "OPTIONS * HTTP/1.1" + host, 405, ""},
      {"GET with a body", "GET " + t + "a.htm HTTP/1.1\r\nContent-Length: 5" + host, 400, ""},
      {"chunked GET", "GET " + t + "a.htm HTTP/1.1\r\nTransfer-Encoding: chunked" + host, 400, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    THttpRequest r;
    size_t consumed = 0;
    ASSERT_EQ(Parse(c.head, r, consumed), THttpParse::Complete);
    const THttpRoute route = RouteHttpRequest(r, kToken, kHost);
    EXPECT_EQ(route.Status, c.status);
    EXPECT_EQ(route.FileName, c.file);
    // HeadOnly is true exactly for HEAD requests and false for every other case.
    EXPECT_EQ(route.HeadOnly, c.head.rfind("HEAD", 0) == 0);
  }
}

TEST(HttpRequest, ConnectionOptionsDecideKeepAlive) {
  struct Case {
    std::string version, connection;
    bool keep;
  };
  // HTTP/1.1 stays open unless a close token is present, and close wins over keep-alive; HTTP/1.0
  // closes unless keep-alive is listed; tokens are comma separated and matched case-insensitively.
  const Case cases[] = {{"1.1", "", true},          {"1.1", "close", false},      {"1.1", "Keep-Alive, Close", false},
                        {"1.0", "", false},         {"1.0", "keep-alive", true}, {"1.0", "Upgrade, Keep-Alive", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.version + " " + c.connection);
    THttpRequest r;
    size_t consumed = 0;
    std::string head = "GET / HTTP/" + c.version + "\r\n";
    if (!c.connection.empty()) head += "Connection: " + c.connection + "\r\n";
    ASSERT_EQ(Parse(head + "\r\n", r, consumed), THttpParse::Complete);
    EXPECT_EQ(r.KeepAlive(), c.keep);
  }
}

TEST(HttpRequest, ContentTypesByExtension) {
  // Extensions match case-insensitively; a name without a known extension, or with none, is
  // application/octet-stream.
  EXPECT_STREQ(ContentTypeOf("index.HTM"), "text/html");
  EXPECT_STREQ(ContentTypeOf("style.css"), "text/css");
  EXPECT_STREQ(ContentTypeOf("p\xC3\xA9.png"), "image/png");
  EXPECT_STREQ(ContentTypeOf("logo.svg"), "image/svg+xml");
  EXPECT_STREQ(ContentTypeOf("README"), "application/octet-stream");
  EXPECT_STREQ(ContentTypeOf("a.exe"), "application/octet-stream");
}

}  // namespace
