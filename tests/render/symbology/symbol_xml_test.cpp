/*
 * Checks that pens, brushes, point patterns and vector symbols survive being written as XML and
 * read back. Sample builders make records that own heap blocks; SymbolHolder writes lists of them
 * and rebuilds them from the parsed elements, and the comparison helpers go through the fields.
 * Narrower tests write a single record through FragmentWriter, or start from literal text, and
 * hand the node found by Parse straight to a reader. Records hold raw owning pointers, so their
 * blocks are given back in SymbolHolder's destructor or at the end of a test.
 */
#include "render/symbology/symbol_xml.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/orv_base.h"
#include "core/orv_base_parser.h"
#include "core/orv_le.h"
#include "core/orv_xml_write.h"
#include "foundation/qy_file.h"
#include "foundation/qy_scoped_hook.h"
#include "net/qy_xml_parser.h"
#include "net/xml_node.h"
#include "raster/orv_image_xml_files.h"
#include "render/symbology/symbol_blocks.h"
#include "render/symbology/symbol_items.h"
#include "render/symbology/symbol_record_copy.h"
#include "../../raster/raster_test_util.h"
#include "../../support/test_scratch.h"

using namespace orv_le;

namespace {

// ---- Sample records ---------------------------------------------------------

struct SymbolPart {
  // The low four bits choose the body: 1 means a pen, and MakeSymbol stores a brush for other
  // values. 0x10 is the bit the reader sets for Circle="1", so 0x11 is a polyline with it and 0x12
  // a polygon with it.
  int32_t flags;
  std::vector<std::pair<double, double>> points;
};

// A vector-symbol block: frame, rotation, and parts with a pen or brush body.
uint8_t* MakeSymbol(const std::vector<SymbolPart>& parts, uint32_t* size) {
  // The size is summed first because the block is allocated once and filled in place. A part costs
  // its head plus 24 bytes a point, so three points add 72.
  uint64_t total = kVSymbolHeaderSize;
  for (const SymbolPart& p : parts) total += kVSymbolPartHead + kVSymbolPointSize * p.points.size();
  uint8_t* block = SymbolBlockAlloc(total);
  // Header layout: its own size at 0, the frame as four doubles from 8, the rotation as a float at
  // 40, the part count at 44 and the byte count of the parts at 48. The parts follow at 56.
  PutI32(block, kVSymbolHeaderSize);
  // These four come out in this order as Rect="-2.5,-1,2.5,3.75".
  PutF64(block + 8, -2.5), PutF64(block + 16, -1), PutF64(block + 24, 2.5), PutF64(block + 32, 3.75);
  PutF32(block + 40, 30.5f);
  PutI32(block + 44, static_cast<int32_t>(parts.size()));
  // The header is not counted here; readers add its 56 bytes to get the block length.
  PutI32(block + 48, static_cast<int32_t>(total - kVSymbolHeaderSize));
  uint64_t at = kVSymbolHeaderSize;
  for (const SymbolPart& p : parts) {
    PutI32(block + at, p.flags);
    PutI32(block + at + 4, static_cast<int32_t>(p.points.size()));
    if ((p.flags & 0xF) == 1) {
      ArcPen pen{};
      SetRecordCaption(pen.Caption, u"line");
      pen.Style = 1;
      pen.Color = 0x0000FF;
      pen.Width = 0.35f;
      pen.Alpha = 200;
      // The body follows the part's flags and point count, which take 8 bytes.
      ArcPenToSymbolItem(pen, block + at + 8);
    } else {
      PolBrush brush{};
      SetRecordCaption(brush.Caption, u"fill");
      brush.Color = 0x00FF00;
      brush.ColorTP = 0xFFFFFF;
      brush.Pattern = 3;
      brush.Mode = 1;
      brush.Alpha = 128;
      brush.GdiplusFlag = 0x11;
      PolBrushToSymbolItem(brush, block + at + 8);
    }
    for (size_t i = 0; i < p.points.size(); ++i) {
      // A point takes 24 bytes and x and y fill the first 16. The last 8 keep what
      // SymbolBlockAlloc left there, and comparisons of whole blocks include them.
      PutF64(block + at + kVSymbolPartHead + 24 * i, p.points[i].first);
      PutF64(block + at + kVSymbolPartHead + 24 * i + 8, p.points[i].second);
    }
    // Advances by the same sum as the size loop above, so the offset ends exactly at total.
    at += kVSymbolPartHead + kVSymbolPointSize * p.points.size();
  }
  *size = static_cast<uint32_t>(total);
  return block;
}

// Builds a short polyline, a polygon with the 0x10 bit and a polyline of 23 points, so one block
// covers both body kinds and a long point list.
uint8_t* SampleSymbol(uint32_t* size) {
  std::vector<std::pair<double, double>> many;
  // Coordinates are multiples of 0.25, which doubles hold exactly and short decimals express, so
  // the blocks can be compared byte for byte after the trip through text. The last point, i = 22,
  // is (8, 2.5).
  for (int i = 0; i < 23; ++i) many.push_back({i * 0.5 - 3, (i % 4) * 1.25});
  return MakeSymbol({{1, {{0, 0}, {1.5, -2.25}, {3, 1}}}, {2 | 0x10, {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}}}, {1, many}},
                    size);
}

