// The mesh's derived values, height lookup, grid transfer, readers of names
// and text grids, and its drawing.
#include "raster/mesh/orv_hmesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <random>

#include "attrdb/orv_db.h"
#include "platform/plat_mem_file.h"
#include "platform/plat_utf8.h"
#include "raster/mesh/hcolor_map.h"
#include "raster/mesh/mesh_bird_view.h"
#include "raster/mesh/orv_hmesh_buffer.h"
#include "raster/orv_image.h"
#include "mesh_test_util.h"

namespace {

CMemFile* TextFile(const std::string& text) {
  auto* file = new CMemFile();
  file->Write(text.data(), static_cast<unsigned>(text.size()));
  file->Seek(0, CFile::begin);
  return file;
}

// A 10 x 10 mesh over (0, 0, 100, 100), stored heights column x 10 at 0.1.
void ColumnMesh(OrvHMesh* mesh) {
  mesh_test::FillMesh(mesh, 10, 10, QyDRect(0, 0, 100, 100), kHMeshPlane, 0.1, [](int c, int) { return c * 10; });
}

TEST(OrvHMesh, MinMaxSkipsMarkersAndUppFollowsTheExtent) {
  OrvHMesh mesh;
  mesh_test::FillMesh(&mesh, 100, 2, QyDRect(0, 0, 500, 10), kHMeshPlane, 1,
                      [](int c, int r) { return c == 5 ? kHMeshSea : r * 100 + c; });
  EXPECT_EQ(mesh.Min, 0);
  EXPECT_EQ(mesh.Max, 199);
  EXPECT_DOUBLE_EQ(mesh.UPP, 5);
  mesh.UPP = 7;
  std::fill(mesh.Cells.begin(), mesh.Cells.end(), kHMeshNoData);
  mesh.ComputeMinMax(1);
  EXPECT_EQ(mesh.Min, 0);
  EXPECT_EQ(mesh.Max, 199);
  EXPECT_DOUBLE_EQ(mesh.UPP, 7);
}

TEST(OrvHMesh, DegreeCellSizeIsWholeMetres) {
  OrvHMesh mesh;
  mesh_test::FillMesh(&mesh, 1201, 1201, QyDRect(139, 35, 140, 36), kHMeshDegrees, 1, [](int, int) { return 1; });
  const double size = mesh.GetCellSize();
  EXPECT_EQ(size, std::floor(size));
  EXPECT_NEAR(size, 76, 2);
  EXPECT_NE(mesh.UPP, std::floor(mesh.UPP));
}

TEST(OrvHMesh, HeightAtBlendsNeighbouringCellCentres) {
  OrvHMesh mesh;
  ColumnMesh(&mesh);
  double h = 0;
  EXPECT_EQ(mesh.HeightAt(30, 55, &h, 1), 53);
  EXPECT_NEAR(h, 2.5, 1e-6);
  EXPECT_NE(mesh.HeightAt(25, 55, &h, 1), 0);
  EXPECT_NEAR(h, 2.0, 1e-6);
  EXPECT_EQ(mesh.HeightAt(4, 4, &h, 1), 1);
  EXPECT_NEAR(h, 0.0, 1e-6);
  EXPECT_EQ(mesh.HeightAt(-40, 50, &h, 1), 0);
  EXPECT_EQ(mesh.HeightAt(-60, 50, &h, 1), 0);
  mesh.Cells[5 * 10 + 3] = kHMeshSea;
  EXPECT_EQ(mesh.HeightAt(35, 55, &h, 1), 0);
  EXPECT_EQ(mesh.GetCellHeight(10, 0, &h), 0);
  // Only the containing cell holds a height: mode 1 gives it.
  OrvHMesh lone;
  mesh_test::FillMesh(&lone, 3, 3, QyDRect(0, 0, 30, 30), kHMeshPlane, 1,
                      [](int c, int r) { return c == 1 && r == 1 ? 42 : kHMeshNoData; });
  EXPECT_NE(lone.HeightAt(12, 12, &h, 1), 0);
  EXPECT_DOUBLE_EQ(h, 42);
}

// The further lookup modes on a 4 x 4 mesh over (0, 0, 40, 40) of heights
// column + 10 x row metres, cell (1, 1) without data and cell (2, 2) sea.
TEST(OrvHMesh, FurtherLookupModesAnswerAsTheirRules) {
  OrvHMesh mesh;
  mesh_test::FillMesh(&mesh, 4, 4, QyDRect(0, 0, 40, 40), kHMeshPlane, 0.1, [](int c, int r) {
    return c == 1 && r == 1 ? kHMeshNoData : c == 2 && r == 2 ? kHMeshSea : c * 10 + r * 100;
  });
  struct Case {
    const char* what;
    double x, y;
    int mode;
    int64_t answer;
    double height;
  } cases[] = {
      {"9: a no-data cell gives its marker", 15, 15, 9, 6, kHMeshNoData},
      {"90: a no-data cell gives -9999", 15, 15, 90, 6, -9999},
      {"9: a sea cell gives its marker", 25, 25, 9, 11, kHMeshSea},
      {"90: a sea cell gives -9998", 25, 25, 90, 11, -9998},
      {"9: a height", 30, 10, 9, 8, 13},
      {"9: outside the grid", -2, 5, 9, 0, 0},
      {"3: an invalid corner gives the cell under the point", 15, 15, 3, 6, -9999},
      {"3: sea under the point gives -9999", 25, 25, 3, 11, -9999},
      {"4: sea under the point gives -9998", 25, 25, 4, 11, -9998},
      {"3: four valid corners blend", 30, 10, 3, 3, 7.5},
      {"13: four valid corners blend", 30, 10, 13, 3, 7.5},
      {"4: four valid corners blend", 30, 10, 4, 3, 7.5},
      {"8: the highest valid corner", 15, 15, 8, 1, 21},
      {"8: the highest of four", 30, 10, 8, 1, 13},
      {"1: no data under the point", 15, 15, 1, 0, 0},
  };
  for (const Case& c : cases) {
    double h = 0;
    EXPECT_EQ(mesh.HeightAt(c.x, c.y, &h, c.mode), c.answer) << c.what;
    if (c.answer != 0) EXPECT_NEAR(h, c.height, 1e-6) << c.what;  // the point is nudged by 1e-10 of the extent
  }
}

TEST(OrvHMesh, ResampleFromGridAndCopyToBufferKeepTheMarkerRules) {
  OrvHMesh small;
  mesh_test::FillMesh(&small, 2, 2, QyDRect(0, 0, 2, 2), kHMeshPlane, 0.5, [](int c, int r) { return 10 * r + c; });
  std::vector<double> grid(16, kHMeshGridNoData);
  small.ResampleToGrid(grid.data(), nullptr, 4, 4, QyDRect(0, 0, 4, 4), 1);
  EXPECT_DOUBLE_EQ(grid[0], 0);
  EXPECT_DOUBLE_EQ(grid[1], 0);
  EXPECT_DOUBLE_EQ(grid[2], 0.5);
  EXPECT_DOUBLE_EQ(grid[15], 5.5);
  OrvHMesh sea;
  mesh_test::FillMesh(&sea, 1, 1, QyDRect(0, 0, 1, 1), kHMeshPlane, 1, [](int, int) { return kHMeshSea; });
  std::vector<double> two = {kHMeshGridNoData, 12.5};
  sea.ResampleToGrid(two.data(), nullptr, 2, 1, QyDRect(0, 0, 2, 1), 0);
  EXPECT_DOUBLE_EQ(two[0], kHMeshGridSea);
  EXPECT_DOUBLE_EQ(two[1], 12.5);
  OrvHMesh built;
  const double values[4] = {10.0, kHMeshGridNoData, kHMeshGridSea, 3.0};
  ASSERT_EQ(built.FromHeightGrid(kHMeshPlane, QyDRect(0, 0, 2, 2), 0.1, 1, values, 2, 2, nullptr), 1);
  EXPECT_EQ(built.Cells, (std::vector<int32_t>{100, kHMeshNoData, kHMeshSea, 30}));
  EXPECT_EQ(built.Min, 30);
  EXPECT_EQ(built.Max, 100);
  OrvHMeshBuffer buffer;
  ASSERT_EQ(buffer.Init(2, 1, QyDRect(0, 0, 2, 1), 1, nullptr), 1);
  buffer.Cells[0] = kHMeshSea;
  OrvHMesh nodata;
  mesh_test::FillMesh(&nodata, 2, 1, QyDRect(0, 0, 2, 1), kHMeshPlane, 1,
                      [](int c, int) { return c == 0 ? kHMeshNoData : 7; });
  const int64_t cells[4] = {0, 0, 1, 0};
  nodata.CopyToBuffer(cells, &buffer, 0, 0, nullptr);
  EXPECT_EQ(buffer.Cells[0], kHMeshSea);
  EXPECT_EQ(buffer.Cells[1], 7);
  // Rows beyond the block are refused, never written past it.
  const int64_t far[4] = {0, 0, 1, 0};
  EXPECT_EQ(nodata.CopyToBuffer(far, &buffer, 0, 1000000, nullptr), 1);
  int64_t sum = 0;
  int count = 0;
  EXPECT_EQ(AddHeightCode24(0xFFFFFF, &sum, &count), 1);
  EXPECT_EQ(AddHeightCode24(0x7FFFFF, &sum, &count), 1);
  EXPECT_EQ(AddHeightCode24(0x800000, &sum, &count), 0);
  EXPECT_EQ(sum, 8388606);
  EXPECT_EQ(count, 2);
}

// A table of one record per cell: "名前" the text "c<cell number>" and "番号"
// the cell number; records 1 to count.
OrvDb* CellTable(int count) {
  auto* table = new OrvDb();
  const int name = table->EnsureField(u"名前", 0, 0, 1), number = table->EnsureField(u"番号", 1, 0, 1);
  table->SetRecordCount(count);
  for (int r = 1; r <= count; ++r) {
    const std::u16string text = u"c" + plat::FromUtf8(std::to_string(r));
    table->SetCellParsed(name, r, text.c_str(), 0);
    table->SetCellInt(number, r, r);
  }
  return table;
}

// The cell numbers that the target's "番号" field holds, 0 where a record
// took nothing; the "名前" texts agree with them.
std::vector<int> CopiedNumbers(OrvDb* table, int count) {
  std::vector<int> numbers;
  const int name = table->FindField(u"名前"), number = table->FindField(u"番号");
  for (int r = 1; r <= count; ++r) {
    const int n = table->GetCellInt(number, r, 0);
    numbers.push_back(n);
    EXPECT_EQ(table->CellText(name, r), n == 0 ? u"" : u"c" + plat::FromUtf8(std::to_string(n))) << r;
  }
  return numbers;
}

// Attribute records follow their cells: into a cell block (only where the
// cell was written under the marker rules), into a resampled grid's table
// (the record of the cell each grid value came from) and into a mesh built
// from a grid, which gets one record per cell.
TEST(OrvHMesh, AttributeRecordsFollowTheirCells) {
  // 3 x 2: row 0 = (5, no data, sea), row 1 = (8, 9, 10).
  OrvHMesh mesh;
  const int32_t values[6] = {5, kHMeshNoData, kHMeshSea, 8, 9, 10};
  mesh_test::FillMesh(&mesh, 3, 2, QyDRect(0, 0, 3, 2), kHMeshPlane, 1, [&](int c, int r) { return values[r * 3 + c]; });
  mesh.AttrDb = CellTable(6);
  std::unique_ptr<OrvDb> source(CellTable(1));  // the fields to copy, in another table
  OrvHMeshBuffer buffer;
  ASSERT_EQ(buffer.Init(3, 2, QyDRect(0, 0, 3, 2), 1, source.get()), 1);
  ASSERT_NE(buffer.AttrDb, nullptr);
  EXPECT_EQ(buffer.AttrDb->GetCount(0), buffer.Capacity());
  EXPECT_EQ(buffer.AttrDb->GetFieldCount(), 2);
  EXPECT_EQ(buffer.AttrDb->GetCellInt(1, 1, 0), 0) << "the copy holds no records of the source";
  // A height already in the block's cell 1 keeps its record against no data.
  buffer.Cells[1] = 77;
  const int64_t cells[4] = {0, 0, 2, 1};
  ASSERT_EQ(mesh.CopyToBuffer(cells, &buffer, 0, 0, nullptr), 1);
  EXPECT_EQ(buffer.Cells[1], 77);
  EXPECT_EQ(CopiedNumbers(buffer.AttrDb, 6), (std::vector<int>{1, 0, 3, 4, 5, 6}));
  // Without a table on either side nothing is mapped.
  OrvHMeshBuffer bare;
  ASSERT_EQ(bare.Init(3, 2, QyDRect(0, 0, 3, 2), 1, nullptr), 1);
  EXPECT_EQ(bare.AttrDb, nullptr);
  EXPECT_EQ(mesh.CopyToBuffer(cells, &bare, 0, 0, nullptr), 1);

  // Resampling 3 x 2 onto 6 x 4 with option 1: each grid value comes from
  // cell (j / 2, i / 2); no-data cells write nothing and take no record.
  std::unique_ptr<OrvDb> target(CellTable(1));
  target->SetRecordCount(24);
  target->SetCellInt(1, 1, 0);
  target->SetCellParsed(0, 1, u"", 0);
  std::vector<double> grid(24, kHMeshGridNoData);
  ASSERT_EQ(mesh.ResampleToGrid(grid.data(), target.get(), 6, 4, QyDRect(0, 0, 6, 4), 1), 1);
  std::vector<int> expected;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 6; ++j) {
      const int cell = (i / 2) * 3 + j / 2;
      expected.push_back(values[cell] == kHMeshNoData ? 0 : cell + 1);
    }
  EXPECT_EQ(CopiedNumbers(target.get(), 24), expected);

