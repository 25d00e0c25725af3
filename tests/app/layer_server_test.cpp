// The layer command server over the program's own layers: a layer file
// driven from Python on loopback through every editing command, then fuzzed,
// and read back from its file.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <sstream>
#include <string>

#include "app/orv_sock_layer_adapter.h"
#include "attrdb/orv_db.h"
#include "attrdb/orv_field_types.h"
#include "foundation/qy_mem_file.h"
#include "layers/orv_layer.h"
#include "layers/orv_layer_records.h"
#include "net/orv_sock_server.h"
#include "platform/plat_utf8.h"
#include "../support/first_word_lines.h"
#include "../support/run_command.h"
#include "../support/test_scratch.h"

namespace {

const std::string kClient = VELUNOR_SOURCE_DIR "/tests/data/net/sock_client.py";

// A layer of two arcs and two points whose point table has a name field.
void WriteLayer(const std::string& path) {
  OrvLayer layer;
  const _FPOINT a[] = {{0, 0, 0}, {10, 0, 0}};
  const _FPOINT b[] = {{10, 0, 0}, {10, 10, 0}};
  layer.AddArc(a, 2, 0, 0);
  layer.AddArc(b, 2, 0, 0);
  const _FPOINT p1(1, 1), p2(2, 2);
  layer.AddPoint(1, &p1, 0);
  layer.AddPoint(1, &p2, 0);
  OrvDb* points = layer.GetKindDb(kOrvKindPoint);
  points->AddFieldNamed(kOrvFieldString, u"name", 0, 16);
  points->SetCellParsed(0, 1, u"最初", 0);
  points->SetCellParsed(0, 2, u"second", 0);
  int code = 0;
  ASSERT_TRUE(layer.SaveFile(plat::FromUtf8(path), &code, nullptr)) << code;
}

// The value set that names point 1 "更新済み".
std::string ValueSetHex(const std::string& layerPath) {
  OrvLayer layer;
  int code = 0;
  EXPECT_TRUE(layer.OpenFile(plat::FromUtf8(layerPath), &code, nullptr));
  OrvDb* points = layer.GetKindDb(kOrvKindPoint);
  points->SetCellParsed(0, 1, u"更新済み", 0);
  const std::vector<int> fields = {0};
  std::uint8_t* set = points->MakeValueSet(1, &fields);
  std::int32_t total = 0;
  std::memcpy(&total, set + 4, 4);
  std::string hex;
  char two[3];
  for (std::int32_t i = 0; i < total; ++i) {
    std::snprintf(two, sizeof two, "%02x", set[i]);
    hex += two;
  }
  std::free(set);
  return hex;
}

// The layer code is the window thread's. The server's connections run it
// under the server's layer lock (the adapters here have no runner to hand
// it to a window thread), so the test opens layers under that lock too while
// connections may run, and on its own once the server has stopped.
struct LayerServer {
  TestScratch scratch;
  std::string path = scratch.Path("roads.orv");
  OrvSockServer server;
  LayerServer() {
    WriteLayer(path);
    server.AddLayer(u"roads", plat::FromUtf8(path));
    server.openLayer = [](const std::u16string&, const std::u16string& file) -> std::unique_ptr<OrvSockLayer> {
      return OrvSockLayerAdapter::OpenFile(file, nullptr);
    };
    server.clientTimeoutMs = 200;
    EXPECT_TRUE(server.Start());
  }
  std::string Python(const std::string& args) {
    // The client finds the server's login in its environment.
    return RunCommand("LAYER_SERVER_TOKEN=" + server.AccessToken() + " /usr/bin/python3 '" + kClient + "' " +
                      std::to_string(server.port()) + " " + args);
  }
};

}  // namespace