// Sets nearly all fields to values other than zero, so one that the writer or reader drops shows
// up in ExpectSamePen. The caller owns both blocks and frees them with FreeArcPenData.
ArcPen SamplePen() {
  ArcPen pen{};
  // The angle brackets, ampersand and quotes have to be escaped in an attribute or the text would
  // not parse; the Japanese part checks the encoding.
  SetRecordCaption(pen.Caption, u"道路 <中心線> & \"外周\"");
  pen.Range0 = 100;
  pen.Range1 = 199;
  // Geometric, flat cap, bevel join and user style 7. The geometric bit matters: without it the
  // hatch in Pattern would not be written.
  pen.Style = 0x10000 | 0x200 | 0x1000 | 7;
  pen.Pattern = 5;
  pen.Color = 0x123456;
  pen.Width = 0.25f;
  pen.DashCount = 3;
  // Dashes are written with two decimals, so values that need more would not come back equal.
  pen.DashStyle[0] = 1.5f, pen.DashStyle[1] = 0.5f, pen.DashStyle[2] = 2.75f;
  pen.GdiplusFlag = 1;
  pen.AuroraFlag = 2;
  pen.Alpha = 128;
  pen.Line2D = 0x20000001;
  pen.PatternDib = reinterpret_cast<uint8_t*>(raster_test::SampleDib(8, 8, 8));
  pen.ScaleDispControl = {1, 25000.f, 500.f};
  // SampleSymbol stores the block length in VSymbolSize while its result becomes the pointer.
  pen.VSymbol = SampleSymbol(&pen.VSymbolSize);
  pen.Factor = 1.25f;
  // kVpatHasSymbol has to go with a filled VSymbol.
  pen.VpatFlags = kVpatHasSymbol | 0x200 | 0x20 | 1;
  pen.FixSize = 1;
  pen.WidthCtrl = 3;
  pen.Gamma = 90;
  pen.Alpha2 = 64;
  pen.Color2 = 0xFEDCBA;
  return pen;
}

PolBrush SampleBrush(bool symbol) {
  PolBrush brush{};
  SetRecordCaption(brush.Caption, symbol ? u"記号面" : u"模様面");
  brush.Range0 = -5;
  brush.Range1 = 5;
  brush.Color = 0x808000;
  brush.ColorTP = 0x00FFFF;
  brush.Mode = 13;
  brush.Alpha2 = 7;
  brush.Gamma = 8;
  brush.GdiplusFlag = 9;
  brush.Alpha = 10;
  brush.AuroraFlag = 1;
  brush.AuroraWidth = 1.5f;
  brush.ScaleDispControl = {1, 0.f, 1000.f};
  // Factor and SizeFix are set for the symbol kind; the bitmap kind leaves them 0, and
  // ExpectSameBrush expects 0 back.
  if (symbol) {
    brush.Pattern = 9;
    brush.PatternData = SampleSymbol(&brush.PatternSize);
    brush.Factor = 2.5f;
    brush.SizeFix = 1;
  } else {
    brush.Pattern = 1;
    brush.PatternData = reinterpret_cast<uint8_t*>(raster_test::SampleDib(16, 8, 4));
    // SampleDib returns a pointer alone, so the length is computed from the DIB's header.
    brush.PatternSize = static_cast<uint32_t>(GetDibBlockSize(brush.PatternData));
  }
  return brush;
}