  // A mesh built from a 3 x 2 grid with a table gets 6 records.
  OrvHMesh built;
  const double heights[6] = {1, 2, 3, 4, 5, 6};
  ASSERT_EQ(built.FromHeightGrid(kHMeshPlane, QyDRect(0, 0, 3, 2), 1, 1, heights, 3, 2, new OrvDb()), 1);
  ASSERT_NE(built.AttrDb, nullptr);
  EXPECT_EQ(built.AttrDb->GetCount(0), 6);
}

TEST(OrvHMesh, NamedTilesAndHeadersGiveTheirExtents) {
  OrvHMesh mesh;
  QyDRect r;
  EXPECT_EQ(mesh.ReadBilHeader(u"/nowhere/E100N40.dem", &r), 1);
  EXPECT_EQ(mesh.Width, 4800);
  EXPECT_EQ(mesh.Height, 6000);
  EXPECT_EQ((std::vector<double>{r.x1, r.y1, r.x2, r.y2}), (std::vector<double>{100, -10, 140, 40}));
  EXPECT_EQ(mesh.ReadBilHeader(u"/nowhere/W020S10.dem", &r), 1);
  EXPECT_EQ((std::vector<double>{r.x1, r.y1, r.x2, r.y2}), (std::vector<double>{-20, -60, 20, -10}));
  TestScratch dir;
  dir.Write("h.HDR", "NROWS 3\nNCOLS 4\nNBANDS 1\nNBITS 16\nULXMAP 130.5\nULYMAP 35.5\nXDIM 1\nYDIM 1\n");
  EXPECT_EQ(mesh.ReadBilHeader(plat::FromUtf8(dir.Path("h.dem")), &r), 1);
  EXPECT_EQ((std::vector<double>{r.x1, r.y1, r.x2, r.y2}), (std::vector<double>{130, 33, 134, 36}));
  dir.Write("b.HDR", "NROWS 3\nNCOLS 4\nNBANDS 1\nNBITS 8\nULXMAP 1\nULYMAP 1\nXDIM 1\nYDIM 1\n");
  EXPECT_EQ(mesh.ReadBilHeader(plat::FromUtf8(dir.Path("b.dem")), &r), 0);
  EXPECT_EQ(mesh.ParseSrtmName(u"N35E139", &r), 1);
  EXPECT_EQ((std::vector<double>{r.x1, r.y1, r.x2, r.y2}), (std::vector<double>{139, 35, 140, 36}));
  EXPECT_EQ(mesh.ParseSrtmName(u"S10W060", &r), 1);
  EXPECT_EQ(r.x1, -60);
  EXPECT_EQ(r.y1, -10);
  EXPECT_EQ(mesh.ParseSrtmName(u"E139N35", &r), 0);
  // Texts longer than a coordinate are refused, never copied.
  EXPECT_EQ(mesh.ParseSrtmName(u"N1234567890123E139", &r), 0);
  EXPECT_EQ(mesh.ParseSrtmName(u"N35E1234567890123456", &r), 0);
}

