// Account-service recognition and validation addresses, the GSI elevation
// lookup against a loopback server, and the helpers of template tile URLs.
#include <gtest/gtest.h>

#include <cmath>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "foundation/qy_profile_values.h"
#include "platform/plat_message_target.h"
#include "platform/plat_utf8.h"
#include "tile_test_server.h"
#include "webmap/service_urls.h"
#include "webmap/template_web_tiles.h"

// Every expectation here reads the stored CJBK settings as the writes above it left them, so the
// order of the steps matters. Kind 1 is the AuthHost, 2 the AuthSecureHost, and 3 either another
// host of AuthDomain or a host listed in a numbered AuthUrl entry.
TEST(ServiceUrls, KindsAndValidationAddresses) {
  QyWriteProfileString(u"CJBK", u"AuthHost", u"tile.acct.example");
  QyWriteProfileString(u"CJBK", u"AuthSecureHost", u"secure.acct.example");
  QyWriteProfileString(u"CJBK", u"AuthDomain", u"acct.example");
  // AuthUrl1 is cleared to leave a gap before AuthUrl2, so maps.other.example is listed and yet
  // gives kind 0 until it is moved to AuthUrl1.
  QyWriteProfileString(u"CJBK", u"AuthUrl1", nullptr);
  QyWriteProfileString(u"CJBK", u"AuthUrl2", u"maps.other.example");
  EXPECT_EQ(1, AuthServiceKind(u"https://tile.acct.example/x/{z}/{x}/{y}.png"));
  EXPECT_EQ(2, AuthServiceKind(u"https://secure.acct.example/x"));
  EXPECT_EQ(3, AuthServiceKind(u"https://tile2.acct.example/x"));
  // The search of the settings stops at the first empty key.
  EXPECT_EQ(0, AuthServiceKind(u"https://maps.other.example/x"));
  QyWriteProfileString(u"CJBK", u"AuthUrl1", u"maps.other.example");
  EXPECT_EQ(3, AuthServiceKind(u"https://maps.other.example/x"));
  // Only the scheme and host of the tile address survive: the path /x or /a/b is replaced by
  // /auth/Validate/, the user and the key.
  EXPECT_EQ(u"https://secure.acct.example/auth/Validate/u/k/", AuthValidateUrl(u"https://secure.acct.example/x", u"u", u"k"));
  EXPECT_EQ(u"https://maps.other.example/auth/Validate/u/k/", AuthValidateUrl(u"https://maps.other.example/a/b", u"u", u"k"));
  EXPECT_EQ(u"", AuthValidateUrl(u"no address", u"u", u"k"));
  EXPECT_EQ(u"abc123", AuthKeyFromReply("{\"status\":\"ok\",\"authorizeKey\":\"abc123\"}"));
  // A reply without authorizeKey gives an empty string, so callers can tell a refusal by
  // emptiness.
  EXPECT_EQ(u"", AuthKeyFromReply("{\"status\":\"ng\"}"));
  QyWriteProfileString(u"CJBK", u"AuthUrl1", nullptr);
  QyWriteProfileString(u"CJBK", u"AuthUrl2", nullptr);
}