// Kind 1 gives a bitmap pattern of the given depth; another kind gives a vector symbol and ignores
// bits. The caller owns the block.
PntPat SamplePattern(int kind, int bits) {
  PntPat p{};
  SetRecordCaption(p.Caption, u"基準点");
  p.Range0 = 1;
  p.Range1 = 1;
  // Both values are exact binary fractions, so plain equality holds after they have been text.
  p.Spot = {-0.125, 7.5};
  p.ExPat = 3;
  p.Alpha = 250;
  p.GdiplusFlag = 1;
  p.ScaleDispControl = {1, 5000.f, 0.f};
  if (kind == 1) {
    p.tpMode = 2;
    p.ColorTP = 0xFFFFFF;
    p.PatternData = reinterpret_cast<uint8_t*>(raster_test::SampleDib(12, 12, bits));
    p.PatternSize = static_cast<uint32_t>(GetDibBlockSize(p.PatternData));
  } else {
    p.Factor = 0.75f;
    p.PatternData = SampleSymbol(&p.PatternSize);
  }
  return p;
}

// ---- Comparison --------------------------------------------------------------

void ExpectSameBlock(const uint8_t* a, uint32_t aSize, const uint8_t* b, uint32_t bSize) {
  // A fatal failure here leaves this helper but not the calling test. Comparing the null states
  // first means one check of a covers both pointers below.
  ASSERT_EQ(a == nullptr, b == nullptr);
  if (!a) return;
  // The first int32 tells the kinds apart. Bitmaps travel through an image file, so they are
  // compared as pictures, not as bytes.
  if (GetI32(a) == kSymbolDibHeaderSize) {
    raster_test::ExpectSamePicture(reinterpret_cast<const PackedDib*>(a), reinterpret_cast<const PackedDib*>(b));
    return;
  }
  // Sizes are compared first so that memcmp stays inside both blocks.
  ASSERT_EQ(aSize, bSize);
  EXPECT_EQ(std::memcmp(a, b, aSize), 0);
}

void ExpectSameScale(const ScaleDispControl& a, const ScaleDispControl& b) {
  EXPECT_EQ(a.Ctrl, b.Ctrl);
  EXPECT_EQ(a.MinDenomi, b.MinDenomi);
  EXPECT_EQ(a.MaxDenomi, b.MaxDenomi);
}

void ExpectSamePen(const ArcPen& a, const ArcPen& b) {
  EXPECT_EQ(std::u16string(a.Caption), std::u16string(b.Caption));
  EXPECT_EQ(a.Range0, b.Range0);
  EXPECT_EQ(a.Range1, b.Range1);
  EXPECT_EQ(a.Style, b.Style);
  EXPECT_EQ(a.Pattern, b.Pattern);
  EXPECT_EQ(a.Color, b.Color);
  EXPECT_EQ(a.Width, b.Width);
  EXPECT_EQ(a.DashCount, b.DashCount);
  // Goes over the whole array, not just DashCount entries, so the unused slots must come back as 0
  // too.
  for (int i = 0; i < kDashStyleCount; ++i) EXPECT_EQ(a.DashStyle[i], b.DashStyle[i]) << i;
  EXPECT_EQ(a.GdiplusFlag, b.GdiplusFlag);
  EXPECT_EQ(a.AuroraFlag, b.AuroraFlag);
  EXPECT_EQ(a.Alpha, b.Alpha);
  EXPECT_EQ(a.Line2D, b.Line2D);
  // The pen has no length field for this bitmap. The zeros do no harm, as the sizes are not looked
  // at for a DIB.
  ExpectSameBlock(a.PatternDib, 0, b.PatternDib, 0);
  ExpectSameScale(a.ScaleDispControl, b.ScaleDispControl);
  ExpectSameBlock(a.VSymbol, a.VSymbolSize, b.VSymbol, b.VSymbolSize);
  EXPECT_EQ(a.Factor, b.Factor);
  EXPECT_EQ(a.VpatFlags, b.VpatFlags);
  EXPECT_EQ(a.FixSize, b.FixSize);
  EXPECT_EQ(a.WidthCtrl, b.WidthCtrl);
  EXPECT_EQ(a.Gamma, b.Gamma);
  EXPECT_EQ(a.Alpha2, b.Alpha2);
  EXPECT_EQ(a.Color2, b.Color2);
}