TEST(OrvHMesh, SrtmSamplesBelowSeaLevelReadAsTheirSignedValue) {
  std::string bytes(2884802, '\0');
  auto put = [&](int c, int row, int hi, int lo) {
    bytes[static_cast<size_t>((row * 1201 + c) * 2)] = static_cast<char>(hi);
    bytes[static_cast<size_t>((row * 1201 + c) * 2 + 1)] = static_cast<char>(lo);
  };
  put(0, 0, 0x04, 0xD2);  // 1234 m in the north-west corner
  put(1, 0, 0x80, 0x00);  // void
  put(2, 0, 0xFF, 0x9C);  // -100 m
  put(3, 0, 0x87, 0xFC);  // the no-data pattern
  std::unique_ptr<CMemFile> file(TextFile(bytes));
  OrvHMesh mesh;
  ASSERT_EQ(mesh.ParseSrtmName(u"N35E139", &mesh.Rect), 1);
  ASSERT_EQ(mesh.ReadSrtm(file.get()), 1);
  const int32_t* top = mesh.Cells.data() + 1200 * 1201;
  EXPECT_EQ(top[0], 1234);
  EXPECT_EQ(top[1], kHMeshSea);
  EXPECT_EQ(top[2], -100);
  EXPECT_EQ(top[3], kHMeshNoData);
  EXPECT_EQ(top[4], kHMeshSea);
}

