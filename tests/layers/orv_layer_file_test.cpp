// The layer block file: a layer with every kind of object and one attribute
// table per kind against an image assembled here from the stored layout,
// round trips, the load-save flags, damaged files and the path forms.
#include <gtest/gtest.h>

#include "../support/replay_cases.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "attrdb/orv_db.h"
#include "core/orv_block_header.h"
#include "core/orv_block_io.h"
#include "foundation/qy_file.h"
#include "foundation/qy_mem_file.h"
#include "foundation/qy_progress.h"
#include "layers/orv_layer.h"
#include "layers/orv_layer_image.h"
#include "platform/plat_utf8.h"
#include "../support/test_scratch.h"
#include "layer_file_target.h"

namespace {

// ---- little-endian image building, independent of the code under test ----

struct Image {
  // The parts are appended in file order. Directories are first appended as zeros and filled in
  // later through the Put functions, once the place and length of each part are known.
  std::vector<uint8_t> bytes;
  size_t size() const { return bytes.size(); }
  // Numbers are copied in the byte order of the host, so the image is little-endian on a
  // little-endian machine.
  void I32(int32_t v) { Raw(&v, 4); }
  void I64(int64_t v) { Raw(&v, 8); }
  void F64(double v) { Raw(&v, 8); }
  void U8(uint8_t v) { bytes.push_back(v); }
  void Zeros(size_t n) { bytes.insert(bytes.end(), n, 0); }
  void Raw(const void* p, size_t n) {
    const auto* b = static_cast<const uint8_t*>(p);
    bytes.insert(bytes.end(), b, b + n);
  }
  // Overwrites bytes that must already be there; unlike the append functions it does not grow the
  // image.
  void PutI32(size_t at, int32_t v) { std::memcpy(&bytes[at], &v, 4); }
  void PutI64(size_t at, int64_t v) { std::memcpy(&bytes[at], &v, 8); }
  // A directory entry takes 24 bytes: the count at 0, four zero bytes, the length at 8 and the
  // offset at 16.
  void PutEntry(size_t at, int32_t count, int64_t length, int64_t offset) {
    PutI32(at, count);
    PutI32(at + 4, 0);
    PutI64(at + 8, length);
    PutI64(at + 16, offset);
  }
  // A counted text; answers its entry's length.
  int64_t Text(const std::u16string& text) {
    // The count is in UTF-16 units and there is no terminator. The sample title has 3 units, so
    // its entry length is 4 + 2 * 3 = 10 bytes.
    I32(static_cast<int32_t>(text.size()));
    Raw(text.data(), 2 * text.size());
    return 4 + 2 * static_cast<int64_t>(text.size());
  }
};

// Reads from the start and leaves the position at the end of the file, so a caller that needs the
// old position has to take it first.
std::vector<uint8_t> FileBytes(CFile& file) {
  std::vector<uint8_t> bytes(static_cast<size_t>(file.GetLength()));
  file.SeekToBegin();
  if (!bytes.empty()) file.Read(bytes.data(), static_cast<unsigned>(bytes.size()));
  return bytes;
}

// A block the framework writes (its own layout), placed at the image's end
// with offsets counted from the image's start.
template <typename Write>
void AppendFramework(Image& image, Write write) {
  QyMemFile memory;
  // The writer starts at the position its block will have in the image, so the offsets it stores
  // are right without any correction.
  memory.Seek(static_cast<int64_t>(image.size()), CFile::begin);
  write(&memory);
  const std::vector<uint8_t> all = FileBytes(memory);
  // Only the bytes behind the current image are taken over. A writer that wrote nothing adds
  // nothing.
  if (all.size() > image.size())
    image.bytes.insert(image.bytes.end(), all.begin() + static_cast<long>(image.size()), all.end());
}

// ---- the sample layer ----

struct NodeData { uint8_t valid; uint32_t flag; int32_t tm; double p[3]; std::vector<int32_t> arcs; };
// The point count is kept apart from the coordinates, because a deleted arc has a count but no
// list. xyz holds three numbers per vertex.
struct ArcData {
  uint8_t valid; uint32_t flag; int32_t tm; int32_t n1, n2, ra, la, points;
  std::vector<double> xyz;
};
// pba holds signed arc numbers of the boundary and pch the numbers of child polygons. Their sizes
// become the two counts in the record.
struct PolygonData {
  uint8_t valid; uint32_t flag; int32_t tm; int32_t par; std::vector<int32_t> pba, pch; double cp[3];
};
struct PointData { uint8_t valid; uint32_t flag; int32_t tm; double p[3]; };
struct UnionData { uint8_t valid; uint32_t flag; int32_t tm; int32_t pilot; std::vector<int32_t> members; };

// The sample has a deleted record in the middle of the nodes and of the arcs and at the end of the
// arc unions, so that a reader which loses its place in the list stream shifts everything behind
// it.
struct Sample {
  std::u16string title = u"道路網";
  std::u16string path = u"/data/roads.nav";
  std::u16string memo = u"memo text";
  std::vector<NodeData> nodes = {
      {1, 1, 100, {1, 2, 3}, {1, -3}},
      {0, 0, 0, {9, 9, 9}, {2, 2}},  // deleted: its list is not stored
      {1, 0, 102, {4, 5, 6}, {-1, 3}},
  };
  std::vector<ArcData> arcs = {
      {1, 2, 200, 1, 3, 1, 0, 2, {0, 0, 0, 10, 0, 1}},
      {0, 0, 0, 1, 3, 0, 0, 2, {}},  // deleted, keeps its point count
      {1, 0, 202, 3, 1, 0, 1, 3, {10, 0, 1, 10, 10, 2, 0, 0, 0}},
  };
  // Polygon 0 first: it carries only a child list.
  std::vector<PolygonData> polygons = {
      {0, 0, 0, 0, {}, {1}, {0, 0, 0}},
      {1, 1, 300, 0, {1, -3}, {2}, {5, 5, 2}},
      {1, 0, 301, 1, {3}, {}, {1, 1, 1}},
  };
  std::vector<PointData> points = {{1, 0, 400, {7, 8, 9}}, {1, 16, 401, {-1, -2, -3}}};
  // The array is indexed by slot, not by kind; OrvLayerKindFromIndex translates the slot when the
  // layer is filled.
  std::vector<UnionData> unions[4] = {
      {{1, 0, 500, 1, {1, 3}}},
      {{1, 1, 501, 2, {3, -1}}, {0, 0, 0, 0, {4}}},
      {{1, 0, 502, 0, {1, 2}}},
      {{1, 0, 503, 1, {2}}},
  };
  int32_t gridColumns = 4, gridRows = 3;
  // The cell with column -1 lies outside the grid. It is stored like the others but left out when
  // only valid cells are counted, giving 2 of 3.
  int32_t cells[3][2] = {{0, 0}, {-1, 2}, {3, 2}};
};

// Makes a list that a record can own. It comes from malloc because the record lists are plain C
// memory, and an empty list becomes null, as in a record that has none.
template <typename T>
T* CopyList(const std::vector<T>& list) {
  if (list.empty()) return nullptr;
  auto* copy = static_cast<T*>(std::malloc(sizeof(T) * list.size()));
  std::memcpy(copy, list.data(), sizeof(T) * list.size());
  return copy;
}

// Writes the records directly instead of calling the editing functions, which would create nodes,
// stamp times and refuse the deleted and one-sided records that the sample needs. For each kind
// the room is reserved first, then the records are filled and the count is set last.
void Fill(OrvLayer& layer, const Sample& s) {
  layer.SetTitle(s.title.c_str());
  layer.SetPathName(s.path.c_str());
  layer.SetMemo(s.memo);
  layer.SetAuxValue(7);
  layer.SetOrderValue(3);
  layer.m_stateInt = 5;
  layer.m_stateByte = 6;
  layer.SetPolType(1);
  // The value is wider than a byte on purpose: the file keeps the low byte, so 0x123 is expected
  // back as 0x23.
  layer.SetPolCPosType(0x123);
  layer.m_polFillLevel = 11;
  layer.m_noTextAlign = 1;
  layer.m_textInScreen = 1;
  layer.m_noAttrInq = 0;
  layer.m_optionByte = 9;
  layer.m_noQDispBk = 1;

  layer.ReserveNodes(static_cast<int>(s.nodes.size()));
  for (size_t i = 0; i < s.nodes.size(); ++i) {
    OrvNodeRecord* node = layer.GetNode(static_cast<int>(i + 1), 1);
    const NodeData& d = s.nodes[i];
    node->Valid = d.valid, node->Flag = d.flag, node->TM = d.tm;
    std::memcpy(node->P, d.p, sizeof d.p);
    // The count is set for the deleted node too. The file is expected to carry that count while
    // leaving the list out.
    node->ArcCount = static_cast<int32_t>(d.arcs.size());
    node->Arcs = CopyList(d.arcs);
  }
  layer.SetCount(kOrvKindNode, static_cast<int>(s.nodes.size()));
  layer.ReserveArcs(static_cast<int>(s.arcs.size()));
  for (size_t i = 0; i < s.arcs.size(); ++i) {
    OrvArcRecord* arc = layer.GetArc(static_cast<int>(i + 1), 1);
    const ArcData& d = s.arcs[i];
    arc->Valid = d.valid, arc->Flag = d.flag, arc->TM = d.tm;
    arc->N1 = d.n1, arc->N2 = d.n2, arc->RA = d.ra, arc->LA = d.la, arc->PointCount = d.points;
    for (int b = 0; b < 4; ++b) arc->Bounds[b] = b;
    arc->CP[0] = 0.5, arc->CP[1] = 0.25, arc->CP[2] = 0;
    // For the deleted arc the coordinates are empty, so AP is null although PointCount is 2.
    arc->AP = CopyList(d.xyz);
  }
  layer.SetCount(kOrvKindArc, static_cast<int>(s.arcs.size()));
  layer.ReservePolygons(static_cast<int>(s.polygons.size()));
  for (size_t i = 0; i < s.polygons.size(); ++i) {
    // Polygons are numbered from 0 here, while the other kinds start at 1, because polygon 0 is a
    // real record that holds the list of outermost polygons.
    OrvPolygonRecord* polygon = layer.GetPolygon(static_cast<int>(i), 1);
    const PolygonData& d = s.polygons[i];
    polygon->Valid = d.valid, polygon->Flag = d.flag, polygon->TM = d.tm, polygon->PAR = d.par;
    polygon->BoundaryCount = static_cast<int32_t>(d.pba.size());
    polygon->ChildCount = static_cast<int32_t>(d.pch.size());
    for (int b = 0; b < 4; ++b) polygon->Bounds[b] = 10 + b;
    std::memcpy(polygon->CP, d.cp, sizeof d.cp);
    polygon->PBA = CopyList(d.pba);
    polygon->PCH = CopyList(d.pch);
  }
  // Polygon 0 is not counted, so the three sample polygons give a count of 2.
  layer.SetCount(kOrvKindPolygon, static_cast<int>(s.polygons.size()) - 1);
  layer.ReservePoints(static_cast<int>(s.points.size()));
  for (size_t i = 0; i < s.points.size(); ++i) {
    OrvPointRecord* point = layer.GetPoint(static_cast<int>(i + 1), 1);
    point->Valid = s.points[i].valid, point->Flag = s.points[i].flag, point->TM = s.points[i].tm;
    std::memcpy(point->P, s.points[i].p, sizeof point->P);
  }
  layer.SetCount(kOrvKindPoint, static_cast<int>(s.points.size()));
  layer.ReserveNormalPoints(1);
  OrvNormalPointRecord* normal = layer.GetNormalPoint(1, 1);
  normal->Valid = 1, normal->CoordType = 3, normal->Flag = 4, normal->TM = 600;
  for (int i = 0; i < 3; ++i) normal->P[i] = 1 + i, normal->R[i] = 0.5 * i;
  normal->W = 2.5;
  layer.SetCount(kOrvKindNormalPoint, 1);
  for (int slot = 0; slot < 4; ++slot) {
    // The member kind selects the union array, and the array's own count is kept under 20 plus
    // that kind.
    const int member = OrvLayerKindFromIndex(slot);
    layer.ReserveUnions(member, static_cast<int>(s.unions[slot].size()));
    for (size_t i = 0; i < s.unions[slot].size(); ++i) {
      OrvUnionRecord* onion = layer.GetAuxRecord(member, static_cast<int>(i + 1), 1);
      const UnionData& d = s.unions[slot][i];
      onion->Valid = d.valid, onion->Flag = d.flag, onion->TM = d.tm, onion->Pilot = d.pilot;
      onion->MemberCount = static_cast<int32_t>(d.members.size());
      onion->Members = CopyList(d.members);
    }
    layer.SetCount(20 + member, static_cast<int>(s.unions[slot].size()));
  }
  layer.m_gridColumns = s.gridColumns;
  layer.m_gridRows = s.gridRows;
  layer.ReserveGridCells(3);
  for (int i = 0; i < 3; ++i) {
    OrvGridCellRecord* cell = layer.GetGridCell(i + 1, 1);
    cell->Column = s.cells[i][0];
    cell->Row = s.cells[i][1];
  }
  layer.SetCount(kOrvKindGridCell, 3);

  // One attribute table per kind, a text field with a value per record,
  // filled as a load fills them: the objects keep their stored times.
  for (int kind = 1; kind <= 5; ++kind) {
    OrvDb* table = layer.GetKindDb(kind);
    const OrvDbStampPause pause(table);
    table->AddFieldNamed(0, u"name", 0, 16);
    const int field = table->GetFieldCount() - 1;
    const int count = kind == kOrvKindGridCell ? 3 : layer.GetCount(kind, 1);
    table->SetRecordCount(count);
    for (int r = 1; r <= count; ++r) {
      // The text names its kind and record, such as "k2r3" for record 3 of kind 2, so a value that
      // lands in the wrong table or row can be recognised.
      const std::string text = "k" + std::to_string(kind) + "r" + std::to_string(r);
      table->SetCellParsed(field, r, std::u16string(text.begin(), text.end()).c_str(), 0);
    }
  }
  layer.SetTitleFixed(1, 1);
  layer.SetKindTitle(kOrvKindArc, u"道路");
  layer.SetKindTitle(kOrvKindPoint, u"標識");
  ScaleDispControl scale;
  scale.Ctrl = 1, scale.MinDenomi = 50000, scale.MaxDenomi = 100;
  layer.SetScaleDispControl(scale);
  layer.GetDispFields(kOrvKindArc, 1)->FontColor = 0xFF;
  layer.GetLayerBkImage().ImagePath = u"photo.tif";
  layer.GetLayerBkImage().Disp = 1;
  layer.SetParam(u"Key", u"Value");
  layer.SetNamedText(u"note", u"text");
  // Two marker bytes are set directly, one at the start and one well inside the block, to show
  // that the block is carried as a whole.
  reinterpret_cast<uint8_t*>(&layer.m_secondCoordBlock)[0] = 2;
  reinterpret_cast<uint8_t*>(&layer.m_secondCoordBlock)[100] = 7;
  layer.m_recordPresent = 1;
  for (int i = 0; i < 4; ++i) layer.m_stateValues32[i] = 10 + i;
  layer.m_stateBytes16[3] = 0xAB;
  layer.m_stateValues64[0] = -1;
  layer.m_stateValues64[1] = 1234567890123LL;
}

// The default of -1 sets every flag bit, so all parts are written. A failed save is reported here
// but does not end the calling test.
std::vector<uint8_t> Save(OrvLayer& layer, int flags = -1, int* code = nullptr) {
  QyMemFile memory;
  int local = 0;
  EXPECT_EQ(1, layer.SaveBinary(&memory, code ? code : &local, nullptr, flags));
  return FileBytes(memory);
}

// Answers the result of the load instead of checking it, because the damage tests expect it to
// fail. The bytes are copied first, since the memory file works on a writable buffer.
int Load(OrvLayer& layer, const std::vector<uint8_t>& bytes, int flags = -1, int* code = nullptr) {
  std::vector<uint8_t> copy = bytes;
  QyMemFile memory(copy.data(), copy.size(), 0, false);
  int local = 0;
  return layer.LoadBinary(&memory, code ? code : &local, nullptr, flags);
}

// Copies the bytes out because a position in the file need not be aligned for the type.
int32_t GetI32(const std::vector<uint8_t>& b, size_t at) {
  int32_t v;
  std::memcpy(&v, &b[at], 4);
  return v;
}
int64_t GetI64(const std::vector<uint8_t>& b, size_t at) {
  int64_t v;
  std::memcpy(&v, &b[at], 8);
  return v;
}

// The image the layer must write, assembled from the stored layout. The
// block headers of the layer and of its tables carry the save time, so their
// images are taken from the actual file at the places the layout gives.
std::vector<uint8_t> Golden(const Sample& s, OrvLayer& layer, const std::vector<uint8_t>& actual) {
  Image g;
  // The length stored at byte 16 does not include the first 8 bytes, so 8 is added to get the
  // whole header.
  const size_t headerLength = static_cast<size_t>(GetI32(actual, 16)) + 8;
  g.Raw(actual.data(), headerLength);
  const size_t head = g.size();
  // The head record is 3104 bytes: 32 of fixed fields and 3072 of directory, which is room for 128
  // entries of 24 bytes.
  g.I32(3104), g.I32(layer.GetObjectId()), g.I32(0), g.I32(7), g.I32(3), g.I32(5), g.U8(6), g.Zeros(7);
  g.Zeros(3072);
  // Entry i of the directory starts at head + 32 + 24 * i, so entry 9 starts 248 bytes into the
  // head record. Entries that are never filled stay zero, which means that the part is absent.
  auto dir = [&](int i, int32_t count, int64_t length, int64_t offset) {
    g.PutEntry(head + 32 + 24 * i, count, length, offset);
  };
  { const size_t at = g.size(); dir(0, static_cast<int32_t>(s.title.size()), g.Text(s.title), at); }

  const size_t geometry = g.size();
  dir(1, 1, 1176, geometry);
  // The geometry record is 1176 bytes: 4 for the size, 692 for the coordinate block, 16 for the
  // options, 16 for the place of the list stream, 384 for 16 entries and 64 spare.
  g.I32(1176);
  g.Raw(&layer.GetBlock(), 692);
  // The second byte is the low byte of 0x123. The last byte before the closing zero is 2 for
  // m_noQDispBk = 1, from which GetNoQDisp reads 1 for argument 1 and 0 for argument 0.
  g.U8(1), g.U8(0x23), g.U8(1), g.U8(9), g.I32(11), g.U8(1), g.U8(1), g.U8(0), g.U8(2), g.I32(0);
  g.Zeros(16 + 384 + 64);
  // These entries have the same 24-byte form as the main directory but start 728 bytes into the
  // geometry record.
  auto geo = [&](int i, int32_t count, int64_t length, int64_t offset) {
    g.PutEntry(geometry + 728 + 24 * i, count, length, offset);
  };

  // All lists lie in one stream without separators or padding, in the order nodes, arcs, polygons,
  // unions. A reader can only cut it up with the counts in the records. The sample gives 16 + 120
  // + 20 + 28 = 184 bytes.
  const size_t lists = g.size();
  for (const NodeData& n : s.nodes)
    if (n.valid == 1) g.Raw(n.arcs.data(), 4 * n.arcs.size());
  for (const ArcData& a : s.arcs)
    if (a.valid == 1) g.Raw(a.xyz.data(), 8 * a.xyz.size());
  for (size_t i = 0; i < s.polygons.size(); ++i) {
    const PolygonData& p = s.polygons[i];
    // Polygon 0 is not valid but its child list is stored all the same; its boundary is not.
    if (i != 0 && p.valid != 1) continue;
    if (i != 0) g.Raw(p.pba.data(), 4 * p.pba.size());
    g.Raw(p.pch.data(), 4 * p.pch.size());
  }
  for (const auto& slot : s.unions)
    for (const UnionData& u : slot)
      if (u.valid == 1) g.Raw(u.members.data(), 4 * u.members.size());
  // The stream's offset and length go into bytes 712 and 720 of the geometry record, now that its
  // end is known.
  g.PutI64(geometry + 712, static_cast<int64_t>(lists));
  g.PutI64(geometry + 720, static_cast<int64_t>(g.size() - lists));

  auto head12 = [&](uint8_t valid, uint32_t flag, int32_t tm) { g.U8(valid), g.Zeros(3), g.I32(static_cast<int32_t>(flag)), g.I32(tm); };
  // Appends one array and its entry. An array has a record 0 in front, so it holds count + 1
  // records while the entry gives the count: 3 nodes of 40 bytes take 160 bytes. The check guards
  // the arithmetic of this builder, not the layer.
  auto array = [&](int i, int count, int size, auto each) {
    const size_t at = g.size();
    each();
    EXPECT_EQ(static_cast<size_t>((count + 1) * size), g.size() - at) << i;
    geo(i, count, static_cast<int64_t>(g.size() - at), static_cast<int64_t>(at));
  };
  // A node record takes 12 + 4 + 24 = 40 bytes. The list itself is in the stream, so only its
  // count is here.
  array(0, 3, 40, [&] {
    g.Zeros(40);
    for (const NodeData& n : s.nodes) {
      head12(n.valid, n.flag, n.tm);
      // The deleted node still writes its count of 2, although the stream has no list for it. A
      // reader must therefore look at the valid byte before it takes entries from the stream.
      g.I32(static_cast<int32_t>(n.arcs.size()));
      for (double v : n.p) g.F64(v);
    }
  });
  // An arc record takes 12 + 20 + 32 + 24 = 88 bytes. The point count is the last of the five
  // integers, 28 bytes into the record.
  array(1, 3, 88, [&] {
    g.Zeros(88);
    for (const ArcData& a : s.arcs) {
      head12(a.valid, a.flag, a.tm);
      g.I32(a.n1), g.I32(a.n2), g.I32(a.ra), g.I32(a.la), g.I32(a.points);
      for (int b = 0; b < 4; ++b) g.F64(b);
      g.F64(0.5), g.F64(0.25), g.F64(0);
    }
  });
  // A polygon record takes 12 + 12 + 32 + 24 = 80 bytes. No zero record is put in front, because
  // polygon 0 of the sample is record 0.
  array(2, 2, 80, [&] {
    for (const PolygonData& p : s.polygons) {
      head12(p.valid, p.flag, p.tm);
      g.I32(p.par), g.I32(static_cast<int32_t>(p.pba.size())), g.I32(static_cast<int32_t>(p.pch.size()));
      for (int b = 0; b < 4; ++b) g.F64(10 + b);
      for (double v : p.cp) g.F64(v);
    }
  });
  // A point record has no list and takes 12 + 24 = 36 bytes.
  array(3, 2, 36, [&] {
    g.Zeros(36);
    for (const PointData& p : s.points) {
      head12(p.valid, p.flag, p.tm);
      for (double v : p.p) g.F64(v);
    }
  });
  // A record here takes 12 + 24 + 24 + 8 + 8 = 76 bytes. Its coordinate type sits in the second
  // byte, which is zero in the other kinds.
  array(4, 1, 76, [&] {
    g.Zeros(76);
    g.U8(1), g.U8(3), g.Zeros(2), g.I32(4), g.I32(600);
    for (int i = 0; i < 3; ++i) g.F64(1 + i);
    for (int i = 0; i < 3; ++i) g.F64(0.5 * i);
    g.F64(2.5), g.Zeros(8);
  });
  for (int slot = 0; slot < 4; ++slot) {
    // The four union arrays take entries 5 to 8. A record is 12 + 4 + 12 + 4 = 32 bytes, with the
    // member count at its end.
    array(5 + slot, static_cast<int>(s.unions[slot].size()), 32, [&] {
      g.Zeros(32);
      for (const UnionData& u : s.unions[slot]) {
        head12(u.valid, u.flag, u.tm);
        g.I32(u.pilot), g.Zeros(12), g.I32(static_cast<int32_t>(u.members.size()));
      }
    });
  }
  { const size_t at = g.size(); g.Raw(&layer.m_secondCoordBlock, 692); geo(9, 1, 692, at); }

  const size_t tables = g.size();
  dir(2, 5, 468, tables);
  // The record is 468 bytes: the size, one title-fixed byte for each of five slots, 11 zero bytes
  // up to byte 20, 384 bytes of entries and 64 spare. Only slot 1 is fixed in the sample.
  g.I32(468), g.U8(0), g.U8(1), g.Zeros(3), g.Zeros(11 + 384 + 64);
  for (int slot = 0; slot < 5; ++slot) {
    OrvDb* table = layer.GetKindDb(OrvLayerKindFromIndex(slot));
    // Each table is saved into a file of its own, because the offsets inside a table are counted
    // from the start of that table.
    QyMemFile own;
    int code = 0;
    EXPECT_EQ(1, table->SaveBinary(&own, &code, nullptr));
    std::vector<uint8_t> image = FileBytes(own);
    const size_t at = g.size();
    // The table's own header image comes from the actual file.
    const size_t tableHeader = static_cast<size_t>(GetI32(image, 16)) + 8;
    // The bounds check keeps a file that is too short from being read past its end. The images
    // then simply differ, and the comparison reports it.
    if (at + tableHeader <= actual.size()) std::memcpy(image.data(), &actual[at], tableHeader);
    g.Raw(image.data(), image.size());
    g.PutEntry(tables + 20 + 24 * slot, table->GetCount(0), static_cast<int64_t>(image.size()),
               static_cast<int64_t>(at));
  }

  const size_t disp = g.size();
  AppendFramework(g, [&](CFile* f) {
    // Ten records of 184 bytes make 1840, while the directory entry counts the five kinds.
    for (int i = 0; i < 10; ++i) layer.GetDispRecords()[i].Write(f);
  });
  EXPECT_EQ(1840u, g.size() - disp);
  dir(3, 5, 1840, disp);

  const size_t image = g.size();
  dir(4, 1, 176, image);
  // The block is 176 bytes, and the place of the image settings goes into the entry at byte 16.
  // The main directory gives the length of this block only, without the settings that follow.
  g.I32(176), g.Zeros(172);
  const size_t settings = g.size();
  AppendFramework(g, [&](CFile* f) { layer.GetLayerBkImage().Write(f); });
  g.PutEntry(image + 16, 1, static_cast<int64_t>(g.size() - settings), static_cast<int64_t>(settings));

  const size_t names = g.size();
  dir(5, 5, 464, names);
  g.I32(464), g.Zeros(460);
  for (int slot = 0; slot < 5; ++slot) {
    const std::u16string* name = layer.GetKindTitle(OrvLayerKindFromIndex(slot));
    // A kind without a title has no text and leaves its entry zero. In the sample only arcs and
    // points have one.
    if (name->empty()) continue;
    const size_t at = g.size();
    g.PutEntry(names + 16 + 24 * slot, static_cast<int32_t>(name->size()), g.Text(*name), static_cast<int64_t>(at));
  }
  { const size_t at = g.size(); dir(6, static_cast<int32_t>(s.path.size()), g.Text(s.path), at); }
  { const size_t at = g.size(); dir(7, static_cast<int32_t>(s.memo.size()), g.Text(s.memo), at); }
  {
    const size_t at = g.size();
    // The limits are stored as 4-byte floats, which makes the scale block 4 + 4 + 4 = 12 bytes.
    const float minDenomi = 50000, maxDenomi = 100;
    g.I32(1), g.Raw(&minDenomi, 4), g.Raw(&maxDenomi, 4);
    dir(8, 1, 12, at);
  }

  // The object's tables through their own writers.
  OrvBlockEntry e;
  // The writer fills e with the count, length and offset of its block. The base is 0 because
  // AppendFramework has already placed the memory file at the final position.
  AppendFramework(g, [&](CFile* f) { layer.WriteIdBlobsBlock(f, &e, 0); });
  dir(10, e.count, e.length, e.offset);
  AppendFramework(g, [&](CFile* f) { layer.WriteNamedBlobsBlock(f, &e, 0); });
  dir(11, e.count, e.length, e.offset);
  AppendFramework(g, [&](CFile* f) { layer.WriteParamsBlock(f, &e, 0); });
  dir(12, e.count, e.length, e.offset);
  AppendFramework(g, [&](CFile* f) { layer.WriteNamedTextsBlock(f, &e, 0); });
  dir(13, e.count, e.length, e.offset);

  const size_t grid = g.size();
  dir(15, 1, 176, grid);
  // The entry covers the 176-byte record alone. The cells follow it as column and row pairs of 8
  // bytes each, and unlike the geometry arrays they have no record 0 in front.
  g.I32(176), g.I32(s.gridColumns), g.I32(s.gridRows), g.I32(3), g.Zeros(160);
  for (const auto& cell : s.cells) g.I32(cell[0]), g.I32(cell[1]);
  AppendFramework(g, [&](CFile* f) { layer.WriteAccessBlock(f, &e, 0); });
  dir(17, e.count, e.length, e.offset);
  const size_t state = g.size();
  dir(19, 1, 352, state);
  // The used part is 64 bytes: size, present flag and 8 zero bytes, then four integers, 16 single
  // bytes of which the fourth is 0xAB, and two 8-byte numbers. Zeros fill the rest up to 352.
  g.I32(352), g.I32(1), g.Zeros(8);
  for (int i = 0; i < 4; ++i) g.I32(10 + i);
  g.Zeros(3), g.U8(0xAB), g.Zeros(12), g.I64(-1), g.I64(1234567890123LL), g.Zeros(352 - 64);
  return g.bytes;
}

// Where two images first differ, for a readable failure.
std::string FirstDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  // Compares the common length first, so a file that is only cut short is reported by its sizes
  // and not by a position.
  for (size_t i = 0; i < std::min(a.size(), b.size()); ++i)
    if (a[i] != b[i]) return "first difference at byte " + std::to_string(i);
  return a.size() == b.size() ? "equal" : "sizes " + std::to_string(a.size()) + " and " + std::to_string(b.size());
}