void ExpectSameBrush(const PolBrush& a, const PolBrush& b) {
  EXPECT_EQ(std::u16string(a.Caption), std::u16string(b.Caption));
  EXPECT_EQ(a.Range0, b.Range0);
  EXPECT_EQ(a.Range1, b.Range1);
  EXPECT_EQ(a.Color, b.Color);
  EXPECT_EQ(a.ColorTP, b.ColorTP);
  EXPECT_EQ(a.Pattern, b.Pattern);
  EXPECT_EQ(a.Mode, b.Mode);
  EXPECT_EQ(a.Alpha2, b.Alpha2);
  EXPECT_EQ(a.Gamma, b.Gamma);
  EXPECT_EQ(a.GdiplusFlag, b.GdiplusFlag);
  EXPECT_EQ(a.ExBrush, b.ExBrush);
  // Compared for bitmaps as well, so a block rebuilt from its image file must have the original
  // length.
  EXPECT_EQ(a.PatternSize, b.PatternSize);
  EXPECT_EQ(a.Factor, b.Factor);
  EXPECT_EQ(a.SizeFix, b.SizeFix);
  EXPECT_EQ(a.Alpha, b.Alpha);
  EXPECT_EQ(a.AuroraFlag, b.AuroraFlag);
  EXPECT_EQ(a.AuroraWidth, b.AuroraWidth);
  ExpectSameBlock(a.PatternData, a.PatternSize, b.PatternData, b.PatternSize);
  ExpectSameScale(a.ScaleDispControl, b.ScaleDispControl);
}

void ExpectSamePattern(const PntPat& a, const PntPat& b) {
  EXPECT_EQ(std::u16string(a.Caption), std::u16string(b.Caption));
  EXPECT_EQ(a.Range0, b.Range0);
  EXPECT_EQ(a.Range1, b.Range1);
  EXPECT_EQ(a.tpMode, b.tpMode);
  EXPECT_EQ(a.ColorTP, b.ColorTP);
  EXPECT_EQ(a.Spot.x, b.Spot.x);
  EXPECT_EQ(a.Spot.y, b.Spot.y);
  EXPECT_EQ(a.Factor, b.Factor);
  EXPECT_EQ(a.PatternSize, b.PatternSize);
  EXPECT_EQ(a.ExPat, b.ExPat);
  EXPECT_EQ(a.Alpha, b.Alpha);
  EXPECT_EQ(a.GdiplusFlag, b.GdiplusFlag);
  ExpectSameBlock(a.PatternData, a.PatternSize, b.PatternData, b.PatternSize);
  ExpectSameScale(a.ScaleDispControl, b.ScaleDispControl);
}

// ---- An object whose element lists records --------------------------------

struct SymbolHolder : OrvBase {
  // The records are plain structs with owning pointers, so pushing one hands its blocks to the
  // holder. The pushed original must not be freed as well.
  std::vector<ArcPen> pens;
  std::vector<PolBrush> brushes;
  std::vector<PntPat> patterns;
  ~SymbolHolder() override {
    for (ArcPen& p : pens) FreeArcPenData(&p);
    for (PolBrush& b : brushes) FreePolBrushData(&b);
    for (PntPat& p : patterns) FreePntPatData(&p);
  }
  // Pens and brushes are written at depth 0 explicitly, and patterns with the writer's default
  // depth.
  int WriteXml(OrvXmlWrite* writer, int level, int) override {
    writer->WriteLine(level, u"<Symbols>");
    for (const ArcPen& p : pens) WriteArcPen(writer, level + 1, p, 0);
    for (const PolBrush& b : brushes) WritePolBrush(writer, level + 1, b, 0);
    for (const PntPat& p : patterns) WritePntPat(writer, level + 1, p);
    writer->WriteLine(level, u"</Symbols>");
    return 1;
  }
  // Only the records of the list are read here; their inner elements stay
  // with them until they complete.
  int ReadXml(COXParserElement* element, OrvBaseParser* parser) override {
    // Symbols contain ArcPen and PolBrush elements of their own. Those have a VPatSegment as
    // parent, so the check on the parent keeps them out of the lists, where they would appear as
    // extra records.
    const COXParserElement* parent = element->GetParent();
    if (parent == nullptr || std::u16string(parent->GetName()) != u"Symbols") return 0;
    const std::u16string name = element->GetName();
    // The reader fills the new record in place. The pointer must not be kept after the call,
    // because the next emplace_back may move the vector's storage.
    if (name == u"ArcPen") ReadArcPen(parser, element, &pens.emplace_back());
    else if (name == u"PolBrush") ReadPolBrush(parser, element, &brushes.emplace_back());
    else if (name == u"PntPat") ReadPntPat(parser, element, &patterns.emplace_back());
    return 1;
  }
};

// A writer over a file of the scratch folder; Text() closes it and answers
// what was written.
struct FragmentWriter {
  // The order of the members matters: path is initialised before the file that is opened from it,
  // and the writer is destroyed before the file it points to.
  std::string path;
  std::unique_ptr<QyFile> file;
  OrvXmlWrite writer;
  explicit FragmentWriter(const TestScratch& dir, const std::string& name = "fragment.xml")
      : path(dir.Path(name)), file(QyCreateFile(plat::FromUtf8(path))) {
    writer.SetFile(file.get());
    // The path decides where bitmaps go: pnt.xml puts them into pnt.Images.
    writer.SetPath(plat::FromUtf8(path));
  }
  std::string Text() {
    // Closing first makes sure the complete text is in the file before it is read back. Nothing
    // more can be written through this writer afterwards.
    file->Close();
    return TestScratch::ReadFile(path);
  }
};

