// The list of exchange formats: a name is known by its ending, letter case
// ignored, and the list answers the route a file takes.
#include "exchange/exchange_formats.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

// One expected answer. The format and the import route are stated apart because several formats
// share a route: .kml and .kmz differ in id but both go to kKmlDocument. An empty format says that
// the lookup must find nothing.
struct NameCase {
  std::u16string name;
  std::optional<ExchangeFormatId> format;
  ExchangeImport importAs;
};

const NameCase kNames[] = {
    {u"/data/site.kml", ExchangeFormatId::kKml, ExchangeImport::kKmlDocument},
    {u"/data/SITE.KMZ", ExchangeFormatId::kKmz, ExchangeImport::kKmlDocument},
    {u"http://example.org/a/b.Kmz", ExchangeFormatId::kKmz, ExchangeImport::kKmlDocument},
    {u"doc.kml", ExchangeFormatId::kKml, ExchangeImport::kKmlDocument},
    {u"/data/roads.Shp", ExchangeFormatId::kShapefile, ExchangeImport::kShapefile},
    {u"/cad/plan.dxf", ExchangeFormatId::kDxf, ExchangeImport::kDrawing},
    {u"/cad/plan.DWG", ExchangeFormatId::kDwg, ExchangeImport::kDrawing},
    {u"/cad/plan.sfc", ExchangeFormatId::kSxfSfc, ExchangeImport::kSxfDrawing},
    {u"/cad/plan.P21", ExchangeFormatId::kSxfP21, ExchangeImport::kSxfDrawing},
    {u"/img/ortho.tif", ExchangeFormatId::kTiff, ExchangeImport::kPicture},
    {u"/img/ortho.JPG", ExchangeFormatId::kJpeg, ExchangeImport::kPicture},
    {u"/img/ortho.png", ExchangeFormatId::kPng, ExchangeImport::kPicture},
    {u"/img/sheet.pdf", ExchangeFormatId::kPdf, ExchangeImport::kPicture},
    // Names that end with no format of the list.
    {u"/img/ortho.tiff", std::nullopt, ExchangeImport::kNone},
    {u"/data/site.kml.bak", std::nullopt, ExchangeImport::kNone},
    {u"/data/site.kml/readme", std::nullopt, ExchangeImport::kNone},
    {u"/data/roads.shx", std::nullopt, ExchangeImport::kNone},
    {u"kml", std::nullopt, ExchangeImport::kNone},
    {u"", std::nullopt, ExchangeImport::kNone},
};

TEST(ExchangeFormatsTest, KnowsANameByItsEndingWhateverTheCase) {
  for (const NameCase& row : kNames) {
    // The label narrows each char16_t to a char, which keeps the text readable only because the
    // names in the table are plain ASCII. It serves the failure messages alone.
    const std::string label(row.name.begin(), row.name.end());
    const ExchangeFormat* format = ExchangeFormatOf(row.name);
    // An ASSERT, since the next line dereferences row.format after testing only the pointer: past
    // this point both are set or both are empty.
    ASSERT_EQ(format != nullptr, row.format.has_value()) << label;
    if (format) EXPECT_EQ(format->id, *row.format) << label;
    EXPECT_EQ(ExchangeImportOf(row.name), row.importAs) << label;
    // Each name is asked about each format, so a second match fails too. An empty optional equals
    // no id, hence for "kml" or "" ExchangeIs must be false throughout.
    for (const ExchangeFormat& other : ExchangeFormats())
      EXPECT_EQ(ExchangeIs(row.name, other.id), row.format == other.id) << label;
  }
}

TEST(ExchangeFormatsTest, EveryRowStandsAtItsIdAndWritesItsOwnExtension) {
  for (size_t i = 0; i < ExchangeFormats().size(); ++i) {
    const ExchangeFormat& format = ExchangeFormats()[i];
    // Pins the rule that an id, cast to a number, is the index of its row; the export test below
    // indexes the list that way.
    EXPECT_EQ(static_cast<size_t>(format.id), i);
    EXPECT_FALSE(format.name.empty());
    const std::u16string extension = ExchangeExtension(format.id);
    // Stops the test before extension[0] is read from an empty string; the shortest extension
    // accepted is a dot and one character.
    ASSERT_GE(extension.size(), 2u);
    EXPECT_EQ(extension[0], u'.');
    // Compares addresses, not contents: the lookup has to return the element of the list itself,
    // and two rows with the same extension would fail here because one name cannot lead to both.
    EXPECT_EQ(ExchangeFormatOf(u"/x/name" + extension), &format);
  }
  EXPECT_EQ(ExchangeExtension(ExchangeFormatId::kKmz), u".kmz");
  EXPECT_EQ(ExchangeExtension(ExchangeFormatId::kShapefile), u".shp");
}

TEST(ExchangeFormatsTest, SaysWhichFormatsItWritesAndHow) {
  EXPECT_EQ(ExchangeFormats()[static_cast<size_t>(ExchangeFormatId::kKml)].exportAs, ExchangeExport::kKmlDocument);
  EXPECT_EQ(ExchangeFormats()[static_cast<size_t>(ExchangeFormatId::kKmz)].exportAs, ExchangeExport::kKmzArchive);
  EXPECT_EQ(ExchangeFormats()[static_cast<size_t>(ExchangeFormatId::kShapefile)].exportAs, ExchangeExport::kShapefile);
  // DXF is read, as a drawing, but has no export route.
  EXPECT_EQ(ExchangeFormats()[static_cast<size_t>(ExchangeFormatId::kDxf)].exportAs, ExchangeExport::kNone);
}

}  // namespace
