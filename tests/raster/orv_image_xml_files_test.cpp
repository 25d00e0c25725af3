/*
 * Checks how bitmaps that belong to an XML document are stored as image files in a folder beside
 * it, so that doc.xml gets doc.Images. The writing tests open a FileWriter on a scratch path, call
 * WritePatternBitmap or WriteImageFile and compare the returned path, which is empty when nothing
 * was written. Reading goes the other way: a BitmapFile element parsed from a short text is
 * resolved by an OrvBaseParser against the document's path. The fixture hooks in the raster
 * module's file service before each test body runs.
 */
#include "raster/orv_image_xml_files.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "core/orv_base_parser.h"
#include "core/orv_xml_write.h"
#include "foundation/qy_file.h"
#include "foundation/qy_scoped_hook.h"
#include "net/qy_xml_parser.h"
#include "net/xml_node.h"
#include "raster/orv_image.h"
#include "raster_test_util.h"
#include "../support/test_scratch.h"

namespace {

// A writer with an output file open at the path, as the XML file savers make.
struct FileWriter {
  // Declared before writer, so it is opened first and destroyed last; writer is handed only the
  // raw pointer.
  std::unique_ptr<QyFile> file;
  OrvXmlWrite writer;
  explicit FileWriter(const std::u16string& path) : file(QyCreateFile(path)) {
    writer.SetFile(file.get());
    writer.SetPath(path);
  }
};

// A failed parse is recorded but does not end the test. The cast rests on the node type check, and
// the element belongs to the parser's tree, so callers keep the parser in a named variable while
// they use it.
const COXParserElement* FirstElement(QyXmlParser& parser, const char16_t* text) {
  EXPECT_EQ(parser.ParseText(text), 1);
  for (int i = 0; i < parser.GetRoot()->NumObjects(); ++i) {
    if (parser.GetRoot()->GetObject(i)->GetType() == QyXmlNodeElement) {
      return static_cast<const COXParserElement*>(parser.GetRoot()->GetObject(i));
    }
  }
  return nullptr;
}

class ImageXmlFiles : public ::testing::Test {
 protected:
  // Bitmaps of the XML forms go to image files of the raster module.
  QyScopedHook<const OrvImageFileService*> imageFiles{&OrvSetImageFileService, OrvRasterImageFileService()};
  TestScratch dir;
};

}  // namespace

TEST_F(ImageXmlFiles, PatternBitmapsAreNumberedPerPrefixAndPerWriter) {
  // SampleDib hands over a bitmap that the caller must free, hence the QyDibFree deleter.
  std::unique_ptr<PackedDib, void (*)(PackedDib*)> colour(raster_test::SampleDib(6, 4, 8), QyDibFree);
  std::unique_ptr<PackedDib, void (*)(PackedDib*)> mono(raster_test::SampleDib(6, 4, 1), QyDibFree);
  const std::u16string images = dir.Wide("doc.Images/");
  {
    FileWriter w(dir.Wide("doc.xml"));
    // Each prefix has its own counter: PntPat reaches 2 while ArcPenPat starts at 1. The depth
    // picks the format, PNG for 8 bits and TIFF for 1 bit.
    EXPECT_EQ(w.writer.WritePatternBitmap(colour.get(), u"PntPat"), images + u"PntPat-1.png");
    EXPECT_EQ(w.writer.WritePatternBitmap(mono.get(), u"PntPat"), images + u"PntPat-2.tif");
    EXPECT_EQ(w.writer.WritePatternBitmap(colour.get(), u"ArcPenPat"), images + u"ArcPenPat-1.png");
  }
  EXPECT_TRUE(TestScratch::Exists(dir.Path("doc.Images/PntPat-1.png")));
  EXPECT_TRUE(TestScratch::Exists(dir.Path("doc.Images/ArcPenPat-1.png")));
  // Without tiffinfo on the machine the compression check is skipped, not failed.
  if (std::system("command -v tiffinfo >/dev/null 2>&1") == 0) {
    const std::string command = "tiffinfo '" + dir.Path("doc.Images/PntPat-2.tif") + "' | grep -q 'CCITT Group 4'";
    EXPECT_EQ(std::system(command.c_str()), 0);
  }
  // The caller's bitmaps are its own still, unchanged.
  std::unique_ptr<PackedDib, void (*)(PackedDib*)> again(raster_test::SampleDib(6, 4, 8), QyDibFree);
  raster_test::ExpectSamePicture(again.get(), colour.get());
  // A new writer numbers from 1 again.
  FileWriter next(dir.Wide("doc.xml"));
  // PntPat-1.png is already in the folder from the first writer, so the number comes from the
  // writer and not from a search for a free name.
  EXPECT_EQ(next.writer.WritePatternBitmap(colour.get(), u"PntPat"), images + u"PntPat-1.png");
}