// Every valid record with a positive list count has its list.
bool ListsArePresent(const OrvLayer& layer) {
  for (int n = 1; n <= layer.GetCount(kOrvKindNode, 1); ++n) {
    // The valid mark is not looked at for nodes, so a load also has to set the count of a deleted
    // node to 0. Arcs are different: a deleted arc may keep its point count without a list.
    const OrvNodeRecord* node = layer.GetNode(n, 1);
    if (node->ArcCount > 0 && node->Arcs == nullptr) return false;
  }
  for (int n = 1; n <= layer.GetCount(kOrvKindArc, 1); ++n) {
    const OrvArcRecord* arc = layer.GetArc(n, 1);
    if (arc->Valid == 1 && arc->PointCount > 0 && arc->AP == nullptr) return false;
  }
  // Starts at polygon 0, and the second condition ends the loop at once when the layer has no
  // polygon array at all.
  for (int n = 0; n <= layer.GetCount(kOrvKindPolygon, 1) && layer.GetPolygon(0, 1); ++n) {
    const OrvPolygonRecord* polygon = layer.GetPolygon(n, 1);
    if (n != 0 && polygon->Valid != 1) continue;
    if (polygon->BoundaryCount > 0 && polygon->PBA == nullptr) return false;
    if (polygon->ChildCount > 0 && polygon->PCH == nullptr) return false;
  }
  // RawCount includes deleted unions, so these too need a count of 0 when they have no members.
  for (int member = 1; member <= 4; ++member)
    for (int n = 1; n <= layer.RawCount(20 + member); ++n) {
      const OrvUnionRecord* onion = layer.GetAuxRecord(member, n, 1);
      if (onion->MemberCount > 0 && onion->Members == nullptr) return false;
    }
  return true;
}

