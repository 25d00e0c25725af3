// The record file forms against byte images laid out from the offset tables.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "foundation/qy_mem_file.h"
#include "render/symbology/symbol_blocks.h"
#include "render/symbology/symbol_file_records.h"
#include "render/symbology/symbol_record_copy.h"
#include "symbol_golden.h"

using golden::Bytes;

namespace {

// The letters repeat every 26 characters, so neighbouring positions always differ and a caption
// cut at the wrong place shows. Chars(70) has 'K' at index 62 (62 % 26 = 10) and 'L' at 63, and
// Chars(63) is its exact prefix.
std::u16string Chars(size_t n) {
  std::u16string s;
  for (size_t i = 0; i < n; ++i) s += static_cast<char16_t>(u'A' + i % 26);
  return s;
}

// The copy must come from SymbolBlockAlloc, not from the vector itself, because the record that
// receives it is later released through the matching Free...Data call. The caller owns the result.
uint8_t* Block(const Bytes& bytes) {
  uint8_t* block = SymbolBlockAlloc(bytes.size());
  std::memcpy(block, bytes.data(), bytes.size());
  return block;
}

// The fields get mostly different, non-zero values, so that a field written at another's offset
// changes the image. The caption is longer than the 63 characters of the compact part, which makes
// the extension's copy of it matter. PatternDib and VSymbol stay null from the value
// initialisation; a test that needs blocks attaches them itself.
ArcPen FullPen() {
  ArcPen p{};
  SetRecordCaption(p.Caption, Chars(70).c_str());
  p.Range0 = -5;
  p.Range1 = 1200;
  p.Style = 0x10000 | 0x200 | 0x1000 | 7;
  p.Pattern = 3;
  p.Color = 0x00336699;
  p.Width = 0.35f;
  p.DashCount = 4;
  p.GdiplusFlag = 2;
  p.AuroraFlag = 3;
  p.Alpha = 77;
  for (int i = 0; i < 12; ++i) p.DashStyle[i] = 0.5f * (i + 1);
  p.Line2D = 0x10000005;
  p.ScaleDispControl = {1, 25000.0f, 500.0f};
  p.Factor = 1.25f;
  p.VpatFlags = 0x201;
  p.FixSize = 1;
  p.WidthCtrl = 2;
  p.Gamma = 3;
  p.Alpha2 = 44;
  p.Color2 = 0x00ABCDEF;
  p.DashOptions = 1;
  p.StackOrder = 9;
  p.DoubleLineMode = 0x0C;
  p.AuxFlag = 1;
  p.LineSpacing = 1.75f;
  for (int i = 0; i < 128; ++i) p.Extension[i] = static_cast<uint8_t>(255 - i);
  return p;
}

// PatternData stays null and PatternSize 0 here, so the record has no block until a test adds one.
// The extension bytes count upward from 0, while those of FullPen count down from 255.
PolBrush FullBrush() {
  PolBrush b{};
  SetRecordCaption(b.Caption, u"水田");
  b.Range0 = 10;
  b.Range1 = 19;
  b.Color = 0x0000FF00;
  b.ColorTP = 0x00FF0000;
  b.Pattern = 5;
  b.AuxFlag = 1;
  b.BitmapFill = 1;
  b.Mode = 12;
  b.Alpha2 = 20;
  b.Gamma = 1;
  b.GdiplusFlag = 2;
  b.ExBrush = 0;
  b.Factor = 2.0f;
  b.SizeFix = 1;
  b.Alpha = 128;
  b.AuroraFlag = 3;
  b.Winding = 1;
  b.AuroraWidth = 2.5f;
  b.ScaleDispControl = {1, 0.0f, 1000.0f};
  for (int i = 0; i < 128; ++i) b.Extension[i] = static_cast<uint8_t>(i);
  return b;
}

// Only the first and last extension bytes are set, so an extension copied one byte off or one byte
// short loses one of them. ExPat stays 0 because a positive value makes the reader skip the
// pattern block.
PntPat FullPattern() {
  PntPat p{};
  SetRecordCaption(p.Caption, u"基準点");
  p.Range0 = 300;
  p.Range1 = 300;
  p.tpMode = 1;
  p.ColorTP = 0x00FFFFFF;
  p.Spot = {3.5, -2.25};
  p.HeightFactor = 0.5f;
  p.StackOrder = 2;
  p.GroundSize = 0x11;
  p.RotationMode = 0x22;
  p.Factor = 1.5f;
  p.ExPat = 0;
  p.Alpha = 10;
  p.GdiplusFlag = 1;
  p.RecolorFlags = 1;
  p.Reserved2 = 0x33;
  p.ScaleDispControl = {1, 5000.0f, 0.0f};
  p.Extension[0] = 0x5A;
  p.Extension[127] = 0xA5;
  return p;
}

// Takes any callable that accepts a CFile*, so one helper serves the compact and the full writers
// of all three record types.
template <class Write>
Bytes Written(Write write) {
  QyMemFile file;
  write(&file);
  return golden::AllBytes(file);
}

// The write leaves the position at the end, so without the seek the reader under test would find
// nothing. The caller owns the returned file; the tests hold it in a unique_ptr.
QyMemFile* FileOf(const Bytes& bytes) {
  auto* file = new QyMemFile;
  file->Write(bytes.data(), static_cast<unsigned>(bytes.size()));
  file->SeekToBegin();
  return file;
}

}  // namespace

