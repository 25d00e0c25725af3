// Attaching, copying and freeing record blocks; brush descriptions and cell sizes.
#include <gtest/gtest.h>

#include <malloc.h>

#include <cstring>

#include "platform/plat_gdi.h"
#include "render/symbology/symbol_blocks.h"
#include "render/symbology/symbol_record_copy.h"
#include "../../support/own_allocator.h"
#include "symbol_golden.h"

using golden::Bytes;

namespace {

// Moves golden bytes into memory from SymbolBlockAlloc, because a record owns its block and the
// Free functions give it back. Whoever stores the result has to free it.
uint8_t* Block(const Bytes& bytes) {
  uint8_t* block = SymbolBlockAlloc(bytes.size());
  std::memcpy(block, bytes.data(), bytes.size());
  return block;
}

// Reads through memcpy because the offset within a byte block need not be aligned for an int32.
int32_t Int(const uint8_t* p, size_t at) {
  int32_t v;
  std::memcpy(&v, p + at, 4);
  return v;
}

}  // namespace

TEST(SymbolRecordCopy, PointPatternVectorSymbolCopyIsBoundedByPatternSize) {
  const Bytes sym = golden::VSymbolBlock(3, 3, 2, 0, 0);
  PntPat source{};
  source.PatternData = Block(sym);
  source.PatternSize = 100;  // the header claims more
  PntPat copy{};
  CopyPntPatRecord(&copy, &source);
  ASSERT_NE(copy.PatternData, nullptr);
  EXPECT_NE(copy.PatternData, source.PatternData);
  // The int32 at offset 48 counts the bytes after the 56-byte header. With PatternSize 100 the
  // copy must say 44 there, whatever the source header claimed, or a reader would walk past the
  // block.
  EXPECT_EQ(Int(copy.PatternData, 48), 100 - 56);
  EXPECT_EQ(copy.PatternSize, 100u);
  // Stops at byte 48, since the count that starts there is the field the copy rewrites.
  EXPECT_EQ(std::memcmp(copy.PatternData, source.PatternData, 48), 0);
  FreePatternData(&copy);
  FreePatternData(&source);
  EXPECT_EQ(source.PatternData, nullptr);
  EXPECT_EQ(source.PatternSize, 0u);
}

TEST(SymbolRecordCopy, DibsAreDuplicatedAndOtherKindsDropped) {
  const Bytes dib = golden::DibBlock(4, 4, 8, 256);
  PntPat source{};
  source.PatternData = Block(dib);
  source.PatternSize = static_cast<uint32_t>(dib.size());
  PntPat copy{};
  CopyPntPatRecord(&copy, &source);
  ASSERT_NE(copy.PatternData, nullptr);
  EXPECT_EQ(Bytes(copy.PatternData, copy.PatternData + dib.size()), dib);
  // Gives the first duplicate back before the record is used as a target again.
  FreePatternData(&copy);
  // Changes the low byte of the little-endian first int32, so the header size 40 reads as 12 while
  // PatternSize stays as it was.
  source.PatternData[0] = 12;  // neither a DIB nor a vector symbol
  CopyPntPatRecord(&copy, &source);
  EXPECT_EQ(copy.PatternData, nullptr);
  FreePatternData(&source);

  PolBrush brush{};
  brush.PatternData = Block(dib);
  brush.PatternSize = static_cast<uint32_t>(dib.size());
  PolBrush brushCopy{};
  CopyPolBrushRecord(&brushCopy, &brush);
  ASSERT_NE(brushCopy.PatternData, nullptr);
  EXPECT_EQ(Bytes(brushCopy.PatternData, brushCopy.PatternData + dib.size()), dib);
  FreePolBrushData(&brushCopy);
  FreePolBrushData(&brush);
  EXPECT_EQ(brush.PatternSize, 0u);
}

TEST(SymbolRecordCopy, ArcPenCopyAndFree) {
  const Bytes sym = golden::VSymbolBlock(5, 1, 2, 0, 0);
  ArcPen pen{};
  pen.PatternDib = Block(golden::DibBlock(2, 2, 1, 2));
  pen.VSymbol = Block(sym);
  pen.VSymbolSize = static_cast<uint32_t>(sym.size());
  // 0x100 stands beside the symbol bit to show below that freeing clears the one and keeps the
  // other.
  pen.VpatFlags = kVpatHasSymbol | 0x100;
  EXPECT_EQ(IsVectorLinePen(&pen), 1);
  ArcPen copy{};
  CopyArcPenRecord(&copy, &pen);
  ASSERT_NE(copy.VSymbol, nullptr);
  ASSERT_NE(copy.PatternDib, nullptr);
  EXPECT_EQ(Bytes(copy.VSymbol, copy.VSymbol + sym.size()), sym);
  // Returns the flags that are left: kVpatHasSymbol | 0x100 becomes 0x100.
  EXPECT_EQ(FreeArcPenData(&copy), 0x100u);
  EXPECT_EQ(IsVectorLinePen(&copy), 0);
  EXPECT_EQ(copy.VSymbolSize, 0u);
  FreeArcPenData(&pen);
  EXPECT_EQ(FreeArcPenData(nullptr), 0u);
}