// Each test gets a freshly filled layer and the sample it was filled from, so it may change both
// freely.
class LayerFileTest : public ::testing::Test {
 protected:
  void SetUp() override { Fill(layer, sample); }
  Sample sample;
  OrvLayer layer;
};

TEST_F(LayerFileTest, SavedImageMatchesTheStoredLayout) {
  const std::vector<uint8_t> saved = Save(layer);
  // The expected image takes its block headers from the saved bytes, so this comparison covers
  // everything except the contents of those headers.
  const std::vector<uint8_t> golden = Golden(sample, layer, saved);
  EXPECT_TRUE(saved == golden) << FirstDifference(saved, golden);
  // A successful save clears the modified mark that filling the layer had set.
  EXPECT_EQ(0, layer.IsModified());
}

TEST_F(LayerFileTest, RoundTripRestoresEveryKindAndWritesTheSameImage) {
  const std::vector<uint8_t> saved = Save(layer);
  OrvLayer copy;
  int code = 0;
  ASSERT_EQ(1, Load(copy, saved, -1, &code)) << code;
  EXPECT_EQ(sample.title, copy.GetTitle());
  EXPECT_EQ(sample.path, copy.GetPathName());
  EXPECT_EQ(sample.memo, copy.GetMemo());
  EXPECT_EQ(7, copy.GetAuxValue());
  EXPECT_EQ(3, copy.GetOrderValue());
  EXPECT_EQ(0x23, copy.GetPolCPosType());
  EXPECT_EQ(1, copy.GetNoQDisp(1));
  EXPECT_EQ(0, copy.GetNoQDisp(0));
  // The loaded layer keeps an object id of its own; the one in the file is not taken over.
  EXPECT_NE(copy.GetObjectId(), layer.GetObjectId());
  EXPECT_EQ(0, copy.IsModified());

  ASSERT_EQ(3, copy.GetCount(kOrvKindNode, 1));
  // The file has a count of 2 for this deleted node but no list, and the load resets the count to
  // 0.
  EXPECT_EQ(0, copy.GetNode(2, 1)->ArcCount);
  EXPECT_EQ(nullptr, copy.GetNode(2, 1)->Arcs);
  ASSERT_EQ(2, copy.GetNode(3, 0)->ArcCount);
  EXPECT_EQ(-1, copy.GetNode(3, 0)->Arcs[0]);
  ASSERT_EQ(3, copy.GetCount(kOrvKindArc, 1));
  // The deleted arc keeps its count of 2 without a vertex list, unlike the deleted node above.
  EXPECT_EQ(2, copy.GetArc(2, 1)->PointCount);
  EXPECT_EQ(nullptr, copy.GetArc(2, 1)->AP);
  EXPECT_EQ(10.0, copy.GetArc(3, 0)->AP[3]);
  // Loaded vertex lists point into one block shared by the records, so a single list must not be
  // freed by itself.
  EXPECT_TRUE(copy.IsInSharedVertexBlock(copy.GetArc(3, 0)->AP));
  ASSERT_EQ(2, copy.GetCount(kOrvKindPolygon, 1));
  EXPECT_EQ(1, copy.GetPolygon(0, 1)->PCH[0]);
  EXPECT_EQ(-3, copy.GetPolygon(1, 0)->PBA[1]);
  EXPECT_EQ(2, copy.GetPolygon(1, 0)->PCH[0]);
  EXPECT_EQ(2, copy.GetCount(kOrvKindPoint, 1));
  EXPECT_EQ(-3.0, copy.GetPoint(2, 0)->P[2]);
  EXPECT_EQ(2.5, copy.GetNormalPoint(1, 0)->W);
  // Both arc unions are there when deleted ones count, and one when they do not.
  EXPECT_EQ(2, copy.RawCount(kOrvKindArcUnion));
  EXPECT_EQ(1, copy.GetCount(kOrvKindArcUnion, 0));
  EXPECT_EQ(0, copy.GetAuxRecord(kOrvKindArc, 2, 1)->MemberCount);
  EXPECT_EQ(3, copy.GetAuxRecord(kOrvKindArc, 1, 0)->Members[0]);
  EXPECT_EQ(2, copy.GetAuxRecord(kOrvKindPoint, 1, 0)->Members[0]);
  EXPECT_EQ(3, copy.GetCount(kOrvKindGridCell, 1));
  EXPECT_EQ(2, copy.GetCount(kOrvKindGridCell, 0));
  EXPECT_EQ(4, copy.m_gridColumns);
  // The tables, their values and the selection copied from Flag value 1.
  for (int kind = 1; kind <= 5; ++kind) {
    OrvDb* table = copy.GetKindDb(kind);
    ASSERT_EQ(1, table->GetFieldCount()) << kind;
    const std::string text = "k" + std::to_string(kind) + "r2";
    EXPECT_EQ(std::u16string(text.begin(), text.end()), table->CellText(0, 2)) << kind;
  }
  EXPECT_EQ(1, copy.GetKindDb(kOrvKindNode)->IsRecordSelected(1));
  EXPECT_EQ(0, copy.GetKindDb(kOrvKindNode)->IsRecordSelected(3));
  EXPECT_EQ(1, copy.GetTitleFixed(1));
  EXPECT_EQ(u"道路", *copy.GetKindTitle(kOrvKindArc));
  EXPECT_EQ(0xFFu, copy.GetDispFields(kOrvKindArc, 1)->FontColor);
  EXPECT_EQ(u"photo.tif", copy.GetLayerBkImage().ImagePath);
  EXPECT_EQ(u"Value", copy.GetParam(u"Key"));
  std::u16string note;
  EXPECT_EQ(1, copy.GetNamedText(u"note", &note));
  EXPECT_EQ(50000.0f, copy.GetScaleDispControl().MinDenomi);
  EXPECT_EQ(7, reinterpret_cast<const uint8_t*>(&copy.m_secondCoordBlock)[100]);
  EXPECT_EQ(1234567890123LL, copy.m_stateValues64[1]);
  EXPECT_EQ(0xAB, copy.m_stateBytes16[3]);

  // Written again, the copy gives the image of the layout once more, with
  // the counts of the deleted node's and union's lists gone.
  Sample expected = sample;
  // Only these two counts change. The deleted arc still writes its point count, so the arcs of the
  // sample stay as they are.
  expected.nodes[1].arcs.clear();
  expected.unions[1][1].members.clear();
  const std::vector<uint8_t> again = Save(copy);
  const std::vector<uint8_t> golden = Golden(expected, copy, again);
  EXPECT_TRUE(again == golden) << FirstDifference(again, golden);
}

