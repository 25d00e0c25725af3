// The binary form of a RenderParams table against an image laid out from the
// header, directory, record-list, palette and extra-block tables.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <memory>
#include <string>

#include "foundation/qy_mem_file.h"
#include "platform/plat_exception.h"
#include "platform/plat_logfont.h"
#include "render/symbology/render_params.h"
#include "render/symbology/symbol_blocks.h"
#include "symbol_golden.h"
#include "symbol_test_records.h"

using golden::Bytes;

namespace {

// One directory entry of the table header: the number of records or units, the byte length of the
// part, and its offset counted from the start of the file.
struct Entry {
  int32_t count = 0;
  int64_t length = 0;
  int64_t offset = 0;
};

Entry EntryAt(const Bytes& image, size_t headerAt, int k) {
  Entry e;
  // Entries are 24 bytes wide and follow 16 bytes of header fields, so entry 11 starts at 16 + 264
  // = 280. Bytes 4 to 7 of an entry are skipped; the 64-bit values sit at 8 and 16.
  const size_t at = headerAt + 16 + 24 * k;
  std::memcpy(&e.count, &image[at], 4);
  std::memcpy(&e.length, &image[at + 8], 8);
  std::memcpy(&e.offset, &image[at + 16], 8);
  return e;
}

// Where the table header starts: after the block header image and its checksum.
size_t HeaderPosition(const Bytes& image) {
  uint32_t length;
  std::memcpy(&length, &image[16], 4);
  return length + 8;
}

// Uses EXPECT because the function returns a value, and ASSERT works only in functions that return
// void. After a failed write the caller still gets whatever bytes were written.
Bytes Save(RenderParams& table, uint32_t flags = kRpPartAll) {
  QyMemFile file;
  int error = 0;
  EXPECT_EQ(table.WriteBinary(&file, &error, nullptr, flags), 1);
  return golden::AllBytes(file);
}

std::unique_ptr<QyMemFile> FileOf(const Bytes& bytes) {
  auto file = std::make_unique<QyMemFile>();
  file->Write(bytes.data(), static_cast<unsigned>(bytes.size()));
  // Writing leaves the position at the end, so a reader would find nothing without this.
  file->SeekToBegin();
  return file;
}

ArcPen Pen(int32_t r0, int32_t r1, uint32_t color, const char16_t* caption) {
  return TestPen(r0, r1, color, caption);
}

// Leaves the pattern data empty, so such records serve to check codes, captions and storage order,
// not drawing.
PntPat Pattern(int32_t r0, int32_t r1, const char16_t* caption) {
  PntPat p{};
  SetRecordCaption(p.Caption, caption);
  p.Range0 = r0;
  p.Range1 = r1;
  p.Factor = 1;
  return p;
}

// A record list part: the index, then the full records.
template <class R, class Compact>
Bytes ListPart(const std::vector<R>& records, int64_t partOffset, Compact compact) {
  // Each record has a 16-byte index item: length at 0, the value 1 at 4, file offset at 8.
  Bytes index(records.size() * 16, 0);
  Bytes body;
  // Offsets count from the start of the file, not of the part. With two records the index takes 32
  // bytes, so the first record lies at partOffset + 32.
  int64_t at = partOffset + static_cast<int64_t>(index.size());
  for (size_t i = 0; i < records.size(); ++i) {
    Bytes record = compact(records[i]);
    // The extension, which also carries the caption, follows the compact form directly; the length
    // in the index covers both.
    golden::Append(record, golden::Extension(records[i].Caption, records[i].Extension));
    golden::I32(index, 16 * i, static_cast<int32_t>(record.size()));
    golden::I32(index, 16 * i + 4, 1);
    golden::I64(index, 16 * i + 8, at);
    at += static_cast<int64_t>(record.size());
    golden::Append(body, record);
  }
  golden::Append(index, body);
  return index;
}

class Fixture {
 public:
  // Listed in the order the table sorts them, the pen from INT32_MIN first. Image() writes the
  // vectors as they stand, so another order here would no longer match the saved file.
  std::vector<ArcPen> pens{Pen(INT32_MIN, INT32_MAX, 0, u"既定"), Pen(100, 199, 0xFF, u"道路")};
  std::vector<PolBrush> brushes;
  std::vector<PntPat> patterns{Pattern(5, 5, u"点")};
  std::vector<PntPat> arrows{Pattern(1, 1, u"矢印")};
  std::vector<PntPat> texts{Pattern(2, 2, u"注記")};