TEST(OrvHMesh, TextGridsReadAsThePartsExamplesSay) {
  OrvHMesh asc;
  std::unique_ptr<CMemFile> a(TextFile(
      "ncols 4\nnrows 4\nxllcorner 1000\nyllcorner 2000\ncellsize 10\nNODATA_value -9999\n"
      "12.3456 -9999.5 1 2\n3 4 5 6\n7 8 9 10\n11 12 13 14\n"));
  ASSERT_EQ(asc.ReadAsciiGrid(a.get()), 1);
  EXPECT_EQ((std::vector<double>{asc.Rect.x1, asc.Rect.y1, asc.Rect.x2, asc.Rect.y2}),
            (std::vector<double>{1000, 2000, 1040, 2040}));
  EXPECT_EQ(asc.Cells[12], 12346);
  EXPECT_EQ(asc.Cells[13], kHMeshNoData);
  std::unique_ptr<CMemFile> narrow(TextFile("ncols 3\nnrows 100\nxllcorner 0\nyllcorner 0\ncellsize 1\n1 2 3\n"));
  OrvHMesh refused;
  EXPECT_EQ(refused.ReadAsciiGrid(narrow.get()), 0);
  OrvHMesh hgf;
  std::unique_ptr<CMemFile> h(TextFile("%ROWS 4\n%COLS 5\n1 2 3 4 5 6 7\n8 9 10 11 12 13 14 15 16 17 18 -9999 -9998 20 21 22 23\n"));
  ASSERT_EQ(hgf.ReadHgf(h.get()), 1);
  EXPECT_EQ(hgf.Cells[15], 1000);  // the first value fills the top row
  EXPECT_EQ(hgf.Cells[3], kHMeshSea);
  EXPECT_EQ(hgf.Cells[4], kHMeshNoData);
  EXPECT_DOUBLE_EQ(hgf.HeightFactor, 0.001);  // the integers are metres
  OrvHMesh csv;
  std::unique_ptr<CMemFile> c(TextFile("1,2,3,4\n1,2,3,4,5,123.4567\n-1111,2,3,4,5\n-9999\n"));
  ASSERT_EQ(csv.ReadCsv(c.get()), 1);
  EXPECT_EQ(csv.Width, 6);
  EXPECT_EQ(csv.Height, 4);
  EXPECT_EQ(csv.Cells[2 * 6 + 5], 123457);
  EXPECT_EQ(csv.Cells[1 * 6 + 0], kHMeshNoData);
  EXPECT_EQ(csv.Cells[0], kHMeshSea);
  EXPECT_EQ(csv.Cells[3 * 6 + 4], 0);
  OrvHMesh points;
  std::unique_ptr<CMemFile> p(TextFile("0 0 1\n0.5 0 2\n0 0.5 3\n0.5 0.5 4\n0.5 0.5 6\n"));
  ASSERT_EQ(points.ReadText(p.get()), 1);
  EXPECT_EQ(points.Width, 2);
  EXPECT_EQ(points.Height, 2);
  EXPECT_EQ(points.Cells[3], 5000);  // the two points of one cell averaged
}

