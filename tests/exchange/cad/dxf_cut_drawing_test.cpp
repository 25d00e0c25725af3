// A drawing cut short is a damaged file, not a smaller drawing: whatever the
// cut, inside a section or just before the "EOF" group, the read fails with
// the read-failure code and leaves no project.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "dxf_test_support.h"

namespace {

std::string CaseBytes(const char* name) {
  std::ifstream in(std::filesystem::path(VELUNOR_TEST_DATA_DIR) / "dxf_read_cases" / name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

struct Outcome {
  int result = 0, code = 0;
  bool project = false;
};

Outcome ReadBytes(const std::string& bytes, const TestScratch& scratch) {
  const std::string path = scratch.Path("cut.dxf");
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
  DxfImport reader;
  reader.SetCoordinateSystem(0, 9, 2, 1000.0);
  Outcome out;
  out.code = -1;
  out.result = reader.Read(plat::FromUtf8(path), &out.code, nullptr);
  std::unique_ptr<OrvMgr> project(reader.BuildProject(0, nullptr));
  out.project = project != nullptr;
  return out;
}

// The bytes before the n-th occurrence (from 1) of a text, plus `more` bytes.
size_t CutAt(const std::string& bytes, const std::string& text, int n = 1, size_t more = 0) {
  size_t at = std::string::npos;
  for (int i = 0; i < n; ++i) at = bytes.find(text, at == std::string::npos ? 0 : at + 1);
  EXPECT_NE(at, std::string::npos) << text;
  return at + more;
}

TEST(DxfCutDrawing, TheCutsThatMatterAreRefused) {
  TestScratch scratch;
  const std::string bytes = CaseBytes("seed-sample.dxf");
  ASSERT_GT(bytes.size(), 400u);
  const struct {
    const char* what;
    size_t cut;
  } cases[] = {
      {"inside the header, after a variable's name", CutAt(bytes, "70\n6\n")},
      {"inside the header, before its ENDSEC", CutAt(bytes, "0\nENDSEC\n")},
      {"inside the layer table", CutAt(bytes, "0\nENDTAB\n")},
      {"inside a block definition", CutAt(bytes, "0\nENDBLK\n")},
      {"between entities (after the line)", CutAt(bytes, "0\nLWPOLYLINE\n")},
      {"between entities (before the insert)", CutAt(bytes, "0\nINSERT\n")},
      {"inside an entity, in a value", CutAt(bytes, "2.5\n", 1, 2)},
      {"inside an entity, between its groups", CutAt(bytes, "\n40\n2.5\n", 1, 1)},
      {"inside an entity, in a code line", CutAt(bytes, "\n41\n", 1, 2)},
      {"before the entities' ENDSEC", CutAt(bytes, "0\nENDSEC\n", 4)},
      {"before EOF", CutAt(bytes, "0\nEOF\n")},
      {"inside the EOF group", CutAt(bytes, "0\nEOF\n", 1, 4)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Outcome out = ReadBytes(bytes.substr(0, c.cut), scratch);
    EXPECT_EQ(out.result, 0);
    EXPECT_EQ(out.code, kDxfErrorReadFailed);
    EXPECT_FALSE(out.project);
  }
}

TEST(DxfCutDrawing, ASectionThatRunsIntoEofIsRefused) {
  // The entities' ENDSEC is missing: the "EOF" group falls inside the
  // section, which then ends with the file.
  TestScratch scratch;
  std::string bytes = CaseBytes("seed-sample.dxf");
  const size_t endsec = CutAt(bytes, "0\nENDSEC\n0\nEOF\n");
  bytes.erase(endsec, std::string("0\nENDSEC\n").size());
  const Outcome out = ReadBytes(bytes, scratch);
  EXPECT_EQ(out.result, 0);
  EXPECT_EQ(out.code, kDxfErrorReadFailed);
  EXPECT_FALSE(out.project);
}

TEST(DxfCutDrawing, TheWholeDrawingReadsWithOrWithoutItsLastLineEnd) {
  TestScratch scratch;
  for (const char* name : {"seed-sample.dxf", "seed-ezdxf-entities.dxf"}) {
    SCOPED_TRACE(name);
    const std::string bytes = CaseBytes(name);
    ASSERT_EQ(bytes.substr(bytes.size() - 5), "\nEOF\n");
    for (const size_t length : {bytes.size(), bytes.size() - 1}) {
      const Outcome out = ReadBytes(bytes.substr(0, length), scratch);
      EXPECT_EQ(out.result, 1) << out.code;
      EXPECT_TRUE(out.project);
    }
  }
}

// The cuts of a drawing that lose some part of a group: of a small drawing
// every one, from the empty file up to the "EOF" value without its last
// letter; of a large one the cut before each group and the cut inside each
// value (the other cuts inside a line read the same way, as the small
// drawing shows, and would only repeat the reads).
std::vector<size_t> Cuts(const std::string& bytes, bool everyByte) {
  std::vector<size_t> cuts;
  if (everyByte) {
    for (size_t cut = 0; cut + 1 < bytes.size(); ++cut) cuts.push_back(cut);
    return cuts;
  }
  size_t line = 0;
  for (size_t start = 0; start + 1 < bytes.size(); ++line) {
    size_t end = bytes.find('\n', start);
    if (end == std::string::npos) end = bytes.size();
    cuts.push_back(line % 2 == 0 ? start : start + (end - start) / 2);
    start = end + 1;
  }
  return cuts;
}

TEST(DxfCutDrawing, EveryCutOfTheSampleDrawingsIsRefused) {
  TestScratch scratch;
  for (const auto& [name, everyByte] : {std::pair{"seed-sample.dxf", true}, {"seed-ezdxf-entities.dxf", false}}) {
    SCOPED_TRACE(name);
    const std::string bytes = CaseBytes(name);
    ASSERT_GT(bytes.size(), 5u);
    const std::vector<size_t> cuts = Cuts(bytes, everyByte);
    EXPECT_GT(cuts.size(), everyByte ? 400u : 4000u);
    int read = 0;
    for (const size_t cut : cuts) {
      const Outcome out = ReadBytes(bytes.substr(0, cut), scratch);
      // Before the first section is begun the file is simply no drawing.
      const bool refused = out.result == 0 && !out.project &&
                           (out.code == kDxfErrorReadFailed || out.code == kDxfErrorNoData);
      if (!refused) {
        ++read;
        ADD_FAILURE() << "the first " << cut << " bytes read as a drawing (code " << out.code << ")";
        if (read > 5) break;
      }
    }
    EXPECT_EQ(read, 0);
  }
}

}  // namespace