  Fixture() {
    PolBrush b{};
    SetRecordCaption(b.Caption, u"面");
    b.Range0 = 7;
    b.Range1 = 8;
    b.Color = 0x123456;
    brushes.push_back(b);
  }

  void Fill(RenderParams& t) {
    t.SetTitle(u"SXF");
    t.AppendArcPens(pens.data(), 2, 0);
    t.AppendPolBrushes(brushes.data(), 1, 0);
    t.AppendPntPats(patterns.data(), 1, 0);
    t.AppendArcArrows(arrows.data(), 1, 0);
    t.AppendTextBoxes(texts.data(), 1, 0);
    t.RebuildPaletteIds(1);
    QyArray<int> widths;
    widths.Add(72);
    widths.Add(144);
    t.SetColumnWidths(widths);
    t.SetStoredValues(11, 22);
    t.Block().Type = kCoordPlane;
    // Differs from the default, so a reader that skipped the coordinate block can be told from one
    // that loaded it.
    t.Block().RectKei = 3;
  }

  // The image after the block header.
  Bytes Image(RenderParams& t, size_t headerAt) {
    // Starts as zeros, so directory entries not set below (6 to 9 and 13 to 15) read as count,
    // length and offset 0.
    Bytes header(1040, 0);
    golden::I32(header, 0, 1040);
    golden::I32(header, 4, 7);
    // A 1 here means that the lists hold full records, with their extensions; 0 means compact
    // records only.
    golden::I32(header, 8, 1);
    Bytes body;
    int64_t at = static_cast<int64_t>(headerAt) + 1040;
    // Appends one part and moves the offset on. The argument for the part is built before the body
    // runs, so ListPart still sees the offset where its own part begins. Calls must therefore
    // follow file order.
    auto entry = [&](int k, int32_t count, const Bytes& part) {
      golden::I32(header, 16 + 24 * k, count);
      golden::I64(header, 16 + 24 * k + 8, static_cast<int64_t>(part.size()));
      golden::I64(header, 16 + 24 * k + 16, at);
      at += static_cast<int64_t>(part.size());
      golden::Append(body, part);
    };
    // A title is a 4-byte character count and then UTF-16 units without a terminator: 4 + 3 x 2 =
    // 10 bytes.
    Bytes title(4 + 6, 0);
    golden::I32(title, 0, 3);
    golden::Text(title, 4, u"SXF", 3);
    entry(0, 3, title);
    entry(1, 2, ListPart(pens, at, golden::ArcPenCompact));
    entry(2, 1, ListPart(brushes, at, golden::PolBrushCompact));
    entry(3, 1, ListPart(patterns, at, golden::PntPatCompact));
    entry(4, 1, ListPart(arrows, at, golden::PntPatCompact));
    entry(5, 1, ListPart(texts, at, golden::PntPatCompact));
    Bytes coord(692);
    // Taken raw from the table itself, so the comparison checks where the block is stored and how
    // long it is, not the meaning of its fields.
    std::memcpy(coord.data(), &t.GetBlock(), 692);
    entry(10, 692, coord);
    // ID count, six IDs, width count and two widths: 4 + 24 + 4 + 8 = 40 bytes, followed by the
    // 552 bytes of the window.
    Bytes palette(4 + 6 * 4 + 4 + 2 * 4, 0);
    golden::I32(palette, 0, 6);
    // The top byte is one bit per kind: 1 pen, 2 brush, 4 pattern, 8 arrow, 0x10 text box. The low
    // part is the index in that list, so 0x1000001 is the second pen.
    const uint32_t ids[6] = {0x1000000, 0x1000001, 0x2000000, 0x4000000, 0x8000000, 0x10000000};
    for (int i = 0; i < 6; ++i) golden::U32(palette, 4 + 4 * i, ids[i]);
    golden::I32(palette, 28, 2);
    golden::I32(palette, 32, 72);
    golden::I32(palette, 36, 144);
    PaletteWindow window;
    t.GetPaletteWindow(&window);
    uint8_t windowBytes[552];
    window.StoreTo(windowBytes);
    golden::Append(palette, windowBytes, 552);
    entry(11, 1, palette);
    Bytes extra(64, 0);
    golden::I32(extra, 0, 64);
    // The second stored value comes first, at byte 16, and the first one follows at byte 20.
    golden::I32(extra, 16, 22);
    golden::I32(extra, 20, 11);
    entry(12, 64, extra);
    golden::Append(header, body);
    return header;
  }
};

}  // namespace