// GsiElevationQuery takes its position from the shared GsiElevation() state and writes its answer
// there. It returns 1 for a height, 0 for no data and -1 for a failed lookup. The cases build on
// each other through that state.
TEST(ServiceUrls, ElevationLookup) {
  TileTestServer server;
  // The server matches the whole path as text, so the order of the parameters and the six decimals
  // are part of the check: 139.7671 must be sent as 139.767100.
  const std::string at = "/dem?lon=139.767100&lat=35.681200&outtype=JSON";
  // The escapes are the UTF-8 bytes of the full-width text that s.source must hold as UTF-16
  // below.
  server.Put(at, "{\"elevation\":3.2,\"hsrc\":\"5m\xef\xbc\x88\xe3\x83\xac\xe3\x83\xbc\xe3\x82\xb6\xef\xbc\x89\"}");
  server.Put("/dem?lon=140.000000&lat=30.000000&outtype=JSON", "{\"elevation\":\"-----\",\"hsrc\":\"-----\"}");
  QyWriteProfileString(u"CJBK", u"UrlBaseH", (server.Base() + u"dem").c_str());
  GsiElevationState& s = GsiElevation();
  // Starting from a fresh state keeps an earlier query from counting as a repeat of this one.
  s = GsiElevationState();
  s.longitude = 139.7671;
  s.latitude = 35.6812;
  EXPECT_EQ(1, GsiElevationQuery());
  EXPECT_DOUBLE_EQ(3.2, s.answer);
  EXPECT_EQ(u"5m（レーザ）", s.source);
  // The same position again: the answer kept, no request.
  s.answer = 0;
  EXPECT_EQ(1, GsiElevationQuery());
  EXPECT_DOUBLE_EQ(3.2, s.answer);
  // One hit after two queries shows that the second 3.2 was remembered, not fetched; s.answer had
  // been zeroed, so it was also written back.
  EXPECT_EQ(1, server.Hits(at));
  // No data there: 0, the query still recorded.
  s.longitude = 140, s.latitude = 30;
  EXPECT_EQ(0, GsiElevationQuery());
  EXPECT_EQ(u"?lon=140.000000&lat=30.000000&outtype=JSON", s.lastQuery);
  EXPECT_EQ(0, s.answer);
  // Asked again: still no data there, not found at sea level.
  EXPECT_EQ(0, GsiElevationQuery());
  EXPECT_EQ(0, s.answer);
  EXPECT_EQ(1, server.Hits("/dem?lon=140.000000&lat=30.000000&outtype=JSON"));
  // A status other than 200.
  server.Put("/dem?lon=143.000000&lat=30.000000&outtype=JSON", "{\"elevation\":5}");
  // The body stored for this path holds a valid height, so the -1 can only come from the status.
  server.Script("/dem?lon=143.000000&lat=30.000000&outtype=JSON", {500});
  s.longitude = 143;
  EXPECT_EQ(-1, GsiElevationQuery());
  s.longitude = 141;
  EXPECT_EQ(-1, GsiElevationQuery());  // 404
  // A successful reply with no elevation member is a failure, unlike the "-----" text, which means
  // no data and gives 0.
  server.Put("/dem?lon=142.000000&lat=30.000000&outtype=JSON", "{}");
  s.longitude = 142;
  EXPECT_EQ(-1, GsiElevationQuery());
  QyWriteProfileString(u"CJBK", u"UrlBaseH", nullptr);
}

namespace {

// A window that takes the answers posted to it, or refuses them (gone).
class AnswerWindow : public plat::MessageTarget {
 public:
  // Runs on the worker threads. Returning true means the window has taken ownership of the answer
  // behind lParam; the refusal returns before touching it, so the sender still has to free it.
  // Message and answer are stored under one lock, which keeps equal indexes in both lists
  // belonging to the same post.
  bool PostMessage(unsigned message, uintptr_t wParam, intptr_t lParam) override {
    std::lock_guard<std::mutex> hold(lock);
    if (gone) return false;
    messages.push_back(message);
    EXPECT_EQ(wParam, 0u);
    answers.emplace_back(reinterpret_cast<GsiElevationAnswer*>(lParam));
    arrived.notify_all();
    return true;
  }
  std::mutex lock;
  std::condition_variable arrived;
  bool gone = false;
  std::vector<unsigned> messages;
  std::vector<std::unique_ptr<GsiElevationAnswer>> answers;
};

}  // namespace

// Seven threads look up different positions at once and post to one window. Answers may arrive in
// any order, so each is checked against the position it carries, not against its index.
TEST(ServiceUrls, TheElevationThreadPostsItsOwnAnswerToTheWindow) {
  TileTestServer server;
  server.SetFallback([](const std::string& path) {
    // Heights by longitude: lon=139.1 gives 1.1 m and so on; lat=0 no data.
    if (path.find("lat=0.000000") != std::string::npos) return std::string("{\"elevation\":\"-----\"}");
    // "lon=139." is eight characters long, so at + 8 is the first decimal: lon=139.300000 yields
    // "3" and a height of 3.1.
    const size_t at = path.find("lon=139.");
    return at == std::string::npos ? std::string() : "{\"elevation\":" + path.substr(at + 8, 1) + ".1}";
  });
  // The address must be set before the threads start, since they look it up while running.
  QyWriteProfileString(u"CJBK", u"UrlBaseH", (server.Base() + u"dem").c_str());
  AnswerWindow window;
  constexpr unsigned kAnswerMessage = 0x8000 + 42;
  std::vector<std::thread> workers;
  for (int i = 1; i <= 6; ++i) workers.emplace_back(GsiElevationThread, &window, kAnswerMessage, 139 + i / 10.0, 35.0);
  workers.emplace_back(GsiElevationThread, &window, kAnswerMessage, 139.9, 0.0);
  for (std::thread& t : workers) t.join();
  // All workers are joined, so the lists can be read without the lock. The thread without data
  // posts an answer too, which makes seven.
  ASSERT_EQ(window.answers.size(), 7u);
  for (size_t i = 0; i < window.answers.size(); ++i) {
    EXPECT_EQ(window.messages[i], kAnswerMessage);
    const GsiElevationAnswer& a = *window.answers[i];
    if (a.latitude == 0) {
      EXPECT_EQ(a.result, 0);
      EXPECT_EQ(a.elevation, 0);
      continue;
    }
    // For longitude 139.3 the difference times ten is about 3; rounding drops the floating-point
    // error and adding 0.1 gives the 3.1 the server sent. An answer mixed up between threads would
    // miss this.
    EXPECT_EQ(a.result, 1);
    // Each answer carries the position it was asked for, and its height.
    EXPECT_NEAR(a.elevation, std::round((a.longitude - 139) * 10) + 0.1, 1e-9) << a.longitude;
  }
  // A window that is gone: nothing posted, the answer freed.
  window.gone = true;
  std::thread late(GsiElevationThread, &window, kAnswerMessage, 139.5, 35.0);
  late.join();
  EXPECT_EQ(window.answers.size(), 7u);
  QyWriteProfileString(u"CJBK", u"UrlBaseH", nullptr);
}