// Returns the first element below the root, passing over other node types, or null if there is
// none. The node belongs to the parser's tree, so the caller keeps the parser alive while using
// it.
const COXParserElement* Parse(QyXmlParser& parser, const std::string& text) {
  // Not fatal: a text that fails to parse is reported together with its contents.
  EXPECT_EQ(parser.ParseText(plat::FromUtf8(text).c_str()), 1) << text;
  for (int i = 0; i < parser.GetRoot()->NumObjects(); ++i) {
    if (parser.GetRoot()->GetObject(i)->GetType() == QyXmlNodeElement) {
      return static_cast<const COXParserElement*>(parser.GetRoot()->GetObject(i));
    }
  }
  return nullptr;
}

// Tests that write or read bitmaps need this fixture for the image service. SymbolXmlTexts does
// without it because it only formats strings.
class SymbolXml : public ::testing::Test {
 protected:
  // Bitmaps of the XML forms go to image files of the raster module.
  QyScopedHook<const OrvImageFileService*> imageFiles{&OrvSetImageFileService, OrvRasterImageFileService()};
  TestScratch dir;
};

}  // namespace

TEST(SymbolXmlTexts, PenStylesAndBrushPatterns) {
  // The low bits name the line style and the rest is added only for geometric pens. Style 0 with
  // pattern 3 gives just SOLID, while 0x10000 | 0x200 | 0x1000 | 2 with pattern 1 gives DOT, FLAT,
  // BEVEL and BITMAP. The unknown style 8 empties the whole text; the unknown pattern 9 or the cap
  // bits 0x300 drop just their own attribute.
  struct PenCase {
    uint32_t style;
    int32_t pattern;
    const char16_t* text;
  } pens[] = {{0, 3, u"Style=\"SOLID\""},
              {6, 0, u"Style=\"AURORA\""},
              {8, 0, u""},
              {0x10000 | 0x200 | 0x1000 | 2, 1, u"Style=\"DOT\" Geometric=\"1\" EndCap=\"FLAT\" Join=\"BEVEL\" Pattern=\"BITMAP\""},
              {0x10000 | 0x300 | 0x2000 | 4, 9, u"Style=\"DASHDOTDOT\" Geometric=\"1\" Join=\"MITER\""},
              {0x10000 | 0x100, 7, u"Style=\"SOLID\" Geometric=\"1\" EndCap=\"SQUARE\" Join=\"ROUND\" Pattern=\"VERTICAL\""}};
  for (const PenCase& c : pens) EXPECT_EQ(OrvPenStyleText(c.style, c.pattern), c.text) << c.style;
  // Pattern 40 has no name and is written as an ExHatch number, while 63 is AURORA. Pattern 70 is
  // outside both, and the whole text is empty, the valid mode 6 included.
  struct BrushCase {
    int pattern, mode;
    const char16_t* text;
  } brushes[] = {{2, 0, u"Pattern=\"BDIAGONAL\" Mode=\"NONE\""},
                 {40, 12, u" ExHatch=\"40\" Mode=\"LINEARGRADIENT_90\""},
                 {70, 6, u""},
                 {63, 5, u"Pattern=\"AURORA\" Mode=\"PATHGRADIENT_SURF_EC\""},
                 {8, 17, u"Pattern=\"HOLLOW\" Mode=\"LINEARGRADIENT_315\""}};
  for (const BrushCase& c : brushes) EXPECT_EQ(OrvBrushPatternText(c.pattern, c.mode), c.text) << c.pattern;
}

