// Enhanced metafiles: a LibreOffice-made EMF loads with its bytes and
// bounds, keeps its bytes through the block form, draws within tolerance of
// LibreOffice's own PNG of it, and the refusals (no EMF, an empty block).
//
// Fixtures: metafile_shapes.emf is `soffice --headless --convert-to emf` of
// metafile_shapes.svg; metafile_shapes_lo.png is LibreOffice's PNG of that
// EMF (`--convert-to png`), cropped to its drawing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "core/orv_base_parser.h"
#include "core/orv_xml_write.h"
#include "foundation/qy_file.h"
#include "net/qy_xml_parser.h"
#include "net/xml_node.h"
#include "platform/plat_clipboard.h"
#include "platform/plat_desktop_clipboard.h"
#include "platform/plat_enh_metafile.h"
#include "platform/plat_file.h"
#include "platform/plat_gdi.h"
#include "raster/orv_image.h"
#include "raster/orv_metafile.h"
#include "../support/test_scratch.h"

namespace {

const std::string kData = VELUNOR_TEST_DATA_DIR;

std::u16string Wide(const std::string& s) { return std::u16string(s.begin(), s.end()); }

std::vector<uint8_t> Emf() { return TestScratch::ReadBytes(kData + "/metafile_shapes.emf"); }

TEST(OrvMetafile, LoadsAnEmfWithItsBytesAndBounds) {
  OrvMetafile metafile;
  EXPECT_EQ(metafile.HasMetafile(), 0);
  RECT bounds{};
  EXPECT_EQ(metafile.GetBounds(&bounds), 0);
  ASSERT_EQ(metafile.OpenFile(Wide(kData + "/metafile_shapes.emf"), nullptr, nullptr), 1);
  EXPECT_EQ(metafile.GetEmf(), Emf());
  ASSERT_EQ(metafile.GetBounds(&bounds), 1);
  // The header's own bounds (read independently of the reader).
  const std::vector<uint8_t> bytes = Emf();
  auto i32 = [&](int at) { return static_cast<int32_t>(bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | bytes[at + 3] << 24); };
  EXPECT_EQ(bounds.left, i32(8));
  EXPECT_EQ(bounds.top, i32(12));
  EXPECT_EQ(bounds.right, i32(16));
  EXPECT_EQ(bounds.bottom, i32(20));
  EXPECT_EQ(metafile.GetPathName(), Wide(kData + "/metafile_shapes.emf"));
}

TEST(OrvMetafile, WhatIsNoMetafileLeavesTheObjectAsItWas) {
  TestScratch scratch;
  OrvMetafile metafile;
  ASSERT_EQ(metafile.LoadFromPath(Wide(kData + "/metafile_shapes.emf")), 1);
  const std::string text = scratch.Path() + "/plain.emf";
  TestScratch::WriteBytes(text, "neither a metafile nor a block");
  EXPECT_EQ(metafile.OpenFile(Wide(text), nullptr, nullptr), 0);
  EXPECT_EQ(metafile.GetEmf(), Emf());
  // A header that claims more bytes than there are.
  std::vector<uint8_t> cut = Emf();
  cut.resize(cut.size() / 2);
  EXPECT_EQ(metafile.SetEmf(cut), 0);
  EXPECT_EQ(metafile.GetEmf(), Emf());
}

TEST(OrvMetafile, TheBlockFormKeepsTheBytesTitleAndPlace) {
  TestScratch scratch;
  const std::string path = scratch.Path() + "/block.bin";
  OrvMetafile metafile;
  ASSERT_EQ(metafile.LoadFromPath(Wide(kData + "/metafile_shapes.emf")), 1);
  metafile.SetTitle(u"平面図 A");
  CoordBlock block = metafile.GetBlock();
  block.Type = kCoordPlane;
  block.RectQP[0].x = 100, block.RectQP[2].y = 250;
  metafile.SetBlock(block);
  {
    CFile out;
    ASSERT_TRUE(out.Open(Wide(path), CFile::modeCreate | CFile::modeWrite));
    const uint8_t lead[5] = {1, 2, 3, 4, 5};  // the block need not start the file
    out.Write(lead, 5);
    ASSERT_EQ(metafile.SaveBinary(&out, nullptr, nullptr), 1);
  }
  const std::vector<uint8_t> stored = TestScratch::ReadBytes(path);
  ASSERT_GE(stored.size(), 5u + OrvMetafile::kHeadSize + Emf().size());
  // The EMF bytes follow the head unchanged.
  const std::vector<uint8_t> emf = Emf();
  EXPECT_TRUE(std::equal(emf.begin(), emf.end(), stored.begin() + 5 + OrvMetafile::kHeadSize));
  OrvMetafile back;
  {
    CFile in;
    ASSERT_TRUE(in.Open(Wide(path), CFile::modeRead));
    in.Seek(5, CFile::begin);
    ASSERT_EQ(back.LoadBinary(&in, nullptr, nullptr), 1);
    EXPECT_EQ(in.GetPosition(), stored.size());
  }
  EXPECT_EQ(back.GetEmf(), Emf());
  EXPECT_EQ(back.GetTitle(), u"平面図 A");
  EXPECT_EQ(back.GetBlock().Type, kCoordPlane);
  EXPECT_EQ(back.GetBlock().RectQP[0].x, 100);

  // A block whose EMF count is 0 does not load.
  OrvMetafile empty;
  empty.SetTitle(u"empty");
  {
    CFile out;
    ASSERT_TRUE(out.Open(Wide(path), CFile::modeCreate | CFile::modeWrite));
    ASSERT_EQ(empty.SaveBinary(&out, nullptr, nullptr), 1);
  }
  CFile in;
  ASSERT_TRUE(in.Open(Wide(path), CFile::modeRead));
  OrvMetafile none;
  EXPECT_EQ(none.LoadBinary(&in, nullptr, nullptr), 0);
  EXPECT_EQ(none.HasMetafile(), 0);
}

TEST(OrvMetafile, ExportFailureKeepsTheOldFileWhole) {
  TestScratch scratch;
  const std::string path = scratch.Path() + "/kept.emf";
  TestScratch::WriteBytes(path, "old contents");
  OrvMetafile none;
  EXPECT_EQ(none.SaveEmfFile(Wide(path)), 0);
  EXPECT_EQ(TestScratch::ReadBytes(path).size(), 12u);
  OrvMetafile metafile;
  ASSERT_EQ(metafile.LoadFromPath(Wide(kData + "/metafile_shapes.emf")), 1);
  ASSERT_EQ(metafile.SaveEmfFile(Wide(path)), 1);
  EXPECT_EQ(TestScratch::ReadBytes(path), Emf());
  // A folder that cannot be written: the answer is 0, nothing replaced.
  EXPECT_EQ(metafile.SaveEmfFile(Wide(scratch.Path() + "/missing/folder.emf")), 0);
}

// A colour the drawing must show at a fraction of its width and height.
struct ColourAt {
  double fx, fy;
  uint32_t colour;  // 0xRRGGBB
};
constexpr ColourAt kShapeMiddles[] = {{0.28, 0.35, 0xFF0000u}, {0.77, 0.45, 0x0000FFu}};

// Draws the metafile at the size of its bounds and compares the drawing
// (what is not white) with LibreOffice's PNG, both scaled onto the
// reference's pixels.
void ExpectDrawnLikeLibreOffice(const OrvMetafile& metafile, const std::string& referenceName = "metafile_shapes_lo.png",
                                const std::vector<ColourAt>& checks = {std::begin(kShapeMiddles),
                                                                       std::end(kShapeMiddles)},
                                double meanLimit = 12.0, int colourTolerance = 0) {
  OrvImage reference;
  ASSERT_EQ(reference.LoadFileByType(Wide(kData + "/" + referenceName), nullptr, 0, nullptr), 1);
  const int w = reference.GetWidth(), h = reference.GetHeight();
  std::vector<uint32_t> expected;
  ASSERT_EQ(reference.ReadAllPixels(&expected, 1), 1);
  RECT bounds{};
  ASSERT_EQ(metafile.GetBounds(&bounds), 1);
  // At least the reference's size, keeping the bounds' shape.
  const double scale = std::max({1.0, static_cast<double>(w) / (bounds.right - bounds.left + 1),
                                 static_cast<double>(h) / (bounds.bottom - bounds.top + 1)});
  const double shrink = std::min(1.0, 2.0 * w / (bounds.right - bounds.left + 1));
  const int fw = static_cast<int>((bounds.right - bounds.left + 1) * scale * shrink);
  const int fh = static_cast<int>((bounds.bottom - bounds.top + 1) * scale * shrink);
  HDC dc = PlatCreateSurfaceDC(fw, fh, 96);
  ASSERT_EQ(metafile.Draw(dc, RECT{0, 0, fw, fh}), 1);
  std::vector<uint32_t> page;
  int dw = 0, dh = 0;
  ASSERT_TRUE(PlatDcReadPixels(dc, &page, &dw, &dh));
  DeleteDC(dc);
  int left = dw, top = dh, right = -1, bottom = -1;
  for (int y = 0; y < dh; ++y)
    for (int x = 0; x < dw; ++x) {
      const uint32_t p = page[static_cast<size_t>(y) * dw + x];
      if (((p >> 16) & 0xFF) > 240 && ((p >> 8) & 0xFF) > 240 && (p & 0xFF) > 240) continue;
      left = std::min(left, x), top = std::min(top, y), right = std::max(right, x), bottom = std::max(bottom, y);
    }
  ASSERT_GT(right, left);
  ASSERT_GT(bottom, top);
  std::vector<uint32_t> drawn(expected.size());
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const int sx = left + (2 * x + 1) * (right - left + 1) / (2 * w), sy = top + (2 * y + 1) * (bottom - top + 1) / (2 * h);
      drawn[static_cast<size_t>(y) * w + x] = page[static_cast<size_t>(sy) * dw + sx];
    }
  if (const char* keep = std::getenv("METAFILE_DRAWN")) {
    std::string ppm = "P6\n" + std::to_string(w) + " " + std::to_string(h) + "\n255\n";
    for (uint32_t p : drawn) ppm += {char(p >> 16), char(p >> 8), char(p)};
    TestScratch::WriteBytes(keep, ppm);
  }
  double sum = 0;
  int far = 0;
  for (size_t i = 0; i < expected.size(); ++i) {
    int worst = 0;
    for (int shift : {0, 8, 16}) {
      const int d = std::abs(static_cast<int>((expected[i] >> shift) & 0xFF) - static_cast<int>((drawn[i] >> shift) & 0xFF));
      sum += d;
      worst = std::max(worst, d);
    }
    far += worst > 128;
  }
  // Edges of shapes may fall a pixel apart; the rest agrees.
  EXPECT_LT(sum / (3.0 * expected.size()), meanLimit);
  EXPECT_LT(far, static_cast<int>(expected.size() / 20));
  auto at = [&](double fx, double fy) { return drawn[static_cast<size_t>(fy * h) * w + static_cast<size_t>(fx * w)] & 0xFFFFFF; };
  for (const ColourAt& check : checks) {
    const uint32_t colour = at(check.fx, check.fy);
    for (int shift : {0, 8, 16})
      EXPECT_NEAR(static_cast<int>(colour >> shift & 0xFF), static_cast<int>(check.colour >> shift & 0xFF),
                  colourTolerance)
          << check.fx << " " << check.fy;
  }
}