// 912 is the 260-byte compact part plus the 652-byte extension. With both block pointers null,
// nothing stands between the two.
TEST(SymbolFileRecords, ArcPenFullFormWithoutBlocksIs912BytesAndReadsBack) {
  const ArcPen pen = FullPen();
  Bytes expected = golden::ArcPenCompact(pen);
  golden::Append(expected, golden::Extension(pen.Caption, pen.Extension));
  ASSERT_EQ(expected.size(), 912u);
  const Bytes got = Written([&](CFile* f) { WriteArcPenFileRecord(f, &pen); });
  ASSERT_EQ(got, expected);
  // The compact caption holds the first 63 characters only.
  EXPECT_EQ(got[2 * 62], static_cast<uint8_t>(pen.Caption[62]));
  EXPECT_EQ(got[2 * 63], 0);

  // Reading the full form must bring back all 70 characters: the compact part supplies 63 at most,
  // so the rest can only come from the extension. Writing the record again and comparing bytes
  // then covers the stored fields without listing them.
  std::unique_ptr<QyMemFile> in(FileOf(got));
  ArcPen back{};
  ASSERT_EQ(ReadArcPenFileRecord(in.get(), &back), 1);
  EXPECT_EQ(std::u16string(back.Caption), Chars(70));
  EXPECT_EQ(Written([&](CFile* f) { WriteArcPenFileRecord(f, &back); }), expected);
  EXPECT_EQ(back.DoubleLineMode, 0x0C);
  EXPECT_FLOAT_EQ(back.LineSpacing, 1.75f);
}

// The file ends after the compact part, and the compact reader must neither need the extension nor
// fill it in. The caption therefore stays at its 63-character form.
TEST(SymbolFileRecords, CompactOnlyReadKeeps63CharactersAndZeroExtension) {
  const ArcPen pen = FullPen();
  std::unique_ptr<QyMemFile> in(FileOf(Written([&](CFile* f) { WriteArcPenCompact(f, &pen); })));
  ArcPen back{};
  ASSERT_EQ(ReadArcPenCompact(in.get(), &back), 1);
  EXPECT_EQ(std::u16string(back.Caption), Chars(63));
  for (uint8_t byte : back.Extension) ASSERT_EQ(byte, 0);
}

