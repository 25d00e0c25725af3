#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "../support/first_word_lines.h"
#include "../support/run_command.h"
#include "net/orv_sock_server.h"
#include "platform/plat_utf8.h"

namespace {

// A layer of the test: numbered objects with flags, vertices and values.
struct FakeObject {
  std::uint32_t flags = 0;
  std::vector<OrvSockVertex> vertices;
  std::string values;
  bool operator==(const FakeObject& o) const {
    if (flags != o.flags || values != o.values || vertices.size() != o.vertices.size()) return false;
    for (std::size_t i = 0; i < vertices.size(); ++i)
      if (vertices[i].x != o.vertices[i].x || vertices[i].y != o.vertices[i].y || vertices[i].z != o.vertices[i].z)
        return false;
    return true;
  }
};

struct FakeState {
  using Objects = std::map<int, std::map<int, FakeObject>>;
  Objects objects;  // kind -> number -> object
  int saves = 0;
  bool modified = false;
  int nodePasses = 0;
};

class FakeLayer : public OrvSockLayer {
 public:
  explicit FakeLayer(FakeState* state) : s_(state) {}
  std::string BinaryForm() override { return "LAYER" + std::to_string(s_->objects[kSockArc].size()); }
  void RecordCounts(std::int32_t counts[4]) override {
    counts[0] = static_cast<std::int32_t>(s_->objects[kSockArc].size());
    counts[1] = 0;
    counts[2] = static_cast<std::int32_t>(s_->objects[kSockPolygon].size());
    counts[3] = static_cast<std::int32_t>(s_->objects[kSockPoint].size());
  }
  bool Exists(int kind, int number) override {
    return s_->objects.count(kind) && s_->objects[kind].count(number);
  }
  std::uint32_t RecordFlags(int kind, int number) override { return s_->objects[kind][number].flags; }
  void SetRecordFlags(int kind, int number, std::uint32_t flags) override { s_->objects[kind][number].flags = flags; }
  void UpdatePoint(int number, const OrvSockVertex& at) override { Change(kSockPoint, number).vertices = {at}; }
  void ReplaceArc(int arc, const std::vector<OrvSockVertex>& v, bool nodePass) override {
    Change(kSockArc, arc).vertices = v;
    s_->nodePasses += nodePass;
  }
  void MoveArc(int arc, double dx, double dy) override {
    for (auto& v : Change(kSockArc, arc).vertices) v.x += dx, v.y += dy;
  }
  int AddArc(const std::vector<OrvSockVertex>& v) override { return Add(kSockArc, v); }
  int AddPoint(const OrvSockVertex& at) override { return Add(kSockPoint, {at}); }
  int AddPolygon(int) override { return Add(kSockPolygon, {}); }
  bool Delete(int kind, int number) override {
    s_->modified = true;
    return s_->objects[kind].erase(number) > 0;
  }
  void ApplyValueSet(int kind, int number, const std::string& values) override {
    s_->objects[kind][number].values = values;
  }
  bool IsModified() override { return s_->modified; }
  int Save() override {
    ++s_->saves;
    s_->modified = false;
    return 1;
  }

