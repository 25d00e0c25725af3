#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/orv_le.h"
#include "core/orv_symbol_record_forms.h"

namespace {

std::vector<uint8_t> Record(int size, int captionLength) {
  std::vector<uint8_t> r(size, 0);
  for (int i = 0; i < captionLength; ++i) orv_le::PutU16(&r[2 * i], static_cast<uint16_t>(u'A' + i % 26));
  for (int i = 524; i < size; ++i) r[i] = static_cast<uint8_t>(i * 7 + 1);
  return r;
}

int CaptionLength(const uint8_t* p, int units) {
  int n = 0;
  while (n < units && orv_le::GetU16(p + 2 * n)) ++n;
  return n;
}

}  // namespace

TEST(OrvSymbolRecordForms, CompactPenCarriesFieldsAndFlags) {
  std::vector<uint8_t> pen = Record(kOrvPenRecordSize, 100);
  std::vector<uint8_t> compact(kOrvPenCompactSize, 0xEE), back(kOrvPenRecordSize, 0xEE);
  OrvCompactPenRecord(pen.data(), compact.data());
  EXPECT_EQ(CaptionLength(compact.data(), 64), 63);
  EXPECT_EQ(std::memcmp(&compact[128], &pen[524], 80), 0);
  EXPECT_EQ(orv_le::GetI32(&compact[208]), 1);  // pattern bitmap pointer
  EXPECT_EQ(std::memcmp(&compact[212], &pen[608], 12), 0);
  EXPECT_EQ(orv_le::GetI32(&compact[224]), 1);  // vector symbol pointer
  EXPECT_EQ(std::memcmp(&compact[228], &pen[624], 28), 0);
  EXPECT_EQ(orv_le::GetI32(&compact[256]), 0);
  OrvExpandPenRecord(compact.data(), back.data());
  EXPECT_EQ(CaptionLength(back.data(), 262), 63);
  EXPECT_EQ(std::memcmp(&back[0], &pen[0], 126), 0);
  EXPECT_EQ(orv_le::GetI32(&back[604]), 1);
  EXPECT_EQ(std::memcmp(&back[524], &pen[524], 80), 0);
  for (int i = 652; i < kOrvPenRecordSize; ++i) ASSERT_EQ(back[i], 0) << i;
  std::memset(&pen[604], 0, 4);
  OrvCompactPenRecord(pen.data(), compact.data());
  EXPECT_EQ(orv_le::GetI32(&compact[208]), 0);
}

TEST(OrvSymbolRecordForms, CompactBrushAndPatternLeaveUncarriedBytes) {
  std::vector<uint8_t> brush = Record(kOrvPolBrushRecordSize, 5);
  std::vector<uint8_t> compact(kOrvPolBrushCompactSize), back(kOrvPolBrushRecordSize);
  OrvCompactPolBrushRecord(brush.data(), compact.data());
  EXPECT_EQ(compact[147], 0);
  EXPECT_EQ(compact[146], brush[542]);
  EXPECT_EQ(orv_le::GetI32(&compact[168]), orv_le::GetI32(&brush[564]));
  EXPECT_EQ(orv_le::GetI32(&compact[172]), 1);
  EXPECT_EQ(std::memcmp(&compact[176], &brush[572], 12), 0);
  OrvExpandPolBrushRecord(compact.data(), back.data());
  EXPECT_EQ(back[543], 0);
  EXPECT_EQ(std::memcmp(&back[544], &brush[544], 24), 0);
  for (int i = 584; i < kOrvPolBrushRecordSize; ++i) ASSERT_EQ(back[i], 0) << i;

  std::vector<uint8_t> pattern = Record(kOrvPntPatRecordSize, 5);
  std::vector<uint8_t> pc(kOrvPntPatCompactSize), pb(kOrvPntPatRecordSize);
  OrvCompactPntPatRecord(pattern.data(), pc.data());
  EXPECT_EQ(pc[167], 0);
  EXPECT_EQ(std::memcmp(&pc[128], &pattern[524], 39), 0);
  EXPECT_EQ(std::memcmp(&pc[168], &pattern[564], 16), 0);
  EXPECT_EQ(orv_le::GetI32(&pc[184]), 1);
  OrvExpandPntPatRecord(pc.data(), pb.data());
  EXPECT_EQ(pb[563], 0);
  EXPECT_EQ(std::memcmp(&pb[584], &pattern[584], 12), 0);
  for (int i = 596; i < kOrvPntPatRecordSize; ++i) ASSERT_EQ(pb[i], 0) << i;
}