// The order is compact part, DIB, vector symbol, extension. Here that is 260 + 1088 + 432 + 652 =
// 2432 bytes. The compact part stores a size only for the symbol, so the end of the DIB has to be
// found from its own header; a wrong DIB size would shift everything behind it.
TEST(SymbolFileRecords, PenWithBitmapAndVectorSymbolStoresBothBlocksBetweenTheParts) {
  ArcPen pen = FullPen();
  const Bytes dib = golden::DibBlock(5, 3, 8, 256);
  const Bytes sym = golden::VSymbolBlock(4.0, 2.0, 3, 0xFF, 0xFF00);
  pen.PatternDib = Block(dib);
  pen.VSymbol = Block(sym);
  pen.VSymbolSize = static_cast<uint32_t>(sym.size());
  Bytes expected = golden::ArcPenCompact(pen);
  golden::Append(expected, dib);
  golden::Append(expected, sym);
  golden::Append(expected, golden::Extension(pen.Caption, pen.Extension));
  const Bytes got = Written([&](CFile* f) { WriteArcPenFileRecord(f, &pen); });
  ASSERT_EQ(got, expected);

  std::unique_ptr<QyMemFile> in(FileOf(got));
  ArcPen back{};
  ASSERT_EQ(ReadArcPenFileRecord(in.get(), &back), 1);
  ASSERT_NE(back.PatternDib, nullptr);
  ASSERT_NE(back.VSymbol, nullptr);
  EXPECT_EQ(Bytes(back.PatternDib, back.PatternDib + dib.size()), dib);
  EXPECT_EQ(back.VSymbolSize, sym.size());
  EXPECT_EQ(Bytes(back.VSymbol, back.VSymbol + sym.size()), sym);
  EXPECT_EQ(IsVectorLinePen(&back), 0);  // VpatFlags lacks the symbol bit in this record
  // The reader allocated blocks of its own for back, so both records are released separately.
  FreeArcPenData(&back);
  FreeArcPenData(&pen);
}

// Covers the brush without a block, 188 + 652 = 840 bytes, and then with a 480-byte vector symbol
// between the two parts, 1320 bytes in all.
TEST(SymbolFileRecords, PolBrushFormsMatchTheirImages) {
  PolBrush brush = FullBrush();
  Bytes expected = golden::PolBrushCompact(brush);
  golden::Append(expected, golden::Extension(brush.Caption, brush.Extension));
  ASSERT_EQ(expected.size(), 840u);
  EXPECT_EQ(Written([&](CFile* f) { WritePolBrushFileRecord(f, &brush); }), expected);

  const Bytes sym = golden::VSymbolBlock(10.0, 10.0, 4, 1, 2);
  brush.Pattern = 9;
  brush.PatternData = Block(sym);
  brush.PatternSize = static_cast<uint32_t>(sym.size());
  expected = golden::PolBrushCompact(brush);
  golden::Append(expected, sym);
  golden::Append(expected, golden::Extension(brush.Caption, brush.Extension));
  const Bytes got = Written([&](CFile* f) { WritePolBrushFileRecord(f, &brush); });
  ASSERT_EQ(got, expected);
  std::unique_ptr<QyMemFile> in(FileOf(got));
  PolBrush back{};
  ASSERT_EQ(ReadPolBrushFileRecord(in.get(), &back), 1);
  // Pattern 9 together with a vector-symbol block must be recognised as kind 2 after reading,
  // which shows that the block arrived along with the Pattern byte.
  EXPECT_EQ(GetBrushKind(&back), 2);
  EXPECT_EQ(Written([&](CFile* f) { WritePolBrushFileRecord(f, &back); }), expected);
  FreePolBrushData(&back);
  FreePolBrushData(&brush);
}

// The 6 x 4 DIB at 24 bits has rows of 20 bytes and no colour table, so it takes 40 + 80 = 120
// bytes and the whole record 200 + 120 + 652 = 972. A DIB block gives kind 1.
TEST(SymbolFileRecords, PntPatFormsMatchTheirImages) {
  PntPat pattern = FullPattern();
  const Bytes dib = golden::DibBlock(6, 4, 24, 0);
  pattern.PatternData = Block(dib);
  pattern.PatternSize = static_cast<uint32_t>(dib.size());
  Bytes expected = golden::PntPatCompact(pattern);
  golden::Append(expected, dib);
  golden::Append(expected, golden::Extension(pattern.Caption, pattern.Extension));
  const Bytes got = Written([&](CFile* f) { WritePntPatFileRecord(f, &pattern); });
  ASSERT_EQ(got, expected);
  std::unique_ptr<QyMemFile> in(FileOf(got));
  PntPat back{};
  ASSERT_EQ(ReadPntPatFileRecord(in.get(), &back), 1);
  EXPECT_EQ(GetPntPatKind(&back), 1);
  EXPECT_EQ(back.RotationMode, 0x22);
  EXPECT_EQ(back.Reserved2, 0x33);
  EXPECT_EQ(Written([&](CFile* f) { WritePntPatFileRecord(f, &back); }), expected);
  FreePatternData(&back);
  FreePatternData(&pattern);
}

