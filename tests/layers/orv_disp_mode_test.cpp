/*
 * Puts display modes through their binary block form in memory and checks both the stored bytes
 * and the object read back from them. Saved and LoadFrom turn a mode into bytes and back, and
 * HeadLength gives the base to which the places inside the record are added, while entry offsets
 * count from the start of the file. Some tests patch, extend or cut a saved image before loading
 * it. The notice test works through a global callback and a shared vector, which it clears before
 * it counts.
 */
#include "layers/orv_disp_mode.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/orv_block_header.h"
#include "core/orv_block_io.h"
#include "core/orv_change_hook.h"
#include "core/orv_error_codes.h"
#include "core/orv_le.h"
#include "foundation/qy_scoped_hook.h"
#include "platform/plat_mem_file.h"

namespace {

// Rewinds before reading: a file just written stands at its end, where a read would deliver
// nothing and leave the buffer zeroed.
std::vector<uint8_t> Bytes(CMemFile& file) {
  std::vector<uint8_t> bytes(file.GetLength());
  file.SeekToBegin();
  file.Read(bytes.data(), static_cast<unsigned>(bytes.size()));
  return bytes;
}

// A failed save is recorded without stopping the caller, since the fatal ASSERT forms cannot be
// used in a function that returns a value.
std::vector<uint8_t> Saved(OrvDispMode& mode) {
  CMemFile file;
  EXPECT_EQ(mode.SaveBinary(&file, nullptr, nullptr), 1);
  return Bytes(file);
}

int LoadFrom(OrvDispMode& mode, std::vector<uint8_t> bytes, int* code = nullptr) {
  CMemFile file;
  file.Write(bytes.data(), static_cast<unsigned>(bytes.size()));
  file.SeekToBegin();
  return mode.LoadBinary(&file, code, nullptr);
}

// Where the display-mode record starts: after the block-file head.
size_t HeadLength() {
  // Measures the head by writing one of the same kind, so the tests hold no fixed head length.
  // This works as long as a saved mode's own head is as long as this default one.
  CMemFile file;
  OrvBlockHeader head(kOrvKindDispMode);
  head.WriteTo(&file);
  return static_cast<size_t>(file.GetLength());
}

}  // namespace

TEST(OrvDispMode, NewModeHasTheDefaultSwitches) {
  OrvDispMode mode;
  const OrvDispModeSwitches& s = mode.GetSwitches();
  EXPECT_EQ(orv_le::GetI32(s.bytes + kDmSize), 520);
  EXPECT_EQ(orv_le::GetI32(s.bytes + kDmLayoutVersion), 5);
  struct Row {
    int offset;
    uint8_t value;
  } rows[] = {{kDmGrid, 0},       {kDmGridCoord, 1},   {kDmGridAuto, 1},      {kDmWai, 1},
              {kDmWaLine, 1},     {kDmBkPicture, 1},   {kDmSemiCoordConv, 1}, {kDmUnion, 1},
              {kDmQuickShape, 1}, {kDmTinDraw, 1},     {kDmSketchDisp, 1},    {kDmWebTileMode, 0},
              {kDmMeshDraw, 0},   {kDmHideBpos, 0},    {kDmSecondGrid, 0},    {kDmDrawLayerMode, 0}};
  for (const Row& r : rows) EXPECT_EQ(s.Get(r.offset), r.value) << "offset " << r.offset;
  // Foreground: ArcLine, TNode, JNode, Pnt, PolFill, Frame, Image, ScaleCtrl.
  const uint8_t front[19] = {1, 0, 0, 0, 1, 1, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 1};
  // Differs from the foreground at indexes 4, 5 and 12 only: both node kinds and the polygon fill
  // start switched off behind the other layers.
  const uint8_t back[19] = {1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1};
  for (int i = 0; i < 19; ++i) {
    EXPECT_EQ(s.Get(kDmForeground + i), front[i]) << i;
    EXPECT_EQ(s.Get(kDmBackground + i), back[i]) << i;
  }
  for (int i = 19; i < kDmKindFlagsSize; ++i) EXPECT_EQ(s.Get(kDmForeground + i), 0);
  EXPECT_TRUE(mode.GetDrawOrder().empty());
  EXPECT_EQ(mode.GetLayerRecordCount(), 0);
}

