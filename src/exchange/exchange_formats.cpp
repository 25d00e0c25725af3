#include "exchange/exchange_formats.h"

#include "exchange/exchange_helpers.h"

namespace {

using FormatId = ExchangeFormatId;
using ImportAs = ExchangeImport;
using ExportAs = ExchangeExport;

constexpr std::array<ExchangeFormat, kExchangeFormatCount> kFormats = {{
    {FormatId::kKml, u"KML", u".kml", ImportAs::kKmlDocument, ExportAs::kKmlDocument},
    {FormatId::kKmz, u"KMZ", u".kmz", ImportAs::kKmlDocument, ExportAs::kKmzArchive},
    {FormatId::kShapefile, u"Shapefile", u".shp", ImportAs::kShapefile, ExportAs::kShapefile},
    {FormatId::kDxf, u"DXF", u".dxf", ImportAs::kDrawing, ExportAs::kNone},
    {FormatId::kDwg, u"DWG", u".dwg", ImportAs::kDrawing, ExportAs::kNone},
    {FormatId::kSxfSfc, u"SXF (feature comments)", u".sfc", ImportAs::kSxfDrawing, ExportAs::kNone},
    {FormatId::kSxfP21, u"SXF (AP202)", u".p21", ImportAs::kSxfDrawing, ExportAs::kNone},
    {FormatId::kTiff, u"TIFF", u".tif", ImportAs::kPicture, ExportAs::kNone},
    {FormatId::kJpeg, u"JPEG", u".jpg", ImportAs::kPicture, ExportAs::kNone},
    {FormatId::kPng, u"PNG", u".png", ImportAs::kPicture, ExportAs::kNone},
    {FormatId::kPdf, u"PDF", u".pdf", ImportAs::kPicture, ExportAs::kNone},
}};

constexpr bool FormatRowsInIdOrder() {
  for (size_t i = 0; i < kFormats.size(); ++i)
    if (static_cast<size_t>(kFormats[i].id) != i) return false;
  return true;
}
static_assert(FormatRowsInIdOrder(), "the rows stand in the order of ExchangeFormatId");

bool NameEndsWithExtension(std::u16string_view name, std::u16string_view extension) {
  return name.size() >= extension.size() && ExchangeSameNoCase(name.substr(name.size() - extension.size()), extension);
}

}  // namespace

const std::array<ExchangeFormat, kExchangeFormatCount>& ExchangeFormats() { return kFormats; }

const ExchangeFormat* ExchangeFormatOf(std::u16string_view name) {
  for (const ExchangeFormat& format : kFormats)
    if (NameEndsWithExtension(name, format.extension)) return &format;
  return nullptr;
}

bool ExchangeIs(std::u16string_view name, ExchangeFormatId id) {
  return NameEndsWithExtension(name, kFormats[static_cast<size_t>(id)].extension);
}

ExchangeImport ExchangeImportOf(std::u16string_view name) {
  const ExchangeFormat* format = ExchangeFormatOf(name);
  return format ? format->importAs : ExchangeImport::kNone;
}

std::u16string ExchangeExtension(ExchangeFormatId id) {
  return std::u16string(kFormats[static_cast<size_t>(id)].extension);
}
