// The loopback web server: a listening socket and one thread per connection, over the pure
// request parsing and routing of HttpRequest.
#include "platform/HttpServer.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/random.h>
#include <sys/sendfile.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/Exceptions.h"
#include "base/FileSystem.h"
#include "base/Uri.h"
#include "platform/HttpRequest.h"

namespace {

// A connection accepted while this many are open is closed at once without an answer.
constexpr int kMaxConnections = 64;
constexpr int kIdleMilliseconds = 60000;  // a keep-alive connection idle this long is closed
constexpr int kSendTimeoutSeconds = 30;   // a client that stops reading is dropped

// errno is read while the message is built, so Fail must follow the failing call directly, before
// anything else can change errno.
[[noreturn]] void Fail(const std::string& what) {
  throw Exception("The pages cannot be served (" + what + ": " + SysErrorMessage(errno) + ")");
}

// 16 random bytes become 32 lower-case hex digits; a byte 0xA7 gives "a" then "7".
std::string RandomToken() {
  unsigned char bytes[16];
  size_t got = 0;
  // getrandom may fill fewer bytes than asked or be interrupted, so it is called until all 16 are
  // filled; any other failure throws.
  while (got < sizeof bytes) {
    ssize_t n = getrandom(bytes + got, sizeof bytes - got, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) Fail("random token");
    got += size_t(n);
  }
  static const char kHex[] = "0123456789abcdef";
  std::string token;
  for (unsigned char b : bytes) {
    token += kHex[b >> 4];
    token += kHex[b & 15];
  }
  return token;
}

bool SendAll(int socket, const std::string& bytes) {
  size_t sent = 0;
  while (sent < bytes.size()) {
    // MSG_NOSIGNAL turns a send to a closed peer into an error instead of SIGPIPE; a send timeout
    // or a shutdown ends the loop with false.
    ssize_t n = send(socket, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    sent += size_t(n);
  }
  return true;
}

// length is the body's size even for HEAD, which sends these headers alone.
std::string HeadOf(int status, const char* type, long long length, bool keepAlive) {
  std::string h = "HTTP/1.1 " + std::to_string(status) + " " + ReasonOf(status) + "\r\n";
  h += std::string("Content-Type: ") + type + "\r\n";
  h += "Content-Length: " + std::to_string(length) + "\r\n";
  if (status == 405) h += "Allow: GET, HEAD\r\n";
  h += "Cache-Control: no-store\r\nX-Content-Type-Options: nosniff\r\nReferrer-Policy: no-referrer\r\n";
  h += keepAlive ? "Connection: keep-alive\r\n\r\n" : "Connection: close\r\n\r\n";
  return h;
}

}  // namespace

THttpServer::THttpServer(const std::string& folder) : FFolder(folder) {}

THttpServer::~THttpServer() { Stop(); }

// A second Start returns at once; the folder is opened once here and every served file is later
// reached through openat from FFolderFd.
void THttpServer::Start() {
  if (FStarted) return;
  FToken = RandomToken();
  FFolderFd = open(FFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (FFolderFd < 0) Fail(FFolder);
  if (pipe2(FStopPipe, O_CLOEXEC) != 0) Fail("pipe");
  FListenFd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (FListenFd < 0) Fail("socket");
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = 0;  // ephemeral
  socklen_t len = sizeof addr;
  if (bind(FListenFd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) Fail("bind 127.0.0.1");
  if (listen(FListenFd, 32) != 0) Fail("listen");
  // Port 0 let the kernel choose a free loopback port, which getsockname reads back into FPort.
  if (getsockname(FListenFd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) Fail("getsockname");
  FPort = ntohs(addr.sin_port);
  // FHost is the Host value a browser sends for this address, the only one RouteHttpRequest
  // accepts.
  FHost = "127.0.0.1:" + std::to_string(FPort);
  FStarted = true;
  // FStarted is set before the thread starts, so Stop joins it whatever follows.
  FAcceptThread = std::thread([this] { AcceptLoop(); });
}

// fileName is percent-encoded here and decoded again by RouteHttpRequest.
std::string THttpServer::UrlOf(const std::string& fileName) const {
  return "http://" + FHost + "/" + FToken + "/" + PercentEncodePath(fileName);
}

void THttpServer::Stop() {
  if (FStarted) {
    const char byte = 0;
    (void)!write(FStopPipe[1], &byte, 1);  // wakes every poll: the pipe stays readable
    {
      std::lock_guard<std::mutex> hold(FLock);
      for (int s : FSockets) shutdown(s, SHUT_RDWR);  // ends a send that blocks
    }
    // The accept loop is joined before reaping, so no connection is added after the final sweep.
    if (FAcceptThread.joinable()) FAcceptThread.join();
    ReapConnections(true);
    FStarted = false;
  }
  // Runs even when Start failed part-way, closing what it had opened; each descriptor becomes -1,
  // so a second Stop, as from the destructor, closes nothing twice.
  for (int* fd : {&FListenFd, &FFolderFd, &FStopPipe[0], &FStopPipe[1]}) {
    if (*fd >= 0) close(*fd);
    *fd = -1;
  }
}

// Threads are moved out under the lock and joined after it is released, because a finishing
// connection thread takes FLock itself to leave FSockets.
void THttpServer::ReapConnections(bool all) {
  std::vector<TConnection> finished;
  {
    std::lock_guard<std::mutex> hold(FLock);
    for (auto it = FConnections.begin(); it != FConnections.end();) {
      // Done is the thread's last step, so joining a done thread returns at once.
      if (all || it->Done->load()) {
        finished.push_back(std::move(*it));
        it = FConnections.erase(it);
      } else {
        ++it;
      }
    }
  }
  for (auto& c : finished) c.Thread.join();
}

void THttpServer::AcceptLoop() {
  for (;;) {
    pollfd fds[2] = {{FListenFd, POLLIN, 0}, {FStopPipe[0], POLLIN, 0}};
    if (poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    // A readable stop pipe ends the loop even when a connection waits to be accepted.
    if (fds[1].revents) return;
    if (!(fds[0].revents & POLLIN)) continue;
    int s = accept4(FListenFd, nullptr, nullptr, SOCK_CLOEXEC);
    if (s < 0) continue;
    // Finished threads are joined before the count is checked, so closed connections free their
    // slots.
    ReapConnections(false);
    std::lock_guard<std::mutex> hold(FLock);
    if (FConnections.size() >= size_t(kMaxConnections)) {
      close(s);
      continue;
    }
    const int one = 1;
    setsockopt(s, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    timeval timeout{kSendTimeoutSeconds, 0};
    // A send to a client that stops reading fails after kSendTimeoutSeconds instead of holding the
    // thread.
    setsockopt(s, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
    FSockets.insert(s);
    auto done = std::make_shared<std::atomic<bool>>(false);
    // The thread removes its socket from FSockets under FLock before closing it, so Stop never
    // shuts down a descriptor number already reused.
    FConnections.push_back({std::thread([this, s, done] {
                              Serve(s);
                              {
                                std::lock_guard<std::mutex> hold2(FLock);
                                FSockets.erase(s);
                              }
                              close(s);
                              done->store(true);
                            }),
                            done});
  }
}

void THttpServer::Serve(int socket) {
  std::string buffer;
  char chunk[8192];
  for (;;) {
    // Answer every complete request already received, then read more.
    for (;;) {
      THttpRequest request;
      size_t consumed = 0;
      const THttpParse parsed = ParseHttpRequest(buffer.data(), buffer.size(), request, consumed);
      if (parsed == THttpParse::Incomplete) break;
      if (parsed != THttpParse::Complete) {
        // Bad and TooLarge are answered with keep-alive off, and the rest of the buffer is left
        // unread.
        Answer(socket, parsed == THttpParse::TooLarge ? 431 : 400, false, false);
        return;
      }
      // Only the parsed head is dropped; bytes of a following request stay in buffer.
      buffer.erase(0, consumed);
      const THttpRoute route = RouteHttpRequest(request, FToken, FHost);
      const bool ok = route.Status == 200 ? SendFile(socket, route.FileName, route.HeadOnly, route.KeepAlive)
                                          : Answer(socket, route.Status, route.HeadOnly, route.KeepAlive);
      // A failed send or a route without keep-alive ends the connection; the thread then closes
      // the socket.
      if (!ok || !route.KeepAlive) return;
    }
    pollfd fds[2] = {{socket, POLLIN, 0}, {FStopPipe[0], POLLIN, 0}};
    int ready = poll(fds, 2, kIdleMilliseconds);
    if (ready < 0 && errno == EINTR) continue;
    // A timeout after kIdleMilliseconds, a poll error or the stop pipe each end the connection.
    if (ready <= 0 || fds[1].revents) return;
    ssize_t n = recv(socket, chunk, sizeof chunk, 0);
    if (n < 0 && errno == EINTR) continue;
    // recv returns 0 when the client has closed its side.
    if (n <= 0) return;
    buffer.append(chunk, size_t(n));
  }
}

bool THttpServer::Answer(int socket, int status, bool headOnly, bool keepAlive) {
  // The body is one line such as "404 Not Found\n", 14 bytes, announced in Content-Length even for
  // HEAD.
  const std::string body = std::to_string(status) + " " + ReasonOf(status) + "\n";
  std::string reply = HeadOf(status, "text/plain; charset=utf-8", (long long)body.size(), keepAlive);
  if (!headOnly) reply += body;
  return SendAll(socket, reply);
}

bool THttpServer::SendFile(int socket, const std::string& name, bool headOnly, bool keepAlive) {
  // Only a regular file inside the folder: each step down is opened without following a link,
  // so no link leads out; a folder or a device is not sent.
  int dir = FFolderFd, stepFd = -1;
  size_t start = 0;
  // Each step before a "/" is opened as a folder inside the previous one: "a/b/c.htm" opens "a",
  // then "b", then the file "c.htm" there.
  for (size_t slash = name.find('/'); slash != std::string::npos; slash = name.find('/', start)) {
    const int next = openat(dir, name.substr(start, slash - start).c_str(),
                            O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    // The previous step's descriptor is closed once the next has been opened or has failed;
    // FFolderFd itself is never closed here.
    if (stepFd >= 0) close(stepFd);
    if (next < 0) return Answer(socket, 404, headOnly, keepAlive);
    dir = stepFd = next;
    start = slash + 1;
  }
  // O_NONBLOCK keeps the open of a FIFO from waiting for a writer before fstat can refuse it.
  int fd = openat(dir, name.substr(start).c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (stepFd >= 0) close(stepFd);
  struct stat st;
  if (fd < 0 || fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    if (fd >= 0) close(fd);
    return Answer(socket, 404, headOnly, keepAlive);
  }
  // The size from fstat is announced first, so the loop below must deliver exactly that many
  // bytes.
  bool ok = SendAll(socket, HeadOf(200, ContentTypeOf(name), (long long)st.st_size, keepAlive));
  off_t offset = 0;
  while (ok && !headOnly && offset < st.st_size) {
    // sendfile advances offset itself; a return of 0 means the file ended before the announced
    // size.
    ssize_t n = sendfile(socket, fd, &offset, size_t(st.st_size - offset));
    if (n < 0 && errno == EINTR) continue;
    ok = n > 0;  // a file cut short meanwhile cannot keep its announced length: close
  }
  close(fd);
  return ok;
}