// Heights beyond what a cell holds (2,147 km either way)
// are no data in every text importer, never a height wrapped round; the
// rounding itself stays defined for any value.
TEST(OrvHMesh, HeightsBeyondTheCellsRangeAreNoData) {
  OrvHMesh csv;
  std::unique_ptr<CMemFile> c(TextFile("30000000,1,2,3\n-30000000,1,2,3\n1e12,1,2,3\n4,5,6,7\n"));
  ASSERT_EQ(csv.ReadCsv(c.get()), 1);
  EXPECT_EQ(csv.Cells[3 * 4 + 0], kHMeshNoData) << "30,000 km";
  EXPECT_EQ(csv.Cells[2 * 4 + 0], kHMeshNoData) << "-30,000 km";
  EXPECT_EQ(csv.Cells[1 * 4 + 0], kHMeshNoData) << "a million km";
  EXPECT_EQ(csv.Cells[3 * 4 + 1], 1000);
  OrvHMesh asc;
  std::unique_ptr<CMemFile> a(TextFile("ncols 4\nnrows 4\nxllcorner 0\nyllcorner 0\ncellsize 1\n"
                                       "1e300 2 3 4\n5 6 7 8\n9 10 11 12\n13 14 15 2147483.647\n"));
  ASSERT_EQ(asc.ReadAsciiGrid(a.get()), 1);
  EXPECT_EQ(asc.Cells[12], kHMeshNoData);
  EXPECT_EQ(asc.Cells[3], 2147483647) << "the largest height that fits";
  OrvHMesh points;
  std::unique_ptr<CMemFile> p(TextFile("0 0 30000000\n0.5 0 2\n0 0.5 3\n0.5 0.5 4\n0 0 1\n"));
  ASSERT_EQ(points.ReadText(p.get()), 1);
  EXPECT_EQ(points.Cells[0], 1000) << "a point that fits replaces the one that did not";
  EXPECT_EQ(HMeshRound(1e300), INT64_MAX);
  EXPECT_EQ(HMeshRound(-1e300), INT64_MIN);
  EXPECT_EQ(HMeshRound(std::nan("")), 0);
  EXPECT_EQ(HMeshRound(-2.5), -3);
}