TEST(RenderParamsBinary, ImageMatchesTheLayoutTables) {
  Fixture fixture;
  RenderParams table;
  fixture.Fill(table);
  const Bytes image = Save(table);
  const size_t headerAt = HeaderPosition(image);
  const Bytes expected = fixture.Image(table, headerAt);
  // The comparison starts at the table header; the block header before it is left out, and its
  // length is read from the image.
  ASSERT_EQ(image.size(), headerAt + expected.size());
  EXPECT_EQ(Bytes(image.begin() + static_cast<ptrdiff_t>(headerAt), image.end()), expected);
  // A successful write clears the modified flag that the appends and setters may have raised.
  EXPECT_EQ(table.IsModified(), 0);
}

TEST(RenderParamsBinary, RoundTripsByteForByte) {
  Fixture fixture;
  RenderParams table;
  fixture.Fill(table);
  const Bytes image = Save(table);
  RenderParams back;
  int error = 0;
  auto in = FileOf(image);
  ASSERT_EQ(back.LoadBinary(in.get(), &error, nullptr), 1);
  EXPECT_EQ(back.GetTitle(), u"SXF");
  EXPECT_EQ(back.GetArcPenCount(), 2);
  EXPECT_EQ(back.GetTextBoxCount(), 1);
  EXPECT_EQ(back.GetStoredValue1(), 11);
  EXPECT_EQ(back.GetStoredValue2(), 22);
  EXPECT_EQ(back.GetBlock().RectKei, 3);
  // Code 150 lies in both pens. The colour 0xFF shows that the narrower range 100 to 199 wins over
  // the one that covers all codes.
  EXPECT_EQ(back.FindArcPen(150, 1, nullptr)->Color, 0xFFu);
  const Bytes again = Save(back);
  const size_t headerAt = HeaderPosition(image);
  ASSERT_EQ(again.size(), image.size());
  EXPECT_EQ(Bytes(again.begin() + static_cast<ptrdiff_t>(headerAt), again.end()),
            Bytes(image.begin() + static_cast<ptrdiff_t>(headerAt), image.end()));
}

TEST(RenderParamsBinary, EmptyObjectWritesOnlyCoordinatePaletteAndExtra) {
  RenderParams table;
  // Set to empty explicitly so that directory entry 0 is expected to be all zero.
  table.SetTitle(u"");
  const Bytes image = Save(table);
  const size_t headerAt = HeaderPosition(image);
  for (int k : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 13, 14, 15}) {
    const Entry e = EntryAt(image, headerAt, k);
    EXPECT_EQ(e.count, 0) << k;
    EXPECT_EQ(e.length, 0) << k;
    EXPECT_EQ(e.offset, 0) << k;
  }
  EXPECT_EQ(EntryAt(image, headerAt, 10).length, 692);
  // Without IDs and widths the palette part still holds both counts and the window: 4 + 4 + 552 =
  // 560.
  EXPECT_EQ(EntryAt(image, headerAt, 11).length, 560);
  EXPECT_EQ(EntryAt(image, headerAt, 12).length, 64);
  EXPECT_EQ(EntryAt(image, headerAt, 10).offset, static_cast<int64_t>(headerAt + 1040));
  EXPECT_EQ(image.size(), headerAt + 1040 + 692 + 560 + 64);
}

