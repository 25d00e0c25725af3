// The readers of the older layer files, fed with files written byte by byte
// from the stored layouts (legacy_layer_writer.h) and read through the layer's
// own load.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "attrdb/orv_db.h"
#include "crs/coord_info.h"
#include "foundation/qy_mem_file.h"
#include "foundation/qy_progress.h"
#include "foundation/qy_ui_language.h"
#include "layers/orv_layer.h"
#include "layers/orv_layer_legacy.h"
#include "platform/plat_logfont.h"
#include "layer_file_target.h"
#include "layer_test_coords.h"
#include "legacy_layer_writer.h"

namespace layer_legacy_test {

using legacy_layer::Layer;
using legacy_layer::V3;

// The three stored layouts these tests write. Once read, a layer reports them as data versions
// 400, 500 and 600.
enum class Form { kLegacy, kV5, kV6 };

// The base is the place in the surrounding file where the bytes will stand, for layouts that store
// absolute offsets. The block writer takes none, so the base is dropped for kV6.
std::vector<uint8_t> Write(Form form, const Layer& l, size_t base = 0) {
  switch (form) {
    case Form::kLegacy: return legacy_layer::WriteLegacy(l, base);
    case Form::kV5: return legacy_layer::WriteV5(l, base);
    case Form::kV6: return legacy_layer::WriteV6(l);
  }
  return {};
}

// A plane-zone coordinate block whose view units are not the coordinates.
std::vector<uint8_t> PlaneBlock() {
  OrvLayer scratch;
  SetPlane(scratch, 9, 2, -12000.0, 3000.0, -4000.0, 9000.0);
  CoordBlock block = scratch.GetBlock();
  // This z pair differs on purpose from the 10.0 and 0.01 that SampleLayer sets as the layer's
  // own. A reader that takes the pair from the wrong place gives other heights.
  block.CoordZOffset = 5.0;
  block.CoordZFactor = 0.5;
  scratch.SetBlock(block);
  scratch.Recompute();
  std::vector<uint8_t> bytes(kCoordBlockSize);
  std::memcpy(bytes.data(), &scratch.GetBlock(), kCoordBlockSize);
  return bytes;
}

// A square of two arcs between two nodes, one polygon inside the universe,
// a node of State 0 that names an arc it must not take, two points, a
// normal point and a union of both points.
Layer SampleLayer() {
  // Every value is chosen to be told apart from its neighbours, such as the times 11, 12, 13, 21,
  // 22 and 31, so that a field read from the wrong place shows up in ExpectSample.
  Layer l;
  l.title = u"旧い道路";
  l.path = u"C:\\旧データ\\road.orl";
  l.memo = u"memo 一行";
  l.coord = PlaneBlock();
  l.zOffset = 10.0;
  l.zFactor = 0.01;
  l.polType = 1;
  l.polCPosType = 2;
  l.polFillLevel = 3;
  l.noTextAlign = 1;
  l.textInScreen = 1;
  l.noAttrInq = 1;
  // Records are numbered from 1 and slot 0 is a filler, so four slots make three nodes. The arcs,
  // points, normal points and unions below are counted in the same way.
  l.nodes.resize(4);
  // The sign in a node's arc list tells which end of the arc meets the node. Arc 1 starts at node
  // 1 and arc 2 ends there, hence 1 and -2; node 2 has the opposite signs.
  l.nodes[1] = {1, 1, 11, {1000, 1000, 50}, {1, -2}};
  l.nodes[2] = {1, 0, 12, {5000, 4000, 60}, {-1, 2}};
  // Arc 5 does not exist in this layer. The file loads only if the reader leaves the list of a
  // State 0 node alone.
  l.nodes[3] = {0, 0, 13, {7, 7, 7}, {5}};
  l.arcs.resize(3);
  l.arcs[1].n1 = 1, l.arcs[1].n2 = 2, l.arcs[1].ra = 1, l.arcs[1].la = 0, l.arcs[1].tm = 21;
  l.arcs[1].vertices = {{1000, 1000, 50}, {5000, 1000, 55}, {5000, 4000, 60}};
  l.arcs[1].box = {1000, 1000, 5000, 4000};
  l.arcs[1].cp = {3000, 1500, 1};
  l.arcs[2].n1 = 2, l.arcs[2].n2 = 1, l.arcs[2].ra = 1, l.arcs[2].la = 0, l.arcs[2].tm = 22;
  l.arcs[2].vertices = {{5000, 4000, 60}, {1000, 4000, 65}, {1000, 1000, 50}};
  l.arcs[2].box = {1000, 1000, 5000, 4000};
  l.arcs[2].cp = {3000, 3500, 0};  // presence 0: no label point
  l.polygons.resize(2);
  // Polygon 0 is the universe. It has state 0 as well, but unlike the idle node its child list has
  // to be read, because it holds the top-level polygons.
  l.polygons[0].state = 0;
  l.polygons[0].children = {1};
  l.polygons[1].boundary = {1, 2};
  l.polygons[1].box = {1000, 1000, 5000, 4000};
  l.polygons[1].cp = {2500, 2500, 1};
  l.polygons[1].tm = 31;
  l.points.resize(3);
  l.points[1] = {1, 1, 41, {2000, 2000, 70}};
  l.points[2] = {1, 0, 42, {4000, 3000, 80}};
  l.normalPoints.resize(2);
  l.normalPoints[1].coordType = 2;
  l.normalPoints[1].p = {1500, 2500, 90};
  l.normalPoints[1].r[0] = 0.5, l.normalPoints[1].r[1] = -0.25, l.normalPoints[1].r[2] = 1.0;
  l.normalPoints[1].w = 2.5;
  l.normalPoints[1].tm = 51;
  l.unions.resize(2);
  l.unions[1].tm = 77;
  l.unions[1].pilot = 2;
  // Each member is a kind followed by a number. The record read back holds the numbers 1 and 2
  // alone.
  l.unions[1].members = {{4, 1}, {4, 2}};
  // The texts stand in kind order: node, arc, polygon, point.
  l.renderTexts = {u"節点表示", u"ArcSet", u"", u"PointSet"};
  l.scale = {1, 0, 0, 0, 0x10, 0x27, 0, 0, 0xA0, 0x86, 0x01, 0};
  return l;
}

// The reference conversion: a coordinate reference with the block the
// reader is to end up with.
class Reference {
 public:
  // The layouts differ in where the z pair comes from. Version 5 takes the layer's own 10.0 and
  // 0.01, and so does the oldest layout when its z switch is on. Without the switch the oldest
  // uses offset 0 and factor 1, and a block file keeps the 5.0 and 0.5 of its coordinate block.
  Reference(const Layer& l, Form form) {
    CoordBlock block;
    std::memcpy(&block, l.coord.data(), kCoordBlockSize);
    if (form == Form::kV5 || (form == Form::kLegacy && l.zSwitch)) {
      block.CoordZOffset = l.zOffset;
      block.CoordZFactor = l.zFactor;
    } else if (form == Form::kLegacy) {
      block.CoordZOffset = 0;
      block.CoordZFactor = 1;
    }
    layer_.SetBlock(block);
    layer_.Recompute();
  }
  // The expected value goes through the layer's own conversion. The tests thus check that the
  // reader took the right numbers and the right block, not the arithmetic of the projection.
  _FPOINT Point(const V3& v) const {
    const int32_t in[3] = {v.x, v.y, v.z};
    _FPOINT out;
    layer_.ViewToCoordInt(in, out);
    return out;
  }