TEST(OrvHMesh, HgfFileNameGivesTheFirstOrderMeshExtent) {
  TestScratch dir;
  std::string text = "%ROWS 4\n%COLS 4\n";
  for (int i = 0; i < 16; ++i) text += std::to_string(i) + " ";
  OrvHMesh mesh;
  ASSERT_EQ(mesh.ImportFile(plat::FromUtf8(dir.Write("5339.hgf", text))), 1);
  EXPECT_DOUBLE_EQ(mesh.Rect.x1, 139);
  EXPECT_DOUBLE_EQ(mesh.Rect.x2, 140);
  EXPECT_NEAR(mesh.Rect.y1, 35 + 1.0 / 3, 1e-12);
  EXPECT_NEAR(mesh.Rect.y2, 36, 1e-12);
  EXPECT_EQ(mesh.CoordType, kHMeshDegrees);
}

// One pixel's colour of a 24-bit bitmap, counting rows from the bottom.
uint32_t PixelAt(const PackedDib* dib, int x, int y) {
  const uint8_t* p = QyDibBits(dib) + y * QyDibStride(dib->biWidth * 24) + 3 * x;
  return p[2] | p[1] << 8 | p[0] << 16;
}

TEST(OrvHMesh, FlatMeshDrawsTheHalfwayColourTimesTheFlatShade) {
  OrvHMesh mesh;
  mesh_test::FillMesh(&mesh, 8, 6, QyDRect(0, 0, 80, 60), kHMeshPlane, 1, [](int, int) { return 500; });
  HColorMap ramp;
  uint8_t r, g, b;
  ramp.GetColor(500, &r, &g, &b);
  MeshBirdView model;
  const double flat[3] = {0, 0, -1};
  model.SetView(45 * M_PI / 180, M_PI, 2, 1);
  model.SetLight(-45 * M_PI / 180, 225 * M_PI / 180, 0.7, 0.5, 1.0);
  EXPECT_EQ(model.Shade(flat), 213);
  std::unique_ptr<PackedDib, decltype(&QyDibFree)> dib(OrvAllocDib(40, 30, 24, 0), &QyDibFree);
  ASSERT_EQ(mesh.DrawShaded(dib.get(), 0, 0, 1, 1, &model, &ramp, nullptr), 1);
  const uint32_t want = (r * 213 / 255) | (g * 213 / 255) << 8 | (b * 213 / 255) << 16;
  for (int y = 0; y < 30; y += 7)
    for (int x = 0; x < 40; x += 9) EXPECT_EQ(PixelAt(dib.get(), x, y), want) << x << "," << y;
  EXPECT_EQ(mesh.DrawShaded(dib.get(), -2, 0, -0.5, 1, &model, &ramp, nullptr), 0);
}

