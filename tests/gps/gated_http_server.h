// An HTTP server of the test's own on 127.0.0.1 that keeps the request
// targets and answers each request with 200 once the test opens its gate.
#pragma once
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// One thread serves the connections in turn, so a second client waits in the listen backlog until
// the first has its reply. mutex_ guards open_ and targets_, which the test's thread and the
// serving thread share. Once opened, the gate stays open.
class GatedServer {
 public:
  GatedServer() {
    listener_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    // The address was bound with port 0, so the system picked a free port; Base() needs its
    // number.
    getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    listen(listener_, 8);
    thread_ = std::thread([this] { Serve(); });
  }
  ~GatedServer() {
    // Serve() may be waiting at the gate or in accept(): opening the gate ends the first wait, the
    // shutdown the second. The descriptor is closed only after the join, when the thread no longer
    // uses it.
    Open();
    shutdown(listener_, SHUT_RDWR);
    thread_.join();
    close(listener_);
  }
  std::string Base() const { return "http://127.0.0.1:" + std::to_string(port_) + "/share/"; }
  void Open() {
    std::lock_guard<std::mutex> lock(mutex_);
    open_ = true;
    changed_.notify_all();
  }
  std::vector<std::string> Targets() {
    std::lock_guard<std::mutex> lock(mutex_);
    return targets_;
  }

 private:
  void Serve() {
    for (;;) {
      const int client = accept(listener_, nullptr, nullptr);
      if (client < 0) return;
      std::string request;
      char buffer[2048];
      while (request.find("\r\n\r\n") == std::string::npos) {
        const ssize_t got = recv(client, buffer, sizeof buffer, 0);
        if (got <= 0) break;
        request.append(buffer, static_cast<size_t>(got));
      }
      const size_t start = request.find(' ') + 1;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        // The target is kept before the wait, and the wait releases the mutex, so Targets() shows
        // a request whose reply is still held. "GET /share/a HTTP/1.1" has start 4 and gives
        // "/share/a".
        targets_.push_back(request.substr(start, request.find(' ', start) - start));
        changed_.wait(lock, [this] { return open_; });
      }
      const std::string reply = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nOK";
      send(client, reply.data(), reply.size(), MSG_NOSIGNAL);
      close(client);
    }
  }

  int listener_ = -1;
  int port_ = 0;
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool open_ = false;
  std::vector<std::string> targets_;
};

