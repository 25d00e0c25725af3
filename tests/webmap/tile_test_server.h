// A small HTTP/1.1 server on 127.0.0.1 for the tile tests: it serves bodies
// put in by path, answers 404 for anything else, and can be told to answer a
// path with a scripted list of statuses first (503, 500, a body cut off,
// ...), to wait a while before each answer, or to hang until it is stopped.
// Connections are kept alive, one thread per connection.
#pragma once
#include <atomic>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class TileTestServer {
 public:
  TileTestServer();
  ~TileTestServer();
  int port() const { return port_; }
  // "http://127.0.0.1:<port>/"
  std::u16string Base() const;
  std::string BaseUtf8() const;
  void Put(const std::string& path, std::string body);
  // Makes the body of a path that was not put (an empty body answers 404);
  // set it before the first request.
  void SetFallback(std::function<std::string(const std::string& path)> make) { fallback_ = std::move(make); }
  // The statuses answered, one per request, before the body is served;
  // kCutBody answers 200 and closes the connection halfway through the body.
  static constexpr int kCutBody = -200;
  void Script(const std::string& path, std::vector<int> statuses);
  void SetLatencyMs(int ms) { latencyMs_ = ms; }
  // Every request without "Authorization: Basic <token>" is answered 401
  // with a Basic challenge.
  void RequireBasic(const std::string& token) {
    std::lock_guard<std::mutex> lock(mutex_);
    basicToken_ = token;
  }
  // Requests of the path wait until the server stops.
  void Hang(const std::string& path);
  int Hits(const std::string& path);
  // The paths (with their queries) and the request heads (request line and
  // header lines) in the order they came.
  std::vector<std::string> Requests();
  std::vector<std::string> RequestHeads();
  void ClearRequests();
  int TotalHits() const { return total_.load(); }
  int Connections() const { return connections_.load(); }
  // Stops accepting and ends every connection; later requests fail.
  void Stop();

 private:
  void AcceptLoop();
  void Serve(int fd);
  int listen_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  std::atomic<int> latencyMs_{0};
  std::atomic<int> total_{0};
  std::atomic<int> connections_{0};
  std::mutex mutex_;
  std::condition_variable stopped_;
  std::map<std::string, std::string> bodies_;
  std::map<std::string, std::vector<int>> scripts_;
  std::map<std::string, int> hits_;
  std::vector<std::string> requests_;
  std::vector<std::string> heads_;
  std::string basicToken_;
  std::map<std::string, bool> hang_;
  std::function<std::string(const std::string&)> fallback_;
  std::vector<int> clientFds_;
  std::thread acceptThread_;
  std::vector<std::thread> workers_;
};