 private:
  OrvLayer layer_;
};

// EXPECT_DOUBLE_EQ allows a difference of a few units in the last place, which leaves room for the
// same conversion done in a slightly different order.
void ExpectPoint(const double* got, const _FPOINT& want, const char* what) {
  EXPECT_DOUBLE_EQ(got[0], want.x) << what;
  EXPECT_DOUBLE_EQ(got[1], want.y) << what;
  EXPECT_DOUBLE_EQ(got[2], want.z) << what;
}

// Returns the request to stop from its first report on, so a reader given it has to give up early.
class CancelAt : public QyProgress {
 public:
  int SetProgress(int64_t, int64_t) override { return 1; }
};

// The pack-on-load default is a global that other tests share. It is switched off for these tests,
// and the value found is put back afterwards.
class LayerLegacyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    savedPack_ = OrvLayerPackOnLoadDefault;
    OrvLayerPackOnLoadDefault = 0;
  }
  void TearDown() override { OrvLayerPackOnLoadDefault = savedPack_; }

  // Goes through LoadBinary, which has to tell the layout from the bytes. The default flags of -1
  // set every option bit, and at is where in the buffer the layer starts.
  static int Load(OrvLayer& layer, std::vector<uint8_t>& bytes, int* code, int flags = -1, size_t at = 0,
                  QyProgress* progress = nullptr) {
    QyMemFile file(bytes.data(), bytes.size(), 0, false);
    file.Seek(static_cast<int64_t>(at), CFile::begin);
    *code = 0;
    return layer.LoadBinary(&file, code, progress, flags);
  }

  // The form's own reader (the layer's load turns every failure of the
  // oldest reader into 1002).
  static int LoadDirect(Form form, OrvLayer& layer, std::vector<uint8_t>& bytes, int* code,
                        QyProgress* progress = nullptr) {
    // Here the caller names the reader, so the form has to match the bytes. The code that comes
    // back is the reader's own, before the layer's load can replace it.
    QyMemFile file(bytes.data(), bytes.size(), 0, false);
    *code = 0;
    switch (form) {
      case Form::kLegacy: return layer.ReadLegacy(&file, code, progress, -1);
      case Form::kV5: return layer.ReadLegacyV5(&file, code, progress, -1);
      case Form::kV6: return layer.ReadBlockV6(&file, code, progress, -1);
    }
    return 0;
  }

  // Every value of the sample the reader takes from the records and lists.
  static void ExpectSample(OrvLayer& layer, const Layer& l, Form form) {
    // The form decides both the z pair and which label points the layout carries. An ASSERT that
    // fails in here ends only this helper, and the calling test goes on.
    const Reference ref(l, form);
    EXPECT_EQ(layer.GetTitle(), l.title);
    // The filler slot 0 is not counted, but the idle node 3 is.
    ASSERT_EQ(layer.GetCount(kOrvKindNode, 1), 3);
    ASSERT_EQ(layer.GetCount(kOrvKindArc, 1), 2);
    ASSERT_EQ(layer.GetCount(kOrvKindPolygon, 1), 1);
    ASSERT_EQ(layer.GetCount(kOrvKindPoint, 1), 2);
    const OrvNodeRecord* node = layer.GetNode(1, 1);
    EXPECT_EQ(node->Valid, 1);
    EXPECT_EQ(node->Flag, 1u);
    EXPECT_EQ(node->TM, 11);
    ExpectPoint(node->P, ref.Point(l.nodes[1].p), "node 1");
    // The view units are not the coordinates: the conversion took place.
    EXPECT_NE(node->P[0], l.nodes[1].p.x);
    // The oldest layout without its z switch converts with offset 0 and factor 1, so its heights
    // stay as stored and cannot be expected to differ.
    if (form != Form::kLegacy || l.zSwitch) EXPECT_NE(node->P[2], l.nodes[1].p.z);
    // The list lengths are asserted, not just expected, because the following lines index into the
    // lists.
    ASSERT_EQ(node->ArcCount, 2);
    EXPECT_EQ(node->Arcs[0], 1);
    EXPECT_EQ(node->Arcs[1], -2);
    // State 0: keeps its number, takes nothing from the list area.
    const OrvNodeRecord* idle = layer.GetNode(3, 1);
    EXPECT_EQ(idle->Valid, 0);
    EXPECT_EQ(idle->ArcCount, 0);
    EXPECT_EQ(layer.GetNode(2, 1)->Arcs[0], -1);
    for (int n = 1; n <= 2; ++n) {
      const OrvArcRecord* arc = layer.GetArc(n, 1);
      const legacy_layer::Arc& want = l.arcs[static_cast<size_t>(n)];
      EXPECT_EQ(arc->N1, want.n1);
      EXPECT_EQ(arc->N2, want.n2);
      EXPECT_EQ(arc->RA, want.ra);
      EXPECT_EQ(arc->LA, want.la);
      EXPECT_EQ(arc->TM, want.tm);
      ASSERT_EQ(arc->PointCount, 3);
      // AP holds the vertices one after another as x, y, z, so vertex v begins at 3 * v: 0, 3 and
      // 6 for the three vertices.
      for (int v = 0; v < 3; ++v) ExpectPoint(arc->AP + 3 * v, ref.Point(want.vertices[static_cast<size_t>(v)]), "vertex");
      // The box is stored in view units as low x, low y, high x, high y. Its corners are converted
      // like points, with z set to 0 since Bounds has no height.
      const _FPOINT low = ref.Point({want.box[0], want.box[1], 0}), high = ref.Point({want.box[2], want.box[3], 0});
      EXPECT_DOUBLE_EQ(arc->Bounds[0], low.x);
      EXPECT_DOUBLE_EQ(arc->Bounds[1], low.y);
      EXPECT_DOUBLE_EQ(arc->Bounds[2], high.x);
      EXPECT_DOUBLE_EQ(arc->Bounds[3], high.y);
    }
    // The short arc records of the first two layouts carry no label point.
    if (form == Form::kV6)
      ExpectPoint(layer.GetArc(1, 1)->CP, ref.Point(l.arcs[1].cp), "arc label point");
    else
      ExpectPoint(layer.GetArc(1, 1)->CP, _FPOINT(0, 0, 0), "short arc label point");
    ExpectPoint(layer.GetArc(2, 1)->CP, _FPOINT(0, 0, 0), "label point of presence 0");
    const OrvPolygonRecord* universe = layer.GetPolygon(0, 1);
    EXPECT_EQ(universe->BoundaryCount, 0);
    ASSERT_EQ(universe->ChildCount, 1);
    EXPECT_EQ(universe->PCH[0], 1);
    const OrvPolygonRecord* polygon = layer.GetPolygon(1, 1);
    ASSERT_EQ(polygon->BoundaryCount, 2);
    EXPECT_EQ(polygon->PBA[0], 1);
    EXPECT_EQ(polygon->PBA[1], 2);
    EXPECT_EQ(polygon->TM, 31);
    if (form == Form::kLegacy)
      ExpectPoint(polygon->CP, _FPOINT(0, 0, 0), "short polygon label point");
    else
      ExpectPoint(polygon->CP, ref.Point(l.polygons[1].cp), "polygon label point");
    const OrvPointRecord* point = layer.GetPoint(2, 1);
    EXPECT_EQ(point->TM, 42);
    ExpectPoint(point->P, ref.Point(l.points[2].p), "point 2");
    const OrvNormalPointRecord* normal = layer.GetNormalPoint(1, 1);
    ASSERT_NE(normal, nullptr);
    EXPECT_EQ(normal->CoordType, 2);
    EXPECT_EQ(normal->TM, 51);
    ExpectPoint(normal->P, ref.Point(l.normalPoints[1].p), "normal point");
    EXPECT_EQ(normal->R[1], -0.25);
    EXPECT_EQ(normal->W, 2.5);
    ASSERT_EQ(layer.GetCount(kOrvKindPointUnion, 1), 1);
    // The union is reached through the kind of its members, points, and its own number.
    const OrvUnionRecord* onion = layer.GetAuxRecord(kOrvKindPoint, 1, 0);
    ASSERT_NE(onion, nullptr);
    ASSERT_EQ(onion->MemberCount, 2);
    EXPECT_EQ(onion->Members[0], 1);
    EXPECT_EQ(onion->Members[1], 2);
    EXPECT_EQ(onion->Pilot, 2);
    EXPECT_EQ(onion->TM, 77);
    EXPECT_EQ(layer.GetStoredCount(kOrvKindNode), 3);
    EXPECT_EQ(layer.GetStoredCount(kOrvKindArc), 2);
    EXPECT_EQ(layer.GetPolType(), 1);
    // Filling the records must not mark the layer as changed, or a layer just opened would count
    // as unsaved.
    EXPECT_FALSE(layer.IsModified());
  }

  int savedPack_ = 1;
};

