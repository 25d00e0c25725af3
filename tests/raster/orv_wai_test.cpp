// The wide-area image set: its XML and block forms (current and older),
// adding entries from files, the decoded-image cache and the layer choice.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/orv_le.h"
#include "core/orv_xml_write.h"
#include "foundation/qy_mem_file.h"
#include "foundation/qy_profile_store.h"
#include "foundation/qy_profile_values.h"
#include "foundation/qy_scoped_hook.h"
#include "foundation/qy_split_path.h"
#include "platform/plat_file.h"
#include "raster/orv_image.h"
#include "raster/orv_image_xml_files.h"
#include "raster/orv_wai.h"
#include "raster_test_util.h"
#include "../support/fake_project_server.h"
#include "../support/plane_blocks.h"
#include "../support/test_scratch.h"

using namespace raster_test;

namespace {

// Plane zone IX at 1:2,500.
CoordBlock PlaneBlock(double x0, double y0, double x1, double y1) {
  // The scale set here and the zone that comes from TestPlaneBlock show up as SC="2500" and K="9"
  // in the XML strings the tests search for, so changing either breaks those literals.
  CoordBlock block = TestPlaneBlock(x0, y0, x1, y1);
  block.RectScaleDenomi = 2500;
  return block;
}

BITMAPINFOHEADER Header(int width, int height, int bits) {
  // Value initialisation leaves compression, image size and palette counts at 0, so two headers
  // with the same size and depth are equal byte for byte. The block tests compare whole files and
  // rely on this.
  BITMAPINFOHEADER header{};
  header.biSize = 40;
  header.biWidth = width;
  header.biHeight = height;
  header.biPlanes = 1;
  header.biBitCount = static_cast<uint16_t>(bits);
  return header;
}

// Each char becomes one UTF-16 unit with no decoding, which is right for ASCII only. Titles and
// paths with Japanese text are therefore written as u"" literals in the tests and never passed
// through here.
std::u16string Wide(const std::string& text) { return std::u16string(text.begin(), text.end()); }
std::string Utf8(const std::u16string& text) { return std::string(text.begin(), text.end()); }

std::string ReadText(const std::string& path) {
  // Binary mode keeps the byte count equal to the file's, which the tests that cut a file short or
  // take its last samples depend on. A file that can't be opened gives an empty string.
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<uint8_t> Bytes(QyMemFile& file) {
  std::vector<uint8_t> bytes(static_cast<size_t>(file.GetLength()));
  // A save leaves the position wherever it stopped writing, so the read has to start from an
  // explicit seek to 0.
  file.Seek(0, CFile::begin);
  file.Read(bytes.data(), static_cast<unsigned>(bytes.size()));
  return bytes;
}

void Load(QyMemFile& file, const std::vector<uint8_t>& bytes) {
  // Emptying the file first keeps the tail of a longer earlier block from staying behind a shorter
  // new one. The seek at the end leaves the loader under test at position 0.
  file.SetLength(0);
  file.Seek(0, CFile::begin);
  file.Write(bytes.data(), static_cast<unsigned>(bytes.size()));
  file.Seek(0, CFile::begin);
}

// GoogleTest builds a new fixture object for each test, so the hook and the scratch directory
// below live as long as one test.
class WaiSet : public ::testing::Test {
 protected:
  // Bitmaps of the XML forms go to image files of the raster module.
  QyScopedHook<const OrvImageFileService*> imageFiles{&OrvSetImageFileService, OrvRasterImageFileService()};
  TestScratch dir;
};

}  // namespace

TEST_F(WaiSet, StartsWithSixteenEmptyLayersOwnedByTheSet) {
  OrvWai set;
  ASSERT_EQ(set.GetLayerCount(), 16);
  EXPECT_EQ(set.GetCacheSize(), 128);
  EXPECT_EQ(set.GetLayer(0)->GetOwnerSet(), &set);
  // Indices past either end give null and are not clamped to the nearest layer.
  EXPECT_EQ(set.GetLayer(16), nullptr);
  EXPECT_EQ(set.GetLayer(-1), nullptr);
  // AddLayer answers the index of the new layer: sixteen exist at 0 to 15, so the first one added
  // is 16. The raw pointer is handed over to the set, and the test never deletes it.
  EXPECT_EQ(set.AddLayer(new OrvWaiLayer()), 16);
  EXPECT_EQ(set.GetLayer(16)->GetOwnerSet(), &set);
  EXPECT_TRUE(set.IsModified());
}

TEST_F(WaiSet, XmlWritesLayersUpToTheLastWithEntriesAndReadsEveryEntryKindBack) {
  OrvWai set;
  set.DrawAllLayer = 1;
  set.SetCacheSize(64);
  // Index 3 is the one layer that gets entries. The XML must then hold layers 0 to 3, four
  // elements: the three empty ones before it are kept so that positions survive, and the twelve
  // after it are left out.
  OrvWaiLayer* layer = set.GetLayer(3);
  layer->SetTitle(u"Ortho <2020>");
  layer->TopLevel = 1;
  // Colours keep red in the lowest byte: 10 | 20 << 8 | 30 << 16 is 0x1E140A and must be written
  // as "10,20,30". In the same way 0x0000FF in colors[7] is pure red, "255,0,0".
  layer->Color = 10 | 20 << 8 | 30 << 16;
  layer->DispParams.BitMask = 0x1F;
  layer->DispParams.colors[7] = 0x0000FF;
  layer->TransparentEx = 0x80000001u;
  layer->RegResoX = 0.25;
  layer->RegResoY = 0.5;
  layer->RegResoUnit = 2;
  layer->ScaleControl.Ctrl = 1;
  layer->ScaleControl.MinDenomi = 50000;
  layer->ScaleControl.MaxDenomi = 1000;
  // AddImageRecord answers the number of entries after the call, not an index, so the entry just
  // added is at the result minus one. The name holds an ampersand so that the path has to be
  // escaped in an attribute.
  ASSERT_EQ(layer->AddImageRecord(u"plane & co.tif", PlaneBlock(-12000, 35000, -11000.5, 36000.25),
                                  Header(400, 300, 24), 7),
            1);
  layer->GetImage(0)->f.Hide = 1;
  ASSERT_EQ(layer->AddImageRecord(u"deg.png", TestDegreeBlock(139.75, 35.5, 139.76, 35.51), Header(1000, 800, 8), 2), 2);
  CoordInfo fresh;
  // The paper entry starts from a default block, so the fields not set below hold ordinary
  // defaults and not uninitialised memory.
  CoordBlock paper = fresh.GetBlock();
  paper.Type = kCoordPaper;
  paper.PaperWidth = 420;
  paper.PaperHeight = 297;
  paper.PaperScaleDenomi = 500;
  paper.PaperOrigin = _FPOINT(12.5, -3.25, 0);
  ASSERT_EQ(layer->AddImageRecord(u"paper.jpg", paper, Header(100, 70, 24), 1), 3);

  const std::string path = dir.Path("wai.xml");
  ASSERT_EQ(set.SaveXmlFile(Wide(path), nullptr, 0, 0), 1);
  const std::string text = ReadText(path);
  size_t count = 0;
  for (size_t at = text.find("<OrvWaiLayer>"); at != std::string::npos; at = text.find("<OrvWaiLayer>", at + 1))
    ++count;
  EXPECT_EQ(count, 4u);
  EXPECT_NE(text.find("<Cache MB=\"64\" />"), std::string::npos);
  EXPECT_NE(text.find("<Options DrawAllLayer=\"1\" />"), std::string::npos);
  EXPECT_NE(text.find("<Title>Ortho &lt;2020&gt;</Title>"), std::string::npos);
  EXPECT_NE(text.find("Color=\"10,20,30\" BitMask=\"1F\""), std::string::npos);
  EXPECT_EQ(text.find("Alpha="), std::string::npos) << "Blend 0 writes no Alpha";
  EXPECT_NE(text.find("<BitMaskC7>255,0,0</BitMaskC7>"), std::string::npos);
  // Degrees are written as degrees, minutes and seconds. 139.76 has 0.76 * 60 = 45.6 minutes, thus
  // E139:45:36, and 35.51 has 30.6 minutes, thus N35:30:36.
  EXPECT_NE(text.find("RC=\"E139:45:00.000 N35:30:00.000 E139:45:36.000 N35:30:36.000\""), std::string::npos);
  // The extent is written with y before x, lower corner first: the block made from x -12000 to
  // -11000.5 and y 35000 to 36000.25 becomes "35000 -12000 36000.25 -11000.5". WE is the last
  // argument given to AddImageRecord.
  EXPECT_NE(text.find("CT=\"RECT\" W=\"400\" H=\"300\" BIT=\"24\" RC=\"35000 -12000 36000.25 -11000.5\" K=\"9\" "
                      "SC=\"2500\" WE=\"7\" Hide=\"1\"/>"),
            std::string::npos);
  // The paper origin follows the same order as the extents, y before x: x 12.5 and y -3.25 are
  // written as "-3.25 12.5" after width, height and scale.
  EXPECT_NE(text.find("PI=\"420 297 500 -3.25 12.5\""), std::string::npos);
  EXPECT_NE(text.find("Path=\"plane &amp; co.tif\""), std::string::npos);
  // The shell's "command -v" ends with 0 when the tool is found, so the well-formedness check is
  // left out on machines without xmllint and the test still passes there.
  if (std::system("command -v xmllint >/dev/null 2>&1") == 0) {
    EXPECT_EQ(std::system(("xmllint --noout '" + path + "'").c_str()), 0);
  }

  OrvWai back;
  ASSERT_EQ(back.ReadXmlPath(Wide(path), 0, 0, nullptr), 1);
  ASSERT_EQ(back.GetLayerCount(), 16 + 4) << "layers read from XML are appended";
  EXPECT_EQ(back.GetCacheSize(), 64);
  EXPECT_EQ(back.DrawAllLayer, 1);
  // Reading fills the set but leaves it unmodified, so a set that was just opened does not ask to
  // be saved.
  EXPECT_FALSE(back.IsModified());
  // The new set already held its own sixteen layers, so the layer written at index 3 is found at
  // 19.
  const OrvWaiLayer* read = back.GetLayer(16 + 3);
  EXPECT_EQ(read->GetTitle(), u"Ortho <2020>");
  EXPECT_EQ(read->TopLevel, 1);
  EXPECT_EQ(read->Color, layer->Color);
  EXPECT_EQ(read->DispParams.BitMask, 0x1F);
  EXPECT_EQ(read->DispParams.colors[7], 0x0000FFu);
  EXPECT_EQ(read->TransparentEx, 0x80000001u);
  EXPECT_DOUBLE_EQ(read->RegResoY, 0.5);
  EXPECT_EQ(read->RegResoUnit, 2);
  EXPECT_EQ(read->ScaleControl.MinDenomi, 50000);
  ASSERT_EQ(read->GetImageCount(), 3);
  const _OrvWaiImageF& plane = read->GetImage(0)->f;
  EXPECT_EQ(plane.coord.Type, kCoordPlane);
  // All four corners of the extent come back, not only the two written.
  const CoordBlock written = PlaneBlock(-12000, 35000, -11000.5, 36000.25);
  for (int k = 0; k < 4; ++k) {
    EXPECT_DOUBLE_EQ(plane.coord.RectQP[k].x, written.RectQP[k].x) << k;
    EXPECT_DOUBLE_EQ(plane.coord.RectQP[k].y, written.RectQP[k].y) << k;
  }
  EXPECT_EQ(plane.coord.RectKei, 9);
  EXPECT_EQ(plane.WE, 7);
  EXPECT_EQ(plane.Hide, 1);
  EXPECT_EQ(plane.header.biWidth, 400);
  EXPECT_EQ(std::u16string(read->GetImagePath(read->GetImage(0))), u"plane & co.tif");
  const _OrvWaiImageF& deg = read->GetImage(1)->f;
  EXPECT_EQ(deg.coord.Type, kCoordDegrees);
  const CoordBlock writtenDeg = TestDegreeBlock(139.75, 35.5, 139.76, 35.51);
  for (int k = 0; k < 4; ++k) {
    // The corners were chosen on whole seconds, so the three decimals of a second in the text lose
    // nothing, and the tolerance covers just the floating-point conversion there and back.
    EXPECT_NEAR(deg.coord.DegQP[k].x, writtenDeg.DegQP[k].x, 1e-9) << k;
    EXPECT_NEAR(deg.coord.DegQP[k].y, writtenDeg.DegQP[k].y, 1e-9) << k;
  }
  const _OrvWaiImageF& paperBack = read->GetImage(2)->f;
  EXPECT_EQ(paperBack.coord.Type, kCoordPaper);
  EXPECT_DOUBLE_EQ(paperBack.coord.PaperWidth, 420);
  EXPECT_DOUBLE_EQ(paperBack.coord.PaperScaleDenomi, 500);
  EXPECT_DOUBLE_EQ(paperBack.coord.PaperOrigin.y, -3.25);
  EXPECT_DOUBLE_EQ(paperBack.coord.PaperOrigin.x, 12.5);
}

// An entry in a UTM zone (no plane zone) names its zone in the XML form and
// comes back in it; a plane entry's line carries no UTM zone.
TEST_F(WaiSet, XmlKeepsTheUtmZoneOfAUtmEntry) {
  OrvWai set;
  OrvWaiLayer* layer = set.GetLayer(0);
  CoordBlock utm = PlaneBlock(388000, 3950000, 389000, 3950500);
  // PlaneBlock gives every block plane zone 9. It has to be cleared to 0 here, because the entry
  // is meant to be placed by its UTM zone and not by a plane zone.
  utm.RectKei = 0;
  utm.UtmZone = 54;
  ASSERT_EQ(layer->AddImageRecord(u"utm.tif", utm, Header(40, 20, 24), 0), 1);
  ASSERT_EQ(layer->AddImageRecord(u"plane.tif", PlaneBlock(-6000, -35500, -5900, -35400), Header(40, 20, 24), 0), 2);
  const std::string path = dir.Path("utm.xml");
  ASSERT_EQ(set.SaveXmlFile(Wide(path), nullptr, 0, 0), 1);
  const std::string text = ReadText(path);
  EXPECT_NE(text.find("RC=\"3950000 388000 3950500 389000\" K=\"0\" UTM=\"54\" SC=\"2500\""), std::string::npos) << text;
  // The plane entry is the one with K="9", so finding no UTM attribute right after that text shows
  // that the zone of the first entry does not leak into the second.
  EXPECT_EQ(text.find("K=\"9\" UTM="), std::string::npos) << text;
  OrvWai back;
  ASSERT_EQ(back.ReadXmlPath(Wide(path), 0, 0, nullptr), 1);
  const OrvWaiLayer* read = back.GetLayer(16);
  ASSERT_NE(read, nullptr);
  ASSERT_EQ(read->GetImageCount(), 2);
  CoordInfo utmBack, planeBack;
  utmBack.SetBlock(read->GetImage(0)->f.coord);
  planeBack.SetBlock(read->GetImage(1)->f.coord);
  EXPECT_TRUE(utmBack.IsUtm());
  EXPECT_EQ(utmBack.GetUtmZone(), 54);
  // RectQP[2] is the corner opposite RectQP[0], so its x is the larger easting given to
  // PlaneBlock, 389000.
  EXPECT_NEAR(utmBack.GetBlock().RectQP[2].x, 389000, 1e-9);
  EXPECT_FALSE(planeBack.IsUtm());
  EXPECT_EQ(planeBack.GetRectKei(), 9);
}

TEST_F(WaiSet, XmlAlphaWithoutBlendTurnsBlendOnAndEmptyPathsAddNothing) {
  const std::string path = dir.Path("alpha.xml");
  // The stream is a temporary, so it is flushed and closed at the end of this statement, before
  // the set opens the file. The text gives Alpha with no Blend, a colour in hexadecimal, an entry
  // with an empty path and an entry with three extent numbers where four are needed.
  std::ofstream(path, std::ios::binary)
      << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<OrvWai>\n<OrvWaiLayer>\n"
         "<Flags Alpha=\"90\" Transparet=\"1\" Color=\"#102030\" />\n"
         "<WAI Path=\"\" CT=\"RECT\" W=\"1\" H=\"1\" BIT=\"1\" RC=\"0 0 1 1\"/>\n"
         "<WAI Path=\"few.tif\" CT=\"RECT\" W=\"1\" H=\"1\" BIT=\"1\" RC=\"0 0 1\"/>\n"
         "</OrvWaiLayer>\n</OrvWai>\n";
  OrvWai set;
  ASSERT_EQ(set.ReadXmlPath(Wide(path), 0, 0, nullptr), 1);
  const OrvWaiLayer* layer = set.GetLayer(16);
  ASSERT_NE(layer, nullptr);
  EXPECT_EQ(layer->Blend, 1);
  EXPECT_EQ(layer->Alpha, 90);
  EXPECT_EQ(layer->Transparent, 1);
  // "#102030" is written red first, while the stored value keeps red in the lowest byte, so the
  // result is 0x302010.
  EXPECT_EQ(layer->Color, 0x10u | 0x20u << 8 | 0x30u << 16);
  // Of the two entries in the text the one with the empty path is dropped. The one with the short
  // extent stays and just loses its placement.
  ASSERT_EQ(layer->GetImageCount(), 1);
  EXPECT_EQ(layer->GetImage(0)->f.coord.Type, CoordInfo().GetBlock().Type) << "too few RC items keep the default";
}

TEST_F(WaiSet, BlockFormRoundTripsEveryFieldAndCutsTheSetToTheStoredLayers) {
  OrvWai set;
  set.DrawAllLayer = 1;
  set.SetCacheSize(200);
  OrvWaiLayer* layer = set.GetLayer(1);
  layer->SetTitle(u"背景 1");
  layer->Hide = 1;
  layer->TopLevel = 1;
  layer->NoGdiplus = 1;
  layer->Transparent = 1;
  layer->Grayed = 1;
  layer->Blend = 1;
  layer->Alpha = 77;
  layer->DispSyncLayer = 1;
  layer->Color = 0x123456;
  layer->ColorTP = 0xABCDEF;
  layer->TransparentEx = 0xDEADBEEF;
  layer->DispParams.BitMask = 3;
  layer->DispParams.BitMaskC = 5;
  layer->DispParams.colors[2] = 0x00FF00;
  layer->ScaleControl.Ctrl = 1;
  layer->ScaleControl.MaxDenomi = 500;
  layer->RegResoX = 0.1;
  layer->RegResoY = 0.2;
  layer->RegResoUnit = 3;
  layer->AddImageRecord(u"a.tif", PlaneBlock(0, 0, 100, 50), Header(200, 100, 24), 3);
  layer->AddImageRecord(u"フォルダ/b.png", PlaneBlock(100, 0, 200, 50), Header(200, 100, 8), 1);
  // The state mixes a low bit, 0x01, which loading must clear, with 0x10, which must survive. This
  // shows that loading masks the state and doesn't reset it to 0.
  layer->GetImage(1)->f.state = 0x11;
  set.GetLayer(2)->AddImageRecord(u"c.jpg", PlaneBlock(0, 0, 1, 1), Header(1, 1, 24), 0);

  QyMemFile file;
  ASSERT_EQ(set.SaveBinary(&file, nullptr, nullptr), 1);
  const std::vector<uint8_t> bytes = Bytes(file);
  // The checks that follow pin the layout of the set's head: its size at 0, the version at 4, the
  // layer count at 16, the cache size at 20 and DrawAllLayer as a byte at 32. Files already stored
  // depend on these places, so a failure here means the format has changed.
  EXPECT_EQ(orv_le::GetI32(&bytes[0]), 292);
  EXPECT_EQ(orv_le::GetI32(&bytes[4]), 700);
  EXPECT_EQ(orv_le::GetI32(&bytes[16]), 16);
  EXPECT_EQ(orv_le::GetI32(&bytes[20]), 200);
  EXPECT_EQ(bytes[32], 1);
  // After the 292-byte head comes a table of 24-byte rows, one a layer. Layer 1's row starts at
  // 292 + 24 = 316, and the 64-bit offset of its block is 16 bytes into the row, at 332.
  const int64_t layer1 = orv_le::GetI64(&bytes[292 + 24 + 16]);
  EXPECT_EQ(orv_le::GetI32(&bytes[292 + 24]), 2) << "the table lists the layer's entry count";
  EXPECT_EQ(orv_le::GetI32(&bytes[static_cast<size_t>(layer1)]), 684);
  EXPECT_EQ(orv_le::GetI32(&bytes[static_cast<size_t>(layer1) + 4]), 700);
  EXPECT_EQ(orv_le::GetI32(&bytes[static_cast<size_t>(layer1) + 12]), 1);
  // Section 1 of the layer: two entries of 756 bytes.
  EXPECT_EQ(orv_le::GetI32(&bytes[static_cast<size_t>(layer1) + 44 + 24]), 2);
  // The layer's section directory starts at byte 44 with 24 bytes a row, so row 1 is at 68. It
  // holds the entry count first and the length in bytes 8 further on, here 2 * 756 = 1512.
  EXPECT_EQ(orv_le::GetI64(&bytes[static_cast<size_t>(layer1) + 44 + 24 + 8]), 2 * 756);

  OrvWai back;
  // With four more layers the set holds twenty before loading. The stored block has sixteen, so a
  // load that merely filled existing layers would leave twenty behind.
  for (int i = 0; i < 4; ++i) back.AddLayer(new OrvWaiLayer());
  Load(file, bytes);
  ASSERT_EQ(back.LoadBinary(&file, nullptr, nullptr), 1);
  EXPECT_EQ(back.GetLayerCount(), 16);
  EXPECT_EQ(back.DrawAllLayer, 1);
  EXPECT_EQ(back.GetCacheSize(), 200);
  EXPECT_FALSE(back.IsModified());
  const OrvWaiLayer* read = back.GetLayer(1);
  EXPECT_EQ(read->GetTitle(), u"背景 1");
  EXPECT_EQ(read->Hide, 1);
  EXPECT_EQ(read->TopLevel, 1);
  EXPECT_EQ(read->NoGdiplus, 1);
  EXPECT_EQ(read->Transparent, 1);
  EXPECT_EQ(read->Grayed, 1);
  EXPECT_EQ(read->Blend, 1);
  EXPECT_EQ(read->Alpha, 77);
  EXPECT_EQ(read->DispSyncLayer, 1);
  EXPECT_EQ(read->Color, 0x123456u);
  EXPECT_EQ(read->ColorTP, 0xABCDEFu);
  EXPECT_EQ(read->TransparentEx, 0xDEADBEEFu);
  EXPECT_EQ(read->DispParams.BitMask, 3);
  EXPECT_EQ(read->DispParams.BitMaskC, 5);
  EXPECT_EQ(read->DispParams.colors[2], 0x00FF00u);
  EXPECT_EQ(read->ScaleControl.MaxDenomi, 500);
  EXPECT_DOUBLE_EQ(read->RegResoX, 0.1);
  EXPECT_EQ(read->RegResoUnit, 3);
  ASSERT_EQ(read->GetImageCount(), 2);
  EXPECT_EQ(std::u16string(read->GetImagePath(read->GetImage(1))), u"フォルダ/b.png");
  EXPECT_EQ(read->GetImage(1)->f.state, 0x10) << "the low four state bits are cleared";
  EXPECT_EQ(read->GetImage(0)->f.WE, 3);
  // The coordinate block is compared as raw memory, because the block form stores it whole. Every
  // field, even one no other check here names, has to come back unchanged.
  EXPECT_EQ(0, std::memcmp(&read->GetImage(0)->f.coord, &layer->GetImage(0)->f.coord, sizeof(CoordBlock)));
  EXPECT_EQ(back.GetLayer(2)->GetImageCount(), 1);

  // Saving what was read gives the same bytes (but for the cleared state bit).
  QyMemFile again;
  ASSERT_EQ(back.SaveBinary(&again, nullptr, nullptr), 1);
  // The first set still holds 0x11 in this entry while the loaded one holds 0x10. Levelling the
  // two removes the one expected difference, so that the whole files can be compared.
  layer->GetImage(1)->f.state = 0x10;
  QyMemFile original;
  ASSERT_EQ(set.SaveBinary(&original, nullptr, nullptr), 1);
  EXPECT_EQ(Bytes(again), Bytes(original));
}

TEST_F(WaiSet, ALayerWithoutARegisteredResolutionWritesNoSectionFour) {
  OrvWaiLayer layer;
  layer.RegResoX = 1;
  layer.RegResoY = 1;
  // Unit 0 is what marks the resolution as not registered. The values of 1 in X and Y must then be
  // left out of the file although they aren't 0.
  layer.RegResoUnit = 0;
  QyMemFile file;
  ASSERT_EQ(layer.SaveBinary(&file, nullptr, nullptr), 1);
  const std::vector<uint8_t> bytes = Bytes(file);
  // Section 4's row in the directory is at 44 + 4 * 24 = 140, and 0 there says that the section is
  // empty.
  EXPECT_EQ(orv_le::GetI32(&bytes[44 + 4 * 24]), 0);
  OrvWaiLayer back;
  // The 9 is there to be overwritten: it shows that loading a block without the section sets the
  // resolution to 0 and doesn't leave the old value standing.
  back.RegResoX = 9;
  Load(file, bytes);
  ASSERT_EQ(back.LoadBinary(&file, nullptr, nullptr), 1);
  EXPECT_EQ(back.RegResoX, 0);
  EXPECT_EQ(back.RegResoY, 0);
}

TEST_F(WaiSet, ALayerHeadOfVersion699GoesToTheVersionSixReader) {
  OrvWaiLayer layer;
  layer.AddImageRecord(u"x.tif", PlaneBlock(0, 0, 1, 1), Header(1, 1, 1), 0);
  QyMemFile file;
  layer.SaveBinary(&file, nullptr, nullptr);
  std::vector<uint8_t> bytes = Bytes(file);
  // The version is the second 32-bit field of the head. 699 is below the 700 that the current form
  // writes, which sends the block to the older reader, and that reader accepts version 6 alone.
  orv_le::PutU32(&bytes[4], 699);
  OrvWaiLayer back;
  back.Color = 0x42;
  Load(file, bytes);
  EXPECT_EQ(back.LoadBinary(&file, nullptr, nullptr), 0) << "not a version 6 head either";
  EXPECT_EQ(back.Color, 0x42u) << "the layer keeps what it held";
  // A refused block leaves the file where the load began, so a caller can still try another reader
  // from the same place.
  EXPECT_EQ(file.GetPosition(), 0u);
}

namespace {

// A version 6 layer block: the 556-byte head, then the entries (760 bytes
// each) and the raw path pool.
std::vector<uint8_t> LayerV6(int wide, const std::vector<_OrvWaiImageF>& entries, const std::vector<uint8_t>& pool) {
  std::vector<uint8_t> block(556, 0);
  orv_le::PutU32(&block[0], 556);
  orv_le::PutU32(&block[4], 6);
  // The flag at byte 12 tells how the path pool is encoded. The test passes 0 for a pool of 8-bit
  // characters, which loading has to convert.
  orv_le::PutU32(&block[12], static_cast<uint32_t>(wide));
  orv_le::PutU32(&block[16], 0x010203);
  // This byte comes back as the layer's Hide, and the value at 16 above as its Color.
  block[24] = 1;
  const size_t entriesAt = block.size();
  for (const _OrvWaiImageF& entry : entries) {
    const uint8_t* p = reinterpret_cast<const uint8_t*>(&entry);
    // An entry in memory is the 756 bytes the current form stores. The older record is 760 bytes
    // long, so four zero bytes are added after each one.
    block.insert(block.end(), p, p + sizeof entry);
    block.insert(block.end(), 4, 0);
  }
  const size_t poolAt = block.size();
  block.insert(block.end(), pool.begin(), pool.end());
  // Directory at 44: {int32 length, int32 count, int64 offset}.
  orv_le::PutU32(&block[44 + 16], static_cast<uint32_t>(entries.size() * 760));
  orv_le::PutU32(&block[44 + 16 + 4], static_cast<uint32_t>(entries.size()));
  // The offset field has 64 bits and just its lower half is written. The upper half is already 0
  // from the vector's fill, which is enough for these small blocks.
  orv_le::PutU32(&block[44 + 16 + 8], static_cast<uint32_t>(entriesAt));
  orv_le::PutU32(&block[44 + 32], static_cast<uint32_t>(pool.size()));
  orv_le::PutU32(&block[44 + 32 + 4], 1);
  orv_le::PutU32(&block[44 + 32 + 8], static_cast<uint32_t>(poolAt));
  return block;
}

}  // namespace

TEST_F(WaiSet, VersionSixBlocksLoadNarrowPathsAndOnlyTheLayersTheSetHolds) {
  _OrvWaiImageF entry{};
  entry.header = Header(10, 10, 24);
  entry.coord = PlaneBlock(0, 0, 10, 10);
  // The pool starts with four zero bytes, so the path text begins at byte 4. Both entries point at
  // the same text, which the load must turn into two separate copies.
  entry.pathOffset = 4;
  entry.state = 0x11;
  std::vector<uint8_t> pool(4, 0);
  const char narrow[] = "old\\map.tif";
  // The size of the array counts its closing zero, so the path in the pool is terminated.
  pool.insert(pool.end(), narrow, narrow + sizeof narrow);
  const std::vector<uint8_t> layer = LayerV6(0, {entry, entry}, pool);

  // A set block of version 6 listing 20 layers, all of them this layer.
  std::vector<uint8_t> set(292, 0);
  orv_le::PutU32(&set[0], 292);
  orv_le::PutU32(&set[4], 6);
  orv_le::PutU32(&set[16], 20);
  orv_le::PutU32(&set[20], 32);
  set[32] = 1;
  // Twenty table rows of 16 bytes follow the 292-byte head, so the layer block lies at 292 + 320 =
  // 612. Each row keeps its offset in its second half, at byte 8.
  const size_t layerAt = set.size() + 20 * 16;
  for (int i = 0; i < 20; ++i) {
    std::vector<uint8_t> row(16, 0);
    orv_le::PutU32(&row[8], static_cast<uint32_t>(layerAt));
    set.insert(set.end(), row.begin(), row.end());
  }
  set.insert(set.end(), layer.begin(), layer.end());

  OrvWai wai;
  QyMemFile file;
  Load(file, set);
  // Starting from 5 shows that a successful load writes 0 to the code and doesn't leave it
  // untouched.
  int code = 5;
  ASSERT_EQ(wai.LoadBinary(&file, &code, nullptr), 1);
  EXPECT_EQ(code, 0);
  // The older forms are reported on the scale of the current one: a stored 6 becomes 600 beside
  // the present 700.
  EXPECT_EQ(wai.GetFormatVersion(), 600);
  EXPECT_EQ(wai.GetLayerCount(), 16) << "layers beyond the set's are skipped";
  EXPECT_EQ(wai.GetCacheSize(), 32);
  const OrvWaiLayer* read = wai.GetLayer(15);
  ASSERT_EQ(read->GetImageCount(), 2);
  EXPECT_EQ(read->Hide, 1);
  EXPECT_EQ(read->Color, 0x010203u);
  const char16_t* first = read->GetImagePath(read->GetImage(0));
  const char16_t* second = read->GetImagePath(read->GetImage(1));
  EXPECT_EQ(std::u16string(first), u"old\\map.tif");
  EXPECT_EQ(std::u16string(second), u"old\\map.tif");
  EXPECT_NE(read->GetImage(0)->f.pathOffset, read->GetImage(1)->f.pathOffset) << "two separate paths";
  // Loading the older form clears the whole state, 0x11 to 0, whereas the current form keeps the
  // 0x10.
  EXPECT_EQ(read->GetImage(0)->f.state, 0);
  EXPECT_TRUE(read->IsModified()) << "converted paths leave the layer to be saved";
  EXPECT_EQ(read->GetDataVersion(), 600);

  // A count of entries far beyond the block keeps the whole records it
  // holds, allocating nothing more.
  std::vector<uint8_t> claimed = layer;
  orv_le::PutU32(&claimed[44 + 16 + 4], 0x7FFFFFFFu);
  OrvWaiLayer hostile;
  Load(file, claimed);
  // The layer block is read here on its own at position 0, while in the set above it lay at 612,
  // with the same directory values. The offsets inside a layer are therefore counted from the
  // start of that layer's block.
  ASSERT_EQ(hostile.LoadBinaryV6(&file), 1);
  EXPECT_EQ(hostile.GetImageCount(), 2);
}

TEST_F(WaiSet, VersionFiveLayerEntriesAreSortedByTypeAndPosition) {
  // Layer form 5: a 444-byte head, then 1044-byte records.
  std::vector<uint8_t> block(444, 0);
  orv_le::PutU32(&block[0], 444);
  orv_le::PutU32(&block[4], 5);
  const struct {
    const char* path;
    uint8_t type;
    double y;
    double x;
  } records[] = {{"d.tif", kCoordDegrees, 35, 139}, {"b.tif", kCoordPlane, 200, 0}, {"a.tif", kCoordPlane, 100, 50},
                 {"c.tif", kCoordPlane, 100, 60}};
  // Byte 68 holds the number of records and byte 72 the offset of the first, which is right behind
  // the 444-byte head.
  orv_le::PutU32(&block[68], 4);
  orv_le::PutU32(&block[72], 444);
  for (const auto& r : records) {
    std::vector<uint8_t> record(1044, 0);
    // The copy leaves out the closing zero, which is already there because the record was filled
    // with zeros.
    std::memcpy(record.data(), r.path, std::strlen(r.path));
    // The rest of a record is laid out behind the 512-byte path field: WE at 512, the older
    // coordinate block of 420 bytes at 520, and the bitmap header at 520 + 420 = 940.
    orv_le::PutU32(&record[512], 9);
    record[520] = r.type;
    // Corner 0 of the older block: plane at 8, degrees where the current
    // block keeps them (the older block is the current block's first 420
    // bytes).
    const size_t corner = r.type == kCoordPlane ? 8 : offsetof(CoordBlock, DegQP);
    std::memcpy(&record[520 + corner], &r.x, 8);
    std::memcpy(&record[520 + corner + 8], &r.y, 8);
    const BITMAPINFOHEADER header = Header(100, 100, 24);
    std::memcpy(&record[940], &header, 40);
    block.insert(block.end(), record.begin(), record.end());
  }
  OrvWaiLayer layer;
  QyMemFile file;
  Load(file, block);
  ASSERT_EQ(layer.LoadBinaryV5(&file), 1);
  ASSERT_EQ(layer.GetImageCount(), 4);
  // Plane entries come before degree entries, then the smaller y, then the smaller x. a.tif and
  // c.tif share y 100 and are split by x 50 and 60, b.tif follows with y 200, and d.tif is last
  // for its type although its y of 35 is the smallest.
  const char16_t* order[] = {u"a.tif", u"c.tif", u"b.tif", u"d.tif"};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(std::u16string(layer.GetImagePath(layer.GetImage(i))), order[i]) << i;
  EXPECT_EQ(layer.GetImage(0)->f.WE, 9);
  EXPECT_EQ(layer.GetDataVersion(), 500);
  // A count far beyond the block keeps the four whole records.
  orv_le::PutU32(&block[68], 0x7FFFFFFFu);
  OrvWaiLayer hostile;
  Load(file, block);
  ASSERT_EQ(hostile.LoadBinaryV5(&file), 1);
  EXPECT_EQ(hostile.GetImageCount(), 4);
}

TEST_F(WaiSet, ScaleRangeVisibilityAndLayerOrder) {
  ScaleDispControl control;
  control.Ctrl = 1;
  // MaxDenomi belongs to the largest scale and so holds the smaller number. The layer is shown
  // from 1:1,000 to 1:50,000, both ends included.
  control.MaxDenomi = 1000;
  control.MinDenomi = 50000;
  const struct {
    double denominator;
    int shown;
  } cases[] = {{1000, 1}, {50000, 1}, {999.9999995, 1}, {999, 0}, {50001, 0}, {0, 1}};
  // 999.9999995 still counts as 1,000, so a denominator that suffered rounding doesn't make a
  // layer vanish at its limit, while 999 is outside. A denominator of 0 passes whatever the limits
  // are.
  for (const auto& c : cases) EXPECT_EQ(WaiIsShownAtScale(control, c.denominator), c.shown) << c.denominator;

  OrvWai set;
  // The extents are 100, 300 and 600 wide with 100 pixels each, thus 1, 3 and 6 units a pixel
  // across. The three layers differ in resolution, so their place in the drawing order can be told
  // apart.
  for (int i : {0, 2, 5}) set.GetLayer(i)->AddImageRecord(u"x.png", PlaneBlock(0, 0, 100 * (i + 1), 100), Header(100, 100, 24), 0);
  set.GetLayer(2)->Hide = 1;
  const CoordBlock view = PlaneBlock(0, 0, 1, 1);
  std::map<int, int32_t> visibility{{2, 2}};
  std::vector<int> order;
  EXPECT_EQ(set.ListLayersToDraw(view, 1000, &visibility, &order, 1 << 1), 3);
  EXPECT_EQ(order, (std::vector<int>{5, 2, 0})) << "state 2 shows a hidden layer; mode 1 reverses";
  visibility[2] = -1;
  order.clear();
  set.ListLayersToDraw(view, 1000, &visibility, &order, 0);
  EXPECT_EQ(order, (std::vector<int>{5, 0})) << "coarsest first; state -1 keeps the layer hidden";
  EXPECT_EQ(set.ChooseLayer(view, 100, 100, 1000, nullptr, 0), 0) << "one eligible layer wins without resolutions";
  OrvWai empty;
  // A set whose layers hold no entries has nothing to choose, and the answer is -1, which can't be
  // mistaken for layer 0.
  EXPECT_EQ(empty.ChooseLayer(view, 100, 100, 1000, nullptr, 0), -1);

  _OrvWaiImageF degrees{};
  degrees.coord = TestDegreeBlock(139, 35, 139.01, 35);
  degrees.header = Header(1000, 10, 24);
  // 0.01 degree over 1,000 pixels is 0.00001 degree a pixel, and 1.1 metres for that means about
  // 110 km a degree. The width isn't shrunk by the cosine of latitude 35, which would give about
  // 0.9.
  EXPECT_NEAR(WaiImageResolution(&degrees), 1.1, 0.01);
}

TEST_F(WaiSet, TheCacheKeepsTheMostRecentImagesWithinItsSize) {
  std::vector<std::u16string> paths;
  for (int i = 0; i < 3; ++i) {
    OrvImage image;
    image.ExchangeDib(SampleDib(400, 500, 24));  // 600,000 bytes of rows
    const std::string path = dir.Path("img" + std::to_string(i) + ".png");
    ASSERT_EQ(image.SaveFile(Wide(path), nullptr, nullptr), 1);
    paths.push_back(Wide(path));
  }
  OrvWai set;
  set.SetCacheSize(1);
  for (const std::u16string& path : paths) ASSERT_NE(set.GetWholeImage(path), nullptr);
  // Two of these pictures take 1,200,000 bytes, more than the one megabyte set above, and still
  // two are kept. The size is therefore no strict bound on the sum: loading the third drops the
  // oldest alone.
  ASSERT_EQ(set.GetCache().size(), 2u);
  EXPECT_EQ(set.GetCache().front().path, paths[1]);
  EXPECT_EQ(set.GetCache().back().path, paths[2]);
  PackedDib* again = set.GetWholeImage(paths[1]);
  EXPECT_EQ(set.GetCache().back().path, paths[1]) << "a hit moves to the end";
  // The pointer handed out is the block the cache itself holds, not a copy. A caller must not free
  // it, nor count on it once the entry has been dropped.
  EXPECT_EQ(again, set.GetCache().back().image);
  EXPECT_EQ(set.GetWholeImage(dir.Wide("missing.png")), nullptr);
}

// A network project's images come from its server: JPEG and PNG data
// decoded from memory, an image block read from the file, a TIFF through a
// temporary copy that is deleted afterwards; a file the server lacks gives
// nothing, and nothing is read from a local file of the same name.
using FakeServer = FakeProjectServer;

TEST_F(WaiSet, ANetworkProjectsImagesComeFromItsServer) {
  FakeServer::folder = dir.Path("server");
  std::filesystem::create_directories(FakeServer::folder);
  FakeServer::copies.clear();
  const char* names[] = {"a.jpg", "b.png", "c.nai", "d.tif"};
  for (const char* name : names) {
    OrvImage image;
    image.ExchangeDib(SampleDib(40, 30, 24));
    ASSERT_EQ(image.SaveFile(Wide(FakeServer::folder + "/" + name), nullptr, nullptr), 1) << name;
  }
  OrvWaiProjectQueries queries;
  queries.isNetwork = &FakeServer::IsNetwork;
  queries.openNetworkFile = &FakeServer::Open;
  queries.copyNetworkFileToTemp = &FakeServer::Copy;
  // The queries are global to the process. The previous ones are kept and put back at the end of
  // the test, so that later tests read local files again.
  const OrvWaiProjectQueries previous = OrvSetWaiProjectQueries(queries);
  OrvImage project;  // stands for the owner project
  project.SetObjectId(4242);
  FakeServer::project = &project;
  // The finder has to be in place before the set is asked for its project: GetOwnerProject is
  // checked right after SetOwnerProject and must lead back to this object.
  const OrvProjectFinder previousFinder = OrvSetProjectFinder(&FakeServer::Find);
  OrvWai set;
  set.SetOwnerProject(&project);
  ASSERT_EQ(set.GetOwnerProject(), &project);
  for (const char* name : names) {
    SCOPED_TRACE(name);
    // The pictures were saved in the server's folder under their bare names, and the set asks for
    // them below "images/". The names are resolved by the queries and not by the local file
    // system.
    PackedDib* dib = set.GetWholeImage(std::u16string(u"images/") + Wide(name));
    ASSERT_NE(dib, nullptr);
    EXPECT_EQ(dib->biWidth, 40);
    EXPECT_EQ(std::abs(dib->biHeight), 30);
  }
  EXPECT_EQ(set.GetCache().size(), 4u);
  // Of the four kinds just the TIFF goes through a temporary copy. The other three add nothing to
  // this list.
  ASSERT_EQ(FakeServer::copies.size(), 1u);
  EXPECT_NE(FakeServer::copies[0].find("d.tif"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(FakeServer::copies[0]));
  // A file only on this machine is not read for a network project.
  OrvImage local;
  local.ExchangeDib(SampleDib(8, 8, 24));
  ASSERT_EQ(local.SaveFile(dir.Wide("local.png"), nullptr, nullptr), 1);
  EXPECT_EQ(set.GetWholeImage(dir.Wide("local.png")), nullptr);
  EXPECT_EQ(set.GetWholeImage(u"images/missing.jpg"), nullptr);
  // The set is detached before the finder and the project pointer are taken back, so that nothing
  // looks up the project through hooks that no longer know it.
  set.SetOwnerProject(nullptr);
  OrvSetProjectFinder(previousFinder);
  FakeServer::project = nullptr;
  OrvSetWaiProjectQueries(previous);
}

TEST_F(WaiSet, AddingFilesTakesTheReaderThatSuitsTheKind) {
  OrvImage picture;
  picture.ExchangeDib(SampleDib(64, 64, 24));
  // The extent is 64 units wide for 64 pixels, which gives the resolution of exactly 1.0 checked
  // further down.
  CoordBlock block = PlaneBlock(-1000, 2000, -936, 2064);
  picture.SetBlock(block);
  picture.Recompute();
  const std::string striped = dir.Path("striped.tif");
  ASSERT_EQ(picture.SaveFile(Wide(striped), nullptr, nullptr), 1);
  const std::string tiled = dir.Path("tiled.tif");
  // TIFF wants tile sides in multiples of 16, so 16 is the smallest tile that a 64-pixel picture
  // can be cut into. The reduced level added by gdaladdo completes the pyramid.
  ASSERT_EQ(std::system(("gdal_translate -q -co TILED=YES -co BLOCKXSIZE=16 -co BLOCKYSIZE=16 '" + striped + "' '" +
                         tiled + "' && gdaladdo -q '" + tiled + "' 2")
                            .c_str()),
            0);

  OrvWai set;
  OrvWaiLayer* layer = set.GetLayer(0);
  ASSERT_EQ(layer->AddImageFile(Wide(tiled).c_str(), nullptr, 4, 0), 1);
  const _OrvWaiImageF& pyramid = layer->GetImage(0)->f;
  EXPECT_EQ(pyramid.state, kWaiImageTiledPyramid);
  EXPECT_EQ(pyramid.header.biWidth, 64);
  EXPECT_EQ(pyramid.WE, 4);
  EXPECT_EQ(pyramid.coord.Type, kCoordPlane);
  EXPECT_NEAR(pyramid.coord.RectQP[0].x, -1000, 1e-6);
  // The load kind follows from how the entry was recognised: 2 for the tiled pyramid read by
  // region, 0 for the striped file read whole, and 3 for the .wnai store added below.
  EXPECT_EQ(layer->GetLoadKind(0), 2);

  ASSERT_EQ(layer->AddImageFile(Wide(striped).c_str(), nullptr, 0, 0), 2);
  const _OrvWaiImageF& whole = layer->GetImage(1)->f;
  EXPECT_EQ(whole.state, kWaiImageLoaded) << "the general loader, no pyramid";
  EXPECT_EQ(whole.header.biBitCount, 24);
  EXPECT_NEAR(whole.resolution, 1.0, 1e-9);
  EXPECT_EQ(layer->GetLoadKind(1), 0);
  // The picture has 8 bits a sample, so there is nothing to reduce. The call still succeeds and
  // leaves the entry with its image loaded.
  ASSERT_EQ(layer->Fix16BitImage(1), 1);
  EXPECT_NE(layer->GetImage(1)->image, nullptr);

  // A striped TIFF is placed from its header and keys without its pixels: a
  // copy (gdal_translate's, its directory first) cut short of its strips,
  // which no loader reads, is still listed.
  const std::string front = dir.Path("front.tif");
  ASSERT_EQ(std::system(("gdal_translate -q '" + striped + "' '" + front + "'").c_str()), 0);
  const std::string frontBytes = ReadText(front);
  const std::string cut = dir.Path("cut.tif");
  ASSERT_GT(frontBytes.size(), 64u * 64 * 3);
  {
    std::ofstream out(cut, std::ios::binary);
    // Half of the 64 * 64 * 3 = 12,288 pixel bytes, 6,144, are cut from the end. The directory and
    // the placement keys lie in front and stay readable. The braces around this close the file
    // before it is used.
    out << frontBytes.substr(0, frontBytes.size() - 64 * 64 * 3 / 2);
  }
  OrvImage loaded;
  EXPECT_EQ(loaded.LoadFileByType(Wide(cut), nullptr, 0, nullptr), 0);
  const int cutIndex = layer->AddImageFile(Wide(cut).c_str(), nullptr, 0, 0);
  ASSERT_EQ(cutIndex, 3);
  const _OrvWaiImageF& placed = layer->GetImage(2)->f;
  EXPECT_EQ(placed.header.biWidth, 64);
  EXPECT_EQ(placed.header.biBitCount, 24);
  EXPECT_EQ(placed.coord.Type, kCoordPlane);
  EXPECT_NEAR(placed.coord.RectQP[0].x, -1000, 1e-6);
  EXPECT_NEAR(placed.coord.RectQP[2].y, 2064, 1e-6);
  // Taking the entry out again brings the count back to two, so the next successful add is
  // expected to answer 3.
  ASSERT_EQ(layer->RemoveImage(2), 1);

  EXPECT_EQ(layer->AddImageFile(dir.Wide("gone.png").c_str(), nullptr, 0, 0), -1);
  EXPECT_EQ(layer->AddImageFile(u"", nullptr, 0, 1), -1);
  // The same last argument of 1 did not help the empty path above. Here the name ends in .wnai and
  // a block is passed, and the entry is listed although no such store exists.
  ASSERT_EQ(layer->AddImageFile(dir.Wide("gone.wnai").c_str(), &block, 0, 1), 3);
  EXPECT_EQ(layer->GetImage(2)->f.header.biSize, 0u) << "a missing store gets a zero header";
  EXPECT_EQ(layer->GetLoadKind(2), 3);

  ASSERT_EQ(layer->AddImage(&picture, Wide(striped).c_str()), 4);
  EXPECT_EQ(layer->GetImage(3)->f.header.biWidth, 64);
  ASSERT_EQ(layer->RemoveImage(1), 1);
  EXPECT_TRUE(set.GetCache().empty()) << "removing an entry drops its cached image";
  // An index outside the list removes nothing and answers 0.
  EXPECT_EQ(layer->RemoveImage(9), 0);
}

namespace {

// A 40 x 24 colour picture in PPM, black to white along its rows and three
// coloured bands down its columns: every sample value from 0 to 255 is in it.
std::string GradientPpm(const TestScratch& dir) {
  std::string ppm = "P6\n40 24\n255\n";
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 40; ++x) {
      // The integer division reaches both ends exactly: x = 0 gives 0, x = 1 gives 6 and x = 39
      // gives 255. The full range matters, because the stretched copies are scaled from 0 to 255.
      const int v = x * 255 / 39;
      const int band = y / 8;
      // A PPM pixel is stored red, green, blue. Each band of eight rows gives the rising ramp to
      // one of the three, so exchanged channels or rows out of order would show up in the
      // comparison.
      ppm += static_cast<char>(band == 0 ? v : 255 - v);
      ppm += static_cast<char>(band == 1 ? v : (v * 3) % 256);
      ppm += static_cast<char>(band == 2 ? v : y * 10);
    }
  return dir.Write("gradient.ppm", ppm);
}

// The pixel rows of an image as its set holds it for drawing.
std::vector<uint8_t> DrawnRows(const PackedDib* dib) {
  // At 40 pixels a row takes 120 bytes in colour and 40 in grey, both multiples of four. The rows
  // carry no padding, so comparing them compares pixels alone. The height may be negative for a
  // picture stored top down, hence its absolute value.
  const uint8_t* bits = QyDibBits(dib);
  return std::vector<uint8_t>(bits, bits + QyDibStride(static_cast<uint64_t>(dib->biWidth) * dib->biBitCount) *
                                               std::abs(dib->biHeight));
}

}  // namespace

// Copies of one picture made by gdal_translate with 16 bits a sample (the
// same values, or stretched over 0 to 65535) are held for drawing as the
// 8-bit copy is: 24-bit colour or 8-bit grey with the same pixels.
TEST_F(WaiSet, SixteenBitCopiesAreDrawnAsTheEightBitCopy) {
  const std::string source = GradientPpm(dir);
  // The corners are given as left, top, right, bottom: 40 by 24 metres for 40 by 24 pixels, thus
  // one metre a pixel. The spaces at both ends let the string be joined directly between other
  // options.
  const std::string georef = " -a_srs EPSG:6677 -a_ullr -1000 2024 -960 2000 ";
  const struct {
    const char* name;
    const char* options;
    int bits;
  } cases[] = {
      {"rgb16", "-ot UInt16", 48},
      {"rgb16-stretched", "-ot UInt16 -scale 0 255 0 65535", 48},
      {"grey16", "-b 1 -ot UInt16", 16},
      {"grey16-stretched", "-b 1 -ot UInt16 -scale 0 255 0 65535", 16},
  };
  OrvWai set;
  OrvWaiLayer* layer = set.GetLayer(0);
  // The lambda returns a value, so GoogleTest's ASSERT macros, which need a void function, can't
  // be used inside it. A failure gives an empty vector instead, and the callers' checks catch
  // that.
  auto drawn = [&](const std::string& file, int expectBits) -> std::vector<uint8_t> {
    const int index = layer->AddImageFile(Wide(file).c_str(), nullptr, 0, 0);
    EXPECT_GT(index, 0) << file;
    if (index <= 0) return {};
    EXPECT_EQ(layer->GetImage(index - 1)->f.header.biBitCount, expectBits) << file;
    EXPECT_EQ(layer->Fix16BitImage(index - 1), 1) << file;
    const PackedDib* image = layer->GetImage(index - 1)->image;
    if (image == nullptr) return {};
    return DrawnRows(image);
  };
  const std::string rgb8 = dir.Path("rgb8.tif"), grey8 = dir.Path("grey8.tif");
  ASSERT_EQ(std::system(("gdal_translate -q" + georef + "'" + source + "' '" + rgb8 + "'").c_str()), 0);
  ASSERT_EQ(std::system(("gdal_translate -q -b 1" + georef + "'" + source + "' '" + grey8 + "'").c_str()), 0);
  const std::vector<uint8_t> colour = drawn(rgb8, 24), grey = drawn(grey8, 8);
  ASSERT_FALSE(colour.empty());
  ASSERT_FALSE(grey.empty());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = dir.Path(std::string(c.name) + ".tif");
    ASSERT_EQ(std::system(("gdal_translate -q " + std::string(c.options) + georef + "'" + source + "' '" + file + "'")
                              .c_str()),
              0);
    const std::vector<uint8_t> rows = drawn(file, c.bits);
    // The lambda has just appended its entry, so the file of this round is the last one in the
    // layer.
    const int index = layer->GetImageCount() - 1;
    ASSERT_NE(layer->GetImage(index)->image, nullptr);
    // The entry's header keeps the depth of the file, 48 or 16, while the image held for drawing
    // is reduced to 24 or 8. The two differ on purpose.
    EXPECT_EQ(layer->GetImage(index)->image->biBitCount, c.bits == 48 ? 24 : 8);
    EXPECT_EQ(rows, c.bits == 48 ? colour : grey);
    // The cache holds the reduced image: asked again, the same block.
    const PackedDib* first = layer->GetImage(index)->image;
    ASSERT_EQ(layer->Fix16BitImage(index), 1);
    EXPECT_EQ(layer->GetImage(index)->image, first);
  }
}

