// The image's XML form in .naiex files and read back from written texts.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "core/orv_xml_write.h"
#include "foundation/qy_scoped_hook.h"
#include "raster/orv_image.h"
#include "raster/orv_image_xml_files.h"
#include "raster_test_util.h"
#include "../support/test_scratch.h"

using namespace raster_test;

namespace {

// Gives each test a scratch directory and reads and writes texts in it. Both helpers use binary
// mode, so line ends reach the comparisons unchanged.
class ImageXml : public ::testing::Test {
 protected:
  // Bitmaps of the XML forms go to image files of the raster module.
  QyScopedHook<const OrvImageFileService*> imageFiles{&OrvSetImageFileService, OrvRasterImageFileService()};

  std::string Text(const std::string& name) const {
    std::ifstream in(dir.Path(name), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  void Write(const std::string& name, const std::string& text) const {
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // image opens it.
    std::ofstream(dir.Path(name), std::ios::binary) << text;
  }
  TestScratch dir;
};

// Adds only the declaration and the root element; the body brings its own tabs and line ends.
std::string Document(const std::string& body) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<OrvImage>\n" + body + "</OrvImage>\n";
}

}  // namespace

TEST_F(ImageXml, NaiexFilesRoundTrip) {
  OrvImage image;
  image.ExchangeDib(SampleDib(30, 20, 8));
  image.SetTitle(u"Site <A> & B");
  image.SetMemo(u"line one\r\nline two");
  image.SetResolution(300);
  image.SetCompress(6);
  image.SetTiffCompression(1);
  image.SetJpegMode(1);
  image.SetJpegQuality(80);
  // The lowest byte is written first, so this value must appear in the text as 10,20,30.
  image.SetTransparentColor(10 | 20 << 8 | 30 << 16);
  image.SetTransparent(1);
  CoordBlock block = image.GetBlock();
  block.Type = kCoordPlane;
  block.RectKei = 9;
  // The corners span 300 by 200 units for 30 x 20 pixels, 10 units a pixel in both directions.
  block.RectQP[0] = _FPOINT(-12000.5, 35000.25, 0);
  block.RectQP[1] = _FPOINT(-12000.5, 35200.25, 0);
  block.RectQP[2] = _FPOINT(-11700.5, 35200.25, 0);
  block.RectQP[3] = _FPOINT(-11700.5, 35000.25, 0);
  image.SetBlock(block);
  image.Recompute();
  ASSERT_EQ(image.SaveFile(dir.Wide("site.naiex"), nullptr, nullptr), 1);

  const std::string text = Text("site.naiex");
  EXPECT_NE(text.find("<Title>Site &lt;A&gt; &amp; B</Title>"), std::string::npos);
  EXPECT_NE(text.find("<BitmapInfo Width=\"30\" Height=\"20\" Bits=\"8\">"), std::string::npos);
  EXPECT_NE(text.find("<TransparentColor>10,20,30</TransparentColor>"), std::string::npos);
  // Storage compression is written as a word, 6 becoming ZLIB, while the TIFF compression stays a
  // number.
  EXPECT_NE(text.find("<NAI Resolution=\"300\" Compress=\"ZLIB\" TiffCompress=\"1\" JpegMode=\"1\" JpegQ=\"80\"/>"),
            std::string::npos);
  EXPECT_NE(text.find("<CoordInfo>"), std::string::npos);
  // The element names the image file that holds the pixels; the XML itself carries only the
  // settings.
  EXPECT_NE(text.find("<NewFilePath>"), std::string::npos);
  EXPECT_EQ(text.find("<PathName>"), std::string::npos);
  // The well-formedness check runs only where xmllint is installed.
  if (std::system("command -v xmllint >/dev/null 2>&1") == 0) {
    EXPECT_EQ(std::system(("xmllint --noout '" + dir.Path("site.naiex") + "'").c_str()), 0);
  }

  OrvImage back;
  int status = 0;
  ASSERT_EQ(back.OpenFile(dir.Wide("site.naiex"), &status, nullptr), 1);
  EXPECT_EQ(status, 0xF000);
  ExpectSamePicture(image.GetDib(), back.GetDib());
  EXPECT_EQ(back.GetTitle(), u"Site <A> & B");
  EXPECT_EQ(back.GetMemo(), u"line one\r\nline two");
  EXPECT_EQ(back.GetResolutionDpi(), 300);
  EXPECT_EQ(back.GetCompress(), 6);
  EXPECT_EQ(back.GetTiffCompression(), 1);
  EXPECT_EQ(back.GetJpegMode(), 1);
  EXPECT_EQ(back.GetJpegQuality(), 80);
  EXPECT_EQ(back.GetTransparentColor(), static_cast<uint32_t>(10 | 20 << 8 | 30 << 16));
  EXPECT_EQ(back.IsTransparent(), 1);
  EXPECT_EQ(back.GetBlock().Type, kCoordPlane);
  EXPECT_EQ(back.GetBlock().RectKei, 9);
  // Coordinates pass through decimal text, so they are compared with a tolerance. Opposite corners
  // 2 and 0 are sampled.
  EXPECT_NEAR(back.GetBlock().RectQP[2].x, -11700.5, 1e-6);
  EXPECT_NEAR(back.GetBlock().RectQP[0].y, 35000.25, 1e-6);
  // Loading fills in title, memo and settings, yet must leave the image unmodified.
  EXPECT_EQ(back.IsModified(), 0);
}

TEST_F(ImageXml, UntitledImagesKeepTheirStoredPath) {
  OrvImage image;
  image.SetPathName(u"/old/a.tif");
  image.SetUntitled(1);
  ASSERT_EQ(image.SaveFile(dir.Wide("u.naiex"), nullptr, nullptr), 1);
  const std::string text = Text("u.naiex");
  EXPECT_NE(text.find("<OrgPathName>/old/a.tif</OrgPathName>"), std::string::npos);
  // The opening bracket matters in the search: PathName alone would also match inside OrgPathName.
  EXPECT_EQ(text.find("<PathName>"), std::string::npos);
  // The image has no pixels, so no bitmap element is written, and ReadXmlPath still returns 1 for
  // such a document.
  EXPECT_EQ(text.find("<BitmapInfo"), std::string::npos);
  OrvImage back;
  // A different path is set first, so the empty GetPathName below shows that reading replaced it.
  back.SetPathName(u"/x.tif");
  ASSERT_EQ(back.ReadXmlPath(dir.Wide("u.naiex"), 0, 0, nullptr), 1);
  EXPECT_EQ(back.IsUntitled(), 1);
  EXPECT_EQ(back.GetStoredPathName(), u"/old/a.tif");
  EXPECT_EQ(back.GetPathName(), u"");
}

TEST_F(ImageXml, SettingsAndSideFilesAsWritten) {
  OrvImage side;
  side.ExchangeDib(SampleDib(6, 5, 24));
  // An ofstream does not create folders. Placing both files in p also shows that NewFilePath is
  // resolved from the document's folder.
  std::filesystem::create_directories(dir.Path("p"));
  ASSERT_EQ(side.SaveFile(dir.Wide("p/img.png"), nullptr, nullptr), 1);
  // The element claims 1 x 1 at 1 bit while img.png is 6 x 5 at 24 bits; the pixels must come out
  // as in the file. The compression word is in lower case here and must still read as 6.
  Write("p/doc.naiex", Document("\t<Title>T</Title>\n\t<PathName>/d/t.tif</PathName>\n"
                                "\t<BitmapInfo Width=\"1\" Height=\"1\" Bits=\"1\">\n"
                                "\t\t<NAI Compress=\"zlib\" JpegQ=\"33\"/>\n\t</BitmapInfo>\n"
                                "\t<NewFilePath>img.png</NewFilePath>\n"));
  OrvImage image;
  image.SetJpegMode(2);
  ASSERT_EQ(image.ReadXmlPath(dir.Wide("p/doc.naiex"), 0, 0, nullptr), 1);
  EXPECT_EQ(image.GetCompress(), 6);
  EXPECT_EQ(image.GetJpegQuality(), 33);
  EXPECT_EQ(image.GetJpegMode(), 2);  // not given: unchanged
  ExpectSamePicture(side.GetDib(), image.GetDib());
  // The side file gives the pixels only: title and path are the element's.
  EXPECT_EQ(image.GetTitle(), u"T");
  EXPECT_EQ(image.GetPathName(), u"/d/t.tif");

  Write("lzw.naiex", Document("\t<BitmapInfo>\n\t\t<NAI Compress=\"LZW\"/>\n\t</BitmapInfo>\n"));
  OrvImage lzw;
  // Starting from 6 shows that LZW really sets 0; an attribute left out would keep the old value,
  // as JpegMode does above.
  lzw.SetCompress(6);
  ASSERT_EQ(lzw.ReadXmlPath(dir.Wide("lzw.naiex"), 0, 0, nullptr), 1);
  EXPECT_EQ(lzw.GetCompress(), 0);
  // A side file that cannot be opened leaves the image without pixels.
  Write("gone.naiex", Document("\t<NewFilePath>nothing.png</NewFilePath>\n"));
  OrvImage gone;
  int status = 0;
  // Without pixels the whole open fails, although the XML itself could be read.
  EXPECT_EQ(gone.OpenFile(dir.Wide("gone.naiex"), &status, nullptr), 0);
  EXPECT_EQ(gone.GetDib(), nullptr);
}

TEST_F(ImageXml, BlockFilesOpenAndSaveByExtension) {
  OrvImage image;
  // At 4 bits, 17 pixels take eight and a half bytes, so the round trip covers a half-used byte
  // and row padding.
  image.ExchangeDib(SampleDib(17, 9, 4));
  image.SetTitle(u"block");
  ASSERT_EQ(image.SaveFile(dir.Wide("a.nai"), nullptr, nullptr), 1);
  // A successful save must not leave a second file of this name beside the result.
  EXPECT_FALSE(TestScratch::Exists(dir.Path("a-.nai")));
  OrvImage back;
  int status = 0;
  ASSERT_EQ(back.OpenFile(dir.Wide("a.nai"), &status, nullptr), 1);
  EXPECT_EQ(status, 0xF000);
  EXPECT_EQ(back.GetTitle(), u"block");
  ExpectSamePicture(image.GetDib(), back.GetDib());
  OrvImage missing;
  EXPECT_EQ(missing.OpenFile(dir.Wide("none.nai"), &status, nullptr), 0);
  // status still held 0xF000 from the open before, so 100 must have been set by this failed call.
  EXPECT_EQ(status, 100);
}