// The same sample goes through every layout and packing, and has to come out with the same records
// apart from what the layout cannot store.
TEST_F(LayerLegacyTest, EachLayoutReadsTheSampleThroughTheLayersLoad) {
  struct Case {
    const char* what;
    Form form;
    bool packed;
    bool listArea;
    int generation;
    // Has a default so that only the row that turns the z pair on has to name it.
    bool zSwitch = false;
  } cases[] = {
      {"oldest, plain list area", Form::kLegacy, false, true, 400},
      {"oldest, packed list area", Form::kLegacy, true, true, 400},
      {"oldest, with its z pair", Form::kLegacy, false, true, 400, true},
      {"version 5, plain list area", Form::kV5, false, true, 500},
      {"version 5, packed list area", Form::kV5, true, true, 500},
      {"block file", Form::kV6, false, true, 600},
      {"block file without a list area", Form::kV6, false, false, 600},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Layer l = SampleLayer();
    l.packed = c.packed;
    l.listArea = c.listArea;
    l.zSwitch = c.zSwitch;
    std::vector<uint8_t> bytes = Write(c.form, l);
    OrvLayer layer;
    int code = -1;
    ASSERT_EQ(Load(layer, bytes, &code), 1) << code;
    EXPECT_EQ(code, 0);
    EXPECT_EQ(layer.GetDataVersion(), c.generation);
    ExpectSample(layer, l, c.form);
    EXPECT_EQ(layer.GetPathName(), l.path);
    EXPECT_EQ(layer.GetMemo(), l.memo);
    EXPECT_EQ(*layer.GetKindTitle(kOrvKindNode), u"節点表示");
    EXPECT_EQ(*layer.GetKindTitle(kOrvKindPoint), u"PointSet");
    uint8_t scale[ScaleDispControl::kSize];
    layer.GetScaleDispControl().StoreTo(scale);
    EXPECT_EQ(std::vector<uint8_t>(scale, scale + 12), l.scale);
    // The oldest layout is left out of the check on the label position type; the other two have to
    // give back the sample's 2.
    if (c.form != Form::kLegacy) {
      EXPECT_EQ(layer.GetPolCPosType(), 2);
      const double zFactor = layer.GetBlock().CoordZFactor;
      EXPECT_EQ(zFactor, c.form == Form::kV5 ? 0.01 : zFactor);
    }
  }
}

