// The earlier forms of a display mode, built byte by byte as their layouts
// lay them out: the previous block generation (with its 640-byte per-layer
// heads), the legacy file (496-byte head) and the oldest 528-byte record.
// Each reads its title, switches and per-layer records, with their fields,
// into the current form.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "../attrdb/legacy_table_fixture.h"
#include "../core/core_test_util.h"
#include "core/orv_block_header.h"
#include "core/orv_error_codes.h"
#include "core/orv_le.h"
#include "layers/layer_disp_mode.h"
#include "layers/orv_disp_mode.h"
#include "platform/plat_mem_file.h"

namespace {

using legacy_fixture::PutI32;
using legacy_fixture::PutNarrow;

void PutEntry16(std::vector<uint8_t>& b, size_t at, int32_t length, int32_t count, int64_t offset) {
  PutI32(b, at, length);
  PutI32(b, at + 4, count);
  std::memcpy(&b[at + 8], &offset, 8);
}

// A counted UTF-16 text appended; its entry (base: base) written at entryAt.
void PutCounted(std::vector<uint8_t>& b, size_t entryAt, size_t base, const std::u16string& text) {
  const size_t at = b.size();
  core_test::Bytes counted;
  counted.I32(static_cast<int32_t>(text.size()));
  for (char16_t c : text) counted.U8(static_cast<uint8_t>(c & 0xFF)).U8(static_cast<uint8_t>(c >> 8));
  legacy_fixture::Append(b, counted.data);
  PutEntry16(b, entryAt, static_cast<int32_t>(counted.data.size()), static_cast<int32_t>(text.size()),
             static_cast<int64_t>(at - base));
}

// The previous generation: its block head, the 272-byte record, the title,
// a switch block with the grid on, and one 640-byte per-layer record of
// layer 77 ("道路", status 1) with one arc-slot field ("幅員", type 3).
std::vector<uint8_t> PreviousGeneration() {
  std::vector<uint8_t> out = core_test::OlderHeader(kOrvKindDispMode, 1540, u"");
  const size_t record = out.size();
  out.resize(record + 272, 0);
  PutI32(out, record, 272);
  PutCounted(out, record + 16, 0, u"旧表示");
  OrvDispModeSwitches block;
  block.bytes[kDmGrid] = 1;
  PutEntry16(out, record + 32, 520, 520, static_cast<int64_t>(out.size()));
  out.insert(out.end(), block.bytes, block.bytes + OrvDispModeSwitches::kSize);
  const size_t directory = out.size();
  out.resize(directory + 16, 0);
  const size_t layer = out.size();
  out.resize(layer + 640, 0);
  PutI32(out, layer, 640);
  PutI32(out, layer + 8, 77);
  PutI32(out, layer + 16, 1);
  PutCounted(out, layer + 64, layer, u"道路");
  const size_t field = out.size();
  out.resize(field + 48, 0);
  PutI32(out, field, 48);
  PutI32(out, field + 4, 3);
  PutCounted(out, field + 16, field, u"幅員");
  PutEntry16(out, layer + 320 + 16, static_cast<int32_t>(out.size() - field), 1, static_cast<int64_t>(field - layer));
  PutEntry16(out, directory, static_cast<int32_t>(out.size() - layer), 1, static_cast<int64_t>(layer));
  PutEntry16(out, record + 48, static_cast<int32_t>(out.size() - directory), 1, static_cast<int64_t>(directory));
  return out;
}

// A 272-byte legacy field entry.
std::vector<uint8_t> LegacyField(const std::u16string& name, uint16_t type) {
  std::vector<uint8_t> entry(272, 0);
  PutNarrow(entry, 0, name);
  entry[256] = 1;
  entry[260] = static_cast<uint8_t>(type);
  return entry;
}

// The legacy file: 496-byte head of kind 13, 144-byte information record,
// the narrow title, the switch block (grid coordinates 7) and one 2796-byte
// per-layer record with one arc-slot field.
std::vector<uint8_t> LegacyFile() {
  std::vector<uint8_t> out = legacy_fixture::Header(kOrvKindDispMode, 5);
  const size_t info = out.size();
  out.resize(info + 144, 0);
  PutI32(out, info, 144);
  auto entry = [&](int i, int32_t length, size_t at) {
    PutI32(out, info + 16 + 8 * i, length);
    PutI32(out, info + 20 + 8 * i, static_cast<int32_t>(at));
  };
  std::vector<uint8_t> title(16, 0);
  PutNarrow(title, 0, u"旧表示");
  entry(0, 16, out.size());
  legacy_fixture::Append(out, title);
  std::vector<uint8_t> switches(520, 0);
  PutI32(switches, 0, 520);
  switches[kDmGridCoord] = 7;
  switches[kDmForeground] = 1;
  switches[400] = 9;  // past byte 263: not taken
  entry(1, 520, out.size());
  legacy_fixture::Append(out, switches);
  std::vector<uint8_t> layer(2796, 0);
  PutI32(layer, 0, 77);
  PutNarrow(layer, 8, u"道路");
  layer[2506] = 1;
  PutI32(layer, 2508 + 4, 1);
  entry(2, 1, out.size());
  legacy_fixture::Append(out, layer);
  legacy_fixture::Append(out, LegacyField(u"幅員", 3));
  return out;
}

// The oldest file: the 528-byte record and one 2532-byte per-layer record.
std::vector<uint8_t> OldestFile() {
  std::vector<uint8_t> out(528, 0);
  PutI32(out, 0, 528);
  PutNarrow(out, 8, u"旧表示");
  out[496] = 7;  // GridCoord
  PutI32(out, 440, 1);
  std::vector<uint8_t> layer(2532, 0);
  PutNarrow(layer, 0, u"道路");
  PutI32(layer, 2500 + 4, 1);
  legacy_fixture::Append(out, layer);
  legacy_fixture::Append(out, LegacyField(u"幅員", 3));
  return out;
}

}  // namespace

