// The PDF writer: images of every depth saved as ".pdf" through
// OrvImage::SaveFile, checked by qpdf, pdfinfo, pdfimages and pdftoppm; the
// object layout of the document; the XMP packet through xmllint; and the
// georeference of the pages as gdalinfo reads it and as the registration
// reader reads it back.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <regex>
#include <sstream>

#include "foundation/qy_profile_values.h"
#include "platform/plat_utf8.h"
#include "raster/orv_image.h"
#include "raster/orv_image_jpeg.h"
#include "raster/orv_image_reduce_blend.h"
#include "raster/pdf_export.h"
#include "raster/pdf_registration.h"
#include "../support/plane_blocks.h"
#include "../support/scoped_profile_file.h"
#include "pdf_test_files.h"
#include "raster_test_util.h"

namespace {

// The images are given this resolution and the pages are rendered at it too, so a rendered pixel
// stands for exactly one written pixel and the two can be compared without scaling.
constexpr int kExportDpi = 72;

// An image of the depth with a pattern, at 72 dpi (a pixel a point).
std::unique_ptr<OrvImage> PatternImage(int bits, int width = 40, int height = 30) {
  auto image = std::make_unique<OrvImage>();
  // Deep pictures are kept as they are (setting a picture would widen 16
  // bits to 24).
  if (bits == 16) QyDibFree(image->ExchangeDib(raster_test::SampleDib(width, height, bits)));
  else QyDibFree(image->SetDib(raster_test::SampleDib(width, height, bits)));
  // At this resolution the default 40 by 30 picture becomes a page of 40 by 30 points.
  image->SetResolution(kExportDpi);
  image->SetTitle(u"pattern");
  return image;
}

// The colour of the image at (x, y) from the top as red, green, blue.
void Rgb(OrvImage& image, int x, int y, int out[3]) {
  const PackedDib* dib = image.GetDib();
  // Rows of the bitmap are stored from the bottom up, so y = 0 in a picture 30 high is row 29. Red
  // sits in the high byte of the colour: 0xFF8000 gives 255, 128, 0.
  const uint32_t bgr = raster_test::PixelColour(dib, x, dib->biHeight - 1 - y);
  out[0] = bgr >> 16 & 0xFF, out[1] = bgr >> 8 & 0xFF, out[2] = bgr & 0xFF;
}

// The written file's text with the byte-order mark's bytes in it.
std::string FileText(const std::string& path) { return TestScratch::ReadFile(path); }

// Skips the two heading lines of the listing and returns the row of the first image. Without a
// second line end the result is empty, and the fields read from it then stay empty and fail their
// checks. This also holds for empty output, where the inner search wraps round to position 0.
std::string PdfimagesLine(const std::string& pdf) {
  const std::string text = RunCommand("pdfimages -list " + pdf_test::Quoted(pdf));
  const size_t third = text.find('\n', text.find('\n') + 1);
  return third == std::string::npos ? "" : text.substr(third + 1, text.find('\n', third + 1) - third - 1);
}

// Each picture is saved, then judged three ways: qpdf checks the syntax, pdfimages tells how the
// image is stored, and a rendering is compared pixel by pixel with the expected colours.
TEST(PdfExport, ImagesOfEveryDepthAsPeersReadThem) {
  ScopedProfileFile profile;
  struct Case {
    const char* name;
    int bits;
    bool jpeg, transparent;
    const char* colour;  // pdfimages' colour space, bits and encoding
    int bpc;
    const char* encoding;
    // Largest difference allowed in a channel. The lossless rows must match exactly; the JPEG row
    // leaves 3 levels for the difference between two decoders.
    int tolerance;
  } cases[] = {
      {"1 bit with its table and transparent colour", 1, false, true, "index", 1, "ccitt", 0},
      {"4 bits", 4, false, false, "rgb", 8, "image", 0},
      {"8 bits", 8, false, false, "rgb", 8, "image", 0},
      {"24 bits, Flate", 24, false, false, "rgb", 8, "image", 0},
      {"24 bits, JPEG quality 75", 24, true, false, "rgb", 8, "jpeg", 3},
      {"32 bits", 32, false, false, "rgb", 8, "image", 0},
      {"16 bits", 16, false, false, "rgb", 8, "image", 0},
      {"2 bits", 2, false, false, "rgb", 8, "image", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto image = PatternImage(c.bits);
    if (c.bits == 16) image->SetDeepSampleMode(1);
    if (c.jpeg) {
      image->SetCompress(1);
      // Must stay equal to the quality given to JpegEncodeMemory below, since the expected pixels
      // are decoded from that second coding.
      image->SetJpegQuality(75);
    }
    if (c.transparent) {
      // White is the second entry of the two-colour table, which is why the mask looked for below
      // is the index range 1 to 1. Masked pixels let the white paper through, so the rendering
      // still has to match with tolerance 0.
      image->SetTransparentColor(0xFFFFFF);
      image->SetTransparent(1);
    }
    const std::string pdf = profile.scratch.Path("depth.pdf");
    int code = 0;
    ASSERT_EQ(image->SaveFile(plat::FromUtf8(pdf), &code, nullptr), 1) << code;
    // The check's exit status is not looked at; the test relies on the sentence qpdf prints when
    // it finds nothing wrong.
    EXPECT_NE(RunCommand("qpdf --check " + pdf_test::Quoted(pdf) + " 2>&1").find("No syntax or stream encoding errors"),
              std::string::npos);
    // 40 by 30 pixels at 72 dpi are 40 by 30 points.
    const auto [w, h] = pdf_test::PeerPageSize(pdf);
    EXPECT_DOUBLE_EQ(w, 40);
    EXPECT_DOUBLE_EQ(h, 30);
    std::istringstream line(PdfimagesLine(pdf));
    std::string page, num, type, width, height, colour, comp, bpc, encoding;
    // The fields are read in the order of the listing's columns, so those that are not compared
    // have to be read as well.
    line >> page >> num >> type >> width >> height >> colour >> comp >> bpc >> encoding;
    EXPECT_EQ(width, "40");
    EXPECT_EQ(height, "30");
    EXPECT_EQ(colour, c.colour);
    EXPECT_EQ(bpc, std::to_string(c.bpc));
    EXPECT_EQ(encoding, c.encoding);
    if (c.transparent) EXPECT_NE(FileText(pdf).find("/Mask [ 1 1 ]"), std::string::npos);

    // The expected pixels: the picture itself, a deep one as the map shows
    // it, a JPEG page as libjpeg decodes the same coding of it.
    auto expected = std::make_unique<OrvImage>();
    if (c.jpeg) {
      // Coding the picture again and decoding it puts the JPEG losses into the expected pixels
      // too. Compared with the original picture, the losses of the coding would count against the
      // tolerance.
      const std::vector<uint8_t> coded = JpegEncodeMemory(image->GetDib(), 75, 0);
      JpegReadResult read;
      expected->ExchangeDib(JpegDecodeMemory(coded.data(), coded.size(), &read));
      ASSERT_NE(expected->GetDib(), nullptr);
    } else {
      // A duplicate, because the 16-bit case reduces the expected picture in place and the saved
      // image should keep its deep samples.
      expected->ExchangeDib(DibDuplicate(image->GetDib()));
    }
    if (c.bits == 16) ASSERT_TRUE(OrvImageReduceForDisplay(expected.get()));
    const pdf_test::Rgb rendered = pdf_test::PeerRenderingSampled(profile.scratch, pdf, kExportDpi);
    ASSERT_EQ(rendered.width, 40);
    ASSERT_EQ(rendered.height, 30);
    // The loops keep the largest difference and describe only the first pixel out of tolerance, so
    // a bad page gives one message instead of up to 3600.
    int largest = 0;
    std::string first;
    for (int y = 0; y < 30; ++y)
      for (int x = 0; x < 40; ++x) {
        int want[3];
        Rgb(*expected, x, y, want);
        for (int k = 0; k < 3; ++k) {
          const int d = std::abs(want[k] - rendered.At(x, y)[k]);
          if (d > c.tolerance && first.empty())
            first = "at " + std::to_string(x) + "," + std::to_string(y) + " channel " + std::to_string(k) + ": " +
                    std::to_string(want[k]) + " written, " + std::to_string(rendered.At(x, y)[k]) + " rendered";
          largest = std::max(largest, d);
        }
      }
    EXPECT_LE(largest, c.tolerance) << first;
  }
}

// The document's objects, written into memory.
std::string Written(PDFExport& exporter) {
  std::FILE* file = std::tmpfile();
  // EXPECT and not ASSERT, since a function that returns a value cannot use gtest's fatal checks.
  EXPECT_TRUE(exporter.WriteToFile(file, nullptr));
  std::fflush(file);
  // The length is taken from the position where the writer stopped, so it must finish at the end
  // of the file. The rewind that follows is also what allows the stream to change from writing to
  // reading.
  std::string text(static_cast<size_t>(std::ftell(file)), '\0');
  std::rewind(file);
  text.resize(std::fread(text.data(), 1, text.size(), file));
  std::fclose(file);
  return text;
}

// The kind of each object ("Catalog", "Pages", "Page", ...; the first name
// after /Type, "Length" for a bare number), by number from 1.
std::vector<std::string> ObjectKinds(const std::string& text) {
  // The result is indexed by order of appearance, so kinds[0] is object 1. The /Type test has to
  // come first: a layered page holds its resources inline and would otherwise be taken for
  // "Resources" because of its /ProcSet.
  std::vector<std::string> kinds;
  const std::regex header(R"((\d+) 0 obj\s*([\s\S]*?)endobj)");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), header); it != std::sregex_iterator(); ++it) {
    const std::string body = (*it)[2];
    std::smatch type;
    if (std::regex_search(body, type, std::regex(R"(/Type ?/(\w+))"))) kinds.push_back(type[1]);
    else if (std::regex_match(body, std::regex(R"(\s*\d+\s*)"))) kinds.push_back("Length");
    else if (body.find("/ProcSet") != std::string::npos) kinds.push_back("Resources");
    else if (body.find("/WKT") != std::string::npos) kinds.push_back("GCS");
    else if (body.find("/Title") != std::string::npos) kinds.push_back("Info");
    else kinds.push_back("Contents");
    // Numbers must run from 1 without gaps, which is what lets the expected lists below be read as
    // object numbers.
    EXPECT_EQ(std::stoi((*it)[1]), static_cast<int>(kinds.size())) << "objects in number order";
  }
  return kinds;
}