TEST_F(SymbolXml, RecordsWriteWellFormedAndReadBackEqual) {
  SymbolHolder original;
  original.pens.push_back(SamplePen());
  // A pen with almost nothing set must come back equally empty, without blocks or dashes.
  ArcPen plain{};
  SetRecordCaption(plain.Caption, u"plain");
  plain.Width = 1.0f;
  original.pens.push_back(plain);
  original.brushes.push_back(SampleBrush(false));
  original.brushes.push_back(SampleBrush(true));
  original.patterns.push_back(SamplePattern(1, 8));
  // The 1-bit bitmap is expected in a .tif file below, the 8-bit one in a .png.
  original.patterns.push_back(SamplePattern(1, 1));
  original.patterns.push_back(SamplePattern(2, 0));
  const std::u16string path = dir.Wide("symbols.xml");
  ASSERT_EQ(original.SaveXmlFile(path, nullptr, 0, 0), 1);
  // The outside check runs only where xmllint is installed; elsewhere the test goes on without it.
  if (std::system("command -v xmllint >/dev/null 2>&1") == 0) {
    EXPECT_EQ(std::system(("xmllint --noout '" + dir.Path("symbols.xml") + "'").c_str()), 0);
  }
  const std::string text = TestScratch::ReadFile(dir.Path("symbols.xml"));
  EXPECT_NE(text.find("<DashStyle>1.50, 0.50, 2.75</DashStyle>"), std::string::npos);
  EXPECT_NE(text.find("symbols.Images/ArcPenPat-1.png</BitmapFile>"), std::string::npos);
  EXPECT_NE(text.find("symbols.Images/PolBrushPat-1.png</BitmapFile>"), std::string::npos);
  EXPECT_NE(text.find("symbols.Images/PntPat-1.png</BitmapFile>"), std::string::npos);
  // Numbers run on within a kind of record, not within a file type: the second pattern is PntPat-2
  // although its extension differs.
  EXPECT_NE(text.find("symbols.Images/PntPat-2.tif</BitmapFile>"), std::string::npos);
  EXPECT_TRUE(TestScratch::Exists(dir.Path("symbols.Images/PntPat-2.tif")));

  SymbolHolder back;
  ASSERT_EQ(back.ReadXmlPath(path, 0, 0, nullptr), 1);
  // The sample symbols hold pens and brushes too, so a count of 2 also shows that nested elements
  // were not listed. The counts are fatal because the loops below index both vectors.
  ASSERT_EQ(back.pens.size(), 2u);
  ASSERT_EQ(back.brushes.size(), 2u);
  ASSERT_EQ(back.patterns.size(), 3u);
  for (size_t i = 0; i < 2; ++i) ExpectSamePen(original.pens[i], back.pens[i]);
  for (size_t i = 0; i < 2; ++i) ExpectSameBrush(original.brushes[i], back.brushes[i]);
  for (size_t i = 0; i < 3; ++i) ExpectSamePattern(original.patterns[i], back.patterns[i]);
}

TEST_F(SymbolXml, DashListsAndHatchesOfPens) {
  QyXmlParser parser;
  ArcPen pen;
  // Reading a literal needs no OrvBaseParser, so null is passed. Fifteen dashes are given and the
  // first 12 kept, the last of them being 12.0.
  ReadArcPen(nullptr,
             Parse(parser, "<ArcPen Style=\"USERSTYLE\"><DashStyle>1,2,3,4,5,6,7,8,9,10,11,12,13,14,15</DashStyle>"
                           "</ArcPen>"),
             &pen);
  EXPECT_EQ(pen.DashCount, 12);
  EXPECT_EQ(pen.DashStyle[11], 12.0f);
  EXPECT_EQ(pen.Style, 7u);

  // A pen that is not geometric writes its style only: the hatch is lost.
  for (uint32_t style : {0u, 0x10000u}) {
    ArcPen source{};
    source.Style = style;
    source.Pattern = 1;
    FragmentWriter w(dir, "pen" + std::to_string(style) + ".xml");
    WriteArcPen(&w.writer, 0, source, 0);
    QyXmlParser p;
    ArcPen read;
    ReadArcPen(nullptr, Parse(p, w.Text()), &read);
    // Style 0 loses its hatch and reads back as 0; 0x10000 keeps the 1.
    EXPECT_EQ(read.Pattern, style ? 1 : 0);
    EXPECT_EQ(read.Style, style);
  }
}