 private:
  FakeObject& Change(int kind, int number) {
    s_->modified = true;
    return s_->objects[kind][number];
  }
  int Add(int kind, std::vector<OrvSockVertex> v) {
    auto& list = s_->objects[kind];
    const int number = list.empty() ? 1 : list.rbegin()->first + 1;
    Change(kind, number).vertices = std::move(v);
    return number;
  }
  FakeState* s_;
};

struct ServerFixture {
  FakeState state;
  OrvSockServer server;
  std::vector<std::string> logs;
  int notifications = 0;
  ServerFixture() {
    state.objects[kSockArc][1].vertices = {{0, 0, 0}, {1, 1, 0}};
    state.objects[kSockArc][2].vertices = {{5, 5, 0}};
    server.AddLayer(u"roads", u"/data/roads.orv");
    server.AddLayer(u"rivers", u"/data/rivers.orv");
    server.openLayer = [this](const std::u16string&, const std::u16string& path) -> std::unique_ptr<OrvSockLayer> {
      if (path != u"/data/roads.orv") return nullptr;
      return std::make_unique<FakeLayer>(&state);
    };
    server.onLogLine = [this](const std::u16string& line) { logs.push_back(plat::ToUtf8(line)); };
    server.onNotify = [this] { ++notifications; };
    server.listenPort = 0;
    server.clientTimeoutMs = 100;
    EXPECT_TRUE(server.Start());
  }
  // The connection threads write the log and the count: they end before
  // the members after the server go.
  ~ServerFixture() { server.Stop(); }
  std::string Python(const std::string& args) {
    // The client finds the server's login in its environment.
    return RunCommand("LAYER_SERVER_TOKEN=" + server.AccessToken() +
                      " /usr/bin/python3 '" VELUNOR_TEST_DATA_DIR "/sock_client.py' " + std::to_string(server.port()) +
                      " " + args);
  }
};

}  // namespace

TEST(OrvSockServer, EveryCommandFromPython) {
  ServerFixture f;
  const auto lines = FirstWordLines(f.Python("walk"));
  // Slots: result-or-offset, length, then the numbers.
  const std::map<std::string, std::string> expected = {
      {"NOP", "0 0 0 0 0 0 0 0"},
      {"GETINFO", "656 26 700 2 0 0 0 0"},
      {"NAMES", "roads|rivers"},
      {"GETLAYERINFO-unloaded", "0 0 0 0 0 0 0 0"},
      {"GETLAYERDATA", "656 6 1 0 0 0 0 0"},
      {"DATA", "LAYER2"},
      {"GETLAYERINFO", "656 32 1 0 2 0 0 0"},
      {"GETITEMSTATUS", "2 0 0 0 0 0 0 0"},
      {"LOCKITEM", "1 0 0 0 0 0 0 0"},
      {"LOCKITEM-again", "2 0 0 0 0 0 0 0"},
      {"GETITEMSTATUS-locked", "1 0 0 0 0 0 0 0"},
      {"UPDATEITEM", "1 0 0 0 0 0 0 0"},
      {"UPDATEITEM-unlocked", "2 0 0 0 0 0 0 0"},
      {"UNLOCKITEM", "1 0 0 0 0 0 0 0"},
      {"UNLOCKITEM-again", "2 0 0 0 0 0 0 0"},
      {"ADDITEM-point", "1 0 1 0 0 0 0 0"},
      {"ADDITEM-polygon", "1 0 1 3 0 0 0 0"},
      {"DELITEM-unlocked", "2 0 0 0 0 0 0 0"},
      {"LOCKITEM-point", "1 0 0 0 0 0 0 0"},
      {"DELITEM", "1 0 0 0 0 0 0 0"},
      {"SAVE", "1 0 0 0 0 0 0 0"},
      {"ABANDON", "1 0 0 0 0 0 0 0"},
      {"GETLAYERINFO-after", "0 0 0 0 0 0 0 0"},
      {"NOLAYER", "0 0 0 0 0 0 0 0"},
      {"UNKNOWN", "closed"},
      {"BADHEAD", "closed"},
  };
  for (const auto& [name, want] : expected) EXPECT_EQ(lines.count(name) ? lines.at(name) : "(missing)", want) << name;
  // The layer as the commands left it, read once the connection threads
  // that wrote it (and the log and notification counts) have ended.
  f.server.Stop();
  const FakeObject& arc = f.state.objects[kSockArc][1];
  ASSERT_EQ(arc.vertices.size(), 2u);
  EXPECT_EQ(arc.vertices[1].x, 3);
  EXPECT_EQ(arc.values, "attr=1");
  EXPECT_EQ(arc.flags & kSockLockFlag, 0u);
  EXPECT_EQ(f.state.nodePasses, 1);
  EXPECT_EQ(f.state.objects[kSockArc][2].vertices.size(), 1u);  // not locked: unchanged
  EXPECT_EQ(f.state.objects[kSockPoint].count(1), 0u);        // added, then deleted
  EXPECT_EQ(f.state.objects[kSockArc].count(3), 1u);          // the polygon's arc
  EXPECT_EQ(f.state.saves, 1);
  ASSERT_FALSE(f.logs.empty());
  EXPECT_NE(f.logs.front().find("py(walk) NOP"), std::string::npos) << f.logs.front();
  EXPECT_GT(f.notifications, 0);
}

