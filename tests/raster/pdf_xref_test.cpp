// The registration and information read through a PDF's cross-reference,
// against pdfinfo and the whole-file scan: incremental updates whose newest
// definitions win where the scan finds an older one, cross-reference and
// object streams as qpdf writes them, and damaged or looping
// cross-references, which fall back to the scan.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "platform/plat_utf8.h"
#include "raster/orv_image.h"
#include "raster/pdf_import_info.h"
#include "raster/pdf_registration.h"
#include "raster/pdf_xref.h"
#include "../support/scoped_profile_file.h"
#include "pdf_test_files.h"

namespace {

// The offset after the file's last "startxref".
size_t LastSection(const std::string& file) {
  const size_t at = file.rfind("startxref");
  return at == std::string::npos ? 0 : std::stoul(file.substr(at + 9));
}

// An incremental update appended to the file: the objects (number, text)
// and a table of them whose trailer names the section before (or `previous`
// when given).
std::string Appended(const std::string& file, const std::vector<std::pair<int, std::string>>& objects,
                     long previous = -1) {
  std::string out = file;
  std::vector<size_t> offsets;
  for (const auto& [number, text] : objects) {
    offsets.push_back(out.size());
    out += std::to_string(number) + " 0 obj\n" + text + "\nendobj\n";
  }
  const size_t xref = out.size();
  out += "xref\n";
  for (size_t i = 0; i < objects.size(); ++i) {
    char line[64];
    std::snprintf(line, sizeof line, "%d 1\n%010zu 00000 n \n", objects[i].first, offsets[i]);
    out += line;
  }
  const long prev = previous >= 0 ? previous : static_cast<long>(LastSection(file));
  out += "trailer\n<< /Size 6 /Root 1 0 R /Info 4 0 R /Prev " + std::to_string(prev) + " >>\nstartxref\n" +
         std::to_string(xref) + "\n%%EOF\n";
  return out;
}

// A file whose information dictionary lies in an object stream, named by
// an uncompressed cross-reference stream; the object stream's dictionary
// and the cross-reference stream's /Index as given, and the object stream's
// header (object number and offset) as given.
std::string WithObjectStream(const std::string& objectStream, const std::string& index,
                             const std::string& header = "4 0") {
  const std::string inside = header + " << /Title (In a stream) >>";
  std::string file = "%PDF-1.6\n";
  std::vector<size_t> offsets(7, 0);
  const std::string objects[] = {
      "<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [ 3 0 R ] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [ 0 0 100 80 ] >>", "",
      "<< /Type /ObjStm " + objectStream + " /Length " + std::to_string(inside.size()) + " >>\nstream\n" + inside +
          "\nendstream"};
  for (int n = 1; n <= 5; ++n) {
    if (n == 4) continue;
    offsets[n] = file.size();
    file += std::to_string(n) + " 0 obj\n" + objects[n - 1] + "\nendobj\n";
  }
  offsets[6] = file.size();
  std::string rows;
  auto row = [&rows](int type, uint32_t field, int second) {
    rows += static_cast<char>(type);
    for (int shift = 24; shift >= 0; shift -= 8) rows += static_cast<char>(field >> shift & 0xFF);
    rows += static_cast<char>(second >> 8), rows += static_cast<char>(second & 0xFF);
  };
  row(0, 0, 65535);
  for (int n = 1; n <= 6; ++n) {
    if (n == 4) row(2, 5, 0);
    else row(1, static_cast<uint32_t>(offsets[n]), 0);
  }
  file += "6 0 obj\n<< /Type /XRef /Size 7 /W [ 1 4 2 ] " + index + " /Root 1 0 R /Info 4 0 R /Length " +
          std::to_string(rows.size()) + " >>\nstream\n" + rows + "\nendstream\nendobj\nstartxref\n" +
          std::to_string(offsets[6]) + "\n%%EOF\n";
  return file;
}

std::u16string ScannedTitle(const std::string& file) {
  PDFImportInfo info;
  PdfReadInfoBytes(&info, reinterpret_cast<const uint8_t*>(file.data()), file.size(), kPdfInfoDictionary);
  return info.information[kInfoTitle];
}

bool HasUsableXref(const std::string& file) {
  const PdfMemorySource source(reinterpret_cast<const uint8_t*>(file.data()), file.size());
  PdfXrefObjects objects;
  return PdfReadObjectsThroughXref(source, &objects);
}

TEST(PdfXref, TheNewestDefinitionOfTheInformationWinsAsPdfinfoReadsIt) {
  ScopedProfileFile profile;
  const std::string base = pdf_test::MinimalPdf("/Title (First) /Author (Old)", "");
  const std::string once = Appended(base, {{4, "<< /Title (Second) >>"}});
  const std::string twice = Appended(once, {{4, "<< /Title (Third \\(last\\)) /Producer (p) >>"}});
  // The update's table with a long run of free entries before its own,
  // more than the reader takes in one piece.
  std::string longTable = once;
  std::string freeEntries = "6 5000\n";
  for (int i = 0; i < 5000; ++i) freeEntries += "0000000000 65535 f \n";
  longTable.insert(LastSection(once) + 5, freeEntries);
  struct Case {
    const char* name;
    std::string file;
  } cases[] = {{"one update", once}, {"two updates", twice}, {"a table longer than one piece", longTable}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string pdf = profile.scratch.Write("updated.pdf", c.file);
    // The scan of the bytes finds the first, superseded dictionary.
    EXPECT_EQ(plat::ToUtf8(ScannedTitle(c.file)), "First");
    EXPECT_TRUE(HasUsableXref(c.file));
    PDFImportInfo info;
    EXPECT_EQ(PdfReadInfo(&info, plat::FromUtf8(pdf), kPdfInfoDictionary | kPdfInfoXmp), kPdfInfoDictionary);
    for (const auto& [field, index] : {std::pair{"Title", kInfoTitle}, std::pair{"Producer", kInfoProducer}}) {
      const std::string peer = pdf_test::PdfinfoField(pdf, field);
      EXPECT_EQ(plat::ToUtf8(info.information[index]), peer == "<none>" ? "" : peer) << field;
    }
    EXPECT_EQ(pdf_test::PdfinfoField(pdf, "Author"), "<none>");
    EXPECT_TRUE(info.information[kInfoAuthor].empty());
  }
}

// qpdf's rewriting into cross-reference and object streams: the
// dictionaries are then only inside compressed streams.
TEST(PdfXref, CrossReferenceAndObjectStreamsAsQpdfWritesThem) {
  ScopedProfileFile profile;
  TestScratch& scratch = profile.scratch;
  const std::string geo = pdf_test::MakeGeoPdf(scratch, "zone9.pdf", "EPSG:6677", -10000, 20000, -9000, 19200, 100, 80);
  const std::string info =
      scratch.Write("info.pdf", Appended(pdf_test::MinimalPdf("/Title (First)", ""), {{4, "<< /Title (Second) >>"}}));
  for (const std::string& source : {geo, info}) {
    const std::string packed = source + ".packed.pdf";
    RunCommand("qpdf --object-streams=generate " + pdf_test::Quoted(source) + " " + pdf_test::Quoted(packed));
    EXPECT_TRUE(HasUsableXref(TestScratch::ReadFile(source)));
    const std::string bytes = TestScratch::ReadFile(packed);
    ASSERT_NE(bytes.find("/ObjStm"), std::string::npos);
    ASSERT_NE(bytes.find("/XRef"), std::string::npos);
    EXPECT_TRUE(HasUsableXref(bytes));
    PDFImportInfo before, after;
    const int parts = kPdfInfoRegistration | kPdfInfoDictionary;
    PdfReadInfo(&before, plat::FromUtf8(source), parts);
    PdfReadInfo(&after, plat::FromUtf8(packed), parts);
    // The whole-file scan of the unpacked file finds the same registration.
    PDFImportInfo scanned;
    const std::string plain = TestScratch::ReadFile(source);
    PdfReadInfoBytes(&scanned, reinterpret_cast<const uint8_t*>(plain.data()), plain.size(), parts);
    EXPECT_EQ(before.kind, scanned.kind);
    EXPECT_EQ(before.zone, scanned.zone);
    for (int i = 0; i < 4; ++i) EXPECT_DOUBLE_EQ(before.corners[i].x, scanned.corners[i].x);
    EXPECT_EQ(after.kind, before.kind);
    EXPECT_EQ(after.zone, before.zone);
    EXPECT_EQ(after.datum, before.datum);
    for (int i = 0; i < 4; ++i) {
      EXPECT_DOUBLE_EQ(after.corners[i].x, before.corners[i].x);
      EXPECT_DOUBLE_EQ(after.corners[i].y, before.corners[i].y);
    }
    for (const auto& [field, index] : {std::pair{"Title", kInfoTitle}, std::pair{"Producer", kInfoProducer}}) {
      const std::string peer = pdf_test::PdfinfoField(packed, field);
      EXPECT_EQ(plat::ToUtf8(after.information[index]), peer == "<none>" ? "" : peer) << field;
    }
  }
  // The GeoPDF's registration, and the same through the image's reader.
  PDFImportInfo packed;
  PdfReadInfo(&packed, plat::FromUtf8(geo + ".packed.pdf"), kPdfInfoRegistration);
  EXPECT_EQ(packed.kind, kPdfRegTransverseMercator);
  EXPECT_EQ(packed.zone, 9);
  OrvImage image;
  EXPECT_EQ(image.ReadGeoInfo(plat::FromUtf8(geo + ".packed.pdf"), nullptr, nullptr), 1);
  EXPECT_EQ(image.GetBlock().RectKei, 9);
}

// A cross-reference that cannot be used: the whole file is scanned, which
// finds the first dictionary.
TEST(PdfXref, DamagedCrossReferencesFallBackToTheScan) {
  ScopedProfileFile profile;
  const std::string base = pdf_test::MinimalPdf("/Title (First)", "");
  const std::string second = "<< /Title (Second) >>";
  const std::string once = Appended(base, {{4, second}});
  // Where the update's table starts: after its one object.
  const size_t ownSection = base.size() + std::string("4 0 obj\n" + second + "\nendobj\n").size();
  auto replaced = [](std::string text, const std::string& from, const std::string& to) {
    const size_t at = text.rfind(from);
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
  };
  const size_t lastXref = LastSection(once);
  const std::string section = "\n" + std::to_string(lastXref) + "\n%%EOF";
  struct Case {
    const char* name;
    std::string file;
  } cases[] = {
      {"startxref past the end of the file", replaced(once, section, "\n99999999999\n%%EOF")},
      {"no startxref", replaced(replaced(once, "startxref", "startxrex"), "startxref", "startxrex")},
      {"startxref at no table", replaced(once, section, "\n3\n%%EOF")},
      {"an entry at an offset that holds another object",
       replaced(once, "4 1\n" + once.substr(lastXref + 9, 10),
                "4 1\n0000000009")},
      {"an entry at an offset outside the file",
       replaced(once, "4 1\n" + once.substr(lastXref + 9, 10),
                "4 1\n9999999999")},
      {"a /Prev past the end of the file", Appended(base, {{4, second}}, 99999999999)},
      {"a /Prev at no table", Appended(base, {{4, second}}, static_cast<long>(base.size()))},
      {"a /Prev naming its own section", Appended(base, {{4, second}}, static_cast<long>(ownSection))},
      {"a table cut short", replaced(once, "trailer", "")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(HasUsableXref(c.file));
    const std::string pdf = profile.scratch.Write("damaged.pdf", c.file);
    PDFImportInfo info;
    EXPECT_EQ(PdfReadInfo(&info, plat::FromUtf8(pdf), kPdfInfoDictionary), kPdfInfoDictionary);
    EXPECT_EQ(plat::ToUtf8(info.information[kInfoTitle]), "First");
  }
}

// Object streams and cross-reference streams that claim more than they
// hold: the reader stays inside the data and answers without the object.
TEST(PdfXref, StreamsThatClaimTooMuchAreReadWithinTheirData) {
  ScopedProfileFile profile;
  struct Case {
    const char* name;
    std::string file;
    const char* title;
  } cases[] = {
      {"as written", WithObjectStream("/N 1 /First 4", ""), "In a stream"},
      {"an /Index over the rows given", WithObjectStream("/N 1 /First 4", "/Index [ 0 7 ]"), "In a stream"},
      {"a huge object count", WithObjectStream("/N 999999999999 /First 4", ""), ""},
      {"a first object past the data", WithObjectStream("/N 1 /First 99999999", ""), ""},
      {"an object offset past the data", WithObjectStream("/N 1 /First 6", "", "4 999"), ""},
      {"another object at the place", WithObjectStream("/N 1 /First 4", "", "7 0"), ""},
      {"an /Index claiming more rows than the data",
       WithObjectStream("/N 1 /First 4", "/Index [ 0 99999999999 ]"), "In a stream"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string pdf = profile.scratch.Write("streams.pdf", c.file);
    PDFImportInfo info;
    PdfReadInfo(&info, plat::FromUtf8(pdf), kPdfInfoDictionary);
    EXPECT_EQ(plat::ToUtf8(info.information[kInfoTitle]), c.title);
    if (std::string(c.name) == "as written") EXPECT_EQ(pdf_test::PdfinfoField(pdf, "Title"), c.title);
  }
}

}  // namespace