TEST_F(LayerFileTest, IndependentDecoderReadsTheFile) {
  // The decoder is a Python script, so the test is skipped where no interpreter can be started.
  if (std::system("python3 --version > /dev/null 2>&1") != 0) GTEST_SKIP() << "no python3";
  TestScratch scratch;
  const std::string path = scratch.Path("layer.nav");
  const std::vector<uint8_t> saved = Save(layer);
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(saved.data()), static_cast<long>(saved.size()));
  // The error output is merged into the normal output, so a failure of the script shows up in the
  // assertion message.
  const std::string command = "python3 '" + std::string(VELUNOR_SOURCE_DIR) + "/tests/layers/check_layer_block.py' '" + path + "' 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(nullptr, pipe);
  std::string output;
  char buffer[512];
  while (fgets(buffer, sizeof buffer, pipe)) output += buffer;
  // pclose gives the exit state of the command, and 0 means that the script read the file to the
  // end without complaint.
  ASSERT_EQ(0, pclose(pipe)) << output;
  // Each line is searched for on its own, so the order of the output does not matter. The 35 in
  // the options line is 0x23, the stored low byte of 0x123.
  for (const char* line : {"aux 7 order 3 state 5 6\n", "title 道路網\n", "options 1 35 9 11 1 1 0 2\n",
                           "counts 3 3 2 2 1 1 2 1 1\n", "node 1 xyz 1.0 2.0 3.0 arcs 1 -3\n",
                           "arc 3 nodes 3 1 sides 0 1 xyz 10.0 0.0 1.0 10.0 10.0 2.0 0.0 0.0 0.0\n",
                           "polygon 0 parent 0 pba pch 1\n", "polygon 1 parent 0 pba 1 -3 pch 2\n",
                           "union 1 1 pilot 2 members 3 -1\n", "table 1 records 3 fixed 1\n",
                           "names  道路  標識 \n", "path /data/roads.nav\n", "scale 1 50000.0 100.0\n",
                           "grid 4 3 0 0 -1 2 3 2\n", "state record 1\n"})
    EXPECT_NE(std::string::npos, output.find(line)) << line << output;
  // The script lists valid records only, so the deleted arc 2 must not appear.
  EXPECT_EQ(std::string::npos, output.find("arc 2 ")) << output;
}

