// The position sharing sender: while sharing is on (an id is set), each new
// position of the location service is reported to a location-sharing server
// as one HTTP GET on a thread of its own. Nobody waits for the request or
// reads its answer; while one is in flight, further positions are skipped.
#pragma once
#include <atomic>
#include <memory>
#include <string>
#include <thread>

struct _FPOINT;

// The request for the base address (ending in "/"), id (percent-encoded)
// and position.
std::string GpsShareUrl(const std::string& base, const std::u16string& id, const _FPOINT& position);

// Sends one GET of the URL; answers the HTTP status, 0 on failure.
int GpsSendPositionRequest(const std::string& url);

class GpsPositionSharer {
 public:
  // The base address of the sharing server ("GpsCtrl"/"ShareServer"); empty
  // sends nothing.
  explicit GpsPositionSharer(std::string base) : base_(std::move(base)) {}
  ~GpsPositionSharer();
  GpsPositionSharer(const GpsPositionSharer&) = delete;
  GpsPositionSharer& operator=(const GpsPositionSharer&) = delete;

  // 1 when a request was started; 0 for an empty id or base address or when
  // no thread could be started for it; -1 while the previous request still
  // runs (the position is not sent).
  int SharePosition(const std::u16string& id, const _FPOINT& position);
  // The URL of the last request started.
  const std::string& LastUrl() const { return url_; }
  bool Busy() const { return running_; }
  // Waits for the request in flight; answers its HTTP status (0 on failure).
  int Wait();

 private:
  std::string base_;
  std::string url_;
  std::thread thread_;
  std::atomic<bool> running_{false};
  std::atomic<int> status_{0};
};
