// The position sharing sender against a server of the test's own on
// 127.0.0.1: the request path with the encoded id and the positions' texts,
// one request at a time, nothing for an empty id.
#include "gps/gps_position_share.h"

#include <gtest/gtest.h>

#include <vector>

#include "foundation/qy_point.h"
#include "gated_http_server.h"
#include "refused_threads.h"

namespace {

_FPOINT At(double lon, double lat) {
  _FPOINT p;
  p.x = lon;
  p.y = lat;
  return p;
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

// When no thread can be started for the request, the share answers 0, sends
// nothing and takes the next position as before.
TEST(PositionShare, NoThreadForTheRequestAnswersZero) {
  GatedServer server;
  server.Open();
  const int answer = RunWhereThreadsAreRefused([&] {
    GpsPositionSharer sharer(server.Base());
    const int first = sharer.SharePosition(u"A", At(139.1, 35.1));
    const int second = sharer.SharePosition(u"A", At(139.2, 35.2));
    return (first == 0 ? 1 : 0) + (second == 0 ? 2 : 0) + (sharer.Busy() ? 0 : 4);
  });
  if (answer == kThreadsNotRefused) GTEST_SKIP() << "the system started a thread all the same";
  EXPECT_EQ(answer, 1 + 2 + 4) << "1: first answered 0, 2: second answered 0, 4: not busy";
  EXPECT_TRUE(server.Targets().empty());
}

}  // namespace
