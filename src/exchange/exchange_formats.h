// The one list of the file formats the program exchanges with other
// programs, as rows: a format's name, the extension its files carry, what a
// file of it becomes when the program brings it in and how the program
// writes one. A file is known by the ending of its name (a path, an archive
// entry's name, a link), letter case ignored. Callers ask the list instead of
// comparing extensions in place.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

enum class ExchangeFormatId : uint8_t {
  kKml,
  kKmz,
  kShapefile,
  kDxf,
  kDwg,
  kSxfSfc,
  kSxfP21,
  kTiff,
  kJpeg,
  kPng,
  kPdf,
};

// What a file of the format becomes when it is brought in.
enum class ExchangeImport : uint8_t {
  kNone,
  kKmlDocument,  // placemarks, styles and overlays (a KMZ's document entry)
  kShapefile,    // one layer with its attribute table
  kDrawing,      // CAD layers of a DXF drawing (a DWG converted to DXF first)
  kSxfDrawing,   // CAD layers of an SXF drawing
  kPicture,      // a picture, placed by its own georeference when it has one
};

// How the program writes a file of the format.
enum class ExchangeExport : uint8_t {
  kNone,
  kKmlDocument,  // one KML document with an image folder beside it
  kKmzArchive,   // the document and its images packed in one zip archive
  kShapefile,    // the .shp with its .shx, .dbf and side files
};

struct ExchangeFormat {
  ExchangeFormatId id;
  std::u16string_view name;
  std::u16string_view extension;  // with its dot, in lower case
  ExchangeImport importAs;
  ExchangeExport exportAs;
};

inline constexpr size_t kExchangeFormatCount = 11;

// The list, in the order of ExchangeFormatId.
const std::array<ExchangeFormat, kExchangeFormatCount>& ExchangeFormats();
// The row of the format the name ends with; null when it ends with none.
const ExchangeFormat* ExchangeFormatOf(std::u16string_view name);
// Whether the name ends with the format's extension.
bool ExchangeIs(std::u16string_view name, ExchangeFormatId id);
// What a file of that name becomes when brought in (kNone for another name).
ExchangeImport ExchangeImportOf(std::u16string_view name);
// The format's extension with its dot (".kml").
std::u16string ExchangeExtension(ExchangeFormatId id);