TEST_F(SymbolXml, VectorPenCapsAndJoins) {
  // The cap and join of the VpatPen element reach the pen's own style only if the pen is not
  // geometric. The geometric pen keeps its SQUARE cap, 0x100, and takes no join; the plain pen
  // gets FLAT and BEVEL, 0x200 | 0x1000.
  struct Case {
    uint32_t style;
    uint32_t styleAfter;
  } cases[] = {{0x10000 | 0x100, 0x10000 | 0x100}, {0, 0x200 | 0x1000}};
  for (const Case& c : cases) {
    QyXmlParser parser;
    const std::string text = std::string("<ArcPen") + (c.style & 0x10000 ? " Geometric=\"1\" EndCap=\"SQUARE\"" : "") +
                             "><VpatPen Factor=\"2\" EndCap=\"FLAT\" Join=\"BEVEL\" Fit=\"POLYLINE\">"
                             "<VSymbol Rotation=\"0\" Rect=\"0,0,1,1\"><VPatSegment Type=\"Polyline\" Circle=\"0\">"
                             "<POS>0,0, 1,1</POS></VPatSegment></VSymbol></VpatPen></ArcPen>";
    ArcPen pen;
    ReadArcPen(nullptr, Parse(parser, text), &pen);
    EXPECT_EQ(pen.Style, c.styleAfter) << text;
    // The flags are the same in both cases, so the symbol keeps its cap, join and fit whatever
    // happens to Style.
    EXPECT_EQ(pen.VpatFlags, kVpatHasSymbol | 0x200u | 0x10u | 2u) << text;
    EXPECT_EQ(pen.Factor, 2.0f);
    EXPECT_EQ(IsVectorLinePen(&pen), 1);
    FreeArcPenData(&pen);
  }
}

TEST_F(SymbolXml, BrushPatternsKindsAndNoData) {
  // One pattern for each outcome: 2 has a name, 40 goes out as a number, and 70 is written as no
  // attribute and so reads back as 0.
  for (int pattern : {2, 40, 70}) {
    PolBrush source{};
    source.Pattern = static_cast<uint8_t>(pattern);
    FragmentWriter w(dir, "brush" + std::to_string(pattern) + ".xml");
    WritePolBrush(&w.writer, 0, source, 0);
    QyXmlParser p;
    PolBrush read;
    ReadPolBrush(nullptr, Parse(p, w.Text()), &read);
    EXPECT_EQ(read.Pattern, pattern == 70 ? 0 : pattern);
  }
  {
    // A bitmap with a positive ExBrush is not a bitmap brush: no file.
    PolBrush brush = SampleBrush(false);
    brush.ExBrush = 3;
    FragmentWriter w(dir);
    WritePolBrush(&w.writer, 0, brush, 0);
    EXPECT_EQ(w.Text().find("BitmapFile"), std::string::npos);
    FreePolBrushData(&brush);
  }
  {
    // NoData: the start tag closes at once, even for a symbol brush.
    PolBrush brush = SampleBrush(true);
    FragmentWriter w(dir, "nodata.xml");
    // The option has to be set before the record is written, as the writer consults it while
    // producing the tag.
    w.writer.SetOption(u"NoData", 1);
    WritePolBrush(&w.writer, 1, brush, 0);
    const std::string text = w.Text();
    EXPECT_EQ(text.find("Factor"), std::string::npos);
    EXPECT_EQ(text.find("VSymbol"), std::string::npos);
    // At level 1 the closing bracket stands after one tab and the child after two.
    // ScaleDispControl follows at once, which shows that the symbol part between them was skipped.
    EXPECT_NE(text.find("AuroraWidth=\"1.50\"\r\n\t>\r\n\t\t<ScaleDispControl"), std::string::npos) << text;
    // Depth above 3 writes nothing at all.
    FragmentWriter deep(dir, "deep.xml");
    WritePolBrush(&deep.writer, 0, brush, 4);
    EXPECT_EQ(deep.Text(), "");
    FreePolBrushData(&brush);
  }
}

TEST_F(SymbolXml, PointPatternBitmapsAndScaleControlByDepth) {
  PntPat pattern = SamplePattern(1, 8);
  FragmentWriter w(dir, "pnt.xml");
  // The same bitmap is written twice through one writer, and the second time gets a new file,
  // PntPat-2, instead of sharing the first.
  WritePntPat(&w.writer, 0, pattern, 0);
  WritePntPat(&w.writer, 0, pattern, 1);
  const std::string text = w.Text();
  EXPECT_NE(text.find("pnt.Images/PntPat-1.png"), std::string::npos);
  EXPECT_NE(text.find("pnt.Images/PntPat-2.png"), std::string::npos);
  size_t first = text.find("<ScaleDispControl");
  ASSERT_NE(first, std::string::npos);
  EXPECT_EQ(text.find("<ScaleDispControl", first + 1), std::string::npos);  // only at depth 0
  // The two spaces before Spot are part of the exact text expected.
  EXPECT_NE(text.find("tpMode=\"2\" ColorTP=\"255,255,255\"  Spot=\"-0.125,7.5\""), std::string::npos);
  FreePntPatData(&pattern);
}