// Reading an older layout, saving and reading again must lose nothing. The saved file is in the
// current form and reports 700.
TEST_F(LayerLegacyTest, SavedAgainTheLayerReopensInTheCurrentForm) {
  Layer l = SampleLayer();
  std::vector<uint8_t> bytes = legacy_layer::WriteV5(l);
  OrvLayer layer;
  int code = 0;
  ASSERT_EQ(Load(layer, bytes, &code), 1);
  QyMemFile saved;
  ASSERT_EQ(layer.SaveBinary(&saved, &code, nullptr), 1);
  // Writing leaves the position at the end of the memory file, so it has to go back before the
  // load.
  saved.SeekToBegin();
  OrvLayer again;
  ASSERT_EQ(again.LoadBinary(&saved, &code, nullptr, -1), 1) << code;
  EXPECT_EQ(again.GetDataVersion(), 700);
  // The form stays kV5 although the file is now a current one. The coordinates were converted once
  // with the version 5 z pair, and the saved layer has to give those same values back.
  ExpectSample(again, l, Form::kV5);
}

// The version byte in the head, together with the layout, decides which reader takes a file and
// what generation it reports.
TEST_F(LayerLegacyTest, VersionByteDecidesBetweenTheTwoLegacyReaders) {
  Layer l = SampleLayer();
  std::vector<uint8_t> oldest = legacy_layer::WriteLegacy(l);
  OrvLayer a;
  int code = -1;
  QyMemFile file(oldest.data(), oldest.size(), 0, false);
  // The version 5 reader is handed the oldest layout and still succeeds. The reported 400 shows
  // that the file was read as the oldest form.
  ASSERT_EQ(a.ReadLegacyV5(&file, &code, nullptr, -1), 1) << code;
  EXPECT_EQ(a.GetDataVersion(), 400);
  // A version-5 layout whose head says version 4 is not a version-5 file,
  // and the oldest reader does not take its directory either.
  l.versionByte = 4;
  std::vector<uint8_t> mislabelled = legacy_layer::WriteV5(l);
  OrvLayer b;
  EXPECT_EQ(Load(b, mislabelled, &code), 0);
  EXPECT_EQ(code, 1002);
  l.versionByte = 6;
  std::vector<uint8_t> six = legacy_layer::WriteV5(l);
  OrvLayer c;
  // A version byte of 6 over a version 5 layout is accepted and reported as 500, so the byte does
  // not have to be exactly 5.
  ASSERT_EQ(Load(c, six, &code), 1);
  EXPECT_EQ(c.GetDataVersion(), 500);
}