TEST(OrvMetafile, DrawsWithinToleranceOfLibreOffice) {
  OrvMetafile metafile;
  ASSERT_EQ(metafile.LoadFromPath(Wide(kData + "/metafile_shapes.emf")), 1);
  ExpectDrawnLikeLibreOffice(metafile);
}

// metafile_shapes.wmf is `soffice --headless --convert-to wmf` of the same
// drawing, with its placeable header.
TEST(OrvMetafile, WindowsMetafilesTranslateWithAndWithoutThePlaceableHeader) {
  TestScratch scratch;
  const std::vector<uint8_t> wmf = TestScratch::ReadBytes(kData + "/metafile_shapes.wmf");
  ASSERT_GT(wmf.size(), 22u);
  ASSERT_EQ(wmf[0], 0xD7);
  const std::string bare = scratch.Path() + "/bare.wmf";
  TestScratch::WriteBytes(bare, std::vector<uint8_t>(wmf.begin() + 22, wmf.end()));
  for (const std::string& path : {kData + "/metafile_shapes.wmf", bare}) {
    OrvMetafile metafile;
    ASSERT_EQ(metafile.OpenFile(Wide(path), nullptr, nullptr), 1) << path;
    ExpectDrawnLikeLibreOffice(metafile);
  }
  // A record the translator does not know (an arc) fails the open.
  std::vector<uint8_t> blit(wmf.begin() + 22, wmf.end());
  const size_t first = 18;
  blit[first + 4] = 0x17, blit[first + 5] = 0x08;
  const std::string unknown = scratch.Path() + "/arc.wmf";
  TestScratch::WriteBytes(unknown, blit);
  OrvMetafile kept;
  ASSERT_EQ(kept.LoadFromPath(Wide(kData + "/metafile_shapes.emf")), 1);
  EXPECT_EQ(kept.OpenFile(Wide(unknown), nullptr, nullptr), 0);
  EXPECT_EQ(kept.GetEmf(), Emf());
}

