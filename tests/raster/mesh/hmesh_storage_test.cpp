// The stored forms: the mesh's native block, the 3-D parameter record, the
// manager's block form and the tiled-mesh file, round trips byte for byte,
// and cut or altered files answered with an error, never a crash.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "attrdb/orv_db.h"
#include "core/orv_legacy_header.h"
#include "core/orv_le.h"
#include "net/qy_xml_parser.h"
#include "net/qy_xml_write.h"
#include "net/xml_node.h"
#include "platform/plat_file.h"
#include "platform/plat_mem_file.h"
#include "platform/plat_utf8.h"
#include "raster/mesh/h3d_params.h"
#include "raster/mesh/hcolor_map.h"
#include "raster/mesh/orv_hmesh.h"
#include "raster/mesh/orv_hmesh_mgr.h"
#include "raster/mesh/orv_hwmesh.h"
#include "mesh_test_util.h"
#include "../../support/tiled_mesh_file.h"

namespace {

std::vector<uint8_t> Bytes(CMemFile& file) {
  std::vector<uint8_t> bytes(file.GetLength());
  file.Seek(0, CFile::begin);
  if (!bytes.empty()) file.Read(bytes.data(), static_cast<unsigned>(bytes.size()));
  return bytes;
}

void Load(CMemFile& file, const std::vector<uint8_t>& bytes) {
  file.SetLength(0);
  if (!bytes.empty()) file.Write(bytes.data(), static_cast<unsigned>(bytes.size()));
  file.Seek(0, CFile::begin);
}

void SampleMesh(OrvHMesh* mesh, int width = 12, int height = 3) {
  mesh_test::FillMesh(mesh, width, height, QyDRect(-1000, 2000, 0, 3000), kHMeshPlane, 0.01, [](int c, int r) {
    if (r == 1) return kHMeshNoData;
    return c == 3 ? kHMeshSea : c * 100 - r * 7;
  });
  mesh->Title = u"標高 test";
  mesh->KEI = 9, mesh->JGD = 2, mesh->UtmZone = 54;
}

TEST(HMeshNative, BlockRoundTripsByteForByteCompressedAndRaw) {
  for (int raw : {0, 1}) {
    OrvHMesh mesh;
    SampleMesh(&mesh);
    CMemFile first;
    ASSERT_EQ(mesh.WriteBlock(&first, raw, nullptr), 1);
    const std::vector<uint8_t> image = Bytes(first);
    EXPECT_EQ(orv_le::GetI32(image.data()), 212);
    EXPECT_EQ(orv_le::GetI64(image.data() + 24) == 0, raw == 1);
    first.Seek(0, CFile::begin);
    OrvHMesh read;
    ASSERT_EQ(read.ReadNative(&first, 1, nullptr), 1);
    EXPECT_EQ(read.Cells, mesh.Cells);
    EXPECT_EQ(read.Title, mesh.Title);
    EXPECT_EQ(read.UtmZone, 54);
    CMemFile second;
    ASSERT_EQ(read.WriteBlock(&second, raw, nullptr), 1);
    EXPECT_EQ(Bytes(second), image);
  }
}

TEST(HMeshNative, ZeroZonesReadAsZoneNineAndHeaderOnlyLeavesCells) {
  OrvHMesh mesh;
  SampleMesh(&mesh);
  mesh.KEI = 0, mesh.UtmZone = 0;
  CMemFile file;
  mesh.WriteBlock(&file, 1, nullptr);
  file.Seek(0, CFile::begin);
  OrvHMesh read;
  read.Cells = {7};
  ASSERT_EQ(read.ReadNative(&file, 0, nullptr), 1);
  EXPECT_EQ(read.KEI, 9);
  EXPECT_EQ(read.Cells, std::vector<int32_t>{7});
}

TEST(HMeshNative, CutAndAlteredBlocksAreRefused) {
  OrvHMesh mesh;
  SampleMesh(&mesh, 40, 30);
  CMemFile file;
  mesh.WriteBlock(&file, 0, nullptr);
  const std::vector<uint8_t> image = Bytes(file);
  CMemFile probe;
  for (size_t cut = 0; cut < image.size(); cut += 7) {
    Load(probe, std::vector<uint8_t>(image.begin(), image.begin() + static_cast<long>(cut)));
    OrvHMesh read;
    EXPECT_EQ(read.ReadNative(&probe, 1, nullptr), 0) << cut << " of " << image.size();
  }
  // A damaged stream answers its error rather than keeping stale cells.
  std::vector<uint8_t> damaged = image;
  const int64_t cells = orv_le::GetI64(damaged.data() + 140 + 16);
  for (size_t i = static_cast<size_t>(cells) + 2; i < damaged.size(); i += 3) damaged[i] ^= 0x5A;
  Load(probe, damaged);
  OrvHMesh read;
  EXPECT_EQ(read.ReadNative(&probe, 1, nullptr), 0);
  std::mt19937 random(7);
  for (int round = 0; round < 300; ++round) {
    std::vector<uint8_t> altered = image;
    for (int k = 0; k < 4; ++k) altered[random() % altered.size()] = static_cast<uint8_t>(random());
    Load(probe, altered);
    OrvHMesh any;
    any.ReadNative(&probe, 1, nullptr);
  }
}

TEST(H3DParams, RecordAndTextsAsTheLayoutSays) {
  H3DParams params;
  CMemFile file;
  params.Write(&file);
  EXPECT_EQ(file.GetLength(), 348u);
  params.Text1 = u"abc";
  CMemFile withText;
  withText.Write("xxxx", 4);
  params.Write(&withText);
  EXPECT_EQ(withText.GetPosition(), 4u + 358u);
  std::vector<uint8_t> bytes = Bytes(withText);
  EXPECT_EQ(orv_le::GetI32(bytes.data() + 4 + 204), 10);
  EXPECT_EQ(orv_le::GetI32(bytes.data() + 4 + 208), 3);
  EXPECT_EQ(orv_le::GetI64(bytes.data() + 4 + 212), 348);
  withText.Seek(4, CFile::begin);
  H3DParams read;
  ASSERT_EQ(read.Read(&withText, 0), 1);
  EXPECT_EQ(read.Text1, u"abc");
  EXPECT_DOUBLE_EQ(read.Real8, 50);
  EXPECT_DOUBLE_EQ(read.Point[2], 100);
  orv_le::PutI32(bytes.data() + 4, 347);
  Load(withText, bytes);
  withText.Seek(4, CFile::begin);
  H3DParams refused;
  refused.Int1 = 5;
  EXPECT_EQ(refused.Read(&withText, 0), 0);
  EXPECT_EQ(refused.Int1, 5);
}

// A manager with two meshes, a second ramp and parameters.
std::unique_ptr<OrvHMeshMgr> SampleManager() {
  auto manager = std::make_unique<OrvHMeshMgr>();
  auto* a = new OrvHMesh();
  SampleMesh(a);
  auto* b = new OrvHMesh();
  mesh_test::FillMesh(b, 5, 4, QyDRect(-500, 2500, -400, 2600), kHMeshPlane, 1, [](int c, int r) { return c + r; });
  b->KEI = 9;  // a mesh without zones reads back in zone 9
  manager->AddMesh(a);
  manager->AddMesh(b);
  auto* ramp = new HColorMap();
  ramp->Mode = 1;
  manager->SetColorMap(3, ramp);
  auto* params = new H3DParams();
  params->Text2 = u"視点";
  manager->SetH3DParams(7, params);
  manager->SetBlendLevel(128);
  manager->Rebuild(0);
  return manager;
}

// Everything after the block-file header, whose save time changes.
std::vector<uint8_t> Body(const std::vector<uint8_t>& image) {
  for (size_t i = 0; i + 4 <= image.size(); ++i)
    if (orv_le::GetI32(&image[i]) == 656 && orv_le::GetI32(&image[i + 4]) == 2) return {image.begin() + static_cast<long>(i), image.end()};
  return {};
}

TEST(HMeshManagerBlock, CurrentFormRoundTripsAndKeepsSettings) {
  auto manager = SampleManager();
  CMemFile file;
  ASSERT_EQ(manager->SaveBinary(&file, nullptr, nullptr), 1);
  const std::vector<uint8_t> image = Bytes(file);
  const std::vector<uint8_t> body = Body(image);
  ASSERT_FALSE(body.empty());
  // Entry 4 (coordinate block): count 1, length 692; entries 5 and 6 zero.
  EXPECT_EQ(orv_le::GetI32(&body[272 + 4 * 24]), 1);
  EXPECT_EQ(orv_le::GetI64(&body[272 + 4 * 24 + 8]), 692);
  for (int e : {5, 6})
    for (int k = 0; k < 24; ++k) EXPECT_EQ(body[272 + e * 24 + k], 0);
  EXPECT_EQ(orv_le::GetI32(&body[272 + 2 * 24]), 2);  // ramps in slots 0 and 3
  file.Seek(0, CFile::begin);
  OrvHMeshMgr read;
  int error = -1;
  ASSERT_EQ(read.LoadBinary(&file, &error, nullptr), 1);
  EXPECT_EQ(error, 0);
  EXPECT_EQ(read.GetCount(), 2);
  EXPECT_EQ(read.GetBlendLevel(), 128);
  ASSERT_NE(read.GetColorMap(3), nullptr);
  EXPECT_EQ(read.GetColorMap(3)->Mode, 1);
  ASSERT_NE(read.GetH3DParams(7), nullptr);
  EXPECT_EQ(read.GetH3DParams(7)->Text2, u"視点");
  EXPECT_EQ(read.GetDataVersion(), 700);
  CMemFile again;
  ASSERT_EQ(read.SaveBinary(&again, nullptr, nullptr), 1);
  const std::vector<uint8_t> second = Body(Bytes(again));
  ASSERT_EQ(second.size(), body.size());
  for (size_t i = 0; i < body.size(); ++i) ASSERT_EQ(second[i], body[i]) << "first difference at " << i;
}

TEST(HMeshManagerBlock, BlendModeAndVisibleFlagsOfOlderFiles) {
  auto manager = SampleManager();
  manager->SetVisible(0);
  CMemFile file;
  manager->SaveBinary(&file, nullptr, nullptr);
  std::vector<uint8_t> image = Bytes(file);
  const size_t at = image.size() - Body(image).size();
  image[at + 25] = 0;  // no blend mode stored
  image[at + 13] = 0;  // no visible flag stored
  Load(file, image);
  OrvHMeshMgr read;
  ASSERT_EQ(read.LoadBinary(&file, nullptr, nullptr), 1);
  EXPECT_EQ(read.GetBlendMode(), 1);
  EXPECT_EQ(read.IsVisible(), 1);
}

// The header fields both older mesh records share: a 3 x 2 plane mesh of
// raw cells 1 to 6, zone 9.
std::vector<uint8_t> OlderMeshHeader(int32_t size) {
  std::vector<uint8_t> h(static_cast<size_t>(size), 0);
  orv_le::PutI32(&h[0], size);
  orv_le::PutI32(&h[4], 3), orv_le::PutI32(&h[8], 2), orv_le::PutI32(&h[12], kHMeshPlane);
  orv_le::PutI32(&h[20], 1), orv_le::PutI32(&h[24], 6);
  const double rect[4] = {0, 0, 30, 20};
  for (int i = 0; i < 4; ++i) orv_le::PutF64(&h[static_cast<size_t>(128 + 8 * i)], rect[i]);
  orv_le::PutF64(&h[160], 1.0), orv_le::PutF64(&h[168], 10.0);
  h[176] = 9, h[178] = 2;
  return h;
}

void AppendCells(std::vector<uint8_t>* bytes) {
  for (int32_t v = 1; v <= 6; ++v) {
    uint8_t word[4];
    orv_le::PutI32(word, v);
    bytes->insert(bytes->end(), word, word + 4);
  }
}

// A mesh record of the older block form keeps its attribute table (entry at
// byte 243: count at 247, offset from the record at 251); a table that does
// not read is dropped and the mesh still reads.
TEST(HMeshManagerBlock, OlderMeshRecordsReadTheirAttributeTable) {
  OrvDb table;
  const int field = table.EnsureField(u"属性", 1, 0, 1);
  table.SetRecordCount(6);
  for (int r = 1; r <= 6; ++r) table.SetCellInt(field, r, 100 + r);
  CMemFile tableFile;
  int code = 0;
  ASSERT_EQ(table.SaveBinary(&tableFile, &code, nullptr), 1);
  const std::vector<uint8_t> tableBytes = Bytes(tableFile);
  struct Case {
    const char* what;
    int32_t count;
    bool damaged;
    bool hasTable;
  } cases[] = {{"a table", 1, false, true}, {"count 0: none", 0, false, false}, {"a damaged table", 1, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> record = OlderMeshHeader(280);
    orv_le::PutI64(&record[235], 280);  // cells right after the header
    orv_le::PutI32(&record[247], c.count);
    orv_le::PutI64(&record[251], 280 + 24);
    AppendCells(&record);
    std::vector<uint8_t> stored = tableBytes;
    if (c.damaged) std::fill(stored.begin(), stored.begin() + 64, 0xEE);
    record.insert(record.end(), stored.begin(), stored.end());
    std::vector<uint8_t> file(40, 0);  // the record is found at its own offset
    file.insert(file.end(), record.begin(), record.end());
    CMemFile memory;
    Load(memory, file);
    memory.Seek(40, CFile::begin);
    std::unique_ptr<OrvHMesh> mesh(OrvHMeshMgr::ReadMeshV6(&memory));
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->Cells, (std::vector<int32_t>{1, 2, 3, 4, 5, 6}));
    ASSERT_EQ(mesh->AttrDb != nullptr, c.hasTable);
    if (c.hasTable) {
      EXPECT_EQ(mesh->AttrDb->GetCount(0), 6);
      for (int r = 1; r <= 6; ++r) EXPECT_EQ(mesh->AttrDb->GetCellInt(0, r, 0), 100 + r) << r;
    }
  }
}

// A legacy mesh record's title fills bytes 208 to 335: all 128 of them, or
// up to the first NUL.
TEST(HMeshManagerBlock, LegacyMeshTitlesRunToByte335) {
  struct Case {
    const char* what;
    int length;  // characters before the NUL, 128 for none
  } cases[] = {{"128 bytes", 128}, {"127 bytes", 127}, {"10 bytes", 10}, {"empty", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> record = OlderMeshHeader(336);
    for (int i = 0; i < c.length; ++i) record[static_cast<size_t>(208 + i)] = static_cast<uint8_t>('A' + i % 26);
    AppendCells(&record);
    CMemFile memory;
    Load(memory, record);
    std::unique_ptr<OrvHMesh> mesh(OrvHMeshMgr::ReadLegacyMesh(&memory));
    ASSERT_NE(mesh, nullptr);
    std::u16string expected;
    for (int i = 0; i < c.length; ++i) expected += static_cast<char16_t>(u'A' + i % 26);
    EXPECT_EQ(mesh->Title, expected);
    EXPECT_EQ(mesh->Cells, (std::vector<int32_t>{1, 2, 3, 4, 5, 6}));
  }
}

// A legacy manager file: the 496-byte head of kind 5 with its checksum, the
// 512-byte block (Visible 0 stored), the title, the position table and the
// mesh records at absolute positions, the second mesh in degrees.
std::vector<uint8_t> LegacyManagerFile(int32_t kind, bool withTable) {
  std::vector<uint8_t> out(496, 0);
  orv_le::PutI32(&out[0], 496);
  orv_le::PutI32(&out[4], kind);
  std::memcpy(&out[16], "Orvista Ver5", 12);
  out[32] = 5;
  orv_le::PutI32(&out[8], static_cast<int32_t>(OrvLegacyHeaderSum(&out[16], 480)));
  const size_t block = out.size();
  out.resize(block + 512, 0);
  orv_le::PutI32(&out[block], 512);
  orv_le::PutI32(&out[block + 4], 3);
  orv_le::PutI32(&out[block + 8], 0);
  out[block + 12] = 0, out[block + 13] = 1;
  const std::string title = "legacy";
  orv_le::PutI32(&out[block + 256], static_cast<int32_t>(title.size()));
  orv_le::PutI32(&out[block + 260], static_cast<int32_t>(out.size()));
  out.insert(out.end(), title.begin(), title.end());
  const size_t table = out.size();
  if (withTable) orv_le::PutI32(&out[block + 268], static_cast<int32_t>(table));
  out.resize(table + 12, 0);
  const int types[3] = {kHMeshPlane, kHMeshDegrees, kHMeshPlane};
  for (int i = 0; i < 3; ++i) {
    orv_le::PutI32(&out[table + 4 * static_cast<size_t>(i)], static_cast<int32_t>(out.size()));
    std::vector<uint8_t> record = OlderMeshHeader(336);
    orv_le::PutI32(&record[12], types[i]);
    AppendCells(&record);
    out.insert(out.end(), record.begin(), record.end());
  }
  return out;
}

// The legacy form, reached through the current and older readers: meshes of
// mesh 0's coordinate type only, the stored Visible, format generation 500;
// a wrong kind or a missing position table answers its code.
TEST(HMeshManagerBlock, LegacyFilesLoadThroughTheOlderReaders) {
  CMemFile file;
  Load(file, LegacyManagerFile(OrvHMeshMgr::kObjectKind, true));
  OrvHMeshMgr read;
  int error = -1;
  ASSERT_EQ(read.LoadBinary(&file, &error, nullptr), 1);
  EXPECT_EQ(error, 0);
  EXPECT_EQ(read.GetCount(), 2);
  EXPECT_EQ(read.GetTitle(), u"legacy");
  EXPECT_EQ(read.IsVisible(), 0);
  EXPECT_EQ(read.GetDataVersion(), 500);
  EXPECT_EQ(read.IsModified(), 0);
  struct Case {
    const char* what;
    int32_t kind;
    bool withTable;
    int error;
  } cases[] = {{"another kind", 3, true, 1002}, {"no position table", OrvHMeshMgr::kObjectKind, false, 1003}};
  for (const Case& c : cases) {
    Load(file, LegacyManagerFile(c.kind, c.withTable));
    OrvHMeshMgr refused;
    EXPECT_EQ(refused.LoadBinary(&file, &error, nullptr), 0) << c.what;
    EXPECT_EQ(error, c.error) << c.what;
  }
}

TEST(HMeshManagerBlock, CutAndAlteredFilesAnswerTheirCodes) {
  auto manager = SampleManager();
  CMemFile file;
  manager->SaveBinary(&file, nullptr, nullptr);
  const std::vector<uint8_t> image = Bytes(file);
  const size_t header = image.size() - Body(image).size();
  CMemFile probe;
  for (size_t cut = 0; cut < image.size(); cut += 11) {
    Load(probe, std::vector<uint8_t>(image.begin(), image.begin() + static_cast<long>(cut)));
    OrvHMeshMgr read;
    int error = 0;
    const int result = read.LoadBinary(&probe, &error, nullptr);
    if (cut < header + 656) {
      EXPECT_EQ(result, 0) << cut;
      EXPECT_TRUE(error == 102 || error == 1002 || error == 1003 || error == 1006) << cut << " " << error;
    }
  }
  // The manager header's size field, and a slot number outside 0..255.
  std::vector<uint8_t> wrong = image;
  orv_le::PutI32(&wrong[header], 655);
  Load(probe, wrong);
  OrvHMeshMgr bad;
  int error = 0;
  EXPECT_EQ(bad.LoadBinary(&probe, &error, nullptr), 0);
  EXPECT_EQ(error, 1003);
  std::vector<uint8_t> slot = image;
  const int64_t ramps = orv_le::GetI64(&slot[header + 272 + 2 * 24 + 16]);
  orv_le::PutI32(&slot[static_cast<size_t>(ramps)], 300);
  Load(probe, slot);
  OrvHMeshMgr badSlot;
  EXPECT_EQ(badSlot.LoadBinary(&probe, &error, nullptr), 0);
  EXPECT_EQ(error, 1003);
  std::mt19937 random(11);
  for (int round = 0; round < 300; ++round) {
    std::vector<uint8_t> altered = image;
    for (int k = 0; k < 3; ++k) altered[header + random() % (altered.size() - header)] = static_cast<uint8_t>(random());
    Load(probe, altered);
    OrvHMeshMgr any;
    any.LoadBinary(&probe, nullptr, nullptr);
  }
}

TEST(HMeshManager, MembershipOrderAndHeightLookup) {
  OrvHMeshMgr manager;
  EXPECT_EQ(manager.GetBlendLevel(), 220);
  EXPECT_EQ(manager.GetBlendMode(), 2);
  EXPECT_EQ(manager.GetKeyColor(), 0xFFFFFFu);
  EXPECT_EQ(manager.GetColorMap(0)->NoDataColor, 0xFFFFFFu);
  auto* plane = new OrvHMesh();
  mesh_test::FillMesh(plane, 10, 10, QyDRect(0, 0, 500, 500), kHMeshPlane, 1, [](int, int) { return 10; });
  ASSERT_EQ(manager.AddMeshChecked(plane), 1);
  EXPECT_EQ(manager.GetCapacity(), 1024u);
  EXPECT_EQ(manager.GetWorkingMesh(), plane);
  OrvHMesh degrees;
  degrees.CoordType = kHMeshDegrees;
  EXPECT_EQ(manager.AddMeshChecked(&degrees), 0);
  auto* fine = new OrvHMesh();
  mesh_test::FillMesh(fine, 10, 10, QyDRect(0, 0, 100, 100), kHMeshPlane, 1, [](int, int) { return -9500; });
  manager.AddMesh(fine);
  EXPECT_EQ(manager.GetWorkingMesh(), nullptr);
  manager.Rebuild(0);
  double h = 0;
  int64_t cell = 0;
  // The fine mesh answers below -9000 m and is passed over.
  EXPECT_EQ(manager.HeightAt(_FPOINT(50, 50, 0), &h, 1, &cell), plane);
  EXPECT_DOUBLE_EQ(h, 10);
  manager.SortForDrawing();
  EXPECT_EQ(manager.GetMesh(1), fine);
  const int before = manager.IsModified();
  manager.SetBlendLevel(220);
  EXPECT_EQ(manager.IsModified(), before);
}

// Ramp 0 spread over the meshes' heights: the first entry at the lowest,
// the last at the highest, the inner entries kept at their fractions.
TEST(HMeshManager, RampFitsTheMeshesHeightRange) {
  struct Case {
    const char* name;
    std::vector<double> entries;  // heights of ramp 0 before fitting
    std::vector<int32_t> lows, highs;  // stored heights of each mesh (factor 0.1)
    std::vector<double> fitted;
  };
  const Case cases[] = {
      {"default ramp, one mesh", {0, 1000}, {125}, {3875}, {12.5, 387.5}},
      {"three entries, two meshes", {0, 250, 1000}, {-200, 400}, {100, 4000}, {-20, 85, 400}},
      {"reversed ramp", {1000, 0}, {0}, {100}, {0, 10}},
      {"one entry", {500}, {50}, {60}, {5}},
      {"flat mesh", {0, 1000}, {70}, {70}, {7, 7}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OrvHMeshMgr manager;
    std::vector<HColorEntry> entries(c.entries.size());
    for (size_t i = 0; i < entries.size(); ++i) entries[i].Color = 0x102030u * static_cast<uint32_t>(i + 1), entries[i].Height = c.entries[i];
    manager.GetColorMap(0)->SetEntries(entries.data(), static_cast<int>(entries.size()));
    for (size_t m = 0; m < c.lows.size(); ++m) {
      auto* mesh = new OrvHMesh();
      const int32_t low = c.lows[m], high = c.highs[m];
      mesh_test::FillMesh(mesh, 2, 1, QyDRect(0, 0, 20, 10), kHMeshPlane, 0.1,
                          [low, high](int col, int) { return col == 0 ? low : high; });
      manager.AddMesh(mesh);
    }
    manager.Rebuild(1);
    manager.FitColorMapToHeights();
    const std::vector<HColorEntry>& fitted = manager.GetColorMap(0)->GetEntries();
    ASSERT_EQ(fitted.size(), c.fitted.size());
    for (size_t i = 0; i < fitted.size(); ++i) {
      EXPECT_NEAR(fitted[i].Height, c.fitted[i], 1e-9) << i;
      EXPECT_EQ(fitted[i].Color, entries[i].Color) << i;
    }
  }
  OrvHMeshMgr empty;  // no mesh: the ramp keeps its heights
  empty.FitColorMapToHeights();
  EXPECT_DOUBLE_EQ(empty.GetColorMap(0)->GetEntries().back().Height, 1000);
}

TEST(HMeshManager, MergedSizeFollowsTheFinestMesh) {
  OrvHMeshMgr manager;
  auto* coarse = new OrvHMesh();
  mesh_test::FillMesh(coarse, 20, 20, QyDRect(0, 0, 2000, 2000), kHMeshPlane, 1, [](int, int) { return 5; });
  auto* fine = new OrvHMesh();
  mesh_test::FillMesh(fine, 100, 100, QyDRect(0, 0, 1000, 1000), kHMeshPlane, 1, [](int, int) { return 7; });
  manager.AddMesh(coarse);
  manager.AddMesh(fine);
  manager.Rebuild(0);
  int w = 400, h = 300;
  std::unique_ptr<OrvHMesh> merged(manager.MergeMeshes(QyDRect(0, 0, 1000, 1000), &w, &h));
  ASSERT_NE(merged, nullptr);
  EXPECT_EQ(w, 100);
  EXPECT_EQ(h, 75);
  w = h = 50;
  merged.reset(manager.MergeMeshes(QyDRect(0, 0, 1000, 1000), &w, &h));
  EXPECT_EQ(w, 50);
  EXPECT_EQ(h, 50);
  double height = 0;
  EXPECT_NE(merged->HeightAt(500, 500, &height, 0), 0);
  EXPECT_DOUBLE_EQ(height, 7);
  QyDRect rect(0, 0, 2000, 2000);
  double scale = 0;
  PackedDib* image = manager.RenderToImage(&rect, &scale);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->biWidth, 2000);  // 200 cells of 10 m, enlarged 10 times
  QyDibFree(image);
}

// A tiled-mesh file of 200 x 150 cells of 10 m from (1000, 5000) in plane
// zone 9, cell (c, r) holding c x 10 + r; level 1 (when asked) all 5.
std::string TiledFile(const TestScratch& dir, int levels) {
  return dir.Write("t" + std::to_string(levels) + ".hwm",
                   TiledMeshFileBytes(QyDRect(1000, 5000, 3000, 6500), kCoordPlane, 9, 0, levels,
                                      [](int c, int r) { return c * 10 + r; }, 0.1));
}

TEST(OrvHWMesh, OpensTheLayoutAnswersHeightsAndCutsLevels) {
  TestScratch dir;
  OrvHWMesh tiled;
  ASSERT_EQ(tiled.Open(plat::FromUtf8(TiledFile(dir, 2))), 1);
  EXPECT_EQ(tiled.Open(plat::FromUtf8(TiledFile(dir, 1))), 0);
  int32_t value = 0;
  EXPECT_EQ(tiled.GetCell(150, 140, &value), 1);
  EXPECT_EQ(value, 1640);
  double h = 0;
  // The centre of cell (150, 140): x = 1000 + 150.5 x 10, y = 5000 + 140.5 x 10.
  ASSERT_EQ(tiled.HeightAt(2505, 6405, &h, 1), 1);
  EXPECT_NEAR(h, 164.0, 1e-9);
  std::unique_ptr<_HWMesh> whole(tiled.ExtractMesh(QyDRect(1000, 5000, 3000, 6500), 50, 40));
  ASSERT_NE(whole, nullptr);
  EXPECT_DOUBLE_EQ(whole->UPP, 20);  // level 1
  EXPECT_EQ(whole->Cells[0], 5);
  std::unique_ptr<_HWMesh> fine(tiled.ExtractMesh(QyDRect(1000, 5000, 3000, 6500), 1000, 1000));
  ASSERT_NE(fine, nullptr);
  EXPECT_DOUBLE_EQ(fine->UPP, 10);
  std::string bad = dir.Path("bad.hwm");
  TestScratch::WriteBytes(bad, std::string(2312, '\0'));
  OrvHWMesh refused;
  EXPECT_EQ(refused.Open(plat::FromUtf8(bad)), 0);
}

}  // namespace

namespace {

std::vector<uint8_t> MeshXml(OrvHMesh& mesh, bool noData = false) {
  CMemFile file;
  QyXmlWrite writer;
  writer.SetFile(&file);
  if (noData) writer.SetOption(u"NoData", 1);
  mesh.WriteXml(&writer, 0);
  return Bytes(file);
}

const COXParserElement* FirstElement(QyXmlParser& parser, std::vector<uint8_t>& bytes) {
  if (!parser.ParseBuffer(bytes.data(), static_cast<uint32_t>(bytes.size()))) return nullptr;
  COXParserElement* root = parser.GetRoot();
  if (root == nullptr) return nullptr;
  if (std::u16string(root->GetName() ? root->GetName() : u"") == u"OrvHMesh") return root;
  for (int i = 0; i < root->NumObjects(); ++i)
    if (root->GetObject(i)->IsElement()) return static_cast<const COXParserElement*>(root->GetObject(i));
  return nullptr;
}

TEST(HMeshXml, ElementRoundTripsByteForByteWithTenValuesALine) {
  OrvHMesh mesh;
  SampleMesh(&mesh);
  mesh.Cells[0] = -9999;  // written as -9999, read back as the sea marker
  std::vector<uint8_t> first = MeshXml(mesh);
  EXPECT_EQ(mesh.Cells[0], kHMeshSea);
  const std::string text(first.begin(), first.end());
  EXPECT_NE(text.find("<MeshCoord Rect=\"2000,-1000,3000,0\"  CoordType=\"1\" KEI=\"9\" JGD=\"2\" />"),
            std::string::npos)
      << text;
  EXPECT_EQ(text.find("<LD N=\"1\">"), std::string::npos);  // the all-no-data row is left out
  EXPECT_NE(text.find("<LD N=\"2\">"), std::string::npos);
  const size_t line = text.find("  700,   800,   900, ");
  ASSERT_NE(line, std::string::npos) << text;
  EXPECT_TRUE(text[line + 21] == '\r' || text[line + 21] == '\n');
  QyXmlParser parser;
  const COXParserElement* element = FirstElement(parser, first);
  ASSERT_NE(element, nullptr);
  OrvHMesh read;
  ASSERT_EQ(read.ReadXml(element), 1);
  EXPECT_EQ(read.Cells, mesh.Cells);
  EXPECT_EQ(read.Title, mesh.Title);
  EXPECT_EQ(MeshXml(read), first);
  // With the option "NoData" no rows go out, and every cell reads as no data.
  std::vector<uint8_t> empty = MeshXml(mesh, true);
  QyXmlParser again;
  const COXParserElement* bare = FirstElement(again, empty);
  ASSERT_NE(bare, nullptr);
  OrvHMesh blank;
  ASSERT_EQ(blank.ReadXml(bare), 1);
  for (int32_t v : blank.Cells) EXPECT_EQ(v, kHMeshNoData);
}

}  // namespace
