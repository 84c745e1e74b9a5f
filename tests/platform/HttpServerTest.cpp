// Protects the loopback server over real sockets: files come back whole with their type, on
// one kept-alive connection, everything else is refused, links are not followed, and the port
// is closed once the server stops.
#include "platform/HttpServer.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>

#include "tests/support/TempDir.h"

namespace {

// A connection to the server that sends raw bytes and reads answers.
class TClient {
public:
  // Connected stays false when nothing listens on the port, which is how the stop test sees a
  // closed port; the socket is still made, so the destructor always has a descriptor to close.
  explicit TClient(int port) {
    FSocket = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(uint16_t(port));
    Connected = connect(FSocket, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    // A ten-second receive timeout makes a silent server end Fill with a failure instead of
    // hanging the test.
    timeval t{10, 0};
    setsockopt(FSocket, SOL_SOCKET, SO_RCVTIMEO, &t, sizeof t);
  }
  ~TClient() { close(FSocket); }
  void Send(const std::string& bytes) { ASSERT_EQ(send(FSocket, bytes.data(), bytes.size(), 0), ssize_t(bytes.size())); }
  // One answer: the head, then as many body bytes as Content-Length says.
  std::string Answer() {
    // Bytes of a later pipelined answer may already sit in FBuffer; they are kept for the next
    // call.
    while (FBuffer.find("\r\n\r\n") == std::string::npos)
      if (!Fill()) return "";
    size_t end = FBuffer.find("\r\n\r\n") + 4;
    size_t at = FBuffer.find("Content-Length: ");
    // The length counts only when the header lies inside this head; 16 is the length of
    // "Content-Length: ", so "Content-Length: 15" gives 15.
    size_t length = at < end ? size_t(std::atol(FBuffer.c_str() + at + 16)) : 0;
    if (FBuffer.compare(0, 4, "HEAD") == 0) length = 0;
    while (FBuffer.size() < end + length && !NoBody)
      if (!Fill()) break;
    // With NoBody only the head is taken, whatever Content-Length announced; otherwise a body cut
    // short by a closed connection is returned as it came.
    const size_t take = NoBody ? end : std::min(FBuffer.size(), end + length);
    std::string answer = FBuffer.substr(0, take);
    // Only this answer's bytes are removed, leaving the start of the next one for the following
    // call.
    FBuffer.erase(0, take);
    return answer;
  }
  bool Closed() {
    char c;
    // recv returns 0 only on an orderly close by the server; a timeout or error gives -1 and so
    // counts as not closed.
    return recv(FSocket, &c, 1, 0) == 0;
  }
  bool Connected = false;
  bool NoBody = false;  // answers to HEAD

private:
  // False on close, error or timeout, so the callers' loops end instead of spinning.
  bool Fill() {
    char chunk[65536];
    ssize_t n = recv(FSocket, chunk, sizeof chunk, 0);
    if (n <= 0) return false;
    FBuffer.append(chunk, size_t(n));
    return true;
  }
  int FSocket;
  std::string FBuffer;
};

struct TServed {
  TTempDir site, outside;
  std::unique_ptr<THttpServer> server;
  std::string big;
  TServed() {
    site.Write("index.htm", "<html>hi</html>");
    // A UTF-8 name with a space and '#' checks both the percent-encoding of UrlOf and the decoding
    // of request paths.
    site.Write("caf\xC3\xA9 #1.html", "cafe");
    // 300000 bytes in a repeating a-z pattern, so a truncated, repeated or reordered body cannot
    // match.
    for (int i = 0; i < 300000; ++i) big += char('a' + i % 26);
    site.Write("big.png", big);
    site.Write("sub/inner.htm", "inner");
    // sub/out points at a folder outside the site, and link.htm at a file outside it; the refusal
    // cases must not reach either.
    EXPECT_EQ(symlink(outside.Path().c_str(), (site / "sub/out").c_str()), 0);
    outside.Write("secret.txt", "secret");
    EXPECT_EQ(symlink((outside / "secret.txt").c_str(), (site / "link.htm").c_str()), 0);
    server = std::make_unique<THttpServer>(site.Path());
    server->Start();
  }
  std::string Get(const std::string& path, const std::string& method = "GET") const {
    return method + " " + path + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(server->Port()) + "\r\n\r\n";
  }
  // The token is the first path step; the name is passed already percent-encoded.
  std::string Path(const std::string& encodedName) const { return "/" + server->Token() + "/" + encodedName; }
};

TEST(HttpServer, ServesFilesWholeOnOneConnection) {
  TServed s;
  // The token is 32 characters long.
  EXPECT_EQ(s.server->Token().size(), 32u);
  EXPECT_EQ(s.server->UrlOf("caf\xC3\xA9 #1.html"), "http://127.0.0.1:" + std::to_string(s.server->Port()) + "/" +
                                                        s.server->Token() + "/caf%C3%A9%20%231.html");
  TClient c(s.server->Port());
  ASSERT_TRUE(c.Connected);
  // Two requests sent at once (pipelined), then a third: all on the same connection.
  c.Send(s.Get(s.Path("index.htm")) + s.Get(s.Path("caf%C3%A9%20%231.html")));
  std::string a = c.Answer();
  EXPECT_EQ(a.substr(0, 15), "HTTP/1.1 200 OK");
  EXPECT_NE(a.find("Content-Type: text/html\r\n"), std::string::npos) << a;
  EXPECT_NE(a.find("Connection: keep-alive\r\n"), std::string::npos) << a;
  EXPECT_EQ(a.substr(a.size() - 15), "<html>hi</html>");
  a = c.Answer();
  EXPECT_EQ(a.substr(a.size() - 4), "cafe");
  c.Send(s.Get(s.Path("sub/inner.htm")));
  a = c.Answer();
  EXPECT_EQ(a.substr(a.size() - 5), "inner");  // pages of sub-folders too
  c.Send(s.Get(s.Path("big.png")));
  a = c.Answer();
  EXPECT_NE(a.find("Content-Type: image/png\r\n"), std::string::npos);
  // The whole body is compared, not just its end, so any lost or shifted chunk of the big file
  // fails here.
  EXPECT_EQ(a.substr(a.find("\r\n\r\n") + 4), s.big);
}

TEST(HttpServer, RefusesWhatIsNotAPageOfTheFolder) {
  TServed s;
  const std::string port = std::to_string(s.server->Port());
  struct Case {
    const char* name;
    std::string request;
    std::string status;
  };
  // Each case uses a fresh connection, since a refusal may close it.
  const Case cases[] = {
      {"no token", s.Get("/index.htm"), "404"},
      {"listing", s.Get(s.Path("")), "404"},
      {"dot dot", s.Get(s.Path("../index.htm")), "404"},
      {"through a linked folder", s.Get(s.Path("sub/out/secret.txt")), "404"},
      {"empty step", s.Get(s.Path("sub//inner.htm")), "404"},
      {"the folder", s.Get(s.Path("sub")), "404"},
      {"link out", s.Get(s.Path("link.htm")), "404"},
      {"missing", s.Get(s.Path("nothere.htm")), "404"},
      {"another Host", "GET " + s.Path("index.htm") + " HTTP/1.1\r\nHost: evil.example:" + port + "\r\n\r\n", "400"},
      {"PUT", s.Get(s.Path("index.htm"), "PUT"), "405"},
      {"garbage", "\x16\x03\x01 hello\r\n\r\n", "400"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TClient client(s.server->Port());
    client.Send(c.request);
    const std::string a = client.Answer();
    // Twelve characters cover "HTTP/1.1 " and the three-digit status.
    EXPECT_EQ(a.substr(0, 12), "HTTP/1.1 " + c.status) << a;
    // Whatever the status, no answer may carry the linked file's contents.
    EXPECT_EQ(a.find("secret"), std::string::npos);
  }
  TClient head(s.server->Port());
  // A HEAD answer has no body, so the client must not wait for Content-Length bytes.
  head.NoBody = true;
  head.Send(s.Get(s.Path("index.htm"), "HEAD"));
  const std::string a = head.Answer();
  // 15 is the length of "<html>hi</html>": the head announces the size of the body a GET would
  // send.
  EXPECT_NE(a.find("Content-Length: 15\r\n"), std::string::npos) << a;
}

TEST(HttpServer, StopClosesThePortAndEveryConnection) {
  TServed s;
  const int port = s.server->Port();
  TClient idle(port);  // an open keep-alive connection
  ASSERT_TRUE(idle.Connected);
  idle.Send(s.Get(s.Path("index.htm")));
  // The connection has served one request and is left open, to prove Stop also ends kept-alive
  // connections.
  EXPECT_FALSE(idle.Answer().empty());
  s.server->Stop();
  EXPECT_TRUE(idle.Closed());
  TClient late(port);
  EXPECT_FALSE(late.Connected);
  // A second Stop on a stopped server must neither throw nor crash.
  s.server->Stop();  // twice is fine
}

TEST(HttpServer, MissingFolderIsReported) {
  THttpServer server("/nonexistent-ink-folder");
  try {
    server.Start();
    // Reached only when Start does not throw.
    FAIL();
  } catch (const std::exception& e) {
    // The error text has to name the missing folder.
    EXPECT_NE(std::string(e.what()).find("/nonexistent-ink-folder"), std::string::npos) << e.what();
  }
}

}  // namespace