TEST(RenderParamsBinary, FlagsSevenReadsOnlyTheFirstThreeLists) {
  Fixture fixture;
  RenderParams source;
  fixture.Fill(source);
  const Bytes image = Save(source);
  RenderParams target;
  target.SetStoredValues(5, 6);
  // Put in by hand, together with the stored values and the arrow, to show what a partial read
  // leaves alone and what it clears.
  target.PaletteIds().Add(0x1000000);
  const PntPat keep = Pattern(9, 9, u"keep");
  target.AppendArcArrows(&keep, 1, 0);
  auto in = FileOf(image);
  // Flag 7 sets the lowest three bits, which select pens, brushes and point patterns. The error
  // pointer may be null.
  ASSERT_EQ(target.ReadBinary(in.get(), nullptr, nullptr, 7), 1);
  EXPECT_EQ(target.GetArcPenCount(), 2);
  EXPECT_EQ(target.GetPolBrushCount(), 1);
  EXPECT_EQ(target.GetPntPatCount(), 1);
  EXPECT_EQ(target.GetArcArrowCount(), 1);
  // Code 9 is the target's own arrow; the one in the file has code 1.
  EXPECT_EQ(target.GetArcArrowAt(0)->Rec.Range0, 9);
  EXPECT_EQ(target.GetTextBoxCount(), 0);
  EXPECT_EQ(target.GetStoredValue1(), 5);
  // The ID list does not survive a partial read: the entry added above is gone and nothing is put
  // in its place.
  EXPECT_EQ(target.GetPaletteIdCount(), 0);
  // The coordinate block keeps its default, and the next check makes sure that this default is not
  // the 3 in the file.
  EXPECT_EQ(target.GetBlock().RectKei, RenderParams().GetBlock().RectKei);
  EXPECT_NE(target.GetBlock().RectKei, 3);
  // The title is read although the flags name only the lists.
  EXPECT_EQ(target.GetTitle(), u"SXF");
}

TEST(RenderParamsBinary, HeaderFailuresGiveTheirCodes) {
  Fixture fixture;
  RenderParams source;
  fixture.Fill(source);
  const Bytes image = Save(source);
  const size_t headerAt = HeaderPosition(image);
  struct Case {
    const char* name;
    Bytes bytes;
    int code;
  };
  // Cuts the file 40 bytes before the end of the 1040-byte header, so reading the header itself
  // fails.
  Bytes shortHeader(image.begin(), image.begin() + static_cast<ptrdiff_t>(headerAt + 1000));
  Bytes badSize = image;
  golden::I32(badSize, headerAt, 1036);
  Bytes badVersion = image;
  golden::I32(badVersion, headerAt + 4, 6);
  Bytes noHeader(200, 0);
  // A wrong size and a wrong sub-version share one code, while a file of zeros fails earlier, at
  // the block header, with a code of its own.
  Case cases[] = {{"short", shortHeader, 9001}, {"size", badSize, 9002}, {"sub-version", badVersion, 9002},
                  {"no block header", noHeader, 1002}};
  for (Case& c : cases) {
    RenderParams table;
    int error = 0;
    auto in = FileOf(c.bytes);
    EXPECT_EQ(table.ReadBinary(in.get(), &error, nullptr, kRpPartAll), 0) << c.name;
    EXPECT_EQ(error, c.code) << c.name;
  }
}

TEST(RenderParamsBinary, CompactRecordsInAnyStoredOrderRead) {
  Fixture fixture;
  RenderParams source;
  fixture.Fill(source);
  Bytes image = Save(source);
  const size_t headerAt = HeaderPosition(image);
  // Rewrite the pen list as compact records stored in reverse order with a gap.
  golden::I32(image, headerAt + 8, 0);
  const Entry pens = EntryAt(image, headerAt, 1);
  // Index of 32 bytes plus a gap of 8; the second pen then starts at 40 and the first at 40 + 260
  // + 8 = 308. A reader that took the records one after another, without their offsets, would land
  // in the gaps.
  Bytes part(32 + 8, 0);
  Bytes second = golden::ArcPenCompact(fixture.pens[1]);
  Bytes first = golden::ArcPenCompact(fixture.pens[0]);
  const int64_t at = static_cast<int64_t>(image.size());
  golden::I32(part, 0, 260);
  golden::I32(part, 4, 1);
  golden::I64(part, 8, at + 40 + 260 + 8);  // first record after the second and a gap
  golden::I32(part, 16, 260);
  golden::I32(part, 20, 1);
  golden::I64(part, 24, at + 40);
  golden::Append(part, second);
  part.resize(part.size() + 8, 0xEE);
  golden::Append(part, first);
  golden::Append(image, part);
  // Points the pen entry at the new part at the end of the file. The count stays 2, and the old
  // pen bytes remain in the file but are no longer referenced.
  golden::I64(image, headerAt + 16 + 24 * 1 + 16, at);
  golden::I64(image, headerAt + 16 + 24 * 1 + 8, static_cast<int64_t>(part.size()));
  // The other lists were written in the full form; drop them.
  for (int k = 2; k <= 5; ++k) golden::I32(image, headerAt + 16 + 24 * k, 0);
  (void)pens;
  RenderParams table;
  auto in = FileOf(image);
  ASSERT_EQ(table.ReadBinary(in.get(), nullptr, nullptr, kRpPartAll), 1);
  ASSERT_EQ(table.GetArcPenCount(), 2);
  EXPECT_EQ(table.GetArcPenAt(0)->Rec.Range0, INT32_MIN);  // sorted after reading
  EXPECT_EQ(std::u16string(table.GetArcPenAt(1)->Rec.Caption), u"道路");
  // The palette ID list named six records; with two it is rebuilt.
  EXPECT_EQ(table.GetPaletteIdCount(), 2);
}

