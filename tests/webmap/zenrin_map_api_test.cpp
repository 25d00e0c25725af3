// The street-map client against a loopback HTTPS server of a test authority:
// the login replies, the tile addresses, the disk and memory caches, the
// memory of missing tiles (the server counts the requests), the background
// downloads, the logout, the map designs and the switch that enables the
// shared client; hostile answers (too long, not a picture, cut) give no
// tile and no crash.
#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "../net/form_test_server.h"
#include "../support/replay_cases.h"
#include "../support/run_command.h"
#include "../support/test_scratch.h"
#include "crs/tile_arithmetic.h"
#include "foundation/qy_profile_values.h"
#include "foundation/qy_thread_pool.h"
#include "map_service_fixtures.h"
#include "platform/plat_gdi.h"
#include "platform/plat_tls_trust.h"
#include "render/paint/orv_paint.h"
#include "crs/view_transform.h"
#include "platform/plat_utf8.h"
#include "webmap/tile_download.h"
#include "webmap/zenrin_login_reply.h"
#include "webmap/zenrin_map_api.h"
#include "webmap/zenrin_map_layer.h"

namespace {

namespace fs = std::filesystem;

// The entry 0001/0008 is there as a decoy: its area code 99 must not reach the tile query. Only
// the entry 0007/0008 counts, so 13 and F9 are what kTileQuery carries.
const char kGranted[] =
    R"({"status":{"code":"10100000","text":"OK"},"result":{"aid":"A1","kid":"K1","items":{"func":[)"
    R"({"id":"0001","subid":"0008","areaCode":"99","funcInfo":"no"},)"
    R"({"id":"0007","subid":"0008","areaCode":"13","funcInfo":"F9"}]}}})";
// What tileQuery() must give after a login answered with kGranted: kid K1 becomes the key, aid A1
// the access, and areaCode and funcInfo of the 0007/0008 entry are joined by a comma.
const char kTileQuery[] = "zis_zips_authkey=K1&zis_authtype=aid&zis_aid=A1&zis_lmtinf=13,F9";

// Reads in binary mode so that the bytes compare equal to the served ones. A file that cannot be
// opened gives an empty string, not an error.
std::string FileBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The CRC-32 that PNG chunks use, worked bit by bit without a table: the register starts with all
// bits set and is inverted at the end.
uint32_t Crc32(const std::string& bytes) {
  uint32_t crc = 0xFFFFFFFFu;
  for (unsigned char b : bytes) {
    crc ^= b;
    // When the low bit is 1, 0u - 1u is a mask of all ones and the polynomial is applied; when it
    // is 0, the mask is 0 and the step is a plain shift.
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

// A real PNG whose header claims another size (its checksum made right).
std::string PngClaiming(uint32_t width, uint32_t height) {
  std::string png = MakePng(8, 8, 0x336699);
  // In a PNG the signature takes bytes 0 to 7, the header chunk's length 8 to 11 and its type 12
  // to 15, so width starts at 16 and height at 20. Both are big-endian: 60000 is written as 00 00
  // EA 60.
  for (int i = 0; i < 4; ++i) {
    png[16 + i] = static_cast<char>(width >> (24 - 8 * i));
    png[20 + i] = static_cast<char>(height >> (24 - 8 * i));
  }
  // The chunk's checksum covers its type and its 13 data bytes, 17 bytes from offset 12, and lies
  // right behind them at 29. It has to be computed after the new size is written, or a decoder
  // could refuse the picture for its checksum and the claimed size would go untested.
  const uint32_t crc = Crc32(png.substr(12, 17));
  for (int i = 0; i < 4; ++i) png[29 + i] = static_cast<char>(crc >> (24 - 8 * i));
  return png;
}

// The service: login, logout and tiles by "z/row/column", each counted.
class StreetMapService {
 public:
  // The certificate has to exist before the server is built with it, and the test authority is
  // trusted before a client connects. The callback captures this object, so the object must stay
  // where it is while the server runs.
  explicit StreetMapService(TestScratch& scratch) {
    fs::create_directories(scratch.Path("ca"));
    made = MakeCaSignedCertificate(scratch.Path("ca"), &ca_, &cert_, &key_);
    previousCa_ = plat::SetTrustedCaFile(ca_);
    server_ = std::make_unique<FormTestServer>([this](const FormRequest& r) { return Answer(r); }, cert_, key_);
  }
  ~StreetMapService() {
    // The server goes first, because its callback uses the mutex and the tables of this object.
    // The authority trusted before is put back after that.
    server_.reset();
    plat::SetTrustedCaFile(previousCa_);
  }
  // "127.0.0.1:port"
  std::u16string Host() const {
    const std::u16string url = server_->Url("");
    return url.substr(8);
  }
  // Replies can be changed while the server is running: the setters and Answer take the same
  // mutex. A new reply holds for later requests until it is replaced.
  void SetLogin(FormReply reply) {
    std::lock_guard<std::mutex> hold(mutex_);
    login_ = std::move(reply);
  }
  void PutTile(int z, int row, int column, FormReply reply) {
    std::lock_guard<std::mutex> hold(mutex_);
    tiles_[Key(z, row, column)] = std::move(reply);
  }
  // The answer for tiles that were not put.
  void SetTileFallback(std::function<FormReply(int z, int row, int column)> make) {
    std::lock_guard<std::mutex> hold(mutex_);
    tileFallback_ = std::move(make);
  }
  std::vector<FormRequest> Requests() { return server_->Requests(); }
  int Count() { return server_->Count(); }
  // Counts the requests whose path starts with the prefix; each comparison adds 0 or 1. A prefix
  // that ends in a value also matches longer values: "aid=A1" would count "aid=A12" too.
  int CountOf(const std::string& prefix) {
    int n = 0;
    for (const FormRequest& r : server_->Requests()) n += r.path.rfind(prefix, 0) == 0;
    return n;
  }
  // Takes zoom, row, column, the reverse of FetchTile's column, row, zoom: FetchTile(7, 8, 5, 0)
  // is counted by TileRequests(5, 8, 7).
  int TileRequests(int z, int row, int column) {
    int n = 0;
    const std::string tail = "&tileMatrix=" + std::to_string(z) + "&tileRow=" + std::to_string(row) +
                             "&tileCol=" + std::to_string(column);
    // The three numbers end the address, so the end of the path is compared and column 1 does not
    // match a request for column 11. The length is tested first because the unsigned subtraction
    // would wrap on a shorter path, such as a logout.
    for (const FormRequest& r : server_->Requests())
      n += r.path.size() >= tail.size() && r.path.compare(r.path.size() - tail.size(), tail.size(), tail) == 0;
    return n;
  }
  // Whether the certificate could be made. SetUp checks it, because nothing else in these tests
  // can work without it.
  bool made = false;

 private:
  static std::string Key(int z, int row, int column) {
    return std::to_string(z) + "/" + std::to_string(row) + "/" + std::to_string(column);
  }
  // A tile that was put wins over the fallback, and without either the answer is 404. Any other
  // path also ends in 404, but the server still lists the request, so the tests can count it.
  FormReply Answer(const FormRequest& r) {
    std::lock_guard<std::mutex> hold(mutex_);
    if (r.path.rfind("/api/auth/login?", 0) == 0) return login_;
    if (r.path.rfind("/api/auth/logout?", 0) == 0) return FormReply{200, R"({"status":{"code":"10100000"}})"};
    if (r.path.rfind("/api/zips/general/wmts?", 0) == 0) {
      // The client's address writes tileMatrix, tileRow and tileCol, so these look-ups in capitals
      // rely on QueryOf to bridge the difference. A name that is absent makes at() throw.
      const auto q = QueryOf(r.path);
      const auto found = tiles_.find(q.at("TILEMATRIX") + "/" + q.at("TILEROW") + "/" + q.at("TILECOL"));
      if (found != tiles_.end()) return found->second;
      // The fallback runs with the mutex held, so it must not call SetLogin, PutTile or
      // SetTileFallback: the mutex is not recursive and the call would block.
      if (tileFallback_)
        return tileFallback_(std::stoi(q.at("TILEMATRIX")), std::stoi(q.at("TILEROW")), std::stoi(q.at("TILECOL")));
    }
    return FormReply{404, "no such tile"};
  }
  std::string ca_, cert_, key_, previousCa_;
  std::mutex mutex_;
  // Grants access unless a test sets another reply, so most tests can log in without preparing
  // anything.
  FormReply login_{200, kGranted};
  std::map<std::string, FormReply> tiles_;
  std::function<FormReply(int, int, int)> tileFallback_;
  std::unique_ptr<FormTestServer> server_;
};

// Points the client at the loopback service and at a scratch cache folder through profile values
// alone, so the tests run the same settings code as the program. The scratch folder is declared
// before the service, and therefore outlives it.
class ZenrinMapApi : public ::testing::Test {
 protected:
  // The download worker's waits are not waited in these tests.
  static void NoSleep(int, const std::atomic<int>*) {}
  static int NoJitter() { return 0; }
  void SetUp() override {
    previousSleep = SetTileRetrySleep(&NoSleep);
    previousJitter = SetTileRetryJitter(&NoJitter);
    // Made before the settings are written, because Host() needs the port of the running server.
    service = std::make_unique<StreetMapService>(scratch);
    // If this fails, the test body is skipped, but TearDown still runs and restores the hooks.
    ASSERT_TRUE(service->made);
    QyWriteProfileString(u"WMTS", u"CacheFoler", scratch.Wide("").c_str());
    // Both hosts get a slash at the end. The shared client accepts that, while it refuses a host
    // followed by a path.
    QyWriteProfileString(kZenrinSection, u"Domain", (service->Host() + u"/").c_str());
    QyWriteProfileString(kZenrinSection, u"Domain2", (service->Host() + u"/").c_str());
    // User, password and service id hold characters that cannot stand in a query as they are
    // (Japanese letters, spaces, "&" and "="), so each login in these tests also exercises the
    // encoding.
    QyWriteProfileString(kZenrinSection, u"User", u"測量 user");
    QyWriteProfileString(kZenrinSection, u"Passwd", u"p&ss=word");
    QyWriteProfileString(kZenrinSection, u"ServiceID", u"svc 1");
  }
  void TearDown() override {
    // Comes first because the end of a logged-in client sends a logout, which needs the service
    // and its settings still in place.
    ZenrinMapAPI::DeleteInstance();
    for (const char16_t* key : {u"Enable", u"Domain", u"Domain2", u"User", u"Passwd", u"ServiceID", u"CacheMB"})
      QyWriteProfileString(kZenrinSection, key, nullptr);
    QyWriteProfileString(u"WMTS", u"CacheFoler", nullptr);
    service.reset();
    SetTileRetrySleep(previousSleep);
    SetTileRetryJitter(previousJitter);
  }
  // The design here counts from 0, while SetDesign takes numbers from 1. After SetDesign(2),
  // FetchTile(5, 3, 4, 0) stores CacheFile(1, 4, 3, 5), which is OrvWmts/zm1/4/3/5.png.
  std::string CacheFile(int design, int z, int row, int column) {
    return scratch.Path("OrvWmts/zm" + std::to_string(design) + "/" + std::to_string(z) + "/" + std::to_string(row) +
                        "/" + std::to_string(column) + ".png");
  }
  TestScratch scratch;
  std::unique_ptr<StreetMapService> service;
  TileRetrySleep previousSleep = nullptr;
  TileRetryJitter previousJitter = nullptr;
};

TEST_F(ZenrinMapApi, TheLoginRepliesAsATable) {
  struct Case {
    const char* name;
    FormReply reply;
    int answer;
    // A "?" asks for some error text without fixing its wording; any other text must match
    // exactly.
    std::string error;  // a part of the last error ("" for none)
    // The access id expected in the logout request, empty when no logout may be sent. It is set
    // for some logins that answer 0, because a reply can hand out an id (A2, A3) and still give no
    // access to tiles.
    std::string aidAtLogout;
  };
  // Well-formed JSON with a good status code and an id of 2 MiB, so its length is the only reason
  // to refuse it.
  std::string huge = R"({"status":{"code":"10100000"},"result":{"aid":")" + std::string(2 << 20, 'a') + "\"}}";
  FormReply cut{200, kGranted};
  // The text itself is a full grant; the login may fail only because the announced end of the body
  // never arrives.
  cut.claimExtra = 100;
  const std::vector<Case> cases = {
      {"granted", {200, kGranted}, 1, "", "A1"},
      {"refused with its own text",
       {200, R"({"status":{"code":"10200001","text":"認証に失敗しました"},"result":{"aid":"A9","kid":"K9"}})"},
       0, "認証に失敗しました", ""},
      {"any other code", {200, R"({"status":{"code":"10100001","text":"期限切れ"}})"}, 0, "期限切れ", ""},
      {"no function entry 0007/0008",
       {200, R"({"status":{"code":"10100000"},"result":{"aid":"A2","kid":"K2","items":{"func":[)"
             R"({"id":"0007","subid":"0009","areaCode":"1","funcInfo":"2"}]}}})"},
       0, "", "A2"},
      {"no items at all", {200, R"({"result":{"aid":"A3","kid":"K3"}})"}, 0, "", "A3"},
      {"not JSON", {200, "<html>maintenance</html>"}, 0, "?", ""},
      {"a status other than 200", {500, kGranted}, 0, "?", ""},
      {"cut", cut, 0, "?", ""},
      {"too long", {200, huge}, 0, "?", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    service->SetLogin(c.reply);
    // The service's request list grows over all cases, so each case compares the count before and
    // after it.
    const int before = service->CountOf("/api/auth/logout");
    {
      // The inner block ends the client before the requests are read below, so that the logout
      // sent by its destructor is already among them.
      ZenrinMapAPI client;
      EXPECT_EQ(client.Login(), c.answer);
      EXPECT_EQ(client.loggedIn(), c.answer);
      const std::string error = plat::ToUtf8(client.lastError());
      if (c.error.empty()) EXPECT_EQ(error, "");
      else if (c.error == "?") EXPECT_FALSE(error.empty());
      else EXPECT_EQ(error, c.error);
      // The end of the password in its plain form must not show up in a message that users may
      // see.
      EXPECT_EQ(error.find("ss=word"), std::string::npos);
      EXPECT_EQ(plat::ToUtf8(client.tileQuery()), c.answer ? kTileQuery : "");
    }
    // The client's end logs out the access it was given, and only then.
    const std::vector<FormRequest> asked = service->Requests();
    EXPECT_EQ(service->CountOf("/api/auth/logout") - before, c.aidAtLogout.empty() ? 0 : 1);
    if (!c.aidAtLogout.empty()) EXPECT_EQ(asked.back().path, "/api/auth/logout?aid=" + c.aidAtLogout);
  }
  // The account values went percent-encoded (UTF-8), the password included.
  const FormRequest first = service->Requests().front();
  // Unencoded, the "&" in p&ss=word would end the password and start another parameter. As %26 and
  // %3D both signs stay part of the value.
  EXPECT_EQ(first.path,
            "/api/auth/login?user_id=%E6%B8%AC%E9%87%8F%20user&password=p%26ss%3Dword&service_id=svc%201&device_flag=1");
}

TEST_F(ZenrinMapApi, AScrambledPasswordIsSentAsTheAccountsPassword) {
  QyWriteProfileText(kZenrinSection, u"Passwd", u"ABCD secret", 1);
  // Makes sure the stored text really differs from the password; if it were stored plainly, the
  // rest of the test would prove nothing.
  ASSERT_NE(plat::ToUtf8(QyGetProfileString(kZenrinSection, u"Passwd", u"")), "ABCD secret");
  ZenrinMapAPI client;
  EXPECT_EQ(client.Login(), 1);
  // The "&" on both sides makes this a test of the whole value, not of a part of it.
  EXPECT_NE(service->Requests().front().path.find("&password=ABCD%20secret&"), std::string::npos);
}

TEST_F(ZenrinMapApi, ATilesAddressCacheFileAndRectangle) {
  const std::string png = MakePng(256, 256, 0x4080C0);
  service->PutTile(4, 3, 5, FormReply{200, png});
  ZenrinMapAPI client;
  ASSERT_EQ(client.Login(), 1);
  // Number 2 is design 1: the layer name in the expected address and the folder zm1 both follow
  // from it.
  client.SetDesign(2);
  const WmtsFetchResult got = client.FetchTile(5, 3, 4, 0);
  ASSERT_NE(got.image, nullptr);
  EXPECT_EQ(got.queued, 0);
  const std::string expected = std::string("/api/zips/general/wmts?") + kTileQuery +
                               "&service=WMTS&request=GetTile&version=1.0.0&layer=ZpcFaeMB&style=default"
                               "&format=image%2Fpng&tileMatrixSet=Z3857_3_21&tileMatrix=4&tileRow=3&tileCol=5";
  EXPECT_EQ(service->Requests().back().path, expected);
  // The cache file holds the served bytes.
  EXPECT_EQ(FileBytes(CacheFile(1, 4, 3, 5)), png);
  // The tile's rectangle in degrees: PROJ's inverse of the tile's corners in
  // Web Mercator metres.
  const double side = 2 * 20037508.342789244 / 16;
  // Zoom 4 has 16 tiles a side, each about 2504688.54 m wide. Column 5 starts at -20037508.34 + 5
  // x 2504688.54 = -7514065.63. Rows count from the north, so row 3 has its top at 20037508.34 - 3
  // x 2504688.54 = 12523442.71.
  const double x1 = -20037508.342789244 + 5 * side, y2 = 20037508.342789244 - 3 * side;
  char input[160];
  // The doubled backslash leaves \n for the shell's printf to turn into a line end, as cs2cs reads
  // one point per line. The "--" below keeps the leading minus of x1 from being taken as an
  // option.
  std::snprintf(input, sizeof input, "%.6f %.6f\\n%.6f %.6f", x1, y2 - side, x1 + side, y2);
  const std::string out = RunCommand("printf -- '" + std::string(input) +
                                     "\\n' | cs2cs -f %.9f EPSG:3857 EPSG:4326 2>/dev/null");
  double lat1 = 0, lon1 = 0, lat2 = 0, lon2 = 0;
  // EPSG:4326 gives latitude before longitude, hence the order of the variables; %*s skips the
  // height that cs2cs adds to each point.
  ASSERT_EQ(std::sscanf(out.c_str(), "%lf %lf %*s %lf %lf", &lat1, &lon1, &lat2, &lon2), 4) << out;
  EXPECT_NEAR(got.image->rect.x1, lon1, 1e-8);
  EXPECT_NEAR(got.image->rect.y1, lat1, 1e-8);
  EXPECT_NEAR(got.image->rect.x2, lon2, 1e-8);
  EXPECT_NEAR(got.image->rect.y2, lat2, 1e-8);
  EXPECT_TRUE(got.image->crs->IsDegrees());
  // Asked again: from memory, the same image, no request.
  const int count = service->Count();
  EXPECT_EQ(client.FetchTile(5, 3, 4, 0).image, got.image);
  EXPECT_EQ(service->Count(), count);
  client.ReleaseImage(got.image);  // held by the cache: kept
  EXPECT_EQ(client.MemoryCacheSize(), 1u);
  // Another client reads the cache file, without a request; with option 1
  // it answers none for a tile that is only on disk.
  ZenrinMapAPI other;
  // This client never logs in: a tile already on disk needs no access. The design has to match,
  // because it is part of the cache path.
  other.SetDesign(2);
  // Getting nothing here must not mark the tile as failed, or the plain call that follows would
  // find no image either.
  EXPECT_EQ(other.FetchTile(5, 3, 4, kZenrinNoLoadCached).image, nullptr);
  const WmtsFetchResult fromDisk = other.FetchTile(5, 3, 4, 0);
  ASSERT_NE(fromDisk.image, nullptr);
  EXPECT_EQ(fromDisk.image->dib->biWidth, 256);
  EXPECT_EQ(service->Count(), count);
  // A negative column or row: nothing, no request.
  EXPECT_EQ(client.FetchTile(-1, 3, 4, 0).image, nullptr);
  EXPECT_EQ(client.FetchTile(5, -1, 4, 0).image, nullptr);
  EXPECT_EQ(service->Count(), count);
}

TEST_F(ZenrinMapApi, AMissingTileIsNotAskedAgainUntilTheClientEnds) {
  {
    ZenrinMapAPI client;
    ASSERT_EQ(client.Login(), 1);
    client.SetDesign(1);
    EXPECT_EQ(client.FetchTile(7, 8, 5, 0).image, nullptr);
    EXPECT_EQ(service->TileRequests(5, 8, 7), 1);
    EXPECT_FALSE(fs::exists(CacheFile(0, 5, 8, 7)));
    // The memory of missing tiles is keyed by the cache file's path, so it also tells designs
    // apart.
    EXPECT_TRUE(client.IsFailed(plat::FromUtf8(CacheFile(0, 5, 8, 7))));
    EXPECT_EQ(client.FetchTile(7, 8, 5, 0).image, nullptr);
    // The background call consults the same memory as the direct one: it queues nothing and sends
    // no request.
    const WmtsFetchResult queued = client.FetchTileAsync(7, 8, 5);
    EXPECT_EQ(queued.queued, 0);
    EXPECT_EQ(queued.image, nullptr);
    EXPECT_EQ(service->TileRequests(5, 8, 7), 1);
  }
  ZenrinMapAPI next;
  ASSERT_EQ(next.Login(), 1);
  next.SetDesign(1);
  EXPECT_EQ(next.FetchTile(7, 8, 5, 0).image, nullptr);
  // One request from each client: the memory of missing tiles belongs to a client and leaves no
  // trace on disk.
  EXPECT_EQ(service->TileRequests(5, 8, 7), 2);
}

TEST_F(ZenrinMapApi, TheMemoryLimitDeletesTheLeastRecentlyUsedTilesFirst) {
  QyWriteProfileInt(kZenrinSection, u"CacheMB", 1);
  // Tiles with a translucent colour decode to 32 bits: four fit in 1 MiB,
  // five do not.
  for (int column = 0; column < 8; ++column) service->PutTile(3, 1, column, FormReply{200, MakePng(250, 250, 0x102030 * (column + 1), 128)});
  ZenrinMapAPI client;
  ASSERT_EQ(client.Login(), 1);
  client.SetDesign(1);
  WebMapImage* first = client.FetchTile(0, 1, 3, 0).image;
  ASSERT_NE(first, nullptr);
  const int64_t size = first->DibByteSize();
  // At 4 bytes a pixel, a 250 x 250 tile takes about 250,000 bytes: four make about 1,000,000 and
  // five about 1,250,000, against a limit of 1,048,576. The counts below hold only while both
  // conditions do.
  ASSERT_GT(size * 5, 1048576) << size;
  ASSERT_LE(size * 4, 1048576) << size;
  for (int column = 1; column < 5; ++column) ASSERT_NE(client.FetchTile(column, 1, 3, 0).image, nullptr);
  // When column 4 was looked up, the four tiles held still fitted, so nothing was deleted, and
  // adding the new one took the cache over its limit.
  EXPECT_EQ(client.MemoryCacheSize(), 5u);  // trimmed before each new tile only
  // Tile 1 is used again: it becomes the newest.
  EXPECT_NE(client.FetchTile(1, 1, 3, 0).image, nullptr);
  // Two new tiles: each look-up that misses deletes the oldest until four
  // fit: tile 0, then tile 2.
  ASSERT_NE(client.FetchTile(5, 1, 3, 0).image, nullptr);
  // From oldest to newest the cache held 0 2 3 4 1 after tile 1 was used. Tile 5 pushes out 0 and
  // leaves 2 3 4 1 5; tile 6 pushes out 2 and leaves 3 4 1 5 6.
  ASSERT_NE(client.FetchTile(6, 1, 3, 0).image, nullptr);
  std::vector<int> inMemory;
  // The deleted tiles 0 and 2 are asked last, because a look-up that misses can trim the cache:
  // asked first, it could delete tile 3 before that was counted.
  for (int column : {3, 4, 1, 5, 6, 0, 2}) {
    // From memory only (the files stay on disk): a hit moves the tile to the
    // end, in the order the cache held them, so the order is kept.
    if (client.FetchTile(column, 1, 3, kZenrinNoLoadCached).image != nullptr) inMemory.push_back(column);
  }
  EXPECT_EQ(inMemory, (std::vector<int>{3, 4, 1, 5, 6}));
}

TEST_F(ZenrinMapApi, BackgroundDownloadsAreTakenWhenTheyFinish) {
  for (int column = 0; column < 4; ++column) service->PutTile(6, 9, column, FormReply{200, MakePng(256, 256, 0x00AA00)});
  // Arrives with status 200, so only decoding it can show that it is no tile.
  service->PutTile(6, 9, 4, FormReply{200, "GIF89a not a png at all"});
  // Column 5 is missing (404); column 6's body breaks off.
  FormReply cut{200, MakePng(256, 256, 0x00AA00)};
  cut.claimExtra = 100;
  service->PutTile(6, 9, 6, cut);
  ZenrinMapAPI client;
  ASSERT_EQ(client.Login(), 1);
  client.SetDesign(1);
  client.SetWorkers(3);
  EXPECT_EQ(client.workers(), 3);
  for (int column = 0; column < 7; ++column) {
    const WmtsFetchResult r = client.FetchTileAsync(column, 9, 6);
    EXPECT_EQ(r.queued, 1);
    EXPECT_EQ(r.image, nullptr);
  }
  EXPECT_EQ(client.PendingCount(), 7);
  std::vector<int> drawn, none;
  // Bounds the loop, so that a download that never finishes ends in failed expectations below and
  // not in a hanging test.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (client.PendingCount() > 0 && std::chrono::steady_clock::now() < until) {
    // Read before looking for a finished record. If a download finishes between a look that finds
    // none and the wait, the number has already moved on and the wait need not sleep through it.
    const auto seen = client.pool()->DoneGeneration();
    TileDownload record;
    int busy = 0;
    if (client.TakeFinished(&record, &busy)) {
      WebMapImage* image = client.FinishDownload(record);
      (image != nullptr ? drawn : none).push_back(record.tileX);
      client.ReleaseImage(image);
    } else if (busy < 1) {
      // Nothing was taken and no worker is busy, so no further result can come. If records are
      // still pending, the check of PendingCount() after the loop reports it.
      break;
    } else {
      client.pool()->WaitForDone(seen, 100);
    }
  }
  // The order of finishing depends on the workers, so the columns are sorted before they are
  // compared.
  std::sort(drawn.begin(), drawn.end());
  std::sort(none.begin(), none.end());
  EXPECT_EQ(drawn, (std::vector<int>{0, 1, 2, 3}));
  EXPECT_EQ(none, (std::vector<int>{4, 5, 6}));
  EXPECT_EQ(client.PendingCount(), 0);
  // Each image was released in the loop, yet the four good ones remain, because the memory cache
  // holds them.
  EXPECT_EQ(client.MemoryCacheSize(), 4u);
  EXPECT_TRUE(fs::exists(CacheFile(0, 6, 9, 0)));
  EXPECT_FALSE(fs::exists(CacheFile(0, 6, 9, 4)));
  EXPECT_FALSE(fs::exists(CacheFile(0, 6, 9, 5)));
  EXPECT_FALSE(fs::exists(CacheFile(0, 6, 9, 6)));
  // Every tile was asked once (a body that broke off is not retried), and
  // neither the missing tile nor the broken one is asked again.
  for (int column = 0; column < 7; ++column) EXPECT_EQ(service->TileRequests(6, 9, column), 1) << column;
  EXPECT_EQ(client.FetchTileAsync(5, 9, 6).queued, 0);
  EXPECT_EQ(client.FetchTileAsync(6, 9, 6).queued, 0);
  EXPECT_EQ(service->TileRequests(6, 9, 5), 1);
  EXPECT_EQ(service->TileRequests(6, 9, 6), 1);
  // The memory's tiles come at once.
  EXPECT_NE(client.FetchTileAsync(2, 9, 6).image, nullptr);
}

TEST_F(ZenrinMapApi, LogoutAsksOnceAndTheEndOfTheClientLogsOut) {
  {
    ZenrinMapAPI client;
    EXPECT_EQ(client.Logout(), 0);  // never logged in: no request
    EXPECT_EQ(service->Count(), 0);
    ASSERT_EQ(client.Login(), 1);
    EXPECT_EQ(client.Logout(), 1);
    EXPECT_EQ(client.loggedIn(), 0);
    EXPECT_EQ(client.tileQuery(), u"");
    EXPECT_EQ(service->CountOf("/api/auth/logout?aid=A1"), 1);
    // The first logout cleared the access, so this one answers 0 and sends nothing; the total of 2
    // at the end confirms it.
    EXPECT_EQ(client.Logout(), 0);
    // Logging in again after a logout works, and gives the end of the block an access to log out:
    // that is the second request counted below.
    ASSERT_EQ(client.Login(), 1);
  }
  EXPECT_EQ(service->CountOf("/api/auth/logout?aid=A1"), 2);
  EXPECT_EQ(service->Requests().back().path, "/api/auth/logout?aid=A1");
}

// The older client logs out through the CGI address at its end, and only
// when it is logged in.
TEST_F(ZenrinMapApi, TheOlderClientLogsOutThroughItsCgiAddressWhenLoggedIn) {
  struct Row {
    int loggedIn;
    int logouts;
  };
  // Only the value 1 counts as logged in; 2 sends no logout, just like 0.
  for (const Row row : {Row{1, 1}, Row{0, 0}, Row{2, 0}}) {
    SCOPED_TRACE(row.loggedIn);
    const int before = service->CountOf("/cgi/auth_logout.cgi?aid=C7");
    {
      // The fields are set by hand without a login. The service knows no /cgi/ path and answers
      // 404, which does not matter here: the request is counted, not its answer.
      ZenrinMapCGI client;
      client.aid = u"C7";
      client.loggedIn = row.loggedIn;
    }
    EXPECT_EQ(row.logouts, service->CountOf("/cgi/auth_logout.cgi?aid=C7") - before);
  }
}

TEST_F(ZenrinMapApi, SetDesignChoosesTheDesignsByNumber) {
  ZenrinMapAPI client;
  // Numbers 1 to 5 give designs 0 to 4; any other number, including 0 and negative ones, gives
  // design 4.
  const std::vector<std::pair<int, int>> table = {{1, 0}, {2, 1}, {3, 2}, {4, 3}, {5, 4}, {6, 4}, {9, 4}, {0, 4}, {-3, 4}};
  for (const auto& [number, design] : table) {
    client.SetDesign(number);
    EXPECT_EQ(client.design(), design) << number;
  }
  // A number outside the range leaves nothing behind: the next valid one takes effect as usual.
  client.SetDesign(1);
  EXPECT_EQ(client.design(), 0);
  const char16_t* layers[] = {u"hWeH6ZPY", u"ZpcFaeMB", u"w2nhkFRc", u"XDwDmdBN", u"etbwKXjB"};
  for (int number = 1; number <= 5; ++number) {
    client.SetDesign(number);
    EXPECT_NE(client.TileUrl(0, 0, 3).find(std::u16string(u"&layer=") + layers[number - 1] + u"&"), std::u16string::npos);
  }
  EXPECT_EQ(plat::ToUtf8(ZenrinDesignTitle(4)), "【WMTS用住宅地図モノクロデザイン(表札名なし)（ラスター描画）】");
  // The loop above ended with number 5, so design 4 is still set and the path lies under zm4.
  EXPECT_EQ(plat::ToUtf8(client.TileCachePath(5, 3, 4)), CacheFile(4, 4, 3, 5));
}

TEST_F(ZenrinMapApi, TheSharedClientExistsOnlyWhenEnabledWithTwoPlainHosts) {
  EXPECT_EQ(ZenrinMapAPI::Instance(), nullptr);  // "Enable" 0 by default
  QyWriteProfileInt(kZenrinSection, u"Enable", 1);
  ZenrinMapAPI* shared = ZenrinMapAPI::Instance();
  ASSERT_NE(shared, nullptr);
  EXPECT_EQ(ZenrinMapAPI::Instance(), shared);
  // Switching off hides the shared client at once, even though it already exists.
  QyWriteProfileInt(kZenrinSection, u"Enable", 0);
  EXPECT_EQ(ZenrinMapAPI::Instance(), nullptr);
  // Removes the client made above, so that the hosts below are judged when a new one would be
  // created.
  ZenrinMapAPI::DeleteInstance();
  QyWriteProfileInt(kZenrinSection, u"Enable", 1);
  // An empty host, one with a path, one with a user name and one with a query. "Domain" stays
  // valid throughout, so a single bad host is enough to refuse the client.
  for (const char16_t* host : {u"", u"127.0.0.1:1/evil", u"user@127.0.0.1", u"127.0.0.1?x=1"}) {
    QyWriteProfileString(kZenrinSection, u"Domain2", host);
    EXPECT_EQ(ZenrinMapAPI::Instance(), nullptr) << plat::ToUtf8(host);
  }
  // Creating and deleting the shared client sends nothing: it logs in only when asked, and without
  // a login there is no logout.
  EXPECT_EQ(service->Count(), 0);
}

TEST_F(ZenrinMapApi, HostileTileAnswersGiveNoTileAndLeaveNoFile) {
  FormReply cut{200, MakePng(256, 256, 0x123456)};
  cut.claimExtra = 5000;
  FormReply tooLong{200, std::string(17 << 20, 'x')};
  // The server error carries a perfect picture, so its status alone must rule it out. A picture of
  // 60000 x 60000 would take 14,400,000,000 bytes at 4 bytes a pixel, more than a 32-bit size can
  // hold.
  struct Case {
    const char* name;
    FormReply reply;
  } cases[] = {
      {"not a picture", {200, "<html>busy</html>"}},
      {"a cut answer", cut},
      {"a PNG claiming 60000 x 60000", {200, PngClaiming(60000, 60000)}},
      {"a PNG claiming 0 x 0", {200, PngClaiming(0, 0)}},
      {"longer than a tile may be", tooLong},
      {"a server error", {500, MakePng(256, 256, 0x123456)}},
      {"an empty answer", {200, ""}},
  };
  ZenrinMapAPI client;
  ASSERT_EQ(client.Login(), 1);
  client.SetDesign(1);
  // Each case gets a column of its own, so a failure remembered from one cannot hide the next.
  // After the loop this is also the number of cases.
  int column = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    service->PutTile(2, 1, column, c.reply);
    EXPECT_EQ(client.FetchTile(column, 1, 2, 0).image, nullptr);
    EXPECT_FALSE(fs::exists(CacheFile(0, 2, 1, column)));
    ++column;
  }
  // The same answers through the pool.
  ZenrinMapAPI pooled;
  // A second client is needed because the first does not ask again for tiles it remembers as
  // failed; this one must queue every case.
  ASSERT_EQ(pooled.Login(), 1);
  pooled.SetDesign(1);
  pooled.SetWorkers(4);
  for (int i = 0; i < column; ++i) EXPECT_EQ(pooled.FetchTileAsync(i, 1, 2).queued, 1);
  int taken = 0;
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (pooled.PendingCount() > 0 && std::chrono::steady_clock::now() < until) {
    const auto seen = pooled.pool()->DoneGeneration();
    TileDownload record;
    int busy = 0;
    if (pooled.TakeFinished(&record, &busy)) {
      ++taken;
      EXPECT_EQ(pooled.FinishDownload(record), nullptr) << record.tileX;
    } else if (busy < 1) {
      break;
    } else {
      pooled.pool()->WaitForDone(seen, 100);
    }
  }
  // Bad answers also come back as finished records, one for each queued tile; none is dropped on
  // the way.
  EXPECT_EQ(taken, column);
  for (int i = 0; i < column; ++i) EXPECT_FALSE(fs::exists(CacheFile(0, 2, 1, i))) << i;
}

// Inputs the login-reply fuzzer keeps read without a fault; the seeds grant
// access or refuse it as they say.
TEST(ZenrinLoginReply, ReplaysTheFuzzerCases) {
  const fs::path folder = fs::path(VELUNOR_TEST_DATA_DIR) / "login_reply_cases";
  const int files = ReplayCases(folder, [](const uint8_t* data, size_t size) {
    ZenrinLoginReply reply;
    const int read = ReadZenrinLoginReply(std::string_view(reinterpret_cast<const char*>(data), size), &reply);
    EXPECT_TRUE(read == 0 || read == 1);
  });
  // The three seeds named below are in the folder, so fewer files means that it was not found or
  // not read.
  EXPECT_GE(files, 3);
  ZenrinLoginReply reply;
  EXPECT_EQ(ReadZenrinLoginReply(FileBytes(folder / "seed-granted"), &reply), 1);
  EXPECT_TRUE(reply.tileAccess);
  EXPECT_EQ(ReadZenrinLoginReply(FileBytes(folder / "seed-refused"), &reply), 0);
  EXPECT_EQ(reply.error, u"refused");
  EXPECT_EQ(ReadZenrinLoginReply(FileBytes(folder / "seed-items-list"), &reply), 1);
  EXPECT_TRUE(reply.tileAccess);
}

TEST(ZenrinLoginReply, ValuesTooLongOrOfTheWrongKindAreLeftOut) {
  ZenrinLoginReply reply;
  // One character over the limit, the shortest value that must be left out.
  const std::string longAid(kZenrinMaxReplyValue + 1, 'a');
  // The kid is a number and not text, and items is a list where the service sends an object. The
  // bad values come out empty while the function entry inside the list is still found, so one bad
  // value does not spoil the rest.
  ASSERT_EQ(ReadZenrinLoginReply(R"({"result":{"aid":")" + longAid + R"(","kid":7,"items":[{"func":[)"
                                     R"({"id":"0007","subid":"0008","areaCode":"13","funcInfo":"F"}]}]}})",
                                 &reply),
            1);
  EXPECT_EQ(reply.aid, u"");
  EXPECT_EQ(reply.kid, u"");
  EXPECT_TRUE(reply.tileAccess);
  EXPECT_EQ(reply.areaCode, u"13");
  // The right code, but as a number: only text is accepted. The next reply is right too, up to the
  // words after its end, which make the whole of it invalid.
  EXPECT_EQ(ReadZenrinLoginReply(R"({"status":{"code":10100000}})", &reply), 0);
  EXPECT_EQ(ReadZenrinLoginReply(R"({"status":{"code":"10100000"}} trailing)", &reply), 0);
  EXPECT_FALSE(reply.error.empty());
  // Deep but properly closed nesting must be read without exhausting the stack. It holds no status
  // that could refuse it, so the answer is 1, as for the first reply here.
  EXPECT_EQ(ReadZenrinLoginReply(std::string(200, '[') + std::string(200, ']'), &reply), 1);
}

}  // namespace

