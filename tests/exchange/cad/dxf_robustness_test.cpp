// Drawings that would make a careless reader loop, recurse or read past its
// data: blocks that insert themselves, directly or in a cycle, deep nesting,
// files cut at every kilobyte and randomly mutated files. Each read ends
// with the reader's own result.
#include <gtest/gtest.h>

#include <random>

#include "dxf_drawing_text.h"
#include "dxf_test_support.h"

namespace {

// Writes one drawing from a list of blocks. Each block holds a single line on layer "0" and one
// INSERT per name in its list, and the entities hold one INSERT of the starting block on layer
// PLAN. With one line per block, the number of lines read back tells how many block bodies were
// drawn: in the diamond case A, B, D, C and D again give 5.
DxfText BlockDrawing(const std::vector<std::pair<std::string, std::vector<std::string>>>& blocks,
                     const std::string& inserted) {
  DxfText d;
  d.Section("BLOCKS");
  for (const auto& [name, inserts] : blocks) {
    d.G(0, "BLOCK").G(2, name).G(10, 0.0).G(20, 0.0);
    d.Line("0", 0, 0, 1, 0);
    for (const std::string& inner : inserts) d.G(0, "INSERT").G(8, "0").G(2, inner).G(10, 1.0).G(20, 0.0);
    d.G(0, "ENDBLK");
  }
  d.EndSection().Section("ENTITIES").G(0, "INSERT").G(8, "PLAN").G(2, inserted).G(10, 0.0).G(20, 0.0);
  return d.EndSection().Eof();
}

struct BlockCase {
  const char* what;
  std::vector<std::pair<std::string, std::vector<std::string>>> blocks;
  size_t lines;  // lines drawn
  int cut;       // inserts cut off
};

TEST(DxfRobustness, SelfInsertingAndCyclicBlocksAreDrawnOnceAndReported) {
  std::vector<std::pair<std::string, std::vector<std::string>>> chain;
  // Block i inserts block i + 1, and each level adds one line. The case expects as many lines as
  // kDxfMaxBlockDepth, so the chain must stay at least that long if the limit is raised.
  for (int i = 0; i < 40; ++i) chain.push_back({"B" + std::to_string(i), {i < 39 ? "B" + std::to_string(i + 1) : ""}});
  const BlockCase cases[] = {
      {"self", {{"A", {"A"}}}, 1, 1},
      {"cycle", {{"A", {"B"}}, {"B", {"A"}}}, 2, 1},
      {"diamond", {{"A", {"B", "C"}}, {"B", {"D"}}, {"C", {"D"}}, {"D", {}}}, 5, 0},
      {"deep chain", chain, static_cast<size_t>(kDxfMaxBlockDepth), 1},
  };
  for (const BlockCase& c : cases) {
    SCOPED_TRACE(c.what);
    TestScratch scratch;
    const std::string path = scratch.Path("blocks.dxf");
    // The first block listed is the one the entities insert, so each case must put its starting
    // block first.
    BlockDrawing(c.blocks, c.blocks.front().first).Write(path);
    DxfImport reader;
    reader.SetCoordinateSystem(0, 9, 2, 1000.0);
    int code = 0;
    ASSERT_EQ(reader.Read(plat::FromUtf8(path), &code, nullptr), 1);
    EXPECT_EQ(reader.GetCutInsertCount(), c.cut);
    std::unique_ptr<OrvMgr> project(reader.BuildProject(0, nullptr));
    const auto seen = DxfSeeProject(project.get());
    // The blocks' lines are on layer "0" but are looked up under PLAN, the layer of the outer
    // INSERT. A missing PLAN layer makes at() throw, which fails the test.
    EXPECT_EQ(seen.at("PLAN").lines.size(), c.lines);
  }
}

// Every read of a damaged drawing ends: 1 with what was read, or 0 with one
// of the reader's codes.
void ExpectOrderlyRead(const std::string& bytes, const TestScratch& scratch) {
  const std::string path = scratch.Path("damaged.dxf");
  // The temporary stream is closed at the end of this statement, so the bytes are in the file
  // before Read opens it.
  std::ofstream(path, std::ios::binary) << bytes;
  DxfImport reader;
  reader.SetCoordinateSystem(0, 9, 2, 1000.0);
  int code = -1;
  const int result = reader.Read(plat::FromUtf8(path), &code, nullptr);
  if (result == 0) {
    EXPECT_TRUE(code == kDxfErrorNoData || code == kDxfErrorReadFailed) << code;
  } else {
    // The project is built as well, so that damaged data accepted by Read also goes through the
    // conversion into layers.
    std::unique_ptr<OrvMgr> project(reader.BuildProject(3, nullptr));
    EXPECT_TRUE(project);
  }
}

std::string SampleBytes(const TestScratch& scratch) {
  // A failed script gives an empty path, then an unopened stream and an empty string, which the
  // callers' size checks turn into a test failure.
  const std::string path = DxfGenerate(scratch, "dxf_ezdxf_sample.py", "sample.dxf");
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(DxfRobustness, DrawingCutAtEveryKilobyte) {
  TestScratch scratch;
  const std::string bytes = SampleBytes(scratch);
  // Without a sample the loop below would run no round and the test would pass having read
  // nothing.
  ASSERT_GT(bytes.size(), 4096u);
  // The first cut leaves an empty file; a sample of 5000 bytes would be cut at 0, 1024, 2048, 3072
  // and 4096.
  for (size_t cut = 0; cut < bytes.size(); cut += 1024) {
    SCOPED_TRACE(cut);
    ExpectOrderlyRead(bytes.substr(0, cut), scratch);
  }
}

TEST(DxfRobustness, RandomlyMutatedDrawings) {
  TestScratch scratch;
  const std::string bytes = SampleBytes(scratch);
  ASSERT_FALSE(bytes.empty());
  std::mt19937 random(20261215);
  const char kNoise[] = "0123456789-.eE \n\r\t\\{}|;U+ABCDEFGHIJKLMNOPQRSTUVWXYZ\x81\xe3\xff";
  for (int round = 0; round < 200; ++round) {
    // Each round starts again from the intact sample, so damage does not build up from round to
    // round.
    std::string mutated = bytes;
    const int edits = 1 + static_cast<int>(random() % 20);
    for (int e = 0; e < edits; ++e) {
      const size_t at = random() % mutated.size();
      switch (random() % 4) {
        // The size less one keeps the literal's closing null out of the choice.
        case 0: mutated[at] = kNoise[random() % (sizeof kNoise - 1)]; break;
        case 1: mutated.erase(at, 1 + random() % 40); break;
        case 2: mutated.insert(at, std::string(1 + random() % 8, kNoise[random() % (sizeof kNoise - 1)])); break;
        default: {
          // Repeat a stretch, so that groups come twice or out of order.
          const size_t from = random() % mutated.size();
          // substr returns a copy, so the stretch may overlap the place it is inserted at, and it
          // is shortened when it would run past the end.
          mutated.insert(at, mutated.substr(from, 1 + random() % 200));
          break;
        }
      }
      // An erase can take the last bytes, and the next edit takes a remainder by the size, which
      // must not be zero.
      if (mutated.empty()) mutated = "0";
    }
    SCOPED_TRACE(round);
    ExpectOrderlyRead(mutated, scratch);
  }
}

}  // namespace