TEST_F(LayerFileTest, EmbeddedLayerCountsOffsetsFromItsOwnStart) {
  QyMemFile memory;
  // An odd length is used for the prefix, so that no part of the block lies at the alignment it
  // would have at the start of a file.
  const std::vector<uint8_t> prefix(333, 0xEE);
  memory.Write(prefix.data(), static_cast<unsigned>(prefix.size()));
  int code = 0;
  ASSERT_EQ(1, layer.SaveBinary(&memory, &code, nullptr));
  // Taken before FileBytes, which moves the position.
  const uint64_t end = memory.GetPosition();
  const std::vector<uint8_t> all = FileBytes(memory);
  // The image is the same as one written at the start of a file.
  const std::vector<uint8_t> alone(all.begin() + 333, all.end());
  EXPECT_TRUE(alone == Golden(sample, layer, alone)) << FirstDifference(alone, Golden(sample, layer, alone));
  // The load starts where the file stands, so the position has to be put at the first byte of the
  // block.
  memory.Seek(333, CFile::begin);
  OrvLayer copy;
  ASSERT_EQ(1, copy.LoadBinary(&memory, &code, nullptr)) << code;
  EXPECT_EQ(3, copy.GetCount(kOrvKindArc, 1));
  EXPECT_EQ(u"k2r3", copy.GetKindDb(kOrvKindNode)->CellText(0, 3));
  // Reading may stop before the end of the block but must not run past it, or whatever follows an
  // embedded layer would be lost.
  EXPECT_LE(memory.GetPosition(), end);
}