TEST(OrvSockServer, FuzzedHeadsAndOffsetsLeaveTheLayerIntact) {
  ServerFixture f;
  // The walk loads the layer, edits it and abandons it; the fuzz then finds
  // it unloaded and loads it again as its messages ask.
  FirstWordLines(f.Python("walk"));
  // The layer is read under the server's layer lock, which its commands
  // hold while they change it.
  FakeState::Objects before;
  f.server.WithLayers([&](std::vector<OrvSockServer::Served>& layers) {
    EXPECT_FALSE(layers[0].layer);
    before = f.state.objects;
  });
  const auto lines = FirstWordLines(f.Python("fuzz 46 120"));
  ASSERT_EQ(lines.count("FUZZ"), 1u);
  // The objects the fuzz found are unchanged (well-formed additions may have
  // come), and the server still answers.
  f.server.WithLayers([&](std::vector<OrvSockServer::Served>&) {
    for (const auto& [kind, objects] : before)
      for (const auto& [number, object] : objects) {
        ASSERT_EQ(f.state.objects[kind].count(number), 1u) << kind << " " << number;
        EXPECT_TRUE(f.state.objects[kind][number] == object) << kind << " " << number;
      }
  });
  const auto again = FirstWordLines(f.Python("walk"));
  EXPECT_EQ(again.at("NOP"), "0 0 0 0 0 0 0 0");
  EXPECT_EQ(again.at("GETINFO"), "656 26 700 2 0 0 0 0");
}

TEST(OrvSockServer, PeerChecks) {
  struct Case {
    const char* address;
    int check;
    bool allowed;
  };
  for (const Case& c : std::vector<Case>{{"127.0.0.1", 2, true},   {"127.0.0.2", 2, false}, {"127.0.0.2", 1, false},
                                         {"10.1.2.3", 1, true},    {"172.16.0.1", 1, true}, {"172.32.0.1", 1, false},
                                         {"192.168.9.9", 1, true}, {"192.169.0.1", 1, false},
                                         {"8.8.8.8", 0, true},     {"10.1.2.3", 2, false}}) {
    in_addr address{};
    inet_pton(AF_INET, c.address, &address);
    EXPECT_EQ(CGenericServer::PeerAllowed(ntohl(address.s_addr), c.check), c.allowed) << c.address << " " << c.check;
  }
  // A real peer at 127.0.0.2 under check 1 is closed without a reply.
  OrvSockServer server;
  server.peerCheck = 1;
  ASSERT_TRUE(server.Start());
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in local{};
  local.sin_family = AF_INET;
  inet_pton(AF_INET, "127.0.0.2", &local.sin_addr);
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local), 0);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(static_cast<std::uint16_t>(server.port()));
  inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
  ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to), 0);
  std::string nop(kSockHeadSize, '\0');
  nop[0] = static_cast<char>(0x90);
  nop[1] = 0x02;
  nop[4] = static_cast<char>(0x90);
  nop[5] = 0x02;
  ::send(fd, nop.data(), nop.size(), MSG_NOSIGNAL);
  char buffer[16];
  EXPECT_LE(::recv(fd, buffer, sizeof buffer, 0), 0);
  ::close(fd);
}