// metafile_text_image.wmf is LibreOffice's WMF of metafile_text_image.svg:
// two lines of text (the second in Chinese-set GBK bytes) and a 4 x 2
// bitmap stretched; metafile_text_image_lo.png LibreOffice's PNG of the WMF,
// cropped to its drawing.
TEST(OrvMetafile, TextAndBitmapRecordsOfWindowsMetafilesDrawAsLibreOfficeDrawsThem) {
  ASSERT_EQ(PlatStartDrawing(), 1);  // text needs the fonts of the drawing layer
  OrvMetafile metafile;
  ASSERT_EQ(metafile.OpenFile(Wide(kData + "/metafile_text_image.wmf"), nullptr, nullptr), 1);
  // The middles of the bitmap's corner cells: red, yellow and grey. Glyphs
  // are drawn by other rasterisers and the stretched cells are smoothed by
  // both, so the mean limit is wider than for shapes alone.
  ExpectDrawnLikeLibreOffice(metafile, "metafile_text_image_lo.png",
                             {{0.61, 0.12, 0xFF0000u}, {0.94, 0.12, 0xFFFF00u}, {0.94, 0.37, 0x808080u}}, 16.0, 24);
}

// The clipboard's enhanced metafile (format 14), through the process's own
// clipboard and through the desktop's (Qt's, offscreen here).
TEST(OrvMetafile, PastingTakesTheClipboardsMetafileAndKeepsTitleAndPlace) {
  ASSERT_EQ(PlatStartDrawing(), 1);
  constexpr unsigned kEnhMetafile = 14;
  std::vector<uint8_t> emf = Emf();
  for (bool desktop : {false, true}) {
    SCOPED_TRACE(desktop);
    auto previous = plat::SetClipboardBackend(desktop ? plat::MakeDesktopClipboard() : nullptr);
    OrvMetafile metafile;
    metafile.SetTitle(u"平面図");
    // Nothing on the clipboard, then bytes that are no metafile: nothing changes.
    ASSERT_TRUE(plat::OpenClipboard());
    plat::EmptyClipboard();
    plat::CloseClipboard();
    EXPECT_EQ(metafile.PasteFromClipboard(), 0);
    ASSERT_TRUE(plat::OpenClipboard());
    plat::SetClipboardData(kEnhMetafile, {1, 2, 3, 4});
    plat::CloseClipboard();
    EXPECT_EQ(metafile.PasteFromClipboard(), 0);
    EXPECT_EQ(metafile.HasMetafile(), 0);
    ASSERT_TRUE(plat::OpenClipboard());
    plat::EmptyClipboard();
    plat::SetClipboardData(kEnhMetafile, emf);
    plat::CloseClipboard();
    EXPECT_EQ(metafile.PasteFromClipboard(), 1);
    EXPECT_EQ(metafile.GetEmf(), emf);
    EXPECT_EQ(metafile.GetTitle(), u"平面図");
    // The clipboard keeps its own copy.
    plat::ClipboardBlock still;
    ASSERT_TRUE(plat::OpenClipboard());
    EXPECT_TRUE(plat::GetClipboardData(kEnhMetafile, still));
    plat::CloseClipboard();
    EXPECT_EQ(still, emf);
    plat::SetClipboardBackend(std::move(previous));
  }
}