TEST(LayerFileEdgeTest, EmptyLayerWritesZeroArraysAndReadsBackEmpty) {
  OrvLayer empty;
  const std::vector<uint8_t> saved = Save(empty);
  const size_t head = static_cast<size_t>(GetI32(saved, 16)) + 8;
  // The geometry is entry 1 of the directory, and 16 bytes into an entry is its offset.
  const int64_t geometry = GetI64(saved, head + 32 + 24 + 16);
  // An empty kind writes no array at all, not even a record 0, so all 24 bytes of its entry are
  // zero.
  for (int i = 0; i < 16; ++i)
    for (int b = 0; b < 24; ++b) EXPECT_EQ(0, saved[static_cast<size_t>(geometry) + 728 + 24 * i + b]) << i;
  EXPECT_EQ(0, GetI64(saved, static_cast<size_t>(geometry) + 720));
  OrvLayer copy;
  ASSERT_EQ(1, Load(copy, saved));
  for (int kind : {1, 2, 3, 4, 5, 8, 21, 22, 23, 24}) EXPECT_EQ(0, copy.GetCount(kind, 1)) << kind;
  EXPECT_EQ(nullptr, copy.GetSharedVertexBlock());
}

TEST(LayerFileEdgeTest, TrailingArcsWithoutPointsAndPolygonsWithoutBoundariesReadBackAsNotThere) {
  OrvLayer layer;
  layer.ReserveArcs(4);
  for (int n = 1; n <= 4; ++n) {
    OrvArcRecord* arc = layer.GetArc(n, 1);
    arc->Valid = 1;
    // Arcs 1 and 2 have one vertex, arcs 3 and 4 none. The load cuts the empty arcs off the end,
    // so 4 arcs are read back as 2.
    arc->PointCount = n <= 2 ? 1 : 0;
    arc->AP = n <= 2 ? static_cast<double*>(std::calloc(3, sizeof(double))) : nullptr;
  }
  layer.SetCount(kOrvKindArc, 4);
  layer.ReservePolygons(1);
  layer.GetPolygon(1, 1)->Valid = 1;  // no boundary
  layer.SetCount(kOrvKindPolygon, 1);
  // Read with its numbers kept, the polygon is there but not valid.
  OrvLayer copy;
  // Packing is on unless it is switched off, and it renumbers by dropping invalid polygons.
  // Without it the polygon keeps its number and can be looked at.
  copy.SetPackOnLoad(0);
  ASSERT_EQ(1, Load(copy, Save(layer)));
  EXPECT_EQ(2, copy.GetCount(kOrvKindArc, 1));
  EXPECT_EQ(1, copy.GetCount(kOrvKindPolygon, 1));
  EXPECT_EQ(nullptr, copy.GetPolygon(1, 0));
  ASSERT_NE(nullptr, copy.GetPolygon(1, 1));
  EXPECT_EQ(0, copy.GetPolygon(1, 1)->Valid);
  // A load that packs drops it.
  OrvLayer packed;
  ASSERT_EQ(1, Load(packed, Save(layer)));
  EXPECT_EQ(2, packed.GetCount(kOrvKindArc, 1));
  EXPECT_EQ(0, packed.GetCount(kOrvKindPolygon, 1));
}

TEST_F(LayerFileTest, LoadWithoutGeometryKeepsStoredCountsAndTablesWithoutRecords) {
  const std::vector<uint8_t> saved = Save(layer);
  OrvLayer info;
  int code = 0;
  std::vector<uint8_t> copy = saved;
  QyMemFile memory(copy.data(), copy.size(), 0, false);
  // Flags of 0 read the descriptive parts and leave out the objects. The layer is marked through
  // the "@ReadInfo" parameter, so that it can be told from a layer that really is empty.
  ASSERT_EQ(1, info.ReadInfo(&memory, 0, &code));
  EXPECT_EQ(1, info.GetParamInt(u"@ReadInfo", 0));
  EXPECT_EQ(sample.title, info.GetTitle());
  EXPECT_EQ(0x23, info.GetPolCPosType());
  for (int kind : {1, 2, 3, 4, 8, 21}) EXPECT_EQ(0, info.GetCount(kind, 1)) << kind;
  // GetStoredCount answers the number given in the file, while GetCount answers what is in memory,
  // which is 0 after such a load.
  EXPECT_EQ(3, info.GetStoredCount(kOrvKindArc));
  EXPECT_EQ(2, info.GetStoredCount(kOrvKindPolygon));
  EXPECT_EQ(2, info.GetStoredCount(kOrvKindArcUnion));
  // The table has its field definitions but no records, which is enough to show the structure of
  // the layer.
  EXPECT_EQ(1, info.GetKindDb(kOrvKindArc)->GetFieldCount());
  EXPECT_EQ(0, info.GetKindDb(kOrvKindArc)->GetCount(0));
  EXPECT_EQ(u"道路", *info.GetKindTitle(kOrvKindArc));
  EXPECT_EQ(0xFFu, info.GetDispFields(kOrvKindArc, 1)->FontColor);
  // Image settings and the named texts belong to flags 4 and 16.
  EXPECT_TRUE(info.GetLayerBkImage().ImagePath.empty());
  std::u16string note;
  EXPECT_EQ(0, info.GetNamedText(u"note", &note));
}

TEST_F(LayerFileTest, SaveFlagsLeaveOutTheirParts) {
  // With flags 0 the tables (entry 2), the image settings (entry 4) and the named texts (entry 13)
  // are left out. The parameters in entry 12 are written regardless.
  const std::vector<uint8_t> saved = Save(layer, 0);
  const size_t head = static_cast<size_t>(GetI32(saved, 16)) + 8;
  auto entryLength = [&](int i) { return GetI64(saved, head + 32 + 24 * i + 8); };
  EXPECT_EQ(0, entryLength(2));
  EXPECT_EQ(0, entryLength(4));
  EXPECT_EQ(0, entryLength(13));
  EXPECT_GT(entryLength(12), 0);
  const int64_t geometry = GetI64(saved, head + 32 + 24 + 16);
  EXPECT_EQ(0, GetI64(saved, static_cast<size_t>(geometry) + 720));
  // The geometry record itself is still written, but its node entry has a count of 0 and the list
  // stream is empty.
  EXPECT_EQ(0, GetI32(saved, static_cast<size_t>(geometry) + 728));
}