TEST(LayerServer, EditsALayerFileFromPythonAndSavesIt) {
  LayerServer f;
  const std::string data = f.scratch.Path("data.bin");
  OrvLayer original;
  int code = 0;
  bool opened = false;
  f.server.WithLayers([&](std::vector<OrvSockServer::Served>&) {
    opened = original.OpenFile(plat::FromUtf8(f.path), &code, nullptr);
  });
  ASSERT_TRUE(opened);
  const std::string nodes = std::to_string(original.GetCount(kOrvKindNode, 1));
  const auto lines = FirstWordLines(f.Python("edit " + ValueSetHex(f.path) + " '" + data + "'"));
  f.server.Stop();
  // Slots: result-or-offset, length, then the numbers.
  const std::map<std::string, std::string> expected = {
      {"GETLAYERINFO", "656 " + std::to_string(2 * (f.path.size() + 1)) + " 1 0 2 " + nodes + " 0 2"},
      {"UPDATEITEM-unlocked", "2 0 0 0 0 0 0 0"},
      {"LOCKITEM-point", "1 0 0 0 0 0 0 0"},
      {"UPDATEITEM-point", "1 0 0 0 0 0 0 0"},
      {"UNLOCKITEM-point", "1 0 0 0 0 0 0 0"},
      {"LOCKITEM-arc", "1 0 0 0 0 0 0 0"},
      {"UPDATEITEM-arc", "1 0 0 0 0 0 0 0"},
      {"UPDATEITEM-move", "1 0 0 0 0 0 0 0"},
      {"ADDITEM-point", "1 0 3 0 0 0 0 0"},
      {"ADDITEM-arc", "1 0 3 0 0 0 0 0"},
      {"LOCKITEM-point2", "1 0 0 0 0 0 0 0"},
      {"DELITEM-point2", "1 0 0 0 0 0 0 0"},
      {"SAVE", "1 0 0 0 0 0 0 0"},
      {"ABANDON", "1 0 0 0 0 0 0 0"},
  };
  for (const auto& [name, want] : expected) EXPECT_EQ(lines.count(name) ? lines.at(name) : "(missing)", want) << name;

  // The data sent is the layer's binary form as it stood.
  const std::string sent = TestScratch::ReadFile(data);
  ASSERT_FALSE(sent.empty());
  OrvLayer fromWire;
  QyMemFile wire(reinterpret_cast<std::uint8_t*>(const_cast<char*>(sent.data())), sent.size(), 0, false);
  ASSERT_TRUE(fromWire.LoadBinary(&wire, &code, nullptr)) << code;
  EXPECT_EQ(fromWire.GetCount(kOrvKindArc, 0), 2);
  EXPECT_EQ(fromWire.GetCount(kOrvKindPoint, 0), 2);
  EXPECT_EQ(fromWire.GetKindDb(kOrvKindPoint)->CellText(0, 1), u"最初");

  // The file, read again with its numbers as saved, holds every change.
  OrvLayer saved;
  saved.SetPackOnLoad(0);
  ASSERT_TRUE(saved.OpenFile(plat::FromUtf8(f.path), &code, nullptr)) << code;
  // A packing open drops the deleted point: the third takes its number.
  {
    OrvLayer packed;
    ASSERT_TRUE(packed.OpenFile(plat::FromUtf8(f.path), &code, nullptr)) << code;
    ASSERT_NE(packed.GetPoint(2, 0), nullptr);
    EXPECT_EQ(packed.GetPoint(2, 0)->P[0], 7);
    EXPECT_EQ(packed.GetKindDb(kOrvKindPoint)->CellText(0, 2), u"更新済み");
  }
  const OrvPointRecord* p1 = saved.GetPoint(1, 0);
  ASSERT_NE(p1, nullptr);
  EXPECT_EQ(p1->P[0], 10);
  EXPECT_EQ(p1->P[1], 20);
  EXPECT_EQ(p1->P[2], 30);
  EXPECT_EQ(p1->Flag & kSockLockFlag, 0u);
  EXPECT_EQ(saved.GetKindDb(kOrvKindPoint)->CellText(0, 1), u"更新済み");
  EXPECT_EQ(saved.GetPoint(2, 0), nullptr);  // deleted
  const OrvPointRecord* p3 = saved.GetPoint(3, 0);
  ASSERT_NE(p3, nullptr);
  EXPECT_EQ(p3->P[0], 7);
  EXPECT_EQ(saved.GetKindDb(kOrvKindPoint)->CellText(0, 3), u"更新済み");
  std::vector<_FPOINT> arc;
  ASSERT_TRUE(saved.GetArcVertices(1, arc));
  ASSERT_EQ(arc.size(), 3u);
  EXPECT_EQ(arc[1].x, 55);  // replaced, then moved by (5, -5)
  EXPECT_EQ(arc[2].y, 45);
  const OrvArcRecord* record = saved.GetArc(1, 0);
  EXPECT_EQ(record->Bounds[0], 5);
  EXPECT_EQ(record->Bounds[3], 45);
  EXPECT_EQ(record->Flag & kSockLockFlag, kSockLockFlag);  // still locked when saved
  ASSERT_TRUE(saved.GetArcVertices(3, arc));
  EXPECT_EQ(arc.back().y, 130);
}