// A layer can stand in the middle of another file. Its reader has to start at the current position
// and find its parts whether the stored offsets are relative or absolute.
TEST_F(LayerLegacyTest, LayoutsInsideAnotherFileCountFromTheirOwnPlaces) {
  // The length is odd and the filler is not zero. An offset counted from the wrong place lands on
  // other bytes and does not pass by chance.
  const std::vector<uint8_t> prefix(777, 0xEE);
  struct Case {
    const char* what;
    Form form;
    bool relocated;
  } cases[] = {{"oldest, absolute offsets", Form::kLegacy, true},
               {"version 5, relocated body", Form::kV5, true},
               {"version 5, absolute body offsets", Form::kV5, false},
               {"block file", Form::kV6, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Layer l = SampleLayer();
    l.relocated = c.relocated;
    std::vector<uint8_t> bytes = prefix;
    // The writer is told the length of the prefix, 777, so that absolute offsets point to where
    // the parts really stand in the joined buffer.
    legacy_fixture::Append(bytes, Write(c.form, l, prefix.size()));
    OrvLayer layer;
    int code = -1;
    QyMemFile file(bytes.data(), bytes.size(), 0, false);
    file.Seek(static_cast<int64_t>(prefix.size()), CFile::begin);
    // The block file goes through the layer's load, the first two layouts through the reader that
    // chooses between them. Both start at the position set above.
    if (c.form == Form::kV6)
      ASSERT_EQ(layer.LoadBinary(&file, &code, nullptr, -1), 1) << code;
    else
      ASSERT_EQ(layer.ReadLegacyAny(&file, &code, nullptr, -1), 1) << code;
    ExpectSample(layer, l, c.form);
    // The oldest layout ends at its stored end position.
    if (c.form == Form::kLegacy) EXPECT_EQ(file.GetPosition(), bytes.size());
  }
}

// With no option bit set the records are skipped, but titles, path, memo, settings and kind titles
// are still read.
TEST_F(LayerLegacyTest, OptionWordZeroLeavesTheRecordsAlone) {
  for (Form form : {Form::kLegacy, Form::kV5, Form::kV6}) {
    Layer l = SampleLayer();
    std::vector<uint8_t> bytes = Write(form, l);
    OrvLayer layer;
    int code = -1;
    ASSERT_EQ(Load(layer, bytes, &code, 0), 1) << code;
    EXPECT_EQ(layer.GetCount(kOrvKindNode, 1), 0);
    EXPECT_EQ(layer.GetCount(kOrvKindArc, 1), 0);
    EXPECT_EQ(layer.GetTitle(), l.title);
    EXPECT_EQ(layer.GetPathName(), l.path);
    EXPECT_EQ(layer.GetMemo(), l.memo);
    EXPECT_EQ(layer.GetPolType(), 1);
    // The stored count still tells how many arcs the file has, although none was loaded. A caller
    // can learn the size without reading the records.
    EXPECT_EQ(layer.GetStoredCount(kOrvKindArc), 2);
    EXPECT_EQ(*layer.GetKindTitle(kOrvKindArc), u"ArcSet");
    // Only the start of the block is compared. The first two layouts put their own z pair into the
    // block, so for them it cannot match as a whole.
    EXPECT_EQ(std::memcmp(&layer.GetBlock(), l.coord.data(), 100), 0);
  }
}

// Display records: five kind slots, front and back, 152 bytes each.
std::vector<uint8_t> LegacyDisplayArea() {
  // The area has room for six slots of 304 bytes, and the loops fill the first five and leave the
  // rest zero. The back record of slot 2, for example, starts at 2 * 304 + 152 = 760.
  std::vector<uint8_t> area(1824, 0);
  for (int slot = 0; slot < 5; ++slot)
    for (int side = 0; side < 2; ++side) {
      const size_t at = static_cast<size_t>(slot * 304 + side * 152);
      area[at] = static_cast<uint8_t>(slot + 1);
      // The value tells both slot and side, so swapped sides are noticed: slot 3 gives 30 for the
      // front and 31 for the back.
      area[at + 8] = static_cast<uint8_t>(10 * slot + side);
      area[at + 16] = 1;      // Horzontal
      area[at + 17] = 1;      // SizeFix
      area[at + 19] = 1;      // NoMark
      area[at + 20] = 0x5A;
      // A 60-byte LOGFONTA starts at 24. That puts the weight at 24 + 16 = 40, the face name at 24
      // + 28 = 52 and the next field, the colour, at 24 + 60 = 84.
      legacy_fixture::PutI32(area, at + 24, -16);  // lfHeight
      legacy_fixture::PutI32(area, at + 40, 700);  // lfWeight
      // The stored font has a byte face name of 32 places, so the text goes in as Shift-JIS. It
      // takes 13 bytes, and the zeros after it end the string.
      const std::string face = legacy_fixture::Sjis(u"ＭＳ ゴシック");
      std::memcpy(&area[at + 24 + 28], face.data(), face.size());
      legacy_fixture::PutI32(area, at + 84, 0x00FF8000 + slot);
    }
  return area;
}

// The first two layouts share the display records but store their attribute tables in different
// forms, so each gets its own table writer.
TEST_F(LayerLegacyTest, DisplayRecordsAndTablesOfTheFirstTwoLayouts) {
  for (Form form : {Form::kLegacy, Form::kV5}) {
    SCOPED_TRACE(form == Form::kLegacy ? "oldest" : "version 5");
    Layer l = SampleLayer();
    l.disp = LegacyDisplayArea();
    l.keepTitle[1] = 1;
    if (form == Form::kLegacy) {
      // The old table form needs to know where in the file it will stand, so the layer writer
      // hands the place to the function. The version 5 body below ignores it.
      l.tables[1] = [](size_t at) {
        legacy_fixture::Version4 v;
        v.fields = {{u"幅員", 1, 16}};
        v.recordCount = 2;
        // A column has one value more than there are records, because slot 0 is a filler. Records
        // 1 and 2 hold 6 and 12, and the cell check below reads record 2.
        v.values = legacy_fixture::PlainColumn<int32_t>({0, 6, 12});
        v.title = u"道路属性";
        return v.Bytes(at);
      };
    } else {
      l.tables[1] = [](size_t) {
        legacy_fixture::Body b;
        b.title = u"道路属性";
        b.fields = {{u"幅員", 1, 16}};
        b.recordCount = 2;
        b.columns.push_back(legacy_fixture::PlainColumn<int32_t>({0, 6, 12}));
        return b.Bytes();
      };
    }
    std::vector<uint8_t> bytes = Write(form, l);
    OrvLayer layer;
    int code = -1;
    ASSERT_EQ(Load(layer, bytes, &code), 1) << code;
    OrvDb* table = layer.GetKindDb(kOrvKindArc);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->GetTitle(), u"道路属性");
    EXPECT_EQ(table->GetCellInt(0, 2, 1), 12);
    EXPECT_EQ(layer.GetTitleFixed(1), 1);
    // A table filled by the reader must not count as edited.
    EXPECT_FALSE(table->IsModified());
    for (int slot = 0; slot < 5; ++slot)
      for (int side = 0; side < 2; ++side) {
        // The layer keeps the records in one row, front before back for each slot. The back of
        // slot 3 is therefore number 7.
        const LayerDisp& disp = layer.GetDispRecords()[2 * slot + side];
        EXPECT_EQ(disp.LDShape[0], slot + 1);
        EXPECT_EQ(disp.LDAttrib[0], 10 * slot + side);
        EXPECT_EQ(disp.Horzontal, 1);
        EXPECT_EQ(disp.SizeFix, 1);
        EXPECT_EQ(disp.NoMark, 1);
        EXPECT_EQ(disp.LDExtra[0], 0x5A);
        EXPECT_EQ(disp.FontColor, static_cast<uint32_t>(0x00FF8000 + slot));
        const LOGFONTW* font = disp.Font.get();
        EXPECT_EQ(font->lfHeight, -16);
        EXPECT_EQ(font->lfWeight, 700);
        // The face name was stored in bytes and has to come back as wide text, so this checks the
        // character conversion too.
        EXPECT_EQ(std::u16string(font->lfFaceName), u"ＭＳ ゴシック");
      }
  }
}

// Table blocks before version 4512 have no reliable switch for a fixed title, so the reader works
// it out from the title. With the English texts, DB2 at version 4000 gives 1 although 0 is stored;
// at 4512 the stored 0 stands. A stored 1 stays 1 in the old version too.
TEST_F(LayerLegacyTest, KeepTitleRuleOfOldTableBlocks) {
  // The default titles depend on the interface language, so the cases are built from the language
  // the test runs under.
  const bool japanese = QyIsJapaneseUi() != 0;
  const std::u16string prefix = japanese ? u"属性データベース" : u"DB";
  const std::u16string layerTitle = japanese ? u"レイヤー" : u"Layer";
  struct Case {
    std::u16string title;
    int32_t version;
    uint8_t stored;
    uint8_t expected;
  } cases[] = {
      {prefix + u"2", 4000, 0, 1},      // longer than and beginning with the prefix
      {prefix, 4000, 0, 0},             // exactly the prefix
      {layerTitle + u"_A", 4000, 0, 1}, // the default layer title
      {u"道路", 4000, 0, 0},
      {prefix + u"2", 4512, 0, 0},      // stored switches from this version on
      {u"道路", 4000, 1, 1},
  };
  for (const Case& c : cases) {
    Layer l = SampleLayer();
    l.tableVersion = c.version;
    l.keepTitle[0] = c.stored;
    // The writer function captures its own copy of the title and does not depend on the case it
    // came from.
    const std::u16string title = c.title;
    l.tables[0] = [title](size_t at) {
      legacy_fixture::Version4 v;
      v.fields = {{u"n", 1, 16}};
      v.recordCount = 1;
      v.values = legacy_fixture::PlainColumn<int32_t>({0, 1});
      v.title = title;
      return v.Bytes(at);
    };
    std::vector<uint8_t> bytes = legacy_layer::WriteLegacy(l);
    OrvLayer layer;
    int code = -1;
    ASSERT_EQ(Load(layer, bytes, &code), 1) << code;
    EXPECT_EQ(layer.GetTitleFixed(0), c.expected) << c.version << " " << int(c.stored);
  }
}