// The colour maps of the arcs go into entry 9 of the directory with the
// geometry (flags 1 and 8) and come back on a load with those flags; a map
// of a deleted arc, or one older than its arc, is dropped on the load.
TEST_F(LayerFileTest, ColourMapsOfTheArcsSurviveSaveAndLoad) {
  const _FPOINT circle[2] = {{5, 5, 0}, {8, 5, 0}};
  const _FPOINT arc[4] = {{0, 0, 0}, {10, 0, 1}, {0, 10, 2}, {7.07, 7.07, 1.5}};
  OrvColorMapSet* maps = layer.GetColorMap();
  // A map counts as current when its time is not before that of its arc. 300 is later than 200,
  // and 202 on arc 3 is just equal, which is still good enough.
  ASSERT_TRUE(maps->Set(1, circle, 2, kOrvCurveCircle, 300));  // arc 1 is stamped 200
  ASSERT_TRUE(maps->Set(2, circle, 2, kOrvCurveCircle, 500));  // arc 2 is deleted
  ASSERT_TRUE(maps->Set(3, arc, 4, kOrvCurveArc, 202));        // as old as arc 3
  const std::vector<uint8_t> saved = Save(layer);
  const size_t head = static_cast<size_t>(GetI32(saved, 16)) + 8;
  const size_t entry9 = head + 32 + 24 * 9;
  // All three maps are written, that of the deleted arc included; the sorting out happens on the
  // load.
  EXPECT_EQ(3, GetI32(saved, entry9));
  const int64_t offset = GetI64(saved, entry9 + 16);
  // The set's own head: its size 96, the count at 16, the first curve at 20,
  // then the curves with their magic.
  ASSERT_GT(offset, 0);
  const size_t at = static_cast<size_t>(offset);
  // The length is the 96-byte head, 32 bytes for each of 3 curves and 24 bytes for each of 2 + 2 +
  // 4 points: 96 + 96 + 192 = 384.
  EXPECT_EQ(96 + 3 * 32 + 24 * (2 + 2 + 4), GetI64(saved, entry9 + 8));
  EXPECT_EQ(96, GetI32(saved, at));
  EXPECT_EQ(3, GetI32(saved, at + 16));
  EXPECT_EQ(96, GetI32(saved, at + 20));
  EXPECT_EQ(38476223, GetI32(saved, at + 96));

  OrvLayer copy;
  int code = 0;
  ASSERT_EQ(1, Load(copy, saved, -1, &code)) << code;
  EXPECT_EQ(2, copy.GetCount(kOrvKindColorMap, 0));
  EXPECT_EQ(nullptr, copy.GetColorMap()->Find(2));
  for (int number : {1, 3}) {
    SCOPED_TRACE(number);
    const OrvArcCurve* want = maps->Find(number);
    const OrvArcCurve* got = copy.GetArcColorMap(number, 0);
    ASSERT_NE(nullptr, got);
    EXPECT_EQ(want->kind, got->kind);
    EXPECT_EQ(want->time, got->time);
    ASSERT_EQ(want->points.size(), got->points.size());
    for (size_t i = 0; i < want->points.size(); ++i) {
      EXPECT_EQ(want->points[i].x, got->points[i].x);
      EXPECT_EQ(want->points[i].y, got->points[i].y);
      EXPECT_EQ(want->points[i].z, got->points[i].z);
    }
  }
  // Without flag 8 the maps are neither written nor read.
  OrvLayer without;
  // -1 & ~8 clears only the bit of the colour maps and leaves the other parts switched on.
  ASSERT_EQ(1, Load(without, saved, -1 & ~8, &code)) << code;
  EXPECT_EQ(0, without.GetCount(kOrvKindColorMap, 0));
  const std::vector<uint8_t> plain = Save(layer, -1 & ~8);
  EXPECT_EQ(0, GetI32(plain, entry9));
  EXPECT_EQ(0, GetI64(plain, entry9 + 8));
  // A damaged set keeps the maps before the damage and the load goes on: a
  // count far beyond the curves, a foreign magic on the last curve (after
  // two of 2 and 2 points), a point count beyond the file on the first.
  struct Damage {
    const char* what;
    size_t at;
    int32_t value;
    int kept;
  };
  // The first two curves take 32 + 2 * 24 = 80 bytes each, so the third starts at 96 + 160. With a
  // wrong count all three are read and that of deleted arc 2 is dropped, leaving 2. A bad third
  // curve leaves 1, and a bad first curve leaves none.
  const Damage damages[] = {
      {"count beyond the curves", at + 16, 0x7FFFFFFF, 2},
      {"foreign magic", at + 96 + 2 * (32 + 48), 12345, 1},
      {"point count beyond the file", at + 96 + 16, 0x7FFFFFF0, 0},
  };
  for (const Damage& d : damages) {
    SCOPED_TRACE(d.what);
    std::vector<uint8_t> damaged = saved;
    std::memcpy(&damaged[d.at], &d.value, 4);
    OrvLayer read;
    EXPECT_EQ(1, Load(read, damaged, -1, &code)) << code;
    EXPECT_EQ(d.kept, read.GetCount(kOrvKindColorMap, 0));
  }
  // A map older than its arc does not come back.
  ASSERT_TRUE(maps->Set(3, arc, 4, kOrvCurveArc, 201));
  OrvLayer stale;
  ASSERT_EQ(1, Load(stale, Save(layer), -1, &code)) << code;
  EXPECT_NE(nullptr, stale.GetArcColorMap(1, 0));
  EXPECT_EQ(nullptr, stale.GetColorMap()->Find(3));
}

class CancelAtFirstReport : public QyProgress {
 public:
  // Counts the call and answers 1, which asks the caller to stop.
  int SetProgress(int64_t, int64_t) override { return ++calls, 1; }
  int calls = 0;
};

TEST_F(LayerFileTest, CancelledProgressStopsSaveAndLoadWithCode9) {
  CancelAtFirstReport cancel;
  QyMemFile memory;
  int code = 0;
  EXPECT_EQ(0, layer.SaveBinary(&memory, &code, &cancel, -1));
  EXPECT_EQ(9, code);
  // After the first refusal the save must end without reporting again.
  EXPECT_EQ(1, cancel.calls);
  const std::vector<uint8_t> saved = Save(layer);
  std::vector<uint8_t> copy = saved;
  QyMemFile in(copy.data(), copy.size(), 0, false);
  OrvLayer target;
  code = 0;
  EXPECT_EQ(0, target.LoadBinary(&in, &code, &cancel, -1));
  EXPECT_EQ(9, code);
}

TEST_F(LayerFileTest, NotALayerFileGives1002AndLeavesThePositionWhereItWas) {
  // An attribute table is a well-formed block file of another kind, so the load gets past the
  // reading of a header and has to refuse it by its kind.
  OrvDb table;
  QyMemFile memory;
  int code = 0;
  ASSERT_EQ(1, table.SaveBinary(&memory, &code, nullptr));
  memory.Seek(0, CFile::begin);
  OrvLayer target;
  // The older layer readers, tried in turn, each go back to the start.
  EXPECT_EQ(0, target.LoadBinary(&memory, &code, nullptr, -1));
  EXPECT_EQ(1002, code);
  EXPECT_EQ(0u, memory.GetPosition());
  code = 0;
  // The same file is tried with the default flags, since the position has to be put back on that
  // way too.
  EXPECT_EQ(0, target.LoadBinary(&memory, &code, nullptr));
  EXPECT_EQ(0u, memory.GetPosition());
  EXPECT_EQ(0, target.LoadBinary(nullptr, &code, nullptr));
}

TEST_F(LayerFileTest, MalformedRecordsGiveTheirCodes) {
  const std::vector<uint8_t> saved = Save(layer);
  const size_t head = static_cast<size_t>(GetI32(saved, 16)) + 8;
  const size_t geometry = static_cast<size_t>(GetI64(saved, head + 32 + 24 + 16));
  // One damaged value: its place in the file, what to write, whether it fills 8 bytes or 4, and
  // the code that the load must give. Wrong record sizes and a missing geometry give 1003, and
  // data that cannot be read gives 102.
  struct Case {
    const char* what;
    size_t at;
    int64_t value;
    bool wide;
    int code;
  } cases[] = {
      {"head size 3100", head, 3100, false, 1003},
      {"geometry size", geometry, 1175, false, 1003},
      {"no geometry entry", head + 32 + 24 + 8, 0, true, 1003},
      {"list length past the end", geometry + 720, 1 << 30, true, 102},
      {"list data shorter than the lists", geometry + 720, 8, true, 102},
      {"node count beyond the file", geometry + 728, 0x7FFFFF00, false, 102},
      {"node array offset past the end", geometry + 728 + 16, 1 << 30, true, 102},
      {"arc list longer than the stream", static_cast<size_t>(GetI64(saved, geometry + 728 + 24 + 16)) + 88 + 28,
       1000, false, 102},
      {"negative array offset", geometry + 728 + 48 + 16, -5000, true, 102},
  };
  for (const Case& c : cases) {
    // Each case starts from the undamaged bytes, so only one value is wrong at a time.
    std::vector<uint8_t> bytes = saved;
    if (c.wide)
      std::memcpy(&bytes[c.at], &c.value, 8);
    else
      std::memcpy(&bytes[c.at], &c.value, 4);
    OrvLayer target;
    int code = 0;
    EXPECT_EQ(0, Load(target, bytes, -1, &code)) << c.what;
    EXPECT_EQ(c.code, code) << c.what;
    // Even a load that fails must not leave a counted list without its memory, because the layer
    // is still cleared afterwards.
    EXPECT_TRUE(ListsArePresent(target)) << c.what;
  }
  // A truncated head record.
  std::vector<uint8_t> cut(saved.begin(), saved.begin() + static_cast<long>(head + 1000));
  OrvLayer target;
  int code = 0;
  EXPECT_EQ(0, Load(target, cut, -1, &code));
  EXPECT_EQ(102, code);
}