TEST(OrvMetafile, PlayingRefusesWhatIsNoEmf) {
  HDC dc = PlatCreateSurfaceDC(10, 10, 96);
  const uint8_t junk[100] = {1};
  const RECT rect{0, 0, 10, 10};
  EXPECT_FALSE(PlayEnhMetaFile(dc, junk, sizeof junk, &rect));
  EXPECT_FALSE(PlayEnhMetaFile(dc, nullptr, 0, &rect));
  DeleteDC(dc);
}

// A writer with an output file open at the path, as the XML file savers make.
struct FileWriter {
  std::unique_ptr<QyFile> file;
  OrvXmlWrite writer;
  explicit FileWriter(const std::u16string& path) : file(QyCreateFile(path)) {
    writer.SetFile(file.get());
    writer.SetPath(path);
  }
};

COXParserElement* FirstElement(QyXmlParser& parser, const std::u16string& text) {
  EXPECT_EQ(parser.ParseText(text.c_str()), 1);
  for (int i = 0; i < parser.GetRoot()->NumObjects(); ++i)
    if (parser.GetRoot()->GetObject(i)->GetType() == QyXmlNodeElement)
      return static_cast<COXParserElement*>(parser.GetRoot()->GetObject(i));
  return nullptr;
}

TEST(OrvMetafile, XmlExportsNumberedEmfFilesAndReadsOnlyItsOwnFolder) {
  TestScratch dir;
  OrvMetafile first, second;
  ASSERT_EQ(first.LoadFromPath(Wide(kData + "/metafile_shapes.emf")), 1);
  ASSERT_EQ(second.LoadFromPath(Wide(kData + "/metafile_shapes.emf")), 1);
  first.SetTitle(u"plan:v1.2");
  second.SetTitle(u"plan:v1.2");
  OrvMetafile none;
  {
    FileWriter w(dir.Wide("doc.xml"));
    ASSERT_EQ(first.WriteXml(&w.writer, 0, 0), 1);
    ASSERT_EQ(second.WriteXml(&w.writer, 0, 0), 1);
    ASSERT_EQ(none.WriteXml(&w.writer, 0, 0), 1);
  }
  EXPECT_EQ(TestScratch::ReadBytes(dir.Path("doc.Images/plan_v1_2.emf")), Emf());
  EXPECT_EQ(TestScratch::ReadBytes(dir.Path("doc.Images/plan_v1_2-2.emf")), Emf());
  const std::string text = TestScratch::ReadFile(dir.Path("doc.xml"));
  EXPECT_NE(text.find("<MetafilePath>"), std::string::npos);
  // Two exported, the empty one writes no path.
  EXPECT_EQ(text.find("<MetafilePath>", text.find("plan_v1_2-2.emf") + 1), std::string::npos);

  OrvBaseParser parser;
  parser.SetBasePath(dir.Wide("doc.xml"));
  QyXmlParser inside;
  OrvMetafile back;
  ASSERT_EQ(back.ReadXml(FirstElement(inside, u"<OrvMetafile><Title>t</Title>"
                                              u"<MetafilePath>doc.Images/plan_v1_2.emf</MetafilePath></OrvMetafile>"),
                         &parser),
            1);
  EXPECT_EQ(back.GetTitle(), u"t");
  EXPECT_EQ(back.GetEmf(), Emf());
  EXPECT_FALSE(back.IsModified());
  // A path that leads out of the document's folder is not opened.
  TestScratch elsewhere;
  TestScratch::WriteBytes(elsewhere.Path("outside.emf"), Emf());
  for (const std::u16string& path : {elsewhere.Wide("outside.emf"), u"../" + Wide(std::filesystem::path(elsewhere.Path()).filename().string()) + u"/outside.emf"}) {
    QyXmlParser outside;
    OrvMetafile other;
    ASSERT_EQ(other.ReadXml(FirstElement(outside, u"<OrvMetafile><MetafilePath>" + path + u"</MetafilePath></OrvMetafile>"), &parser), 1);
    EXPECT_EQ(other.HasMetafile(), 0);
  }
  QyXmlParser wrong;
  EXPECT_EQ(back.ReadXml(FirstElement(wrong, u"<orvmetafile/>"), &parser), 0);
}

}  // namespace