// Order value, quick display flags, tables and display records are set to values that differ from
// the defaults, so that each has to come from the file.
TEST_F(LayerLegacyTest, BlockFileLayoutTakesItsOwnSettings) {
  Layer l = SampleLayer();
  l.orderValue = 42;
  // Bits 0 and 1 are both set, one for each of the two quick display switches checked below.
  l.quickFlags = 3;
  // The tables stand in block form, the display records too.
  l.tables[3] = [](size_t) {
    // The table bytes come from the table's own save, so they follow the form it writes now and no
    // byte layout is repeated here.
    OrvDb db;
    db.SetTitle(u"地点");
    QyMemFile memory;
    int code = 0;
    db.SaveBinary(&memory, &code, nullptr);
    std::vector<uint8_t> bytes(static_cast<size_t>(memory.GetLength()));
    memory.SeekToBegin();
    memory.Read(bytes.data(), static_cast<unsigned>(bytes.size()));
    return bytes;
  };
  l.keepTitle[3] = 1;
  QyMemFile disp;
  // Ten records are five slots with a front and a back each, which has to agree with the dispSlots
  // of 5 below.
  for (int i = 0; i < 10; ++i) {
    LayerDisp record;
    record.LDShape[0] = static_cast<uint8_t>(i + 1);
    record.Write(&disp);
  }
  // The length is taken from what was written, so a change in the size of a display record needs
  // no change here.
  l.dispBlocks.resize(static_cast<size_t>(disp.GetLength()));
  disp.SeekToBegin();
  disp.Read(l.dispBlocks.data(), static_cast<unsigned>(l.dispBlocks.size()));
  l.dispSlots = 5;
  std::vector<uint8_t> bytes = legacy_layer::WriteV6(l);
  OrvLayer layer;
  int code = -1;
  ASSERT_EQ(Load(layer, bytes, &code), 1) << code;
  EXPECT_EQ(layer.GetOrderValue(), 42);
  EXPECT_EQ(layer.GetNoQDisp(0), 1);
  EXPECT_EQ(layer.GetNoQDisp(1), 1);
  EXPECT_EQ(layer.GetStoredCount(kOrvKindNormalPoint), 1);
  EXPECT_EQ(layer.GetKindDb(kOrvKindPoint)->GetTitle(), u"地点");
  EXPECT_EQ(layer.GetTitleFixed(3), 1);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(layer.GetDispRecords()[i].LDShape[0], i + 1);
  // A block file keeps its own z pair, so here the block has to match over its full size.
  EXPECT_EQ(std::memcmp(&layer.GetBlock(), l.coord.data(), kCoordBlockSize), 0);
}

// Curve points are stored in view units as floating numbers and have to be converted like
// vertices. The time of 100 is later than those of the arcs, 21 and 22, so both curves are kept.
TEST_F(LayerLegacyTest, CurveDefinitionsAreConvertedFromViewUnits) {
  for (Form form : {Form::kV5, Form::kV6}) {
    Layer l = SampleLayer();
    // Stored in arc order 2 then 1; the set lists them ascending.
    l.curves = {{2, 10, 100, 0, {{3000, 2500, 0}, {5000, 2500, 0}}},
                {1, 13, 100, 0, {{1000, 1000, 0}, {3000.4, 999.6, 0}, {5000, 4000, 0}}}};
    std::vector<uint8_t> bytes = Write(form, l);
    OrvLayer layer;
    int code = -1;
    ASSERT_EQ(Load(layer, bytes, &code), 1) << code;
    std::vector<OrvArcCurve> curves;
    // The curves are reached through GetColorMap, whatever its name suggests.
    ASSERT_EQ(layer.GetColorMap()->GetAll(&curves), 2);
    EXPECT_EQ(curves[0].arc, 1);
    EXPECT_EQ(curves[1].arc, 2);
    const Reference ref(l, form);
    // The stored point (3000.4, 999.6) is rounded to whole view units, (3000, 1000), before it is
    // converted. Converting it unrounded would give a slightly different coordinate.
    const _FPOINT rounded = ref.Point({3000, 1000, 0});
    EXPECT_DOUBLE_EQ(curves[0].points[1].x, rounded.x);
    EXPECT_DOUBLE_EQ(curves[0].points[1].y, rounded.y);
    const _FPOINT centre = ref.Point({3000, 2500, 0});
    EXPECT_DOUBLE_EQ(curves[1].points[0].x, centre.x);
    EXPECT_DOUBLE_EQ(curves[1].points[0].y, centre.y);
  }
  // A curve older than its arc is dropped.
  Layer stale = SampleLayer();
  // The curve's time of 5 is earlier than the 21 of arc 1, so the definition no longer belongs to
  // the arc's present shape. The load succeeds without it.
  stale.curves = {{1, 10, 5, 0, {{1, 1, 0}, {2, 2, 0}}}};
  std::vector<uint8_t> bytes = legacy_layer::WriteV5(stale);
  OrvLayer layer;
  int code = -1;
  ASSERT_EQ(Load(layer, bytes, &code), 1);
  EXPECT_EQ(layer.GetColorMap()->GetCount(), 0);
}