TEST_F(LayerFileTest, TruncatedAndMutatedFilesNeverCrash) {
  const std::vector<uint8_t> saved = Save(layer);
  // Tries each length up to 16 and then steps that grow by a sixteenth of the length, which covers
  // the small headers closely without loading the file at every size.
  for (size_t length = 0; length < saved.size(); length += 1 + length / 16) {
    std::vector<uint8_t> cut(saved.begin(), saved.begin() + static_cast<long>(length));
    OrvLayer target;
    int code = 0;
    const int result = Load(target, cut, -1, &code);
    EXPECT_TRUE(ListsArePresent(target)) << length;
    // A cut file may still load if only bytes nobody needs are gone, so the codes are checked only
    // after a failure.
    if (result == 0) {
      EXPECT_TRUE(code == 102 || code == 1002 || code == 1003) << length << " " << code;
    }
  }
  // The fixed seed makes every run change the same bytes, so a failing round can be repeated.
  std::mt19937 random(1234);
  const size_t head = static_cast<size_t>(GetI32(saved, 16)) + 8;
  for (int round = 0; round < 300; ++round) {
    std::vector<uint8_t> bytes = saved;
    const int changes = 1 + static_cast<int>(random() % 8);
    for (int i = 0; i < changes; ++i) {
      // Mostly the layer's own records, whose damage the header checksum
      // does not catch.
      const size_t at = head + random() % (bytes.size() - head);
      bytes[at] = static_cast<uint8_t>(random());
    }
    OrvLayer target;
    int code = 0;
    // The answer is ignored on purpose, because a changed byte may hit a coordinate or a spare
    // byte and leave the file readable.
    Load(target, bytes, -1, &code);
    EXPECT_TRUE(ListsArePresent(target)) << round;
    // Whatever was read must stay usable.
    target.GetCount(kOrvKindPolygon, 0);
    target.RefreshStates(0);
    // Clearing frees the lists, which brings out a record that points to memory it should not
    // have.
    target.ClearAll();
  }
}

TEST_F(LayerFileTest, PathFormsAndDuplication) {
  TestScratch scratch;
  const std::u16string nav = scratch.Wide("roads.nav");
  int code = 0;
  ASSERT_EQ(1, layer.SaveFile(nav, &code, nullptr)) << code;
  OrvLayer opened;
  ASSERT_EQ(1, opened.OpenFile(nav, &code, nullptr)) << code;
  EXPECT_EQ(3, opened.GetCount(kOrvKindArc, 1));

  const std::u16string zipped = scratch.Wide("roads.navzz");
  ASSERT_EQ(1, layer.SaveFile(zipped, &code, nullptr)) << code;
  OrvLayer info;
  // A second argument of 1 reads the information only: no arcs in memory, the stored count of 3,
  // and the path name set to the file that was opened.
  ASSERT_EQ(1, info.OpenZipped(zipped, 1, &code)) << code;
  EXPECT_EQ(zipped, info.GetPathName());
  EXPECT_EQ(0, info.GetCount(kOrvKindArc, 1));
  EXPECT_EQ(3, info.GetStoredCount(kOrvKindArc));
  OrvLayer unnamed;
  // OpenZipped also takes a file that is not packed. With 0 the layer gets no path name.
  ASSERT_EQ(1, unnamed.OpenZipped(nav, 0, &code));
  EXPECT_TRUE(unnamed.GetPathName().empty());
  EXPECT_EQ(0, unnamed.OpenZipped(scratch.Wide("missing.nav"), 0, &code));

  // ".NAVEX" takes the XML form: a block file under that name gives no objects.
  const std::u16string xmlName = scratch.Wide("roads.NAVEX");
  // The file is moved rather than copied, so roads.nav no longer exists from here on.
  std::rename(scratch.Path("roads.nav").c_str(), scratch.Path("roads.NAVEX").c_str());
  OrvLayer xml;
  xml.OpenFile(xmlName, &code, nullptr);
  EXPECT_EQ(0, xml.GetCount(kOrvKindArc, 1));
  EXPECT_EQ(0, xml.GetStoredCount(kOrvKindArc));

  // The whole layer, with " (Dup)" after the title unless 0x8000 keeps it;
  // structure only (mode 0) keeps the tables' fields but no objects.
  const bool wasModified = layer.IsModified() != 0;
  for (int mode : {1, 0x8001, 0}) {
    // The caller owns the duplicate, so it is held in a unique_ptr.
    std::unique_ptr<OrvLayer> dup(layer.Dup(mode));
    ASSERT_NE(nullptr, dup) << mode;
    EXPECT_EQ(sample.title + ((mode & 0x8000) ? u"" : u" (Dup)"), dup->GetTitle());
    ASSERT_NE(nullptr, dup->GetKindDb(kOrvKindPoint));
    // The low two bits choose the contents: 1 and 0x8001 copy the objects, 0 copies the structure
    // only. The bit 0x8000 concerns the title alone.
    if (mode & 3) {
      EXPECT_EQ(2, dup->GetCount(kOrvKindPoint, 1));
      EXPECT_EQ(u"k4r2", dup->GetKindDb(kOrvKindPoint)->CellText(0, 2));
    } else {
      EXPECT_EQ(0, dup->GetCount(kOrvKindPoint, 1));
      EXPECT_EQ(0, dup->GetCount(kOrvKindArc, 1));
      EXPECT_EQ(layer.GetKindDb(kOrvKindPoint)->GetFieldCount(), dup->GetKindDb(kOrvKindPoint)->GetFieldCount());
    }
    // The source is as it was.
    EXPECT_EQ(2, layer.GetCount(kOrvKindPoint, 1));
    EXPECT_EQ(3, layer.GetCount(kOrvKindArc, 1));
    EXPECT_EQ(u"k4r2", layer.GetKindDb(kOrvKindPoint)->CellText(0, 2));
    // Duplication goes through a save, and a save clears the modified mark, so the source must get
    // its earlier mark back.
    EXPECT_EQ(wasModified, layer.IsModified() != 0);
  }
  // Without a file to pass the layer through there is no duplicate.
  EXPECT_EQ(nullptr, layer.DupThroughFile(1, nullptr));
}

// Inputs that the layer-file fuzzer keeps must be read without a fault (the
// sanitizer build shows any); the seed is the body of the sample layer.
// An attached image with pixels, as the image service hands it to the layer:
// its own save answers as told and is counted.
struct SavedImage : OrvBase {
  int saves = 0;
  int answer = 1;
  std::u16string savedTo;
  int SaveFile(const std::u16string& path, int*, QyProgress*) override {
    ++saves;
    savedTo = path;
    // The mark is cleared only when the save is said to succeed, so a refused image still counts
    // as changed and the layer has to keep it.
    if (answer) SetModified(0);
    return answer;
  }
};

// Stands in for the image service. The OrvImage pointers it receives are really SavedImage
// objects, so it may be installed only while the layer holds images of this test. Release does
// nothing, because those images live on the stack.
OrvLayerImageService SavedImageService() {
  OrvLayerImageService service;
  service.hasPixels = [](const OrvImage*) { return 1; };
  service.object = [](OrvImage* image) { return static_cast<OrvBase*>(reinterpret_cast<SavedImage*>(image)); };
  service.release = [](OrvImage*) {};
  return service;
}

// Saving a layer saves its changed image to the image's own file; an image
// that cannot be saved there is held in the layer.
TEST(LayerFileImageTest, AChangedImageIsSavedToItsFileOrHeldInTheLayer) {
  // The service is shared by all layers, so the previous one is kept and put back at the end;
  // later tests would otherwise get the casts made for SavedImage.
  const OrvLayerImageService previous = OrvSetLayerImageService(SavedImageService());
  struct Case {
    const char* what;
    int modified, answer;
    int saves, inLayer;
  };
  // An unchanged image is not saved at all. A changed one is tried once, and only when that try is
  // refused does the layer take the image into its own file.
  const Case cases[] = {
      {"unchanged: not saved", 0, 1, 0, 0},
      {"changed: saved to its file", 1, 1, 1, 0},
      {"changed and refused: held in the layer", 1, 0, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Declared before the layer, so it is still alive for as long as the layer may use it.
    SavedImage image;
    image.SetModified(c.modified);
    image.answer = c.answer;
    OrvLayer layer;
    layer.SetImage(reinterpret_cast<OrvImage*>(&image), u"/tmp/picture.tif", 0);
    QyMemFile file;
    int code = 0;
    EXPECT_EQ(layer.SaveBinary(&file, &code, nullptr, -1), 1);
    EXPECT_EQ(image.saves, c.saves);
    if (c.saves) EXPECT_EQ(image.savedTo, u"/tmp/picture.tif");
    EXPECT_EQ(layer.GetLayerBkImage().ImageInLayer, c.inLayer);
    // Detaches the image, so the layer no longer refers to the object on the stack when both are
    // destroyed.
    layer.SetImage(nullptr, u"", 0);
  }
  OrvSetLayerImageService(previous);
}

TEST(LayerFileFuzzCases, ReplaysTheFuzzerCases) {
  const std::filesystem::path folder = std::filesystem::path(VELUNOR_TEST_DATA_DIR) / "layer_file_cases";
  const int files = ReplayCases(folder, [](const uint8_t* data, size_t size) { layers_test::RunLayerFileReader(data, size); });
  // At least one case must have been replayed. Without this check an empty or misplaced folder
  // would pass unnoticed.
  EXPECT_GE(files, 1);
}

}  // namespace
