// A small FTP server on 127.0.0.1 for tests: anonymous login, passive mode
// (EPSV and PASV), binary retrieval of files from a table; anything missing
// is answered 550. One control connection at a time.
#pragma once
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <map>
#include <string>
#include <thread>

class LoopbackFtpServer {
 public:
  LoopbackFtpServer() : control_(Listen(&port_)) {}
  ~LoopbackFtpServer() {
    stopping_ = true;
    ::shutdown(control_, SHUT_RDWR);
    if (thread_.joinable()) thread_.join();
    ::close(control_);
  }

  void File(const std::string& name, std::string content) { files_[name] = std::move(content); }
  void Start() { thread_ = std::thread([this] { Serve(); }); }
  std::string Url(const std::string& path) const {
    return "ftp://127.0.0.1:" + std::to_string(port_) + path;
  }

 private:
  static int Listen(int* port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    *port = ntohs(address.sin_port);
    ::listen(fd, 4);
    return fd;
  }
  static void Send(int fd, const std::string& text) {
    size_t sent = 0;
    while (sent < text.size()) {
      const ssize_t put = ::send(fd, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
      if (put <= 0) return;
      sent += static_cast<size_t>(put);
    }
  }
  static bool ReadLine(int fd, std::string& pending, std::string& line) {
    for (;;) {
      const size_t end = pending.find("\r\n");
      if (end != std::string::npos) {
        line = pending.substr(0, end);
        pending.erase(0, end + 2);
        return true;
      }
      char buffer[512];
      const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
      if (got <= 0) return false;
      pending.append(buffer, static_cast<size_t>(got));
    }
  }

  void Serve() {
    while (!stopping_) {
      const int client = ::accept(control_, nullptr, nullptr);
      if (client < 0) break;
      const int on = 1;
      ::setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
      Session(client);
      ::close(client);
    }
  }

  void Session(int client) {
    Send(client, "220 ready\r\n");
    std::string pending, line;
    int data = -1;
    while (ReadLine(client, pending, line)) {
      const std::string verb = line.substr(0, line.find(' '));
      const std::string argument = line.size() > verb.size() + 1 ? line.substr(verb.size() + 1) : "";
      const std::string name = argument.empty() || argument[0] != '/' ? argument : argument.substr(1);
      const auto file = files_.find(name);
      if (verb == "USER") {
        Send(client, "331 password please\r\n");
      } else if (verb == "PASS") {
        Send(client, "230 logged in\r\n");
      } else if (verb == "PWD") {
        Send(client, "257 \"/\"\r\n");
      } else if (verb == "CWD" || verb == "TYPE") {
        Send(client, "200 ok\r\n");
      } else if (verb == "EPSV" || verb == "PASV") {
        if (data >= 0) ::close(data);
        int port = 0;
        data = Listen(&port);
        if (verb == "EPSV") {
          Send(client, "229 Entering Extended Passive Mode (|||" + std::to_string(port) + "|)\r\n");
        } else {
          Send(client, "227 Entering Passive Mode (127,0,0,1," + std::to_string(port / 256) + "," +
                           std::to_string(port % 256) + ")\r\n");
        }
      } else if (verb == "SIZE") {
        Send(client, file == files_.end() ? "550 no such file\r\n"
                                          : "213 " + std::to_string(file->second.size()) + "\r\n");
      } else if (verb == "RETR") {
        if (file == files_.end() || data < 0) {
          Send(client, "550 no such file\r\n");
          continue;
        }
        Send(client, "150 sending\r\n");
        const int transfer = ::accept(data, nullptr, nullptr);
        Send(transfer, file->second);
        ::close(transfer);
        Send(client, "226 done\r\n");
      } else if (verb == "QUIT") {
        Send(client, "221 bye\r\n");
        break;
      } else {
        Send(client, "502 not implemented\r\n");
      }
    }
    if (data >= 0) ::close(data);
  }

  int port_ = 0;
  int control_ = -1;
  std::atomic<bool> stopping_{false};
  std::map<std::string, std::string> files_;
  std::thread thread_;
};