// Most cases put a reference just outside its range, such as node 4 in a layer of three nodes or
// point 3 in one of two. Those give 1003, a file that ends inside its directory 102, and one that
// is no layer file 1002.
TEST_F(LayerLegacyTest, DamagedFilesFailWithTheirCodes) {
  struct Case {
    const char* what;
    Form form;
    // The edit changes the sample before it is written, and the damage changes the finished bytes.
    // Either may be empty and is tested first, because calling an empty std::function throws.
    std::function<void(Layer&)> edit;
    std::function<void(std::vector<uint8_t>&)> damage;
    int code;
  } cases[] = {
      {"node names an arc that does not exist", Form::kV5, [](Layer& l) { l.nodes[1].arcs[1] = -9; }, nullptr, 1003},
      {"arc ends at a node that does not exist", Form::kV6, [](Layer& l) { l.arcs[1].n2 = 4; }, nullptr, 1003},
      {"arc side names a polygon that does not exist", Form::kLegacy, [](Layer& l) { l.arcs[2].ra = 2; }, nullptr, 1003},
      {"polygon boundary names arc 0", Form::kV5, [](Layer& l) { l.polygons[1].boundary[0] = 0; }, nullptr, 1003},
      {"polygon child out of range", Form::kV6, [](Layer& l) { l.polygons[0].children[0] = 7; }, nullptr, 1003},
      {"polygon parent out of range", Form::kV5, [](Layer& l) { l.polygons[1].par = -1; }, nullptr, 1003},
      {"union member out of range", Form::kV5, [](Layer& l) { l.unions[1].members[1].number = 3; }, nullptr, 1003},
      {"union member of no kind", Form::kV6, [](Layer& l) { l.unions[1].members[0].kind = 9; }, nullptr, 1003},
      {"information block of another size", Form::kLegacy, nullptr,
       [](std::vector<uint8_t>& b) { legacy_fixture::PutI32(b, 496, 1543); }, 1003},
      {"directory of another size", Form::kV5, nullptr,
       [](std::vector<uint8_t>& b) { legacy_fixture::PutI32(b, 496, 2000); }, 1003},
      {"cut inside the directory", Form::kV5, nullptr, [](std::vector<uint8_t>& b) { b.resize(1000); }, 102},
      {"cut inside the body", Form::kV6, nullptr, [](std::vector<uint8_t>& b) { b.resize(b.size() - 900); }, 1003},
      {"not a layer file", Form::kV5, nullptr, [](std::vector<uint8_t>& b) { legacy_fixture::PutI32(b, 4, 2); }, 1002},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Layer l = SampleLayer();
    if (c.edit) c.edit(l);
    std::vector<uint8_t> bytes = Write(c.form, l);
    if (c.damage) c.damage(bytes);
    OrvLayer layer;
    int code = 0;
    EXPECT_EQ(LoadDirect(c.form, layer, bytes, &code), 0);
    EXPECT_EQ(code, c.code);
    // The second load gets a fresh layer, because the first one may hold what was read before the
    // failure.
    OrvLayer loaded;
    EXPECT_EQ(Load(loaded, bytes, &code), 0);
    EXPECT_EQ(code, c.form == Form::kLegacy ? 1002 : c.code);
    // What was kept is safe to walk.
    layer.RefreshStates(0);
    // A failed read can leave part of the records in the layer. The two calls walk them and must
    // not follow a number that leads nowhere.
    QyDRect rect;
    layer.GetBoundingRect(0, 0, 0, rect);
  }
}

TEST_F(LayerLegacyTest, BodyEntriesThatCannotHoldTheirRecords) {
  // The arc array of the legacy layouts must be (n + 1) x 52 bytes long.
  Layer l = SampleLayer();
  std::vector<uint8_t> bytes = legacy_layer::WriteV5(l);
  // Directory entry 1 (after the 496-byte head, at 1040 in the directory).
  auto bodyOf = [](const std::vector<uint8_t>& b) {
    int32_t at;
    // The position of the body stands 496 + 1040 + 8 + 4 = 1548 bytes into the file.
    std::memcpy(&at, &b[496 + 1040 + 8 + 4], 4);
    return static_cast<size_t>(at);
  };
  const size_t body = bodyOf(bytes);
  int32_t size;
  std::memcpy(&size, &bytes[body], 4);
  // The body begins with its own size. Checking it first makes sure that the patches below hit the
  // fields they are meant for.
  ASSERT_EQ(size, 1916);
  std::vector<uint8_t> wrongLength = bytes;
  // Two arcs and the filler record need 3 * 52 = 156 bytes. A length of 157 has to be refused
  // although it could hold them.
  legacy_fixture::PutI32(wrongLength, body + 696 + 12, 3 * 52 + 1);
  OrvLayer a;
  int code = 0;
  EXPECT_EQ(Load(a, wrongLength, &code), 0);
  EXPECT_EQ(code, 1003);
  // A node count that no file of this size could hold.
  std::vector<uint8_t> huge = bytes;
  // This count multiplied by a record size goes beyond 32 bits, so the reader has to hold it
  // against the file size without overflowing.
  legacy_fixture::PutI32(huge, body + 688, 0x7FFFFFF0);
  OrvLayer b;
  EXPECT_EQ(Load(b, huge, &code), 0);
  EXPECT_EQ(code, 1003);
  // A packed list area that claims far more than deflate can give.
  Layer packed = SampleLayer();
  packed.packed = true;
  std::vector<uint8_t> bomb = legacy_layer::WriteV5(packed);
  legacy_fixture::PutI32(bomb, bodyOf(bomb) + 684, 0x7FFFFFF0);
  OrvLayer c;
  EXPECT_EQ(Load(c, bomb, &code), 0);
  EXPECT_EQ(code, 1003);
  // Lists needed while the first two layouts have no list area.
  std::vector<uint8_t> noArea = bytes;
  // The word at 684 gives the length of the list area. Set to 0 it says there is none, while the
  // nodes and polygons still need their lists.
  legacy_fixture::PutI32(noArea, body + 684, 0);
  OrvLayer d;
  EXPECT_EQ(Load(d, noArea, &code), 0);
  EXPECT_EQ(code, 1003);
}