TEST_F(SymbolXml, SymbolSegments) {
  // Shows which segments count. Type decides between polyline, 1, and polygon, 2; without Type a
  // PolBrush child makes a polygon, but an ArcPen child alone makes nothing. A segment with a
  // single point is dropped, while a polygon with two is kept.
  struct Case {
    const char* segment;
    int count;      // segments read
    int32_t flags;  // of the first segment
  } cases[] = {
      {"<VPatSegment Type=\"Polyline\" Circle=\"1\"><ArcPen Style=\"DOT\"/><POS>0,0,1,1,2,0</POS></VPatSegment>", 1,
       0x11},
      {"<VPatSegment Circle=\"1\"><PolBrush Pattern=\"CROSS\"/><POS>0,0,1,1</POS></VPatSegment>", 1, 0x12},
      {"<VPatSegment Type=\"Polygon\"><POS>0,0,1,1</POS></VPatSegment>", 1, 2},
      {"<VPatSegment Type=\"Polyline\"><POS>5,5</POS></VPatSegment>", 0, 0},
      {"<VPatSegment><ArcPen/><POS>0,0,1,1</POS></VPatSegment>", 0, 0},
  };
  for (const Case& c : cases) {
    QyXmlParser parser;
    uint32_t length = 0;
    const std::string text = std::string("<VSymbol Rotation=\"12.5\" Rect=\"1,2\">") + c.segment + "</VSymbol>";
    // A VSymbol element yields a block even when none of its segments count: the bare 56-byte
    // header with a part count of 0.
    uint8_t* block = ReadVSymbol(nullptr, Parse(parser, text), &length);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(GetI32(block), 56);
    EXPECT_EQ(GetI32(block + 44), c.count) << c.segment;
    EXPECT_EQ(GetF32(block + 40), 12.5f);
    EXPECT_EQ(GetF64(block + 8), 0);  // a Rect of one point leaves the frame alone
    if (c.count) {
      EXPECT_EQ(GetI32(block + 56), c.flags) << c.segment;
      // The length handed out must agree with the header, 56 plus the byte count at 48.
      EXPECT_EQ(length, static_cast<uint32_t>(56 + GetI32(block + 48)));
      if ((c.flags & 0xF) == 1) {
        ArcPen pen;
        // The first part begins at 56 and its body 8 bytes later, at 64. Style 2 is the DOT from
        // the text.
        ArcPenFromSymbolItem(block + 64, &pen);
        EXPECT_EQ(pen.Style, 2u);
      }
    } else {
      EXPECT_EQ(length, 56u);
    }
    SymbolBlockFree(block);
  }
  QyXmlParser other;
  // Starts at 9 so that the 0 below proves the reader resets the length when it rejects an element
  // of another name.
  uint32_t length = 9;
  EXPECT_EQ(ReadVSymbol(nullptr, Parse(other, "<Symbol/>"), &length), nullptr);
  EXPECT_EQ(length, 0u);
}

TEST_F(SymbolXml, PolygonSegmentsAtDepthFourLoseTheirBrush) {
  uint32_t size = 0;
  uint8_t* block = MakeSymbol({{2, {{0, 0}, {4, 0}, {4, 4}}}}, &size);
  FragmentWriter w(dir);
  // At depth 4 WritePolBrush writes nothing, so the polygon goes out with its points alone.
  WriteVSymbol(&w.writer, 0, block, size, 4);
  const std::string text = w.Text();
  EXPECT_EQ(text.find("PolBrush"), std::string::npos);
  EXPECT_NE(text.find("<VSymbol  Rotation=\"30.5\" Rect=\"-2.5,-1,2.5,3.75\">"), std::string::npos) << text;
  QyXmlParser parser;
  uint32_t length = 0;
  uint8_t* back = ReadVSymbol(nullptr, Parse(parser, text), &length);
  // Fatal, since the comparisons below rely on both blocks having the same length.
  ASSERT_EQ(length, size);
  // Points and flags as they were; the brush body is that of a cleared brush.
  EXPECT_EQ(std::memcmp(back, block, 64), 0);
  // Three points of 24 bytes make 72.
  EXPECT_EQ(std::memcmp(back + 56 + kVSymbolPartHead, block + 56 + kVSymbolPartHead, 72), 0);
  uint8_t cleared[kVSymbolStyleSize] = {};
  // The expected body is made by the same conversion from an empty brush, over zeroed bytes, so
  // the test does not depend on the layout of the body.
  PolBrushToSymbolItem(PolBrush{}, cleared);
  EXPECT_EQ(std::memcmp(back + 64, cleared, kVSymbolStyleSize), 0);
  SymbolBlockFree(block);
  SymbolBlockFree(back);
}