// The reduction follows the settings of section "OrvWaiLayer": without
// scaling or stretching ("FixBits16Norm" 0) each sample keeps its high
// byte, so 16-bit samples holding 8-bit values are black; with the default
// they are the picture.
TEST_F(WaiSet, TheReductionOfDeepImagesFollowsItsSetting) {
  const std::string source = GradientPpm(dir);
  const std::string deep = dir.Path("deep.tif");
  ASSERT_EQ(std::system(("gdal_translate -q -ot UInt16 -a_srs EPSG:6677 -a_ullr -1000 2024 -960 2000 '" + source +
                         "' '" + deep + "'")
                            .c_str()),
            0);
  QyResetProfileStore();
  // The settings go to a file in the scratch directory, so writing them changes no setting outside
  // this test.
  QySetProfileFile(dir.Wide("settings.ini").c_str());
  for (const int mode : {0, 9}) {
    SCOPED_TRACE(mode);
    QyWriteProfileInt(u"OrvWaiLayer", u"FixBits16Norm", mode);
    // A new set for each mode starts with an empty cache. With one shared set the second round
    // could be served the image reduced under the first setting.
    OrvWai set;
    OrvWaiLayer* layer = set.GetLayer(0);
    ASSERT_EQ(layer->AddImageFile(Wide(deep).c_str(), nullptr, 0, 0), 1);
    ASSERT_EQ(layer->Fix16BitImage(0), 1);
    const PackedDib* image = layer->GetImage(0)->image;
    ASSERT_NE(image, nullptr);
    ASSERT_EQ(image->biBitCount, 24);
    // The last pixel of the top row: blue 0, green 253 (3 * 255 mod 256),
    // red 255.
    const uint8_t* top = QyDibBits(image) + QyDibStride(40 * 24) * 23 + 39 * 3;
    // The rows are stored bottom up, so memory row 23 is the top one, and bytes run blue, green,
    // red. The deep samples are 255 = 0x00FF and 253 = 0x00FD, whose high byte is 0, hence black
    // in mode 0.
    EXPECT_EQ(top[2], mode == 0 ? 0 : 255);
    EXPECT_EQ(top[1], mode == 0 ? 0 : 253);
  }
  // The store is reset again so that the last mode written doesn't reach the tests that follow.
  QyResetProfileStore();
}