// A pen pattern whose header is damaged (its first int32 is not 40) is still
// the pen's own block: freeing the pen gives it back. The block is large
// enough for glibc to map it alone, so its return shows in mallinfo2; under
// the sanitizers, whose allocators do not count there, LeakSanitizer checks it.
TEST(SymbolRecordCopy, FreeingAPenFreesADamagedPattern) {
  // A mapped block above the largest threshold does not raise glibc's adaptive threshold when
  // freed, so the later rounds are mapped alone as well.
  constexpr size_t kSize = size_t{64} << 20;  // above glibc's largest mapping threshold
  for (int32_t first : {12, 0, -1, 41}) {
    SCOPED_TRACE(first);
    ArcPen pen{};
    pen.PatternDib = SymbolBlockAlloc(kSize);
    ASSERT_NE(pen.PatternDib, nullptr);
    std::memcpy(pen.PatternDib, &first, sizeof first);
#ifndef VELUNOR_OWN_ALLOCATOR
    // hblkhd is the number of bytes glibc holds in separate mappings at this moment.
    const size_t mapped = mallinfo2().hblkhd;
#endif
    FreeArcPenData(&pen);
    EXPECT_EQ(pen.PatternDib, nullptr);
#ifndef VELUNOR_OWN_ALLOCATOR
    // A kept block would give a difference of 0. The test is "at least" because a mapping also
    // covers the chunk header and is rounded up to whole pages.
    EXPECT_GE(mapped - mallinfo2().hblkhd, kSize);
#endif
  }
}

TEST(SymbolRecordCopy, AttachPatternData) {
  PntPat pattern{};
  // Starts at 0 so that the 1.0 checked below must come from AttachPatternData.
  pattern.Factor = 0;
  const Bytes dib = golden::DibBlock(3, 5, 24, 0);
  // The pattern takes the block over without a copy, and its size is worked out from the DIB
  // header. A row of 3 pixels at 24 bits has 9 bytes, padded to 12, so leaving out the padding
  // would show.
  AttachPatternData(&pattern, Block(dib));
  EXPECT_EQ(pattern.PatternSize, dib.size());
  EXPECT_FLOAT_EQ(pattern.Factor, 1.0f);
  EXPECT_EQ(GetPntPatKind(&pattern), 1);
  AttachPatternData(&pattern, nullptr);  // only frees
  EXPECT_EQ(pattern.PatternData, nullptr);
  EXPECT_EQ(pattern.PatternSize, 0u);
}

TEST(SymbolRecordCopy, LogBrushByPattern) {
  struct Case {
    uint8_t pattern;
    unsigned style;
    uintptr_t hatch;
  } cases[] = {
      {0, BS_SOLID, 0},          {1, BS_SOLID, 0},  // a bitmap brush without a DIB
      {2, BS_HATCHED, HS_BDIAGONAL}, {3, BS_HATCHED, HS_CROSS},    {4, BS_HATCHED, HS_DIAGCROSS},
      {5, BS_HATCHED, HS_FDIAGONAL}, {6, BS_HATCHED, HS_HORIZONTAL}, {7, BS_HATCHED, HS_VERTICAL},
      {8, BS_NULL, 0},          {9, BS_SOLID, 0},  {40, BS_SOLID, 0}, {63, BS_SOLID, 0},
  };
  // The colour is expected back for hollow and unknown patterns too, not just for solid and
  // hatched ones.
  for (const Case& c : cases) {
    PolBrush brush{};
    brush.Pattern = c.pattern;
    brush.Color = 0x00112233;
    LOGBRUSH out{};
    EXPECT_EQ(MakeLogBrush(&brush, &out), 1);
    EXPECT_EQ(out.lbStyle, c.style) << int(c.pattern);
    EXPECT_EQ(out.lbHatch, c.hatch) << int(c.pattern);
    EXPECT_EQ(out.lbColor, 0x00112233u) << int(c.pattern);
  }
  PolBrush dibBrush{};
  dibBrush.Pattern = 1;
  // PatternSize stays 0 here: pattern 1 together with a DIB pointer is enough to get the DIB
  // style.
  dibBrush.PatternData = Block(golden::DibBlock(8, 8, 1, 2));
  LOGBRUSH out{};
  MakeLogBrush(&dibBrush, &out);
  EXPECT_EQ(out.lbStyle, kBrushStyleDibPatternPt);
  EXPECT_EQ(out.lbColor, 0u);
  // The description holds the address of the brush's own block, so it is usable only until the
  // brush is freed.
  EXPECT_EQ(out.lbHatch, reinterpret_cast<uintptr_t>(dibBrush.PatternData));
  FreePolBrushData(&dibBrush);
}

TEST(SymbolRecordCopy, PatternCellSizes) {
  PolBrush dib{};
  dib.PatternData = Block(golden::DibBlock(12, 7, 24, 0));
  // Starting at -1 shows that both outputs are written.
  int w = -1, h = -1;
  double sizes[3];
  // A bitmap cell is measured in its own pixels, so 96 dpi does not change the 12 by 7.
  GetBrushPatternSize(&dib, 96, &w, &h, sizes);
  EXPECT_EQ(w, 12);
  EXPECT_EQ(h, 7);
  EXPECT_DOUBLE_EQ(sizes[2], 1.0);
  FreePolBrushData(&dib);

  const Bytes sym = golden::VSymbolBlock(10.0, 5.0, 2, 0, 0);
  PolBrush vector{};
  vector.PatternData = Block(sym);
  vector.PatternSize = static_cast<uint32_t>(sym.size());
  GetBrushPatternSize(&vector, 96, &w, &h, sizes);
  EXPECT_EQ(w, 38);  // 10 mm at 96 dpi = 37.795
  EXPECT_EQ(h, 19);  // 5 mm = 18.898
  // sizes[0] keeps the width before rounding, 37.795, while w gets 38.
  EXPECT_DOUBLE_EQ(sizes[0], 10.0 * 96 / 25.4);
  vector.ExBrush = 3;  // the 0x20 bit: no cell
  GetBrushPatternSize(&vector, 96, &w, &h, sizes);
  EXPECT_EQ(w, 0);
  EXPECT_EQ(h, 0);
  EXPECT_DOUBLE_EQ(sizes[2], 0.0);
  FreePolBrushData(&vector);
}
