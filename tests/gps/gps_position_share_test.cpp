// The position sharing sender against a server of the test's own on
// 127.0.0.1: the request path with the encoded id and the positions' texts,
// one request at a time, nothing for an empty id.
#include "gps/gps_position_share.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "foundation/qy_point.h"

namespace {

// Answers every request with 200 once the test opens the gate, keeping the
// request targets.
class GatedServer {
 public:
  GatedServer() {
    listener_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    listen(listener_, 8);
    thread_ = std::thread([this] { Serve(); });
  }
  ~GatedServer() {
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

_FPOINT At(double lon, double lat) {
  _FPOINT p;
  p.x = lon;
  p.y = lat;
  return p;
}

TEST(PositionShare, TheIdIsSentAsTheShiftJisBytesPercentEncoded) {
  const std::pair<std::u16string, std::string> cases[] = {
      {u"山田 太郎", "%8E%52%93%63%20%91%BE%98%59"},
      {u"staff-01_a.b*", "staff-01_a.b*"},
      {u"a&b=c/d", "a%26b%3Dc%2Fd"},
      {u"", ""},
  };
  for (const auto& [id, encoded] : cases) EXPECT_EQ(GpsUrlEncode(id), encoded);
}

TEST(PositionShare, TheRequestCarriesTheIdAndTheRoundedPosition) {
  GatedServer server;
  server.Open();
  GpsPositionSharer sharer(server.Base());
  ASSERT_EQ(1, sharer.SharePosition(u"山田 太郎", At(139.7671234567, 35.0)));
  EXPECT_EQ(200, sharer.Wait());
  const std::string expected =
      "/share/Req.ashx?app=req&proc=location_data_sendto&fSave=1&fSaveLogs=0&id=%8E%52%93%63%20%91%BE%98%59"
      "&lon=139.76712346&lat=35&d=0&speed=0&altitude=0&accuracy=0";
  EXPECT_EQ(server.Targets(), std::vector<std::string>{expected});
}

TEST(PositionShare, APositionArrivingWhileARequestRunsIsNotSent) {
  GatedServer server;
  GpsPositionSharer sharer(server.Base());
  ASSERT_EQ(1, sharer.SharePosition(u"A", At(139.1, 35.1)));
  EXPECT_EQ(-1, sharer.SharePosition(u"A", At(139.2, 35.2)));
  server.Open();
  EXPECT_EQ(200, sharer.Wait());
  ASSERT_EQ(1, sharer.SharePosition(u"A", At(139.3, 35.3)));
  sharer.Wait();
  const std::vector<std::string> targets = server.Targets();
  ASSERT_EQ(2u, targets.size());
  EXPECT_NE(std::string::npos, targets[0].find("lon=139.1&lat=35.1"));
  EXPECT_NE(std::string::npos, targets[1].find("lon=139.3&lat=35.3"));
}

TEST(PositionShare, AnEmptyIdOrNoServerSendsNothingAndAFailureIsSilent) {
  GatedServer server;
  server.Open();
  GpsPositionSharer sharer(server.Base());
  EXPECT_EQ(0, sharer.SharePosition(u"", At(139, 35)));
  GpsPositionSharer noServer("");
  EXPECT_EQ(0, noServer.SharePosition(u"A", At(139, 35)));
  EXPECT_TRUE(server.Targets().empty());
  // Nothing listens on the port any more: the request ends with 0.
  int port = 0;
  {
    GatedServer gone;
    port = std::stoi(gone.Base().substr(17));
  }
  GpsPositionSharer unreachable("http://127.0.0.1:" + std::to_string(port) + "/");
  ASSERT_EQ(1, unreachable.SharePosition(u"A", At(139, 35)));
  EXPECT_EQ(0, unreachable.Wait());
  EXPECT_EQ(0, GpsSendPositionRequest("not a url"));
}

}  // namespace