TEST(RenderParamsBinary, PaletteCountsOutOfRange) {
  Fixture fixture;
  RenderParams source;
  fixture.Fill(source);
  Bytes image = Save(source);
  const size_t headerAt = HeaderPosition(image);
  // The offset in the directory is absolute, so it can index the image directly.
  const size_t palette = static_cast<size_t>(EntryAt(image, headerAt, 11).offset);
  {
    // An ID count above the record total: IDs skipped, widths and window still read, IDs rebuilt.
    Bytes damaged = image;
    golden::I32(damaged, palette, 6);  // keep the skip length
    // Each ID now names pen index 5 while the table has two pens. The list is rebuilt from the
    // records, so position 1 holds 0x1000001 again.
    for (int i = 0; i < 6; ++i) golden::U32(damaged, palette + 4 + 4 * i, 0x1000005);
    RenderParams table;
    auto in = FileOf(damaged);
    ASSERT_EQ(table.ReadBinary(in.get(), nullptr, nullptr, kRpPartAll), 1);
    // Two pens and one record in each of the four other lists.
    EXPECT_EQ(table.GetPaletteIdCount(), 6);
    EXPECT_EQ(table.GetPaletteIdAt(1), 0x1000001u);
    QyArray<int> widths;
    EXPECT_EQ(table.GetColumnWidths(&widths), 1);
    // The widths lie behind the IDs, so finding both shows that the reader still stepped over all
    // six IDs.
    EXPECT_EQ(widths.GetSize(), 2);
  }
  {
    // A width count of 1000: no widths, and the window record is taken from the
    // next bytes, refused here because they do not start with 552.
    Bytes damaged = image;
    // The width count comes after the ID count and six IDs: 4 + 24 = 28.
    golden::I32(damaged, palette + 28, 1000);
    RenderParams table;
    PaletteWindow before;
    table.GetPaletteWindow(&before);
    before.Dan = 1;
    auto in = FileOf(damaged);
    // The damaged count does not fail the load: it still returns 1, and the table ends up with its
    // six IDs and a usable window.
    ASSERT_EQ(table.ReadBinary(in.get(), nullptr, nullptr, kRpPartAll), 1);
    QyArray<int> widths;
    EXPECT_EQ(table.GetColumnWidths(&widths), 0);
    PaletteWindow after;
    EXPECT_EQ(table.GetPaletteWindow(&after), 1);
    EXPECT_EQ(table.GetPaletteIdCount(), 6);
  }
}

TEST(RenderParamsBinary, HugeRecordCountDoesNotOverrunTheFile) {
  Fixture fixture;
  RenderParams source;
  fixture.Fill(source);
  Bytes image = Save(source);
  const size_t headerAt = HeaderPosition(image);
  // An index for that many records would take about 34 billion bytes, so the reader can't trust
  // the count for allocation or for its loop without looking at the file's length.
  golden::I32(image, headerAt + 16 + 24 * 1, 0x7FFFFFFF);
  RenderParams table;
  auto in = FileOf(image);
  ASSERT_EQ(table.ReadBinary(in.get(), nullptr, nullptr, kRpPartAll), 1);
  EXPECT_GE(table.GetArcPenCount(), 2);  // the stored pens; the rest of the index names no record
}

namespace {

// A memory file that acts like a full disk: a write that would end beyond the limit throws before
// any of its bytes are stored, while one ending exactly at the limit succeeds.
class FailingFile : public QyMemFile {
 public:
  explicit FailingFile(uint64_t limit) : m_limit(limit) {}
  void Write(const void* data, unsigned count) override {
    if (GetPosition() + count > m_limit) throw CFileException(CFileException::diskFull, 28);
    QyMemFile::Write(data, count);
  }

 private:
  uint64_t m_limit;
};

}  // namespace