TEST(OrvHMesh, ShadeRangeSeaAndNoDataColours) {
  OrvHMesh mesh;
  mesh_test::FillMesh(&mesh, 4, 1, QyDRect(0, 0, 4, 1), kHMeshPlane, 0.01, [](int c, int) {
    const int32_t v[4] = {5000, 15000, 25000, -3100000};
    return v[c];
  });
  mesh.Cells.push_back(0);
  mesh.Cells.resize(4);
  HColorMap ramp;
  ramp.ShadeLow = 100, ramp.ShadeHigh = 200;
  MeshBirdView model;
  std::unique_ptr<PackedDib, decltype(&QyDibFree)> dib(OrvAllocDib(400, 10, 24, 0), &QyDibFree);
  std::memset(QyDibBits(dib.get()), 0x11, QyDibStride(400 * 24) * 10);
  ASSERT_EQ(mesh.DrawShaded(dib.get(), 0, 0, 1, 1, &model, &ramp, nullptr), 1);
  uint8_t r, g, b;
  ramp.GetColor(50, &r, &g, &b);
  EXPECT_EQ(PixelAt(dib.get(), 50, 5), static_cast<uint32_t>(r | g << 8 | b << 16));
  ramp.GetColor(250, &r, &g, &b);
  EXPECT_EQ(PixelAt(dib.get(), 250, 5), static_cast<uint32_t>(r | g << 8 | b << 16));
  ramp.GetColor(150, &r, &g, &b);
  EXPECT_NE(PixelAt(dib.get(), 150, 5), static_cast<uint32_t>(r | g << 8 | b << 16));
  EXPECT_EQ(PixelAt(dib.get(), 350, 5), ramp.SeaColor);
  // No-data cells leave the background, or take a colour that is given.
  mesh.Cells[0] = kHMeshNoData;
  std::memset(QyDibBits(dib.get()), 0x11, QyDibStride(400 * 24) * 10);
  ASSERT_EQ(mesh.DrawShaded(dib.get(), 0, 0, 1, 1, &model, &ramp, nullptr), 1);
  EXPECT_EQ(PixelAt(dib.get(), 10, 5), 0x111111u);
  ramp.NoDataColor = 0x00FF00FF;
  ASSERT_EQ(mesh.DrawShaded(dib.get(), 0, 0, 1, 1, &model, &ramp, nullptr), 1);
  EXPECT_EQ(PixelAt(dib.get(), 10, 5), 0xFF00FFu);
}

}  // namespace

