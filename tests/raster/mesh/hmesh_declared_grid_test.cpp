// A grid that a mesh file declares (an ASCII grid's or a ".hgf" header, a
// CSV's widest line and line count, a BIL header, a TIFF's size tags, an XML
// element's DataInfo) is made only when the file can hold its cells: a
// crafted small file declaring a vast grid is refused before any cell is
// made, and the refusal is written to the trace log.
#include <sys/resource.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "foundation/qy_trace.h"
#include "net/xml_node.h"
#include "net/qy_xml_parser.h"
#include "platform/plat_mem_file.h"
#include "platform/plat_utf8.h"
#include "raster/mesh/orv_hmesh.h"
#include "../../support/own_allocator.h"
#include "../../support/test_scratch.h"

namespace {

std::string Repeat(const std::string& piece, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += piece;
  return text;
}

std::string AsciiHeader(int64_t columns, int64_t rows) {
  return "ncols " + std::to_string(columns) + "\nnrows " + std::to_string(rows) +
         "\nxllcorner 0\nyllcorner 0\ncellsize 1\nNODATA_value -9999\n";
}

std::string HgfHeader(int64_t columns, int64_t rows) {
  return "%ROWS " + std::to_string(rows) + "\n%COLS " + std::to_string(columns) + "\n";
}

// A classic little-endian TIFF of one 16-bit band in one strip: the size
// tags say columns x rows, the strip holds `data` bytes of zeros.
std::string Tiff(uint32_t columns, uint32_t rows, uint16_t compression, uint32_t data) {
  std::string bytes("II*\0\x08\0\0\0", 8);
  auto u16 = [&](uint32_t v) { bytes.push_back(static_cast<char>(v & 0xFF)), bytes.push_back(static_cast<char>(v >> 8)); };
  auto u32 = [&](uint32_t v) { u16(v & 0xFFFF), u16(v >> 16); };
  constexpr uint32_t kEntries = 9, kDataAt = 8 + 2 + kEntries * 12 + 4;
  const uint32_t entries[kEntries][4] = {
      {256, 4, 1, columns}, {257, 4, 1, rows},    {258, 3, 1, 16},      {259, 3, 1, compression}, {262, 3, 1, 1},
      {273, 4, 1, kDataAt}, {277, 3, 1, 1},       {278, 4, 1, rows},    {279, 4, 1, data}};
  u16(kEntries);
  for (const auto& e : entries) {
    u16(e[0]), u16(e[1]), u32(e[2]);
    if (e[1] == 3) u16(e[3]), u16(0);
    else u32(e[3]);
  }
  u32(0);
  bytes.append(data, '\0');
  return bytes;
}

std::string XmlMesh(int64_t columns, int64_t rows, const std::string& dataRows) {
  return "<OrvHMesh><Title>m</Title><DataInfo Width=\"" + std::to_string(columns) + "\" Height=\"" +
         std::to_string(rows) + "\" HeightFactor=\"1\" UPP=\"1\" /><HeightData Min=\"0\" Max=\"0\">" + dataRows +
         "</HeightData></OrvHMesh>";
}

int ReadXmlText(const std::string& text, OrvHMesh* mesh) {
  QyXmlParser parser;
  std::vector<uint8_t> bytes(text.begin(), text.end());
  if (!parser.ParseBuffer(bytes.data(), static_cast<uint32_t>(bytes.size()))) return -1;
  const COXParserElement* root = parser.GetRoot();
  if (root == nullptr) return -1;
  if (std::u16string(root->GetName() ? root->GetName() : u"") != u"OrvHMesh") {
    const COXParserElement* document = root;
    root = nullptr;
    for (int i = 0; i < document->NumObjects() && root == nullptr; ++i)
      if (document->GetObject(i)->IsElement()) root = static_cast<const COXParserElement*>(document->GetObject(i));
    if (root == nullptr) return -1;
  }
  return mesh->ReadXml(root);
}

// One crafted or regular file of a reader: its name (the extension picks the
// reader), its bytes, a second file beside it (a BIL header) and what the
// import answers with the grid's size.
struct MeshFile {
  const char* what;
  std::string name;
  std::string bytes;
  std::string sideName;
  std::string sideBytes;
  int result;
  int64_t width, height;
};

std::vector<MeshFile> CraftedFiles() {
  // 6,000 x 6,000 cells are 144 MB of heights: within the memory cap of the
  // child below, so that only the bound refuses them; 90,000 x 90,000 are
  // 32 GB, just under the mesh's own cap of 2^33 cells. No file holds an
  // eighth of its cells, and each grid is over the 2^22 cells any file may
  // have.
  return {
      {"an ASCII grid of 90,000 x 90,000 in 100 bytes", "big.asc", AsciiHeader(90000, 90000) + "1 2 3 4\n", "", "", 0,
       0, 0},
      {"an ASCII grid of 6,000 x 6,000 with four rows of values", "wide.asc",
       AsciiHeader(6000, 6000) + Repeat(Repeat("1 ", 6000) + "\n", 4), "", "", 0, 0, 0},
      {"a .hgf of 90,000 x 90,000 in 40 bytes", "big.hgf", HgfHeader(90000, 90000) + "1 2 3 4\n", "", "", 0, 0, 0},
      {"a .hgf of 6,000 x 6,000", "wide.hgf", HgfHeader(6000, 6000) + Repeat("7 ", 4000), "", "", 0, 0, 0},
      {"a CSV of one line of 90,000 commas and 90,000 line ends", "big.csv",
       std::string(90000, ',') + "\n" + std::string(90000, '\n'), "", "", 0, 0, 0},
      {"a CSV of one line of 6,000 fields and 6,000 short lines", "wide.csv",
       std::string(6000, ',') + "\n" + Repeat("1\n", 6000), "", "", 0, 0, 0},
      {"a BIL header of 90,000 x 90,000 over 16 bytes", "big.dem", std::string(16, '\0'), "big.HDR",
       "NROWS 90000\nNCOLS 90000\nNBANDS 1\nNBITS 16\nULXMAP 0\nULYMAP 0\nXDIM 1\nYDIM 1\n", 0, 0, 0},
      {"a BIL header of 6,000 x 6,000 over 16 bytes", "wide.dem", std::string(16, '\0'), "wide.HDR",
       "NROWS 6000\nNCOLS 6000\nNBANDS 1\nNBITS 16\nULXMAP 0\nULYMAP 0\nXDIM 1\nYDIM 1\n", 0, 0, 0},
      {"a BIL header of counts beyond 64 bits", "huge.dem", std::string(16, '\0'), "huge.HDR",
       "NROWS 99999999999999999999\nNCOLS 99999999999999999999\nNBANDS 1\nNBITS 16\nULXMAP 0\nULYMAP 0\nXDIM 1\nYDIM 1\n",
       0, 0, 0},
      {"an uncompressed TIFF of 6,000 x 6,000 in 150 bytes", "wide.tif", Tiff(6000, 6000, 1, 16), "", "", 0, 0, 0},
      {"a deflated TIFF of 6,000 x 6,000 in 150 bytes", "packed.tif", Tiff(6000, 6000, 8, 16), "", "", 0, 0, 0},
      {"a TIFF of 65,535 x 65,535", "big.tif", Tiff(65535, 65535, 8, 16), "", "", 0, 0, 0},
      {"an ASCII grid of 2,100 x 2,100 that holds less than an eighth of its cells", "thin.asc",
       AsciiHeader(2100, 2100) + Repeat(Repeat("1 ", 2100) + "\n", 200), "", "", 0, 0, 0},
  };
}

// Files at the edge of the bound: every value as short as it can be, and
// each still reads.
std::vector<MeshFile> RegularFiles() {
  return {
      {"an ASCII grid of one-digit values", "edge.asc", AsciiHeader(5, 4) + Repeat("1 2 3 4 5\n", 3) + "1 2 3 4 5", "",
       "", 1, 5, 4},
      {"a .hgf of one-digit values", "edge.hgf", HgfHeader(4, 4) + "1 2 3 4 5 6 7 8 9 1 2 3 4 5 6 7", "", "", 1, 4, 4},
      {"a CSV of empty fields", "edge.csv", ",,,,\n,,,,\n,,,,\n,,,,", "", "", 1, 5, 4},
      {"a BIL of exactly its cells", "edge.dem", std::string(2 * 6 * 5, '\x01'), "edge.HDR",
       "NROWS 5\nNCOLS 6\nNBANDS 1\nNBITS 16\nULXMAP 0\nULYMAP 0\nXDIM 1\nYDIM 1\n", 1, 6, 5},
      {"an uncompressed TIFF of exactly its cells", "edge.tif", Tiff(4, 4, 1, 32), "", "", 1, 4, 4},
      {"a BIL that ends early, within the cells any file may have", "short.dem", std::string(10, '\x01'), "short.HDR",
       "NROWS 3\nNCOLS 4\nNBANDS 1\nNBITS 16\nULXMAP 0\nULYMAP 0\nXDIM 1\nYDIM 1\n", 1, 4, 3},
      // 2,100 x 2,100 cells are over the 2^22 any file may have: 300 rows of
      // values are more than an eighth of them, and the grid reads.
      {"an ASCII grid that ends early, holding more than an eighth of its cells", "early.asc",
       AsciiHeader(2100, 2100) + Repeat(Repeat("1 ", 2100) + "\n", 300), "", "", 1, 2100, 2100},
  };
}

// Reads every crafted file in a child whose address space is capped 256 MB
// above what it holds, and checks that its resident size grew by less than
// 16 MB; the exit code names the first file that did not hold (0 all did).
// Under the sanitizers' own allocator (which keeps freed blocks in its
// quarantine and adds shadow and red zones) the growth is told, not judged;
// the cap still holds.
int CraftedFilesUnderAMemoryCap(const TestScratch& dir) {
  long pages = 0;
  if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(statm, "%ld", &pages) != 1) pages = 0;
    std::fclose(statm);
  }
  if (pages <= 0) return 100;
  const rlim_t cap = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + (rlim_t{256} << 20);
  const rlimit limit{cap, cap};
  if (setrlimit(RLIMIT_AS, &limit) != 0) return 101;
  rusage before{};
  getrusage(RUSAGE_SELF, &before);
  const std::vector<MeshFile> files = CraftedFiles();
  for (size_t i = 0; i < files.size(); ++i) {
    OrvHMesh mesh;
    if (mesh.ImportFile(dir.Wide(files[i].name)) != 0 || !mesh.Cells.empty()) return static_cast<int>(i + 1);
  }
  rusage after{};
  getrusage(RUSAGE_SELF, &after);
  std::fprintf(stderr, "resident size grew by %ld kB\n", after.ru_maxrss - before.ru_maxrss);