TEST(RenderParamsBinary, WriteFailureReports103AndKeepsModified) {
  Fixture fixture;
  RenderParams table;
  fixture.Fill(table);
  // Set by hand, so that the last check shows the failed write left it alone.
  table.SetModified(1);
  // The header, coordinate block, palette and extra block alone take 1040 + 692 + 592 + 64 = 2388
  // bytes, and the block header and five lists come on top, so 3000 runs out part way.
  FailingFile file(3000);
  int error = 0;
  EXPECT_EQ(table.WriteBinary(&file, &error, nullptr, kRpPartAll), 0);
  // The file exception does not reach the caller; it becomes a return value of 0 and this code.
  EXPECT_EQ(error, 103);
  EXPECT_EQ(table.IsModified(), 1);
}

// Checks the stored form field by field at fixed offsets, because files already written depend on
// them: moving a field would change how such a file reads.
TEST(PaletteWindowRecord, DefaultsAtTheirOffsets) {
  PaletteWindow window;
  window.Reset();
  uint8_t b[552];
  window.StoreTo(b);
  // Copies bytewise instead of casting the pointer, so neither alignment nor aliasing matters.
  auto i32 = [&](size_t at) {
    int32_t v;
    std::memcpy(&v, b + at, 4);
    return v;
  };
  auto f64 = [&](size_t at) {
    double v;
    std::memcpy(&v, b + at, 8);
    return v;
  };
  struct Case {
    size_t offset;
    int32_t value;
  } ints[] = {{0, 552},   {4, 1},   {8, 1},   {12, 1},  {16, 1},  {20, 1},  {68, 1},  {72, 1},
              {132, 1},   {136, 1}, {140, 1}, {236, 0}, {240, 1}, {244, 1}, {248, 1}, {252, 1},
              {272, -1},  {276, -1}, {280, -1}, {284, -1}, {288, 0}, {292, 0}};
  for (const Case& c : ints) EXPECT_EQ(i32(c.offset), c.value) << c.offset;
  EXPECT_DOUBLE_EQ(f64(256), 0.25);
  EXPECT_DOUBLE_EQ(f64(264), 0.1);
  // The font record starts here with its height. It is compared with the window's own value, not
  // with a fixed number.
  EXPECT_EQ(i32(144), window.Font->lfHeight);
  // The last 256 bytes of the record must be written as zeros and not left as whatever the buffer
  // held.
  for (size_t at = 296; at < 552; ++at) ASSERT_EQ(b[at], 0) << at;
  PaletteWindow back;
  back.LoadFrom(b);
  uint8_t again[552];
  back.StoreTo(again);
  // Loading and storing again must give the same bytes, so no field in the record is lost on the
  // way.
  EXPECT_EQ(std::memcmp(b, again, 552), 0);
}

#include "net/qy_xml_object.h"

TEST(RenderParamsBinary, GenericBlocksOfTheObjectBaseRoundTrip) {
  RenderParams table;
  table.SetNamedText(u"memo", u"道路台帳");
  table.SetParam(u"Key", u"Value");
  auto* xml = new QyXmlObject(u"Extra");
  xml->AddAttr(QyXmlAttr(u"a", u"1"));
  // The object made with new is handed over here and not deleted by the test.
  table.SetXmlObject(xml);
  const Bytes image = Save(table);
  const size_t headerAt = HeaderPosition(image);
  // Entries 13 to 15 are zero for a table without such data, so these counts come from the text,
  // the parameter and the XML object set above.
  EXPECT_GT(EntryAt(image, headerAt, 13).count, 0);
  EXPECT_EQ(EntryAt(image, headerAt, 14).count, 1);
  EXPECT_EQ(EntryAt(image, headerAt, 15).count, 1);
  RenderParams back;
  auto in = FileOf(image);
  // Checking the values after a load shows that the blocks are also read back, not just written.
  ASSERT_EQ(back.LoadBinary(in.get(), nullptr, nullptr), 1);
  std::u16string memo;
  EXPECT_EQ(back.GetNamedText(u"memo", &memo), 1);
  EXPECT_EQ(memo, u"道路台帳");
  EXPECT_EQ(back.GetParam(u"Key"), u"Value");
  ASSERT_NE(back.GetXmlObject(), nullptr);
  EXPECT_EQ(back.GetXmlObject()->GetName(), u"Extra");
}
