// The vertex blocks of the Shapefile reader: runs keep what was written in
// them while later runs fill further blocks, a run larger than a block gets
// a block of its own, and giving back the blocks before a run leaves that
// run and the ones after it as written.
#include "exchange/shp_vertex_blocks.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(ShpVertexBlocks, RunsKeepTheirVerticesAsBlocksFillAndAreGivenBack) {
  ShpVertexBlocks blocks;
  EXPECT_TRUE(blocks.Append(0).empty());
  std::vector<std::span<_FPOINT>> runs;
  // Runs of 1 to 9,000 vertices, one of 600,000 (larger than a block) among them.
  for (int r = 0; r < 400; ++r) {
    const size_t count = r == 150 ? 600000 : 1 + static_cast<size_t>(r * 7919) % 9000;
    const std::span<_FPOINT> run = blocks.Append(count);
    ASSERT_EQ(run.size(), count);
    for (size_t i = 0; i < count; ++i) run[i] = {double(r), double(i), -double(r)};
    runs.push_back(run);
  }
  const auto intact = [&](size_t from) {
    for (size_t r = from; r < runs.size(); ++r)
      for (size_t i = 0; i < runs[r].size(); ++i)
        if (runs[r][i].x != double(r) || runs[r][i].y != double(i) || runs[r][i].z != -double(r)) return false;
    return true;
  };
  EXPECT_TRUE(intact(0));
  const size_t held = blocks.BlockCount();
  EXPECT_GT(held, 3u);
  for (size_t r : {size_t{0}, size_t{120}, size_t{151}, size_t{300}, size_t{399}}) {
    SCOPED_TRACE(r);
    blocks.ReleaseBefore(runs[r].data());
    EXPECT_TRUE(intact(r));
  }
  EXPECT_LT(blocks.BlockCount(), held);
  EXPECT_GE(blocks.BlockCount(), 1u);
  // Appending goes on after some blocks were given back.
  const std::span<_FPOINT> more = blocks.Append(5);
  ASSERT_EQ(more.size(), 5u);
  more[4] = {1, 2, 3};
  EXPECT_TRUE(intact(399));
  blocks.Clear();
  EXPECT_EQ(blocks.BlockCount(), 0u);
  EXPECT_EQ(blocks.Append(3).size(), 3u);
}

}  // namespace