TEST(SymbolFileRecords, ExtendedPatternStoresNoBlockAndReadsBackWithout) {
  PntPat pattern = FullPattern();
  pattern.ExPat = 5;
  Bytes expected = golden::PntPatCompact(pattern);
  golden::Append(expected, golden::Extension(pattern.Caption, pattern.Extension));
  ASSERT_EQ(expected.size(), 852u);
  const Bytes got = Written([&](CFile* f) { WritePntPatFileRecord(f, &pattern); });
  ASSERT_EQ(got, expected);
  // A stored data flag and size with a positive ExPat still read no block.
  Bytes flagged = got;
  // Offsets 184 and 172 are the data flag and the block size of the compact part. If the reader
  // trusted them, it would take 300 of the extension's 652 bytes as a block, since the extension
  // follows directly here.
  golden::I32(flagged, 184, 1);
  golden::U32(flagged, 172, 300);
  std::unique_ptr<QyMemFile> in(FileOf(flagged));
  PntPat back{};
  ASSERT_EQ(ReadPntPatFileRecord(in.get(), &back), 1);
  EXPECT_EQ(back.PatternData, nullptr);
  EXPECT_EQ(back.PatternSize, 0u);
  EXPECT_EQ(back.ExPat, 5);
}

TEST(SymbolFileRecords, ReadersFailOnlyWhenNothingArrives) {
  QyMemFile empty;
  ArcPen pen{};
  PolBrush brush{};
  PntPat pattern{};
  EXPECT_EQ(ReadArcPenCompact(&empty, &pen), 0);
  EXPECT_EQ(ReadPolBrushCompact(&empty, &brush), 0);
  EXPECT_EQ(ReadPntPatCompact(&empty, &pattern), 0);
  EXPECT_EQ(ReadArcPenCompact(&empty, nullptr), 0);
  // A compact part that arrives short is accepted; the missing extension fails the full form.
  const Bytes part(100, 0);
  std::unique_ptr<QyMemFile> in(FileOf(part));
  EXPECT_EQ(ReadArcPenCompact(in.get(), &pen), 1);
  // The compact part alone is complete, yet the full reader must report failure because no
  // extension byte follows it.
  in.reset(FileOf(golden::ArcPenCompact(FullPen())));
  EXPECT_EQ(ReadArcPenFileRecord(in.get(), &pen), 0);
}

// The compact reader also loads the block, so a damaged one is met there. It must still return 1,
// clear both the pointer and the size so that they agree, and keep the fields read before the
// block.
TEST(SymbolFileRecords, DamagedBlockIsDroppedAndTheRecordKept) {
  PntPat pattern = FullPattern();
  Bytes image = golden::PntPatCompact(pattern);
  golden::I32(image, 184, 1);
  golden::U32(image, 172, 400);  // claims 400 bytes of block; only 30 follow
  image.resize(image.size() + 30, 0);
  std::unique_ptr<QyMemFile> in(FileOf(image));
  PntPat back{};
  ASSERT_EQ(ReadPntPatCompact(in.get(), &back), 1);
  EXPECT_EQ(back.PatternData, nullptr);
  EXPECT_EQ(back.PatternSize, 0u);
  EXPECT_EQ(back.Range0, 300);
}

// Sixteen is the largest size that is refused, and a null pointer is refused whatever size comes
// with it. Both return 0 and leave the file empty, so no partial block is written.
TEST(SymbolBlocks, PatternBlockOfSixteenBytesOrLessWritesNothing) {
  Bytes sym = golden::VSymbolBlock(1, 1, 1, 0, 0);
  QyMemFile file;
  EXPECT_EQ(WritePatternBlock(&file, sym.data(), 16), 0u);
  EXPECT_EQ(WritePatternBlock(&file, nullptr, 500), 0u);
  EXPECT_EQ(file.GetLength(), 0u);
}