TEST_F(LayerLegacyTest, ProgressThatAsksToStopEndsWithNine) {
  for (Form form : {Form::kLegacy, Form::kV5, Form::kV6}) {
    std::vector<uint8_t> bytes = Write(form, SampleLayer());
    OrvLayer layer;
    CancelAt cancel;
    int code = 0;
    // Called directly because the layer's load would turn the 9 of the oldest reader into 1002.
    EXPECT_EQ(LoadDirect(form, layer, bytes, &code, &cancel), 0);
    EXPECT_EQ(code, 9);
  }
}

TEST_F(LayerLegacyTest, KindsThatAreAbsentStayEmpty) {
  for (Form form : {Form::kLegacy, Form::kV5, Form::kV6}) {
    Layer l = SampleLayer();
    // Clearing takes out slot 0 as well, so the file has no universe polygon either.
    l.polygons.clear();
    l.unions.clear();
    l.normalPoints.clear();
    // The arcs still name polygon 1 as a side. Without this the file would be refused with 1003,
    // as in DamagedFilesFailWithTheirCodes.
    for (auto& arc : l.arcs) arc.ra = arc.la = 0;
    std::vector<uint8_t> bytes = Write(form, l);
    OrvLayer layer;
    int code = -1;
    ASSERT_EQ(LoadDirect(form, layer, bytes, &code), 1) << code;
    EXPECT_EQ(layer.GetCount(kOrvKindPolygon, 1), 0);
    EXPECT_EQ(layer.GetCount(kOrvKindArc, 1), 2);
    EXPECT_EQ(layer.GetCount(kOrvKindPointUnion, 1), 0);
  }
}

// Read into a layer that already holds records, a file's kinds replace
// them whole: a kind the file lacks does not keep the old layer's records,
// whose lists would name nodes and arcs the file has replaced.
TEST_F(LayerLegacyTest, AReadIntoAUsedLayerKeepsNoRecordOfTheOldOne) {
  for (Form form : {Form::kLegacy, Form::kV5, Form::kV6}) {
    Layer withPolygons = SampleLayer();
    Layer l = SampleLayer();
    l.polygons.clear();
    for (auto& arc : l.arcs) arc.ra = arc.la = 0;
    std::vector<uint8_t> first = Write(form, withPolygons), second = Write(form, l);
    OrvLayer layer;
    int code = -1;
    ASSERT_EQ(LoadDirect(form, layer, first, &code), 1) << code;
    // Makes sure the first file did bring polygons, or the 0 after the second read would prove
    // nothing.
    ASSERT_GT(layer.GetCount(kOrvKindPolygon, 1), 0);
    ASSERT_EQ(LoadDirect(form, layer, second, &code), 1) << code;
    EXPECT_EQ(layer.GetCount(kOrvKindPolygon, 1), 0);
    EXPECT_EQ(layer.GetCount(kOrvKindArc, 1), 2);
  }
}

TEST_F(LayerLegacyTest, ConvertersWithoutALayerCopyTheNumbers) {
  // The fields are state, coordinate type, flag, time, point, R and W, each with a value that can
  // be recognised in the record.
  const std::vector<uint8_t> bytes = legacy_layer::NormalPointBytes({1, 3, 5, 6, {-7, 8, 9}, {1, 2, 3}, 4});
  OrvNormalPointRecord record;
  // Without a layer there is no coordinate block to convert with, so the point stays at the stored
  // -7, 8, 9.
  OrvLegacyNormalPointToRecord(bytes.data(), &record, nullptr);
  EXPECT_EQ(record.Valid, 1);
  EXPECT_EQ(record.CoordType, 3);
  EXPECT_EQ(record.Flag, 5u);
  EXPECT_EQ(record.TM, 6);
  ExpectPoint(record.P, _FPOINT(-7, 8, 9), "numbers as stored");
  EXPECT_EQ(record.R[2], 3);
  EXPECT_EQ(record.W, 4);
}

// Writes the older layouts as cases of the layer reader's fuzz target (run
// with --gtest_also_run_disabled_tests when the layouts change).
TEST_F(LayerLegacyTest, DISABLED_WriteFuzzCases) {
  // The path is built from the place of this source file, so the cases land in the source tree
  // whatever the working directory. The folder has to exist, since opening a stream creates none.
  const std::filesystem::path folder = std::filesystem::path(__FILE__).parent_path() / "../data/layers/layer_file_cases";
  auto put = [&](const char* name, const std::vector<uint8_t>& bytes) {
    std::ofstream(folder / name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                          static_cast<std::streamsize>(bytes.size()));
  };
  Layer l = SampleLayer();
  put("legacy_oldest", legacy_layer::WriteLegacy(l));
  put("legacy_v5", legacy_layer::WriteV5(l));
  put("older_block_v6", legacy_layer::WriteV6(l));
  l.packed = true;
  put("legacy_v5_packed", legacy_layer::WriteV5(l));
  l.listArea = false;
  put("older_block_v6_no_list_area", legacy_layer::WriteV6(l));
  std::vector<uint8_t> cut = legacy_layer::WriteV5(SampleLayer());
  // Half a file gives the fuzz target a start from which it can reach the paths for input that
  // ends too soon.
  cut.resize(cut.size() / 2);
  put("legacy_v5_cut", cut);
}

// Nothing is compared, because a damaged file may load or fail. The reader only has to come back
// from every one of them.
TEST_F(LayerLegacyTest, FuzzTargetRunsOverDamagedOlderLayouts) {
  for (Form form : {Form::kLegacy, Form::kV5, Form::kV6}) {
    const std::vector<uint8_t> bytes = Write(form, SampleLayer());
    // A stride of 97 keeps the number of runs small. It is one more than a multiple of 4, so
    // successive hits fall on different bytes of a 32-bit field.
    for (size_t step = 0; step < bytes.size(); step += 97) {
      // Each round starts from the whole file again, so a run has just one inverted byte.
      std::vector<uint8_t> flipped = bytes;
      flipped[step] ^= 0xFF;
      layers_test::RunLayerFileReader(flipped.data(), flipped.size());
      // The same step is used as a length, so the reader also sees the file cut off at that place,
      // beginning with no bytes at all.
      layers_test::RunLayerFileReader(bytes.data(), step);
    }
  }
}

}  // namespace layer_legacy_test