// The exporter is driven directly here, without an OrvImage or the profile. The order of the
// objects fixes each reference in the expected texts: eight objects put Info at 8 0 R, and with
// the free entry 0 the table starts "0 9" and /Size is 9.
TEST(PdfExport, ObjectLayout) {
  ScopedProfileFile profile;
  // The bitmaps stay owned by the test. AddImage gets the bare pointer, the cases share it, and
  // both bitmaps outlive every exporter made in the loop.
  std::unique_ptr<PackedDib, void (*)(PackedDib*)> rgb(raster_test::SampleDib(16, 8, 24), [](PackedDib* d) { QyDibFree(d); });
  std::unique_ptr<PackedDib, void (*)(PackedDib*)> bilevel(raster_test::SampleDib(16, 8, 1), [](PackedDib* d) { QyDibFree(d); });
  // 16 by 8 m for a picture of 16 by 8 pixels, one metre a pixel.
  const CoordBlock plane = TestPlaneBlock(-1000, -800, -984, -792);
  using Kinds = std::vector<std::string>;
  struct Case {
    const char* name;
    // Sets up a fresh exporter for the case. The seventh argument of AddImage chooses the coding:
    // 75 leads to /DCTDecode, 0 to /FlateDecode. The fourth is the block that places the page, or
    // null for a page without a georeference.
    std::function<void(PDFExport&)> fill;
    Kinds kinds;
    std::vector<std::string> texts;
  } cases[] = {
      {"a JPEG page",
       [&](PDFExport& e) { e.AddImage(rgb.get(), nullptr, 72, nullptr, u"a", 0, 75, {}); },
       {"Catalog", "Pages", "Page", "Resources", "XObject", "Length", "Contents", "Info"},
       {"%PDF-1.6\r\n%\xFE\xEF\r\n", "/Filter [ /DCTDecode ]", "xref\r\n0 9\r\n", " /Size 9\r\n", " /Info 8 0 R"}},
      {"georeferenced, GEO form",
       [&](PDFExport& e) { e.AddImage(rgb.get(), nullptr, 72, &plane, u"a", 0, 75, {}); },
       {"Catalog", "Pages", "Page", "Resources", "XObject", "Length", "Contents", "Measure", "PROJCS", "Info"},
       {"/VP [ <<\r\n/Type /Viewport\r\n/BBox [ 0 8.00 16.00 0 ]\r\n/Measure 8 0 R\r\n", " /Info 10 0 R"}},
      {"georeferenced, LGIDict form",
       [&](PDFExport& e) {
         // The LGIDict is a single object where the GEO form needs two, Measure and PROJCS, so
         // Info moves from 10 to 9.
         e.SetGeospatial(0);
         e.AddImage(rgb.get(), nullptr, 72, &plane, u"a", 0, 0, {});
       },
       {"Catalog", "Pages", "Page", "Resources", "XObject", "Length", "Contents", "LGIDict", "Info"},
       {"/LGIDict 8 0 R\r\n", "/Filter [ /FlateDecode ]"}},
      {"a rights text",
       [&](PDFExport& e) {
         // A rights text adds the Metadata object right after the catalog, and everything behind
         // it moves up by one: Pages becomes 3 and Info 9.
         e.SetRights(u"(c) me");
         e.AddImage(rgb.get(), nullptr, 72, nullptr, u"a", 0, 0, {});
       },
       {"Catalog", "Metadata", "Pages", "Page", "Resources", "XObject", "Length", "Contents", "Info"},
       {"/Metadata 2 0 R\r\n", "/Pages 3 0 R\r\n", " /Info 9 0 R"}},
      {"version 17",
       [&](PDFExport& e) {
         // The version is given as two digits, 17 for 1.7. Without this call the header says 1.6,
         // as the first case shows.
         e.SetVersion(17);
         e.AddImage(rgb.get(), nullptr, 72, nullptr, u"a", 0, 0, {});
       },
       {"Catalog", "Pages", "Page", "Resources", "XObject", "Length", "Contents", "Info"},
       {"%PDF-1.7\r\n"}},
      {"a two-colour page with white transparent",
       [&](PDFExport& e) { e.AddImage(bilevel.get(), nullptr, 72, nullptr, u"a", 0xFFFFFF | kPdfMaskColourOn, 0, {}); },
       {"Catalog", "Pages", "Page", "Resources", "XObject", "Length", "Contents", "Info"},
       {"/ColorSpace [ /Indexed /DeviceRGB 1 <000000 FFFFFF> ]\r\n/Mask [ 1 1 ]\r\n", "/ImageB", "/Author <FEFF>\r\n",
        "/Title <FEFF0061>\r\n"}},
      {"two pages, the second georeferenced",
       [&](PDFExport& e) {
         // The first page takes the five objects 3 to 7, so the second page starts at 8, as /Kids
         // lists them. Only the second page has a block, so Measure and PROJCS follow its
         // contents.
         e.AddImage(rgb.get(), nullptr, 72, nullptr, u"a", 0, 0, {});
         e.AddImage(rgb.get(), nullptr, 72, &plane, u"b", 0, 0, {});
       },
       {"Catalog", "Pages", "Page", "Resources", "XObject", "Length", "Contents", "Page", "Resources", "XObject",
        "Length", "Contents", "Measure", "PROJCS", "Info"},
       {"/Kids [\r\n 3 0 R\r\n 8 0 R\r\n]\r\n/Count 2\r\n", "/PageMode /UseThumbs"}},
      {"two images layered on one page",
       [&](PDFExport& e) {
         // Layering puts one group object per image ahead of the page: groups 3 and 4, page 5,
         // then each image with its length, then one shared content stream as object 10. There is
         // no Resources object, because the page carries its resources inline.
         e.SetLayered(1);
         e.AddImage(rgb.get(), nullptr, 72, nullptr, u"a", 0, 0, {});
         e.AddImage(bilevel.get(), nullptr, 72, nullptr, u"b", 0, 0, {});
       },
       {"Catalog", "Pages", "OCG", "OCG", "Page", "XObject", "Length", "XObject", "Length", "Contents", "Info"},
       {"/PageMode /UseNone\r\n/PageLayout /SinglePage\r\n/OCProperties <<\r\n/OCGs [3 0 R 4 0 R ]\r\n/D <<\r\n"
        "/Order [3 0 R 4 0 R ]\r\n/ON [3 0 R 4 0 R ]\r\n/OFF []\r\n>>\r\n>>\r\n>>\r\n",
        "/Kids [\r\n 5 0 R\r\n]\r\n/Count 1\r\n",
        "3 0 obj\n<< /Intent /View\r\n/Type /OCG\r\n/Name <FEFF0061>\r\n>>\r\nendobj\r\n",
        "/Resources <<\r\n/Font <<\r\n>>\r\n/Pattern <<\r\n>>\r\n/XObject <<\r\n/Im0 6 0 R\r\n/Im1 8 0 R\r\n>>\r\n"
        "/Properties <<\r\n/oc1 3 0 R\r\n/oc2 4 0 R\r\n>>\r\n/ProcSet [ /PDF /ImageC ]\r\n>>\r\n/Contents 10 0 R\r\n",
        "/OC /oc1 BDC\r\nq\r\n16.00 0 0 8.00 0 0 cm\r\n/Im0 Do\r\nQ\r\nEMC\r\n/OC /oc2 BDC\r\nq\r\n16.00 0 0 8.00 0 0 "
        "cm\r\n/Im1 Do\r\nQ\r\nEMC\r\n",
        " /Info 11 0 R"}},
      {"layered, georeferenced by the first image, GEO form",
       [&](PDFExport& e) {
         // Only the first image has a block, and it places the whole shared page. Measure and
         // PROJCS come after the contents as 11 and 12, which leaves 13 for Info.
         e.SetLayered(1);
         e.AddImage(rgb.get(), nullptr, 72, &plane, u"a", 0, 0, {});
         e.AddImage(rgb.get(), nullptr, 72, nullptr, u"b", 0, 0, {});
       },
       {"Catalog", "Pages", "OCG", "OCG", "Page", "XObject", "Length", "XObject", "Length", "Contents", "Measure",
        "PROJCS", "Info"},
       {"/Contents 10 0 R\r\n/VP [ <<\r\n/Type /Viewport\r\n/BBox [ 0 8.00 16.00 0 ]\r\n/Measure 11 0 R\r\n", " /Info 13 0 R"}},
      {"layered, georeferenced, LGIDict form",
       [&](PDFExport& e) {
         e.SetLayered(1);
         // With one LGIDict object in place of Measure and PROJCS, Info is object 12.
         e.SetGeospatial(0);
         e.AddImage(rgb.get(), nullptr, 72, &plane, u"a", 0, 0, {});
         e.AddImage(rgb.get(), nullptr, 72, nullptr, u"b", 0, 0, {});
       },
       {"Catalog", "Pages", "OCG", "OCG", "Page", "XObject", "Length", "XObject", "Length", "Contents", "LGIDict",
        "Info"},
       {"/MediaBox [ 0 0 16.00 8.00 ]\r\n/LGIDict 11 0 R\r\n", " /Info 12 0 R"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PDFExport exporter;
    c.fill(exporter);
    // The document title is separate from the page name passed to AddImage, so it is set here for
    // the one case that looks for it. Texts are written as UTF-16 with a byte-order mark: "a"
    // becomes FEFF0061, and the empty author is FEFF alone.
    if (std::string(c.name) == "a two-colour page with white transparent") exporter.SetTitle(u"a");
    const std::string text = Written(exporter);
    EXPECT_EQ(ObjectKinds(text), c.kinds);
    for (const std::string& piece : c.texts) EXPECT_NE(text.find(piece), std::string::npos) << piece;
    // The file has to hold the exact bytes that were examined, since qpdf also follows the offsets
    // of the cross-reference table.
    const std::string path = profile.scratch.Write("layout.pdf", text);
    EXPECT_NE(RunCommand("qpdf --check " + pdf_test::Quoted(path) + " 2>&1").find("No syntax or stream encoding errors"),
              std::string::npos);
  }
}

// The title and the rights contain & and <, which would break the XML if they were copied in
// unescaped. xmllint shows that the packet parses, and exiftool that the texts come back as they
// were set.
TEST(PdfExport, TheXmpPacketParsesWithReservedCharacters) {
  ScopedProfileFile profile;
  auto image = PatternImage(24);
  image->SetTitle(u"Map & <sheet> 1");
  // The repeated character takes three bytes in UTF-8, so the text is 19 + 400 * 3 = 1219 bytes
  // long.
  image->SetParam(u"CopyRight", std::u16string(u"(c) A & B <survey> ").append(400, u'測').c_str());
  const std::string pdf = profile.scratch.Path("xmp.pdf");
  ASSERT_EQ(image->SaveFile(plat::FromUtf8(pdf), nullptr, nullptr), 1);
  const std::string text = FileText(pdf);
  // The packet is found by its markers in the raw file, so it must be stored uncompressed.
  const size_t begin = text.find("<?xpacket begin"), end = text.find("<?xpacket end=\"w\"?>");
  ASSERT_NE(begin, std::string::npos);
  ASSERT_NE(end, std::string::npos);
  // 19 is the length of the closing marker, which belongs to the packet.
  const std::string packet = profile.scratch.Write("packet.xml", text.substr(begin, end + 19 - begin));
  // The output is exactly "0" only if xmllint printed nothing and succeeded; a warning would come
  // before the status and fail the comparison.
  EXPECT_EQ(RunCommand("xmllint --noout " + pdf_test::Quoted(packet) + " 2>&1; echo $?"), "0\n");
  EXPECT_EQ(RunCommand("exiftool -charset UTF8 -s3 -XMP-dc:Title " + pdf_test::Quoted(pdf)), "Map & <sheet> 1\n");
  // A rights text longer than 1023 bytes in UTF-8 is written whole.
  const std::string rights = RunCommand("exiftool -charset UTF8 -s3 -XMP-dc:Rights " + pdf_test::Quoted(pdf));
  EXPECT_EQ(rights, "(c) A & B <survey> " + plat::ToUtf8(std::u16string(400, u'測')) + "\n");
}

}  // namespace

// The layered form as other readers see it: one page (pdfinfo), an optional
// content group per image named by its page name and all of them on (qpdf's
// JSON of the catalog), and the georeference of the first image read by
// gdalinfo as from a file of that image alone.
TEST(PdfExport, LayeredImagesShareOnePageInOptionalContentGroups) {
  // The same placed image is written once alone and once as the first of three layers, with equal
  // arguments, so the two files should carry the same georeference.
  ScopedProfileFile profile;
  std::unique_ptr<PackedDib, void (*)(PackedDib*)> rgb(raster_test::SampleDib(16, 8, 24), [](PackedDib* d) { QyDibFree(d); });
  const CoordBlock plane = TestPlaneBlock(-1000, -800, -984, -792);
  PDFExport single;
  single.AddImage(rgb.get(), nullptr, 72, &plane, u"道路", 0, 0, {});
  const std::string alone = profile.scratch.Write("alone.pdf", Written(single));
  PDFExport layered;
  layered.SetLayered(1);
  layered.AddImage(rgb.get(), nullptr, 72, &plane, u"道路", 0, 0, {});
  // This layer is coded as JPEG and the others with Flate, so the page mixes both codings.
  layered.AddImage(rgb.get(), nullptr, 72, nullptr, u"建物", 0, 75, {});
  layered.AddImage(rgb.get(), nullptr, 72, nullptr, u"c", 0, 0, {});
  const std::string path = profile.scratch.Write("layered.pdf", Written(layered));
  EXPECT_NE(RunCommand("qpdf --check " + pdf_test::Quoted(path) + " 2>&1").find("No syntax or stream encoding errors"),
            std::string::npos);
  EXPECT_NE(RunCommand("pdfinfo " + pdf_test::Quoted(path)).find("Pages:           1\n"), std::string::npos);
  // The script finds objects by number: the catalog is 1 and the page is 6, after Pages and three
  // groups. Another number of layers would move the page. The slice [2:] drops the "u:" that qpdf
  // puts before text strings in its JSON.
  const std::string groups = RunCommand(
      "qpdf --json=2 " + pdf_test::Quoted(path) +
      " | python3 -c \"import json,sys\n"
      "o=json.load(sys.stdin)['qpdf'][1]\n"
      "v=lambda r:o['obj:'+r]['value']\n"
      "oc=v('1 0 R')['/OCProperties']\n"
      "name=lambda r:v(r)['/Name'][2:]\n"
      "print('|'.join(name(r) for r in oc['/OCGs']))\n"
      "print('|'.join(name(r) for r in oc['/D']['/ON']), len(oc['/D']['/OFF']))\n"
      "print(sorted(v('6 0 R')['/Resources']['/Properties']))\"");
  EXPECT_EQ("道路|建物|c\n道路|建物|c 0\n['/oc1', '/oc2', '/oc3']\n", groups);
  // The system and the corners (the pixel size is the reader's choice of
  // resolution for the page).
  auto georeference = [](const std::string& file) {
    // Keeps two stretches of the report, the coordinate system up to the axis line and the corners
    // up to the first band. The file name and the pixel size lie outside them and may differ. If a
    // marker is missing the result is empty.
    const std::string text = RunCommand("gdalinfo " + pdf_test::Quoted(file) + " 2>&1");
    const size_t from = text.find("Coordinate System is:"), axes = text.find("Data axis");
    const size_t corners = text.find("Corner Coordinates:"), to = text.find("Band 1");
    if (from == std::string::npos || axes == std::string::npos || corners == std::string::npos ||
        to == std::string::npos)
      return std::string();
    return text.substr(from, axes - from) + text.substr(corners, to - corners);
  };
  const std::string expected = georeference(alone);
  // Without this check two files that both lack a georeference would give equal empty texts and
  // pass.
  ASSERT_FALSE(expected.empty());
  EXPECT_EQ(expected, georeference(path));
}
