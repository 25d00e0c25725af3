// A small HTTP/1.1 server on 127.0.0.1 for tests: one thread, one request per
// connection, answers from a table of routes (path -> status, extra headers,
// body); unknown paths get the fallback reply (404 unless set). The paths
// asked for are kept in their order. An endless route sends its body over and over
// without a length until the client goes (every trickle milliseconds one
// byte when trickle is set), for the tests of the transfer limits.
#pragma once
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class LoopbackHttpServer {
 public:
  struct Reply {
    int status = 200;
    std::string headers;  // extra header lines, each ending with "\r\n"
    std::string body;
    bool endless = false;
    int trickleMs = 0;
  };

  LoopbackHttpServer() {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    ::listen(listener_, 16);
  }
  ~LoopbackHttpServer() {
    stopping_ = true;
    ::shutdown(listener_, SHUT_RDWR);
    if (thread_.joinable()) thread_.join();
    ::close(listener_);
  }

  void Route(const std::string& path, Reply reply) { routes_[path] = std::move(reply); }
  // The reply to every path without a route; set before Start.
  void Fallback(Reply reply) { fallback_ = std::move(reply); }
  // The paths (with their queries) asked for so far.
  std::vector<std::string> Paths() {
    std::lock_guard<std::mutex> lock(pathsMutex_);
    return paths_;
  }
  // The heads (request line and header lines) of the requests so far.
  std::vector<std::string> Heads() {
    std::lock_guard<std::mutex> lock(pathsMutex_);
    return heads_;
  }
  void Start() { thread_ = std::thread([this] { Serve(); }); }
  std::string Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }
  int Requests() const { return requests_; }

 private:
  void Serve() {
    while (!stopping_) {
      const int client = ::accept(listener_, nullptr, nullptr);
      if (client < 0) break;
      std::string request;
      char buffer[4096];
      while (request.find("\r\n\r\n") == std::string::npos) {
        const ssize_t got = ::recv(client, buffer, sizeof buffer, 0);
        if (got <= 0) break;
        request.append(buffer, static_cast<size_t>(got));
        if (request[0] < 'A' || request[0] > 'Z') break;  // not HTTP (a TLS hello)
      }
      if (request.empty() || request[0] < 'A' || request[0] > 'Z') {
        ::close(client);
        continue;
      }
      ++requests_;
      const size_t start = request.find(' ') + 1;
      const std::string path = request.substr(start, request.find(' ', start) - start);
      {
        std::lock_guard<std::mutex> lock(pathsMutex_);
        paths_.push_back(path);
        heads_.push_back(request.substr(0, request.find("\r\n\r\n")));
      }
      const auto found = routes_.find(path);
      const Reply reply = found != routes_.end() ? found->second : fallback_;
      if (reply.endless) {
        SendEndless(client, reply);
        ::close(client);
        continue;
      }
      const std::string response = "HTTP/1.1 " + std::to_string(reply.status) + " X\r\n" +
                                   reply.headers + "Content-Length: " +
                                   std::to_string(reply.body.size()) +
                                   "\r\nConnection: close\r\n\r\n" + reply.body;
      size_t sent = 0;
      while (sent < response.size()) {
        const ssize_t put = ::send(client, response.data() + sent, response.size() - sent, MSG_NOSIGNAL);
        if (put <= 0) break;
        sent += static_cast<size_t>(put);
      }
      ::close(client);
    }
  }

  void SendEndless(int client, const Reply& reply) {
    const std::string head = "HTTP/1.1 " + std::to_string(reply.status) + " X\r\n" + reply.headers +
                             "Connection: close\r\n\r\n";
    if (::send(client, head.data(), head.size(), MSG_NOSIGNAL) <= 0) return;
    for (std::size_t at = 0; !stopping_;) {
      const std::size_t count = reply.trickleMs > 0 ? 1 : reply.body.size() - at;
      const ssize_t put = ::send(client, reply.body.data() + at, count, MSG_NOSIGNAL);
      if (put <= 0) return;
      at = (at + static_cast<std::size_t>(put)) % reply.body.size();
      if (reply.trickleMs > 0) {
        // The pause ends early when the client hangs up.
        pollfd wait{client, POLLIN, 0};
        if (::poll(&wait, 1, reply.trickleMs) > 0) return;
      }
    }
  }

  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  std::atomic<int> requests_{0};
  std::map<std::string, Reply> routes_;
  Reply fallback_{404, "", "not here"};
  std::mutex pathsMutex_;
  std::vector<std::string> paths_;
  std::vector<std::string> heads_;
  std::thread thread_;
};