#ifdef VELUNOR_OWN_ALLOCATOR
  return 0;
#else
  return after.ru_maxrss - before.ru_maxrss < 16 * 1024 ? 0 : 99;
#endif
}

TEST(HMeshDeclaredGrid, GridsBeyondWhatTheFileHoldsAreRefusedWithinAMemoryCap) {
  TestScratch dir;
  for (const MeshFile& f : CraftedFiles()) {
    dir.Write(f.name, f.bytes);
    if (!f.sideName.empty()) dir.Write(f.sideName, f.sideBytes);
  }
  EXPECT_EXIT(std::exit(CraftedFilesUnderAMemoryCap(dir)), ::testing::ExitedWithCode(0), "");
}

TEST(HMeshDeclaredGrid, EachRefusalIsTracedAndMakesNoCells) {
  TestScratch dir;
  ASSERT_EQ(QyTraceOpen(dir.Wide("trace.log").c_str(), 0), 1);
  for (const MeshFile& f : CraftedFiles()) {
    dir.Write(f.name, f.bytes);
    if (!f.sideName.empty()) dir.Write(f.sideName, f.sideBytes);
    OrvHMesh mesh;
    EXPECT_EQ(mesh.ImportFile(dir.Wide(f.name)), 0) << f.what;
    EXPECT_TRUE(mesh.Cells.empty()) << f.what;
  }
  QyTraceClose();
  const std::vector<uint8_t> log = TestScratch::ReadBytes(dir.Path("trace.log"));
  const std::string text(log.begin(), log.end());
  for (const char* line :
       {"ReadAsciiGrid: a grid of 90000 x 90000 cells refused", "ReadAsciiGrid: a grid of 6000 x 6000 cells refused",
        "ReadHgf: a grid of 90000 x 90000 cells refused", "ReadCsv: a grid of 90001 x 90001 cells refused",
        "ReadCsv: a grid of 6001 x 6001 cells refused", "ReadBilData: a grid of 90000 x 90000 cells refused",
        "ReadBilData: a grid of 2147483647 x 2147483647 cells refused",
        "ReadGeoTiffFloat: a grid of 6000 x 6000 cells refused",
        "ReadGeoTiffFloat: a grid of 65535 x 65535 cells refused"})
    EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
}