TEST(TemplateTiles, UrlHelpers) {
  EXPECT_EQ(u"https://h/3/5/7.png", FillTileUrl(u"https://h/{z}/{x}/{y}.png", 3, 5, 7, u".png", 0, u""));
  // With no placeholders in the address, zoom, column, row and the given extension are appended as
  // a path.
  EXPECT_EQ(u"https://h/t/3/5/7.jpg", FillTileUrl(u"https://h/t/", 3, 5, 7, u".jpg", 0, u""));
  EXPECT_EQ(u"https://h/3/5/7.png?key=K", FillTileUrl(u"https://h/{z}/{x}/{y}.png", 3, 5, 7, u".png", 0, u"K"));
  // A key after a query already there joins with "&".
  EXPECT_EQ(u"https://h/t.php?x=5&y=7&z=3&key=K",
            FillTileUrl(u"https://h/t.php?x={x}&y={y}&z={z}", 3, 5, 7, u".png", 0, u"K"));
  // With the sixth argument 1 the key is left out, even though one is passed.
  EXPECT_EQ(u"/tiles/3/5/7.png", FillTileUrl(u"/tiles/", 3, 5, 7, u".png", 1, u"K"));
  std::u16string text = u"a{x}b{x}";
  // One call replaces only the first occurrence, in place, and returns 1; a token that is absent
  // gives 0.
  EXPECT_EQ(1, ReplaceUrlToken(text, u"{x}", 12));
  EXPECT_EQ(u"a12b{x}", text);
  EXPECT_EQ(0, ReplaceUrlToken(text, u"{y}", 1));
  std::u16string ext = u".png";
  EXPECT_EQ(1, TileUrlExtension(u"https://h/{z}/{x}/{y}.jpg", ext));
  EXPECT_EQ(u".jpg", ext);
  ext = u".png";
  // A template without an image extension still succeeds and leaves the caller's default in ext,
  // so ext has to be set before the call.
  EXPECT_EQ(1, TileUrlExtension(u"https://h/t.php?x={x}&y={y}&z={z}", ext));
  EXPECT_EQ(u".png", ext);
  EXPECT_EQ(1, TileUrlExtension(u"https://h/{z}/{x}/{y}.webp?ver=2", ext));
  EXPECT_EQ(u".webp", ext);
  // An address with neither placeholders nor an extension gives 0.
  EXPECT_EQ(0, TileUrlExtension(u"https://h/tiles", ext));
  std::u16string t1 = u"https://host/{z}/{x}/{y}.png";
  EXPECT_EQ(u"host/", WebTileCacheName(t1));
  // The argument is changed as well: a missing final slash is added to the address, while the name
  // returned is its last folder.
  std::u16string t2 = u"https://host/tiles";
  EXPECT_EQ(u"tiles", WebTileCacheName(t2));
  EXPECT_EQ(u"https://host/tiles/", t2);
  std::u16string t3 = u"/data/tiles/";
  EXPECT_EQ(u"tiles", WebTileCacheName(t3));
  std::u16string t4 = u"/data/{z}/{x}/{y}.png";
  EXPECT_EQ(40u, WebTileCacheName(t4).size());
}