TEST(OrvDispMode, BlockFormLaysOutTheRecordAndRoundTrips) {
  OrvDispMode mode;
  mode.SetTitle(u"夜間");
  mode.GetSwitches().Set(kDmWebTileMode, kWebTileList);
  mode.GetSwitches().Set(519, 0x5A);  // a reserved byte goes through unchanged
  // Each step takes 4 bytes when stored, with the skip byte at 0 and the code as two little-endian
  // bytes at 2, so three steps give the length 12 checked below.
  mode.GetDrawOrder() = {{0, 0, 42}, {1, 0, 8201}, {0, 0, 1991}};
  const std::vector<uint8_t> bytes = Saved(mode);
  const size_t r = HeadLength();
  ASSERT_GT(bytes.size(), r + 272);
  EXPECT_EQ(orv_le::GetI32(bytes.data() + r), 272);
  // Title entry: 2 characters.
  OrvBlockEntry16 title, switches, layers, order;
  // The entries follow each other every 16 bytes from record + 16, so the fourth ends at 80. From
  // there to 272 the record must be zero.
  title.LoadFrom(bytes.data() + r + 16);
  switches.LoadFrom(bytes.data() + r + 32);
  layers.LoadFrom(bytes.data() + r + 48);
  order.LoadFrom(bytes.data() + r + 64);
  EXPECT_EQ(title.count, 2);
  EXPECT_EQ(switches.length, 520);
  EXPECT_EQ(switches.count, 520);
  EXPECT_EQ(bytes[static_cast<size_t>(switches.offset) + kDmWebTileMode], kWebTileList);
  EXPECT_TRUE(layers.IsEmpty());
  EXPECT_EQ(order.count, 3);
  EXPECT_EQ(order.length, 12);
  const uint8_t* step = bytes.data() + order.offset + 4;
  EXPECT_EQ(step[0], 1);
  EXPECT_EQ(orv_le::GetU16(step + 2), 8201);
  for (int i = 80; i < 272; ++i) EXPECT_EQ(bytes[r + static_cast<size_t>(i)], 0) << i;

  OrvDispMode back;
  ASSERT_EQ(LoadFrom(back, bytes), 1);
  EXPECT_EQ(back.GetTitle(), u"夜間");
  EXPECT_EQ(back.GetSwitches().Get(kDmWebTileMode), kWebTileList);
  EXPECT_EQ(back.GetSwitches().Get(519), 0x5A);
  ASSERT_EQ(back.GetDrawOrder().size(), 3u);
  EXPECT_EQ(back.GetDrawOrder()[2].code, 1991);
  EXPECT_EQ(back.IsModified(), 0);
  EXPECT_EQ(Saved(back).size(), bytes.size());
}

TEST(OrvDispMode, PerLayerRecordsAreCarriedWhenTheTitleGrows) {
  // A stored mode with two per-layer records behind their directory.
  OrvDispMode mode;
  mode.SetTitle(u"A");
  std::vector<uint8_t> bytes = Saved(mode);
  const size_t r = HeadLength();
  const size_t directoryAt = bytes.size();
  std::vector<std::vector<uint8_t>> records = {std::vector<uint8_t>(672, 0x11), std::vector<uint8_t>(700, 0x22)};
  // Room for two 16-byte directory entries is made first, so that each record's offset is simply
  // the length of the image when the record is appended.
  bytes.resize(bytes.size() + 32);
  for (size_t i = 0; i < records.size(); ++i) {
    OrvBlockEntry16 entry;
    entry.length = static_cast<int32_t>(records[i].size());
    entry.count = 1;
    entry.offset = static_cast<int64_t>(bytes.size());
    entry.StoreTo(bytes.data() + directoryAt + 16 * i);
    bytes.insert(bytes.end(), records[i].begin(), records[i].end());
  }
  OrvBlockEntry16 layers;
  // The length covers the directory and the records behind it: 32 + 672 + 700 = 1404 bytes.
  layers.length = static_cast<int32_t>(bytes.size() - directoryAt);
  layers.count = 2;
  layers.offset = static_cast<int64_t>(directoryAt);
  layers.StoreTo(bytes.data() + r + 48);

  OrvDispMode loaded;
  ASSERT_EQ(LoadFrom(loaded, bytes), 1);
  EXPECT_EQ(loaded.GetLayerRecordCount(), 2);
  // The title grows from 1 to 19 characters. Stored offsets are absolute, so saving must write new
  // ones into the directory while the record bytes, which are filler and no valid record heads,
  // stay as they were.
  loaded.SetTitle(u"a much longer title");  // moves every later part
  const std::vector<uint8_t> again = Saved(loaded);
  OrvBlockEntry16 moved;
  moved.LoadFrom(again.data() + r + 48);
  ASSERT_EQ(moved.count, 2);
  for (size_t i = 0; i < 2; ++i) {
    OrvBlockEntry16 entry;
    entry.LoadFrom(again.data() + moved.offset + 16 * static_cast<int64_t>(i));
    ASSERT_EQ(entry.length, static_cast<int32_t>(records[i].size()));
    EXPECT_EQ(std::vector<uint8_t>(again.begin() + entry.offset, again.begin() + entry.offset + entry.length),
              records[i]);
  }
}

