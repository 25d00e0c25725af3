// CGenericServer: a small TCP server with one thread per connection. The
// accept thread checks each peer (0 any, 1 loopback or a private address,
// 2 or more loopback only; it then listens on 127.0.0.1 alone; a peer on
// this machine must also run as the allowed user), and each connection
// thread gathers a request until it is complete, has it processed and sends
// the reply. A connection must show its login within the login time-out of
// its accept, its request must arrive whole within the client time-out
// (bytes that trickle in do not extend it), and its reply must be taken
// within the client time-out of its first byte sent; a connection that
// misses one is closed. Connections that have shown their login are served
// up to maxClients at once; one more is read to its request's end and
// answered with the busy reply. Connections that have not shown it yet take
// no such place; they are capped apart. The bytes that all connections hold
// at once are capped. Every thread ends at Stop.
#pragma once
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

class CGenericServer {
 public:
  CGenericServer();
  virtual ~CGenericServer();
  CGenericServer(const CGenericServer&) = delete;
  CGenericServer& operator=(const CGenericServer&) = delete;

  // Listens on the port (0: one the system chooses) and starts the accept
  // thread; false when the port cannot be had.
  bool Start();
  // Ends every thread and closes every connection.
  void Stop();
  int port() const { return port_; }
  // Connections that have shown their login and hold a place now.
  int ServedClients() const { return served_.load(); }

  // Whether a peer address may connect under the peer check mode.
  static bool PeerAllowed(std::uint32_t address, int peerCheck);

  virtual int OnAddClient(const std::u16string& address, int port);
  virtual int OnSent(std::int64_t bytes);
  virtual int IsCompleteBinary(const std::string& received);
  virtual int IsCompleteText(const std::string& received);
  // Whether the bytes received so far show the login: 1 shown, 0 not yet
  // (more bytes are needed), -1 wrong (the connection is closed). The base
  // asks for none.
  virtual int LoginShown(const std::string& received);
  // The answer to a request beyond maxClients; empty closes the connection
  // without one.
  virtual std::string BusyReply();
  // The length the request being received says it will have, once its
  // head tells (0: not known); the room for it is taken, and counted, then.
  virtual std::size_t ExpectedRequestBytes(const std::string& received);
  virtual int ProcessBinary(const std::string& request, std::string& reply, int& keepAlive,
                            const std::u16string& peer);
  virtual int ProcessText(const std::string& request, std::string& reply, int& keepAlive,
                          const std::u16string& peer);
  virtual void Log(const std::u16string& message, const std::u16string& context, int code);

  std::uint16_t listenPort = 0;
  int clientTimeoutMs = 30000;  // 0: the default, never without limit
  int binaryMode = 1;
  int peerCheck = 2;
  // Connections that have shown their login, served at once; one more gets
  // the busy reply.
  int maxClients = 8;
  // Milliseconds from the accept within which the login must have come
  // (never more than the client time-out).
  int loginTimeoutMs = 2000;
  // Connections that have not shown their login yet, at once; one more is
  // closed at its accept.
  int maxUnknownClients = 32;
  // Bytes all connections may hold together: the room their requests take
  // and the replies being sent. A connection whose next block, or whose
  // reply, would go beyond is closed. Requests are processed one at a
  // time, so that no more than one reply is being made beside them.
  std::int64_t maxHeldBytes = std::int64_t{128} << 20;
  // The user a peer on a loopback address must run as (the server's own by
  // default); -1 takes every user.
  long allowedPeerUid = -1;
  std::atomic<std::int64_t> heldBytes{0};
  std::atomic<int> clientCount{0};
  std::atomic<std::int64_t> receivedBytes{0};
  std::atomic<std::int64_t> sentBytes{0};

 private:
  void AcceptLoop();
  void ServeClient(int fd, std::u16string peer);
  void ReapFinished();
  bool SendWithin(int fd, const std::string& reply, std::chrono::steady_clock::time_point deadline,
                  const std::u16string& peer);
  int listener_ = -1;
  int wake_[2] = {-1, -1};
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  // Connections with a place among maxClients, and those without one.
  std::atomic<int> served_{0};
  std::atomic<int> unknown_{0};
  std::thread acceptThread_;
  struct Client {
    std::thread thread;
    std::atomic<bool> done{false};
    int fd = -1;
  };
  std::mutex clientsLock_;
  std::list<std::unique_ptr<Client>> clients_;
  std::mutex logLock_;
  std::mutex processLock_;
};