TEST_F(ImageXmlFiles, AWriterWithoutPathWritesNothing) {
  std::unique_ptr<PackedDib, void (*)(PackedDib*)> colour(raster_test::SampleDib(6, 4, 8), QyDibFree);
  // This writer has a path but no output file; noPath below is the reverse. Either lack gives an
  // empty result.
  OrvXmlWrite noFile;
  noFile.SetPath(dir.Wide("a.xml"));
  EXPECT_EQ(noFile.WritePatternBitmap(colour.get(), u"PntPat"), u"");
  QyFile memory(QyFile::kMemory);  // an output file without a path
  OrvXmlWrite noPath;
  noPath.SetFile(&memory);
  EXPECT_EQ(noPath.WritePatternBitmap(colour.get(), u"PolBrushPat"), u"");
  OrvImage image;
  image.SetDib(raster_test::SampleDib(2, 2, 24));
  EXPECT_EQ(WriteImageFile(&noPath, &image), u"");
  // The refusal comes before the image folder is created, so not even an empty one is left.
  EXPECT_FALSE(TestScratch::Exists(dir.Path("a.Images")));
  EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
}

TEST_F(ImageXmlFiles, ImagesAreNamedAfterTheirFileOrTitle) {
  FileWriter w(dir.Wide("site.xml"));
  const std::u16string images = dir.Wide("site.Images/");
  OrvImage titled;
  titled.SetDib(raster_test::SampleDib(5, 3, 24));
  titled.SetTitle(u"Site: B.2");
  titled.SetModified(1);
  // The title serves as the name, with the colon and the dot turned into underscores. Unlike
  // pattern bitmaps, the first image has no number, and only the repeat gets -2.
  EXPECT_EQ(WriteImageFile(&w.writer, &titled), images + u"Site_ B_2.png");
  EXPECT_EQ(WriteImageFile(&w.writer, &titled), images + u"Site_ B_2-2.png");
  EXPECT_TRUE(TestScratch::Exists(dir.Path("site.Images/Site_ B_2-2.png")));
  // The image keeps its own path and modified flag.
  EXPECT_EQ(titled.GetPathName(), u"");
  EXPECT_EQ(titled.IsModified(), 1);

  OrvImage fromFile;
  fromFile.SetDib(raster_test::SampleDib(5, 3, 1));
  // Only the last part of the path counts, without its extension: scan.01.tif gives scan.01, then
  // scan_01. The file itself need not exist.
  fromFile.SetPathName(u"/photos/scan.01.tif");
  // The written file uses Group 4 whatever this setting says, and the image's own value must still
  // be 0 afterwards.
  fromFile.SetTiffCompression(0);
  EXPECT_EQ(WriteImageFile(&w.writer, &fromFile), images + u"scan_01.tif");
  EXPECT_EQ(fromFile.GetTiffCompression(), 0);
  EXPECT_EQ(fromFile.GetPathName(), u"/photos/scan.01.tif");
  OrvImage back;
  ASSERT_EQ(back.OpenFile(images + u"scan_01.tif", nullptr, nullptr), 1);
  EXPECT_EQ(back.GetTiffCompression(), 5);  // written with Group 4
  raster_test::ExpectSamePicture(fromFile.GetDib(), back.GetDib());

  OrvImage empty;
  EXPECT_EQ(WriteImageFile(&w.writer, &empty), u"");
}

TEST_F(ImageXmlFiles, BitmapFileElementsReadRelativeToTheDocument) {
  std::unique_ptr<PackedDib, void (*)(PackedDib*)> colour(raster_test::SampleDib(7, 5, 4), QyDibFree);
  {
    FileWriter w(dir.Wide("pat.xml"));
    ASSERT_FALSE(w.writer.WritePatternBitmap(colour.get(), u"PolBrushPat").empty());
  }
  OrvBaseParser parser;
  // The base is the document's own path, not its folder; pat.Images is then looked up beside
  // pat.xml.
  parser.SetBasePath(dir.Wide("pat.xml"));
  QyXmlParser snippets;
  std::unique_ptr<PackedDib, void (*)(PackedDib*)> read(
      parser.ReadBitmapFile(FirstElement(snippets, u"<BitmapFile>pat.Images/PolBrushPat-1.png</BitmapFile>")),
      QyDibFree);
  raster_test::ExpectSamePicture(colour.get(), read.get());
  QyXmlParser missing;
  // A missing file and an empty element both give null.
  EXPECT_EQ(parser.ReadBitmapFile(FirstElement(missing, u"<BitmapFile>pat.Images/none.png</BitmapFile>")), nullptr);
  QyXmlParser empty;
  EXPECT_EQ(parser.ReadBitmapFile(FirstElement(empty, u"<BitmapFile></BitmapFile>")), nullptr);
}