namespace {

// The tiles of the stage-41 pass: green where (column + row) is even, blue
// where it is odd, except every third column, which brings something
// hostile (a page, a cut picture, a missing tile by turns).
uint32_t GoodColour(int column, int row) { return (column + row) % 2 == 0 ? 0x00A000u : 0x0000C0u; }
bool Hostile(int column) { return column % 3 == 0; }

}  // namespace

TEST_F(ZenrinMapApi, TheStage41PassDrawsEachServedTileOnItsRectangleAndNothingForHostileOnes) {
  service->SetTileFallback([](int, int row, int column) {
    if (Hostile(column)) {
      switch (row % 3) {
        case 0:
          return FormReply{200, "<html>busy</html>"};
        case 1: {
          // Red is used for no good tile and is not the background, so any part of the cut picture
          // that got drawn would show up in the pixel check.
          FormReply cut{200, MakePng(256, 256, 0xFF0000)};
          cut.claimExtra = 4000;
          return cut;
        }
        default:
          return FormReply{404, ""};
      }
    }
    return FormReply{200, MakePng(256, 256, GoodColour(column, row))};
  });
  constexpr int kWidth = 512, kHeight = 256;
  for (int workers : {1, 4}) {
    SCOPED_TRACE(workers);
    // A 512 x 256 view over Tokyo in degrees.
    HDC dc = PlatCreateSurfaceDC(kWidth, kHeight, 96);
    OrvPaint paint;
    paint.dc = dc;
    paint.dpi = paint.deviceDpi = 96;
    const double span = 0.03;
    // Moves the view 0.1 degrees east per worker: 139.80 for one, 140.10 for four. The views are
    // only 0.03 degrees wide, so the second pass cannot be served from tiles the first one left on
    // disk.
    paint.viewArea = QyRotRect{139.70 + workers * 0.1, 35.68, span, span * kHeight / kWidth, 0};
    paint.clientRect = QyDRect(0, 0, kWidth, kHeight);
    paint.drawRect = paint.clientRect;
    paint.viewTransform->SetMappingRotated(paint.viewArea, paint.clientRect, 0, 1);
    paint.savedViewTransform->CopyFrom(*paint.viewTransform);
    // The white ground is what a hostile tile must leave untouched.
    PatBlt(dc, 0, 0, kWidth, kHeight, WHITENESS);
    const TileLonLatRect box{paint.viewArea.cx - span / 2, paint.viewArea.cy - paint.viewArea.height / 2,
                             paint.viewArea.cx + span / 2, paint.viewArea.cy + paint.viewArea.height / 2};
    const int zoom = ChooseTileZoom(span, kWidth, 0x11700);
    ASSERT_GT(zoom, 0);
    double minX, minY, maxX, maxY;
    // The range comes back as doubles and both ends belong to it, hence the casts and the <= in
    // the loops.
    RectToTileRange(box, zoom, &minX, &minY, &maxX, &maxY);
    int good = 0, hostile = 0;
    for (int x = static_cast<int>(minX); x <= static_cast<int>(maxX); ++x)
      for (int y = static_cast<int>(minY); y <= static_cast<int>(maxY); ++y) (Hostile(x) ? hostile : good) += 1;
    // Both kinds have to be in view, or one half of the test would pass without checking anything.
    ASSERT_GT(good, 0);
    ASSERT_GT(hostile, 0);
    const int before = service->Count();
    ZenrinMapAPI client;
    EXPECT_EQ(DrawZenrinMapTiles(paint, client, box, 1, workers, _FPOINT(0, 0)), good);
    // Logged in first and out at the end.
    const std::vector<FormRequest> asked = service->Requests();
    // At least a login, one tile and a logout. The list also holds the earlier pass, so "before"
    // is the index of this pass's first request.
    ASSERT_GT(static_cast<int>(asked.size()), before + 2);
    EXPECT_EQ(asked[static_cast<size_t>(before)].path.rfind("/api/auth/login?", 0), 0u);
    EXPECT_EQ(asked.back().path, "/api/auth/logout?aid=A1");
    EXPECT_EQ(client.loggedIn(), 0);
    // Each tile's middle (where it lies in the view) shows its colour, or
    // stays white for a hostile one.
    std::vector<uint32_t> pixels;
    int w = 0, h = 0;
    ASSERT_TRUE(PlatDcReadPixels(dc, &pixels, &w, &h));
    int checked = 0;
    for (int x = static_cast<int>(minX); x <= static_cast<int>(maxX); ++x)
      for (int y = static_cast<int>(minY); y <= static_cast<int>(maxY); ++y) {
        TileLonLatRect r;
        TileToLonLatRect(x, y, zoom, &r);
        // The middle of a tile at the border may lie outside the view, so it is moved to the
        // nearest point just inside. If that point is outside the tile or within a tenth of its
        // size from an edge, the tile is skipped, as a neighbour's colour could show there.
        const double lon = std::clamp((r.x1 + r.x2) / 2, box.x1 + 1e-5, box.x2 - 1e-5);
        const double lat = std::clamp((r.y1 + r.y2) / 2, box.y1 + 1e-5, box.y2 - 1e-5);
        // Not on a tile's edge.
        if (lon - r.x1 < (r.x2 - r.x1) * 0.1 || r.x2 - lon < (r.x2 - r.x1) * 0.1) continue;
        if (lat - r.y1 < (r.y2 - r.y1) * 0.1 || r.y2 - lat < (r.y2 - r.y1) * 0.1) continue;
        _FPOINT device;
        paint.MapToDevice(_FPOINT(lon, lat), device);
        const int px = std::clamp(static_cast<int>(device.x), 0, w - 1), py = std::clamp(static_cast<int>(device.y), 0, h - 1);
        // Pixels are stored row by row; the mask drops the top byte, which is not part of the
        // colour.
        const uint32_t rgb = pixels[static_cast<size_t>(py) * w + px] & 0xFFFFFF;
        const uint32_t expected = Hostile(x) ? 0xFFFFFFu : GoodColour(x, y);
        // The device reads 0x00RRGGBB; the PNG colours were given as 0xRRGGBB.
        EXPECT_EQ(rgb, expected) << "tile " << x << "," << y;
        ++checked;
      }
    // Guards against a view in which nearly all tiles were skipped above and the colours were
    // hardly checked.
    EXPECT_GT(checked, 2);
    DeleteDC(dc);
  }
}