// A moved arc takes its curve along, stamped as new as the arc, so that the
// curve still counts when the layer is opened again; a curve the arc had
// already outgrown is not brought back to date by the move.
TEST(LayerServer, AMovedArcTakesItsCurveAlong) {
  LayerServer f;
  // Both arcs and their circles as made a while ago.
  const std::int64_t made = 1700000000;
  int code = 0;
  bool saved = false;
  f.server.WithLayers([&](std::vector<OrvSockServer::Served>&) {
    OrvLayer layer;
    if (!layer.OpenFile(plat::FromUtf8(f.path), &code, nullptr)) return;
    const _FPOINT circle1[] = {{5, 0, 0}, {10, 0, 0}};
    const _FPOINT circle2[] = {{10, 5, 0}, {10, 10, 0}};
    layer.StampRecord(kOrvKindArc, 1, made);
    layer.StampRecord(kOrvKindArc, 2, made);
    layer.GetColorMap()->Set(1, circle1, 2, kOrvCurveCircle, static_cast<std::uint32_t>(made));
    layer.GetColorMap()->Set(2, circle2, 2, kOrvCurveCircle, static_cast<std::uint32_t>(made));
    saved = layer.SaveFile(plat::FromUtf8(f.path), &code, nullptr) != 0;
  });
  ASSERT_TRUE(saved) << code;
  const auto lines = FirstWordLines(f.Python("movearcs roads 5 -5"));
  f.server.Stop();
  for (const char* name : {"UPDATEITEM-arc2", "UPDATEITEM-move1", "UPDATEITEM-move2", "SAVE"})
    EXPECT_EQ(lines.count(name) ? lines.at(name) : "(missing)", "1 0 0 0 0 0 0 0") << name;

  OrvLayer reopened;
  ASSERT_TRUE(reopened.OpenFile(plat::FromUtf8(f.path), &code, nullptr)) << code;
  const OrvArcRecord* arc = reopened.GetArc(1, 0);
  ASSERT_NE(arc, nullptr);
  EXPECT_GT(arc->TM, made);
  const OrvArcCurve* curve = reopened.GetArcColorMap(1, 0);
  ASSERT_NE(curve, nullptr);
  EXPECT_EQ(curve->time, static_cast<std::uint32_t>(arc->TM));
  EXPECT_EQ(curve->kind, kOrvCurveCircle);
  ASSERT_EQ(curve->points.size(), 2u);
  const _FPOINT want[] = {{10, -5, 0}, {15, -5, 0}};
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(curve->points[i].x, want[i].x) << i;
    EXPECT_EQ(curve->points[i].y, want[i].y) << i;
  }
  std::vector<_FPOINT> vertices;
  ASSERT_TRUE(reopened.GetArcVertices(1, vertices));
  EXPECT_EQ(vertices.back().x, 15);
  // Arc 2 was reshaped before its move: its circle no longer describes it.
  vertices.clear();
  ASSERT_TRUE(reopened.GetArcVertices(2, vertices));
  ASSERT_EQ(vertices.size(), 3u);
  EXPECT_EQ(vertices[1].x, 15);
  EXPECT_EQ(reopened.GetColorMap()->Find(2), nullptr);
}

TEST(LayerServer, FuzzedMessagesLeaveARealLayerIntact) {
  LayerServer f;
  OrvLayer before;
  int code = 0;
  bool opened = false;
  f.server.WithLayers([&](std::vector<OrvSockServer::Served>&) {
    opened = before.OpenFile(plat::FromUtf8(f.path), &code, nullptr);
  });
  ASSERT_TRUE(opened);
  const auto lines = FirstWordLines(f.Python("fuzz 4646 150"));
  ASSERT_EQ(lines.count("FUZZ"), 1u);
  // Whatever the fuzz added, the objects of the file are unchanged and the
  // server still answers.
  const auto unchanged = [&](OrvLayer* layer) {
    for (int n = 1; n <= 2; ++n) {
      std::vector<_FPOINT> was, now;
      ASSERT_TRUE(before.GetArcVertices(n, was));
      ASSERT_TRUE(layer->GetArcVertices(n, now)) << n;
      ASSERT_EQ(was.size(), now.size()) << n;
      for (std::size_t i = 0; i < was.size(); ++i) EXPECT_TRUE(was[i].x == now[i].x && was[i].y == now[i].y) << n;
      ASSERT_NE(layer->GetPoint(n, 0), nullptr) << n;
      EXPECT_EQ(layer->GetPoint(n, 0)->P[0], before.GetPoint(n, 0)->P[0]) << n;
      EXPECT_EQ(layer->GetKindDb(kOrvKindPoint)->CellText(0, n), before.GetKindDb(kOrvKindPoint)->CellText(0, n));
    }
  };
  f.server.WithLayers([&](std::vector<OrvSockServer::Served>& layers) {
    ASSERT_EQ(layers.size(), 1u);
    // The layer may have been released by a fuzzed ABANDON.
    if (auto* adapter = dynamic_cast<OrvSockLayerAdapter*>(layers[0].layer.get())) unchanged(adapter->Layer());
    // What a fuzzed SAVE wrote still opens with the same objects.
    OrvLayer after;
    ASSERT_TRUE(after.OpenFile(plat::FromUtf8(f.path), &code, nullptr));
    unchanged(&after);
  });
  const auto again = FirstWordLines(f.Python("walk"));
  EXPECT_EQ(again.at("NOP"), "0 0 0 0 0 0 0 0");
}