TEST(SymbolBlocks, NormalizingZeroesUndefinedBrushStyleBytes) {
  Bytes sym = golden::VSymbolBlock(2, 2, 2, 0x10, 0x20);
  // Finds the brush style in the second part: 56 bytes of header, a first part of 116 + 2 * 24 =
  // 164 bytes, then 8 bytes for the second part's kind and point count, giving 228.
  const size_t brushStyle = 56 + 116 + 2 * 24 + 8;
  sym[brushStyle + 50] = 0xEE;  // reserved byte
  sym[brushStyle + 80] = 0xEE;  // beyond the defined fields
  uint32_t size = 0;
  uint8_t* normal = NormalizeVSymbol(sym.data(), sym.size(), &size);
  ASSERT_NE(normal, nullptr);
  ASSERT_EQ(size, sym.size());
  EXPECT_EQ(normal[brushStyle + 50], 0);
  EXPECT_EQ(normal[brushStyle + 80], 0);
  // With the two planted bytes cleared in the source as well, equality proves that normalising
  // changed nothing else.
  sym[brushStyle + 50] = 0;
  sym[brushStyle + 80] = 0;
  EXPECT_EQ(Bytes(normal, normal + size), sym);
  SymbolBlockFree(normal);
}

TEST(SymbolBlocks, PartsBeyondTheBlockAreRefused) {
  struct Case {
    const char* name;
    int32_t partCount;
    int32_t firstPoints;
  } cases[] = {
      {"more parts than stored", 3, 2},
      {"huge part count", 0x7FFFFFFF, 2},
      {"negative part count", -1, 2},
      {"points beyond the block", 2, 1000},
      {"negative point count", 2, -4},
  };
  // Each case damages a block of 384 bytes through the part count at 44 or the first part's point
  // count at 60. A count of -4 is treacherous because 116 - 4 * 24 = 20 is still a positive part
  // size, so a check on the size alone would let it pass. The size starts at 123 to show that a
  // refusal really sets it to 0.
  for (const Case& c : cases) {
    Bytes sym = golden::VSymbolBlock(2, 2, 2, 0, 0);
    golden::I32(sym, 44, c.partCount);
    golden::I32(sym, 56 + 4, c.firstPoints);
    uint32_t size = 123;
    EXPECT_EQ(NormalizeVSymbol(sym.data(), sym.size(), &size), nullptr) << c.name;
    EXPECT_EQ(size, 0u) << c.name;
    // Read from a file, the damaged block is dropped.
    QyMemFile file;
    file.Write(sym.data(), static_cast<unsigned>(sym.size()));
    file.SeekToBegin();
    // The size goes in as the length stated by the record and comes out as 0 when the block is
    // dropped.
    uint32_t readSize = static_cast<uint32_t>(sym.size());
    EXPECT_EQ(ReadPatternBlock(&file, &readSize), nullptr) << c.name;
    EXPECT_EQ(readSize, 0u) << c.name;
  }
}

// A 4-bit DIB stated with 0 colours has a table of 2^4 = 16 entries. The block is 40 + 64 + 2 * 4
// = 112 bytes, and the reader must store the 16 in the header so that the size worked out from the
// block agrees.
TEST(SymbolBlocks, ReadDibCompletesTheColourCount) {
  Bytes dib = golden::DibBlock(3, 2, 4, 16);
  golden::U32(dib, 32, 0);  // stated as 0; the 16 entries follow anyway
  QyMemFile file;
  file.Write(dib.data(), static_cast<unsigned>(dib.size()));
  file.SeekToBegin();
  uint8_t* block = ReadDibBlock(&file);
  ASSERT_NE(block, nullptr);
  uint32_t colours;
  std::memcpy(&colours, block + 32, 4);
  EXPECT_EQ(colours, 16u);
  EXPECT_EQ(GetDibBlockSize(block), dib.size());
  EXPECT_EQ(GetDibRowBytes(3 * 4), 4);
  SymbolBlockFree(block);
  // A header that claims more rows than the file holds gives nothing.
  golden::I32(dib, 8, 100000);
  QyMemFile shortFile;
  shortFile.Write(dib.data(), static_cast<unsigned>(dib.size()));
  shortFile.SeekToBegin();
  EXPECT_EQ(ReadDibBlock(&shortFile), nullptr);
}