TEST(OrvDispMode, RefusesOtherLayoutsAndShortImages) {
  OrvDispMode mode;
  std::vector<uint8_t> bytes = Saved(mode);
  const size_t r = HeadLength();
  OrvDispMode target;
  // A value other than the default 0, so that a refused load which still touched the switches
  // would show.
  target.GetSwitches().Set(kDmWebTileMode, 20);

  std::vector<uint8_t> wrongLength = bytes;
  orv_le::PutI32(wrongLength.data() + r, 496);
  int code = 0;
  EXPECT_EQ(LoadFrom(target, wrongLength, &code), 0);
  EXPECT_EQ(code, kOrvErrorMalformed);

  // The cut keeps the 272-byte record whole but leaves only 28 bytes after it, too few for the
  // 520-byte switch block.
  std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(r + 300));
  code = 0;
  EXPECT_EQ(LoadFrom(target, cut, &code), 0);
  EXPECT_EQ(code, kOrvErrorShortRead);
  EXPECT_EQ(target.GetSwitches().Get(kDmWebTileMode), 20);  // nothing taken from a failed read
}

TEST(OrvDispMode, CopyFromTakesEverythingAndLeavesTheSourceFlag) {
  OrvDispMode source, copy;
  source.SetTitle(u"Survey");
  source.GetSwitches().Set(kDmWebTileMode, kWebTileCatalogue);
  source.GetDrawOrder() = {{0, 0, 42}};
  // Set last, so the flag is known to be 1 when the copy starts; a copy that cleared it on the
  // source would be caught.
  source.SetModified(1);
  ASSERT_EQ(copy.CopyFrom(&source), 1);
  EXPECT_EQ(copy.GetTitle(), u"Survey");
  EXPECT_EQ(copy.GetSwitches().Get(kDmWebTileMode), kWebTileCatalogue);
  EXPECT_EQ(copy.GetDrawOrder().size(), 1u);
  EXPECT_EQ(source.IsModified(), 1);
}

namespace {

struct DispModeNotice {
  int kind, id, other, code;
};
// Global because the callback is a plain function and cannot capture a test's local variables.
std::vector<DispModeNotice> g_dispModeNotices;

int RecordDispModeNotice(int32_t kind, int32_t id, int32_t other, int32_t code, int32_t, int32_t) {
  g_dispModeNotices.push_back({kind, id, other, code});
  return 0;
}

// A display mode reports each real change of its modified flag (kind 13),
// and a read-only one neither changes nor reports.
TEST(OrvDispMode, ChangesOfTheModifiedFlagAreAnnouncedOnce) {
  OrvDispMode mode;
  // The qualified call runs the base version directly, and before the callback is in place, so the
  // flag starts at 0 and the first SetModified(1) is a real change.
  mode.OrvBase::SetModified(0);
  QyScopedHook callback(&OrvSetChangeCallback, &RecordDispModeNotice);
  OrvChangeHookScope scope(10);
  g_dispModeNotices.clear();
  mode.SetModified(1);
  mode.SetModified(1);
  ASSERT_EQ(g_dispModeNotices.size(), 1u);
  EXPECT_EQ(g_dispModeNotices[0].kind, 13);
  EXPECT_EQ(g_dispModeNotices[0].id, mode.GetObjectId());
  EXPECT_EQ(g_dispModeNotices[0].other, 0);
  EXPECT_EQ(g_dispModeNotices[0].code, 1);
  mode.SetModified(0);
  EXPECT_EQ(g_dispModeNotices.size(), 2u);
  // With the mode read-only, the count must stay at 2 and the flag at 0.
  mode.SetReadOnly(1);
  mode.SetModified(1);
  EXPECT_EQ(g_dispModeNotices.size(), 2u);
  EXPECT_EQ(mode.IsModified(), 0);
}

}  // namespace