namespace {

// Altered and cut text grids and binary tiles read as refusals or partial
// grids, never past their buffers.
TEST(OrvHMesh, AlteredImporterInputsNeverCrash) {
  const std::string seeds[] = {
      "ncols 4\nnrows 4\nxllcorner 1000\nyllcorner 2000\ncellsize 10\nNODATA_value -9999\n1 2 3 4\n5 6 7 8\n9 1 2 3\n4 5 6 7\n",
      "%ROWS 4\n%COLS 5\n1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23\n",
      "1,2,3,4\n\"5\",6,7,8\n9,10,11,12\n13,14,15,16\n", "0 0 1\n0.5 0 2\n0 0.5 3\n0.5 0.5 4\n"};
  std::mt19937 random(5);
  for (int round = 0; round < 400; ++round) {
    std::string text = seeds[round % 4];
    for (int k = 0; k < 3; ++k) text[random() % text.size()] = static_cast<char>(random() % 128);
    text.resize(random() % (text.size() + 1));
    std::unique_ptr<CMemFile> file(TextFile(text));
    OrvHMesh mesh;
    switch (round % 4) {
      case 0: mesh.ReadAsciiGrid(file.get()); break;
      case 1: mesh.ReadHgf(file.get()); break;
      case 2: mesh.ReadCsv(file.get()); break;
      default: mesh.ReadText(file.get()); break;
    }
    if (!mesh.Cells.empty()) {
      EXPECT_EQ(static_cast<int64_t>(mesh.Cells.size()), mesh.Width * mesh.Height);
    }
  }
  // A tile of the wrong length is refused; a short BIL reads what is there.
  std::unique_ptr<CMemFile> odd(TextFile(std::string(2884801, '\x01')));
  OrvHMesh srtm;
  EXPECT_EQ(srtm.ReadSrtm(odd.get()), 0);
  OrvHMesh bil;
  bil.Width = 4, bil.Height = 3;
  std::unique_ptr<CMemFile> shortBil(TextFile(std::string(10, '\x00')));
  EXPECT_EQ(bil.ReadBilData(shortBil.get()), 1);
  EXPECT_EQ(bil.Cells[2 * 4 + 0], kHMeshSea);
  EXPECT_EQ(bil.Cells[0], 0);
}

}  // namespace

namespace {

// An attribute table that says when it is destroyed.
class CountedDb : public OrvDb {
 public:
  explicit CountedDb(bool* gone) : gone_(gone) {}
  ~CountedDb() override { *gone_ = true; }

 private:
  bool* gone_;
};

}  // namespace

// A height grid that brings its own attribute table replaces the mesh's
// table, which is destroyed whole, and the mesh destroys the last one.
TEST(OrvHMesh, AGridWithItsTableDestroysTheTableItReplaces) {
  bool firstGone = false, secondGone = false;
  {
    OrvHMesh mesh;
    const double values[4] = {1, 2, 3, 4};
    ASSERT_EQ(mesh.FromHeightGrid(kHMeshPlane, QyDRect(0, 0, 2, 2), 0.1, 1, values, 2, 2, new CountedDb(&firstGone)), 1);
    ASSERT_EQ(mesh.FromHeightGrid(kHMeshPlane, QyDRect(0, 0, 2, 2), 0.1, 1, values, 2, 2, new CountedDb(&secondGone)), 1);
    EXPECT_TRUE(firstGone);
    EXPECT_FALSE(secondGone);
  }
  EXPECT_TRUE(secondGone);
}