TEST(OrvDispModeOlder, EachEarlierFormReadsItsTitleSwitchesAndLayerRecords) {
  struct Case {
    const char* name;
    std::function<std::vector<uint8_t>()> make;
    int switchAt;
    uint8_t switchValue;
    int dataVersion;
    int status;
  } cases[] = {
      {"previous generation", PreviousGeneration, kDmGrid, 1, 700, 1},
      {"legacy file", LegacyFile, kDmGridCoord, 7, 500, 1},
      {"oldest file", OldestFile, kDmGridCoord, 7, 400, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<uint8_t> bytes = c.make();
    CMemFile file;
    file.Write(bytes.data(), static_cast<unsigned>(bytes.size()));
    file.SeekToBegin();
    OrvDispMode mode;
    int code = -1;
    ASSERT_EQ(mode.LoadBinary(&file, &code, nullptr), 1);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(mode.GetTitle(), u"旧表示");
    EXPECT_EQ(mode.GetSwitches().Get(c.switchAt), c.switchValue);
    EXPECT_EQ(mode.GetDataVersion(), c.dataVersion);
    ASSERT_EQ(mode.GetLayerRecordCount(), 1);
    LayerDispMode layer;
    ASSERT_EQ(mode.GetLayerDispMode(0, &layer), 1);
    EXPECT_EQ(layer.LayerTitle, u"道路");
    EXPECT_EQ(layer.LayerStatus, c.status);
    ASSERT_EQ(layer.fields[1].size(), 1u);
    EXPECT_EQ(layer.fields[1][0].Name, u"幅員");
    EXPECT_EQ(layer.fields[1][0].Type, 3);
    EXPECT_TRUE(layer.fields[0].empty());
  }
  // The legacy switch block takes only its listed ranges.
  const std::vector<uint8_t> legacy = LegacyFile();
  CMemFile file;
  file.Write(legacy.data(), static_cast<unsigned>(legacy.size()));
  file.SeekToBegin();
  OrvDispMode mode;
  ASSERT_EQ(mode.LoadBinary(&file, nullptr, nullptr), 1);
  EXPECT_EQ(mode.GetSwitches().Get(kDmForeground), 1);
  EXPECT_EQ(mode.GetSwitches().Get(400), 0);
  EXPECT_EQ(orv_le::GetI32(mode.GetSwitches().bytes + kDmLayoutVersion), 6);
}

TEST(OrvDispModeOlder, BytesOfNoFormAreRefusedWith102) {
  std::vector<uint8_t> noise(900, 0x5A);
  CMemFile file;
  file.Write(noise.data(), static_cast<unsigned>(noise.size()));
  file.SeekToBegin();
  OrvDispMode mode;
  mode.SetTitle(u"そのまま");
  int code = 0;
  EXPECT_EQ(mode.LoadBinary(&file, &code, nullptr), 0);
  EXPECT_EQ(code, kOrvErrorShortRead);
  EXPECT_EQ(mode.GetTitle(), u"そのまま");
}
