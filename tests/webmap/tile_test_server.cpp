/*
 * Answers HTTP requests on the loopback address for the tests. The constructor binds a port the
 * system picks and starts an accept thread, which gives each connection its own worker thread. A
 * worker gathers bytes up to the blank line that ends a request head, settles status and body from
 * the maps a test filled, sends the answer and loops for the next request on the same connection.
 * The test and the workers share the maps, the request logs and the descriptor list under one
 * mutex. Stop first wakes the threads that block, then joins them.
 */
#include "tile_test_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>

TileTestServer::TileTestServer() {
  listen_ = socket(AF_INET, SOCK_STREAM, 0);
  int yes = 1;
  setsockopt(listen_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the system choose a free port; getsockname below reads the choice back for the
  // URLs.
  addr.sin_port = 0;
  bind(listen_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  socklen_t len = sizeof addr;
  getsockname(listen_, reinterpret_cast<sockaddr*>(&addr), &len);
  port_ = ntohs(addr.sin_port);
  listen(listen_, 128);
  acceptThread_ = std::thread([this] { AcceptLoop(); });
}

TileTestServer::~TileTestServer() { Stop(); }

std::string TileTestServer::BaseUtf8() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }

std::u16string TileTestServer::Base() const {
  const std::string s = BaseUtf8();
  return std::u16string(s.begin(), s.end());
}

void TileTestServer::Put(const std::string& path, std::string body) {
  std::lock_guard<std::mutex> lock(mutex_);
  bodies_[path] = std::move(body);
}

void TileTestServer::Script(const std::string& path, std::vector<int> statuses) {
  std::lock_guard<std::mutex> lock(mutex_);
  scripts_[path] = std::move(statuses);
}

void TileTestServer::Hang(const std::string& path) {
  std::lock_guard<std::mutex> lock(mutex_);
  hang_[path] = true;
}

std::vector<std::string> TileTestServer::Requests() {
  std::lock_guard<std::mutex> lock(mutex_);
  return requests_;
}

std::vector<std::string> TileTestServer::RequestHeads() {
  std::lock_guard<std::mutex> lock(mutex_);
  return heads_;
}

void TileTestServer::ClearRequests() {
  std::lock_guard<std::mutex> lock(mutex_);
  requests_.clear();
  heads_.clear();
}

int TileTestServer::Hits(const std::string& path) {
  // The lock is needed even for this read: the subscript inserts a zero count for a path not
  // requested yet.
  std::lock_guard<std::mutex> lock(mutex_);
  return hits_[path];
}

void TileTestServer::Stop() {
  // Only the first call does the work, so the destructor may follow an explicit Stop.
  if (stopping_.exchange(true)) return;
  shutdown(listen_, SHUT_RDWR);
  close(listen_);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // A worker on an idle kept-alive connection blocks in recv; the shutdown makes recv return, so
    // the join below can end.
    for (int fd : clientFds_) shutdown(fd, SHUT_RDWR);
  }
  stopped_.notify_all();
  // The accept thread is joined before the loop because it is the one that appends to workers_.
  if (acceptThread_.joinable()) acceptThread_.join();
  for (auto& t : workers_)
    if (t.joinable()) t.join();
}

void TileTestServer::AcceptLoop() {
  for (;;) {
    const int fd = accept(listen_, nullptr, nullptr);
    if (fd < 0) return;
    if (stopping_) {
      close(fd);
      return;
    }
    int yes = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
    ++connections_;
    std::lock_guard<std::mutex> lock(mutex_);
    clientFds_.push_back(fd);
    workers_.emplace_back([this, fd] { Serve(fd); });
  }
}

void TileTestServer::Serve(int fd) {
  std::string buffer;
  char chunk[4096];
  for (;;) {
    size_t end;
    // The search comes before recv because the buffer may already hold the next request.
    while ((end = buffer.find("\r\n\r\n")) == std::string::npos) {
      const ssize_t n = recv(fd, chunk, sizeof chunk, 0);
      if (n <= 0) {
        close(fd);
        return;
      }
      buffer.append(chunk, static_cast<size_t>(n));
    }
    const std::string request = buffer.substr(0, end);
    buffer.erase(0, end + 4);
    // For "GET /a HTTP/1.1" the spaces are at 3 and 6, so the path is the two characters "/a",
    // with its leading slash.
    const size_t sp1 = request.find(' '), sp2 = request.find(' ', sp1 + 1);
    const std::string path = request.substr(sp1 + 1, sp2 - sp1 - 1);
    ++total_;
    int status = 200;
    std::string body;
    bool hang = false;
    bool generate = false;
    bool cut = false;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      ++hits_[path];
      requests_.push_back(path);
      heads_.push_back(request);
      hang = hang_[path];
      auto script = scripts_.find(path);
      // Each request uses up one scripted status: {503} answers 503 once, then the body.
      if (script != scripts_.end() && !script->second.empty()) {
        status = script->second.front();
        script->second.erase(script->second.begin());
      }
      if (status == kCutBody) {
        status = 200;
        cut = true;
      }
      if (status == 200) {
        auto it = bodies_.find(path);
        if (it != bodies_.end())
          body = it->second;
        else if (fallback_)
          generate = true;
        else
          status = 404;
      }
    }
    // The fallback runs outside the lock, so a slow one does not hold up other connections.
    if (generate) {
      body = fallback_(path);
      if (body.empty()) status = 404;
    }
    if (hang) {
      std::unique_lock<std::mutex> lock(mutex_);
      stopped_.wait(lock, [this] { return stopping_.load(); });
      close(fd);
      return;
    }
    if (latencyMs_ > 0) std::this_thread::sleep_for(std::chrono::milliseconds(latencyMs_.load()));
    std::string challenge;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      // This check follows the counting and the script, so a refused request is still logged and
      // still uses up a status.
      if (!basicToken_.empty() && request.find("Authorization: Basic " + basicToken_ + "\r") == std::string::npos) {
        status = 401;
        challenge = "\r\nWWW-Authenticate: Basic realm=\"maps\"";
      }
    }
    if (status != 200) body = "<html>" + std::to_string(status) + "</html>";
    std::string head = "HTTP/1.1 " + std::to_string(status) + (status == 200 ? " OK" : " Error") + challenge +
                       "\r\nContent-Type: application/octet-stream\r\nContent-Length: " +
                       std::to_string(body.size()) + "\r\nConnection: keep-alive\r\n\r\n";
    // The head announces the full length: a cut body of 10 bytes claims 10, sends 5 and closes.
    head += cut ? body.substr(0, body.size() / 2) : body;
    size_t sent = 0;
    while (sent < head.size()) {
      const ssize_t n = send(fd, head.data() + sent, head.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) {
        close(fd);
        return;
      }
      sent += static_cast<size_t>(n);
    }
    if (stopping_ || cut) {
      close(fd);
      return;
    }
  }
}