// A 16-bit grey picture whose darkest sample is 0 and brightest 60600 is
// scaled by its brightest sample, as the display reduction says when the
// darkest is 0: it is drawn as GDAL's copy stretched over 0 to 60600
// ("-scale 0 60600 0 255", within a level), which is 65535 / 60600 = 1.081
// times as bright as the copy that maps the type's whole range ("-scale 0
// 65535 0 255"). That is the 8 % by which such an image is brighter than
// such a copy.
TEST_F(WaiSet, ADeepPictureFromZeroIsScaledByItsBrightestSample) {
  std::string pgm = "P5\n64 4\n65535\n";
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 64; ++x) {
      // x = 63 gives exactly 60600, the brightest sample, and x = 0 gives 0. In between the steps
      // are about 962, so x = 1 holds 961.
      const int v = x * 60600 / 63;
      // A PGM with a maximum above 255 stores two bytes a sample, the high one first: 961 is
      // 0x03C1 and is written as 03 C1.
      pgm += static_cast<char>(v >> 8);
      pgm += static_cast<char>(v & 0xFF);
    }
  const std::string source = dir.Write("deep.pgm", pgm), deep = dir.Path("deep.tif");
  const std::string copyOfRange = dir.Path("range.pgm"), copyOfType = dir.Path("type.pgm");
  ASSERT_EQ(std::system(("gdal_translate -q -a_srs EPSG:6677 -a_ullr -1000 2004 -936 2000 '" + source + "' '" + deep +
                         "' && gdal_translate -q -of PNM -ot Byte -scale 0 60600 0 255 '" + deep + "' '" + copyOfRange +
                         "' && gdal_translate -q -of PNM -ot Byte -scale 0 65535 0 255 '" + deep + "' '" + copyOfType + "'")
                            .c_str()),
            0);
  // The text head of the written PGM may vary in length, so the 256 samples are taken from the end
  // of the file.
  auto samples = [](const std::string& text) { return text.substr(text.size() - 64 * 4); };
  const std::string range = samples(ReadText(copyOfRange)), type = samples(ReadText(copyOfType));
  OrvWai set;
  OrvWaiLayer* layer = set.GetLayer(0);
  ASSERT_EQ(layer->AddImageFile(Wide(deep).c_str(), nullptr, 0, 0), 1);
  ASSERT_EQ(layer->Fix16BitImage(0), 1);
  const PackedDib* image = layer->GetImage(0)->image;
  ASSERT_EQ(image->biBitCount, 8);
  const uint8_t* row = QyDibBits(image);  // the bottom row; every row is alike
  double drawnSum = 0, typeSum = 0;
  for (int x = 0; x < 64; ++x) {
    // One level of difference is allowed, since the two programs may round differently. At x = 31
    // the sample is 29819, and 29819 * 255 / 60600 is 125.48.
    EXPECT_NEAR(row[x], static_cast<uint8_t>(range[x]), 1) << x;
    drawnSum += row[x], typeSum += static_cast<uint8_t>(type[x]);
  }
  // Sums over the whole row even out the rounding of single pixels, which would blur the ratio for
  // dark ones. At x = 31 the two scalings give about 125.5 and 116.0, again 1.081.
  EXPECT_NEAR(drawnSum / typeSum, 65535.0 / 60600.0, 0.01);
}
