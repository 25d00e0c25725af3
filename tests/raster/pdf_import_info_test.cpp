// The document information and XMP values of a PDF against what pdfinfo and
// exiftool read in the same files: literal strings with their escapes,
// UTF-16 hex strings, one-character values, XMP texts with entities; and
// the getters' choice between the two sources.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/plat_utf8.h"
#include "raster/pdf_import_info.h"
#include "../support/scoped_profile_file.h"
#include "pdf_test_files.h"

namespace {

// The three texts go into the packet verbatim, so a caller must pass them with XML entities
// already escaped, as in &amp;amp; for an ampersand.
std::string Xmp(const std::string& title, const std::string& rights, const std::string& tool) {
  return "<?xpacket begin=\"\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
         "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n"
         "<rdf:Description rdf:about=\"\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\">\n"
         "<dc:title><rdf:Alt><rdf:li xml:lang=\"x-default\">" + title + "</rdf:li></rdf:Alt></dc:title>\n"
         "<dc:rights><rdf:Alt><rdf:li xml:lang=\"x-default\">" + rights + "</rdf:li></rdf:Alt></dc:rights>\n"
         "</rdf:Description>\n"
         "<rdf:Description rdf:about=\"\" xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\">\n"
         "<xmp:CreatorTool>" + tool + "</xmp:CreatorTool></rdf:Description>\n"
         "</rdf:RDF></x:xmpmeta>\n<?xpacket end=\"w\"?>";
}

// With -s3 exiftool prints the bare value without its tag name, followed by a line end. The loop
// strips that, since the reader's own value has none.
std::string ExiftoolValue(const std::string& pdf, const std::string& tag) {
  std::string value = RunCommand("exiftool -charset UTF8 -s3 -" + tag + " " + pdf_test::Quoted(pdf));
  while (!value.empty() && value.back() == '\n') value.pop_back();
  return value;
}

TEST(PdfImportInfo, InformationValuesAsPdfinfoReadsThem) {
  ScopedProfileFile profile;
  struct Case {
    const char* name;
    std::string info;
    const char* field;
    // Slot of PDFImportInfo::information that must hold the value pdfinfo prints under the label
    // in field.
    int index;
  } cases[] = {
      {"escapes", "/Title (a\\(b\\) c \\\\ d \\101\\102 e)", "Title", kInfoTitle},
      {"a nested pair of parentheses", "/Title (x (y) z)", "Title", kInfoTitle},
      {"one character", "/Title (T) /Author (Someone)", "Title", kInfoTitle},
      {"UTF-16 big-endian hex", "/Author <FEFF30C630B930C8>", "Author", kInfoAuthor},
      {"UTF-16 big-endian literal", "/Author (\\376\\3770\\3060\\271)", "Author", kInfoAuthor},
      {"a blank before the value", "/Creator   (maker 1.0) /Producer(lib)", "Creator", kInfoCreator},
      {"producer right after its key", "/Creator (maker 1.0) /Producer(lib)", "Producer", kInfoProducer},
      {"a creation date", "/CreationDate (D:20240102030405+09'00')", "CreationDate", kInfoCreationDate},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string pdf = profile.scratch.Write("info.pdf", pdf_test::MinimalPdf(c.info, ""));
    PDFImportInfo info;
    // Both sources are requested but only the dictionary bit comes back: the result tells what was
    // found, not what was asked for.
    EXPECT_EQ(PdfReadInfo(&info, plat::FromUtf8(pdf), kPdfInfoDictionary | kPdfInfoXmp), kPdfInfoDictionary);
    // pdfinfo reformats dates by default, so this case expects the raw PDF date string instead.
    if (c.index == kInfoCreationDate) {
      EXPECT_EQ(plat::ToUtf8(info.information[c.index]), "D:20240102030405+09'00'");
      continue;
    }
    EXPECT_EQ(plat::ToUtf8(info.information[c.index]), pdf_test::PdfinfoField(pdf, c.field));
  }
}

TEST(PdfImportInfo, XmpValuesAsExiftoolReadsThem) {
  ScopedProfileFile profile;
  // Title and creator differ between dictionary and packet, so the getter checks below reveal
  // which source answered.
  const std::string pdf = profile.scratch.Write(
      "xmp.pdf", pdf_test::MinimalPdf("/Title (Dictionary title) /Creator (dictionary creator)",
                            Xmp("Map &amp; sheet &lt;1&gt;", "(c) 2024 測量 &amp; Co.", "Velunor test")));
  PDFImportInfo info;
  EXPECT_EQ(PdfReadInfo(&info, plat::FromUtf8(pdf), kPdfInfoDictionary | kPdfInfoXmp),
            kPdfInfoDictionary | kPdfInfoXmp);
  EXPECT_EQ(plat::ToUtf8(info.xmp[kXmpTitle]), ExiftoolValue(pdf, "XMP-dc:Title"));
  EXPECT_EQ(plat::ToUtf8(info.xmp[kXmpRights]), ExiftoolValue(pdf, "XMP-dc:Rights"));
  EXPECT_EQ(plat::ToUtf8(info.xmp[kXmpCreatorTool]), ExiftoolValue(pdf, "XMP-xmp:CreatorTool"));
  // The getters prefer the XMP values.
  EXPECT_EQ(plat::ToUtf8(info.GetTitle()), "Map & sheet <1>");
  EXPECT_EQ(plat::ToUtf8(info.GetCreator()), "Velunor test");
  // Preferring XMP happens in the getter; the dictionary's title stays in its own array, not
  // overwritten.
  EXPECT_EQ(plat::ToUtf8(info.information[kInfoTitle]), "Dictionary title");
  // The stored packet begins at the x:xmpmeta element, without the xpacket instruction that
  // precedes it in the file.
  EXPECT_TRUE(info.xmpPacket.find(u"<x:xmpmeta") == 0);
}

TEST(PdfImportInfo, WithoutXmpTheDictionaryAnswersAndABrokenPacketGivesNoValues) {
  PDFImportInfo info;
  // The oops and rdf:RDF elements are never closed, so the packet is not well-formed XML.
  const std::string broken = pdf_test::MinimalPdf("/Title (Only)", "<x:xmpmeta><rdf:RDF><oops></x:xmpmeta>");
  // The XMP bit is set even though no value can be read: it reports a packet, not parsed values.
  EXPECT_EQ(PdfReadInfoBytes(&info, reinterpret_cast<const uint8_t*>(broken.data()), broken.size(),
                             kPdfInfoDictionary | kPdfInfoXmp),
            kPdfInfoDictionary | kPdfInfoXmp);
  // With the XMP title empty, the getter falls back to the dictionary.
  EXPECT_EQ(plat::ToUtf8(info.GetTitle()), "Only");
  EXPECT_TRUE(info.xmp[kXmpTitle].empty());
  EXPECT_FALSE(info.xmpPacket.empty());
}

}  // namespace