TEST(HMeshDeclaredGrid, FilesHoldingEveryCellStillRead) {
  TestScratch dir;
  for (const MeshFile& f : RegularFiles()) {
    dir.Write(f.name, f.bytes);
    if (!f.sideName.empty()) dir.Write(f.sideName, f.sideBytes);
    OrvHMesh mesh;
    ASSERT_EQ(mesh.ImportFile(dir.Wide(f.name)), f.result) << f.what;
    EXPECT_EQ(mesh.Width, f.width) << f.what;
    EXPECT_EQ(mesh.Height, f.height) << f.what;
    EXPECT_EQ(mesh.Cells.size(), static_cast<size_t>(f.width * f.height)) << f.what;
  }
}

TEST(HMeshDeclaredGrid, AnXmlElementMayDeclareBlankCellsUpToItsBound) {
  OrvHMesh blank;
  // 4,000 x 4,000 cells (16 million, under 2^24, over what a file of no
  // values may have) without a row of values:
  // a mesh written without its data, every cell no data.
  ASSERT_EQ(ReadXmlText(XmlMesh(4000, 4000, ""), &blank), 1);
  EXPECT_EQ(blank.Cells.size(), size_t{16000000});
  EXPECT_EQ(blank.Cells[0], kHMeshNoData);
  // 90,000 x 90,000 (32 GB) from one short row is refused and makes no mesh.
  OrvHMesh vast;
  EXPECT_EQ(ReadXmlText(XmlMesh(90000, 90000, "<LD N=\"0\">1,2,3,4</LD>"), &vast), 0);
  EXPECT_TRUE(vast.Cells.empty());
  // 5,000 x 5,000 cells (25 million) are over it unless the rows' text
  // holds an eighth of their values: one value does not.
  OrvHMesh thin;
  EXPECT_EQ(ReadXmlText(XmlMesh(5000, 5000, "<LD N=\"0\">1</LD>"), &thin), 0);
  EXPECT_TRUE(thin.Cells.empty());
}

}  // namespace
