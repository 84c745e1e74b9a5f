// A minimal web server on the loopback interface that serves the files of one folder to the
// browser, for browsers that cannot read the folder themselves (snap and Flatpak browsers have
// a private /tmp). Every address carries a fresh random token.
#pragma once
#include <atomic>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

class THttpServer {
public:
  // Nothing is opened until Start.
  explicit THttpServer(const std::string& folder);
  // Stops the server.
  ~THttpServer();
  THttpServer(const THttpServer&) = delete;
  THttpServer& operator=(const THttpServer&) = delete;

  // Listens on 127.0.0.1 at a port the system chooses and serves from a thread of its own:
  // GET and HEAD of the regular files directly inside the folder (links not followed), under
  // "/" + Token() + "/", with the Host "127.0.0.1:" + Port(); keep-alive connections. Raises
  // EOSError with the system's message when the folder cannot be opened or the socket set up.
  void Start();
  // Closes the listening socket and every connection and waits for the threads; safe to call
  // more than once.
  void Stop();

  int Port() const { return FPort; }
  const std::string& Token() const { return FToken; }  // 32 hexadecimal digits (128 bits)
  // The address of a file of the folder: http://127.0.0.1:PORT/TOKEN/ + the encoded name.
  std::string UrlOf(const std::string& fileName) const;

private:
  struct TConnection {
    std::thread Thread;
    std::shared_ptr<std::atomic<bool>> Done;
  };
  void AcceptLoop();
  void Serve(int socket);
  bool Answer(int socket, int status, bool headOnly, bool keepAlive);
  bool SendFile(int socket, const std::string& name, bool headOnly, bool keepAlive);
  void ReapConnections(bool all);

  std::string FFolder;
  std::string FToken;
  std::string FHost;
  int FPort = 0;
  int FFolderFd = -1;
  int FListenFd = -1;
  int FStopPipe[2] = {-1, -1};
  std::thread FAcceptThread;
  std::mutex FLock;              // guards FConnections and FSockets
  std::vector<TConnection> FConnections;
  std::set<int> FSockets;        // open connection sockets, shut down by Stop
  bool FStarted = false;
};