TEST(OrvSymbolRecordForms, ExtensionBlocksKeepWholeCaptionAndLastBytes) {
  struct Case {
    int size;
    void (*write)(const uint8_t*, uint8_t*);
    void (*read)(const uint8_t*, uint8_t*);
  };
  const Case cases[] = {{kOrvPenRecordSize, OrvWritePenExtension, OrvReadPenExtension},
                        {kOrvPolBrushRecordSize, OrvWritePolBrushExtension, OrvReadPolBrushExtension},
                        {kOrvPntPatRecordSize, OrvWritePntPatExtension, OrvReadPntPatExtension}};
  for (const Case& c : cases) {
    std::vector<uint8_t> record = Record(c.size, 100);
    std::vector<uint8_t> block(kOrvSymbolExtensionSize, 0xEE);
    c.write(record.data(), block.data());
    EXPECT_EQ(std::memcmp(&block[524], &record[c.size - 128], 128), 0) << c.size;
    std::vector<uint8_t> back(c.size, 0x55);
    c.read(block.data(), back.data());
    EXPECT_EQ(std::memcmp(back.data(), record.data(), 524), 0) << c.size;
    EXPECT_EQ(back[540], 0x55) << c.size;  // fields between are kept
    EXPECT_EQ(std::memcmp(&back[c.size - 128], &record[c.size - 128], 128), 0) << c.size;
  }
}

TEST(OrvSymbolRecordForms, SymbolItemBodies) {
  std::vector<uint8_t> brush(kOrvPolBrushRecordSize, 0);
  brush[0] = 'b';
  brush[541] = 1;
  brush[547] = 3;
  brush[540] = 9;
  brush[561] = 4;
  std::vector<uint8_t> body(kOrvSymbolBrushBodySize), back(kOrvPolBrushRecordSize);
  OrvBrushToSymbolItem(brush.data(), body.data());
  EXPECT_EQ(body[55], 0x13);
  EXPECT_EQ(body[48], 9);
  EXPECT_EQ(body[49], 4);
  OrvSymbolItemToBrush(body.data(), back.data());
  EXPECT_EQ(back[547], 0x13);
  EXPECT_EQ(back[541], 1);
  EXPECT_EQ(back[561], 4);
  EXPECT_EQ(back[0], 'b');

  std::vector<uint8_t> pen = Record(kOrvPenRecordSize, 40);
  pen[647] = 5;
  pen[549] = 2;
  std::vector<uint8_t> pb(kOrvSymbolPenBodySize), pr(kOrvPenRecordSize);
  OrvPenToSymbolItem(pen.data(), pb.data());
  EXPECT_EQ(CaptionLength(pb.data(), 16), 15);
  EXPECT_EQ(pb[57], 0x12);
  EXPECT_EQ(std::memcmp(&pb[60], &pen[552], 48), 0);
  OrvSymbolItemToPen(pb.data(), pr.data());
  EXPECT_EQ(pr[549], 2);
  EXPECT_EQ(pr[647], 1);
  EXPECT_EQ(std::memcmp(&pr[552], &pen[552], 48), 0);

  std::vector<uint8_t> dirty(kOrvSymbolBrushBodySize, 0x77), clean(kOrvSymbolBrushBodySize, 0xEE);
  orv_le::PutU16(&dirty[2], 0);  // a one-letter caption, junk behind it
  OrvCopySymbolBrushBody(dirty.data(), clean.data());
  EXPECT_EQ(clean[4], 0);
  EXPECT_EQ(clean[50], 0);
  EXPECT_EQ(clean[51], 0);
  EXPECT_EQ(clean[40], 0x77);
  std::vector<uint8_t> penCopy(kOrvSymbolPenBodySize);
  OrvCopySymbolPenBody(pb.data(), penCopy.data());
  EXPECT_EQ(penCopy, pb);
}
