// The geospatial registration of a PDF page read without a PDF library: the
// file's bytes are scanned for the keywords of a GEO measure dictionary
// (/GPTS, /LPTS, the coordinate-system text after "/WKT (") and, when the
// plain bytes hold none, the same scan runs over the inflated text of the
// file's FlateDecode streams. Every input is taken as hostile: each search
// stays inside the data, arrays and texts are examined in bounded copies and
// the inflated text has a ceiling.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/qy_point.h"

struct OrvControlPoint;

// Registration kinds.
constexpr int kPdfRegNone = 0;
constexpr int kPdfRegPlain = 1;
constexpr int kPdfRegLambert = 2;
constexpr int kPdfRegTransverseMercator = 3;

// Datum codes of the registration (those of the coordinate block).
constexpr int kPdfDatumTokyo = 0, kPdfDatumJgd2000 = 1, kPdfDatumJgd2011 = 2, kPdfDatumJgd2024 = 3;

// A zone code above this is a UTM zone plus it.
constexpr int kPdfUtmZoneBase = 100;

// The most GPTS points the arrays give, and the tokens they are cut into.
constexpr int kPdfMaxRegistrationPoints = 16;
constexpr int kPdfMaxArrayTokens = 32;
// The bytes of a registration text or array examined at once.
constexpr size_t kPdfTextWindow = 4095;
// Streams whose declared length is above this are not inflated.
constexpr size_t kPdfMaxInflatedStreamLength = 100000;

// Setting section and keys of the import.
inline constexpr char16_t kPdfImportSection[] = u"PDFImport";
inline constexpr char16_t kPdfConvMaxMbKey[] = u"PdfConvMaxMB";
constexpr int kPdfConvMaxMbDefault = 256;

// The whole file into bytes (followed by 256 zero bytes that no search
// reaches), when it opens and is smaller than PdfConvMaxMB MiB; false
// otherwise, the bytes then empty. *length gets the file's length.
bool PdfLoadFileBytes(const std::u16string& path, std::vector<uint8_t>* bytes, size_t* length);

// The scan of one buffer: kind 0 when no registration is there (zone 0),
// else corners lower-left, upper-left, upper-right, lower-right (x
// longitude, y latitude), the zone code (plane 1..19, UTM + 100), the datum
// (in: the preset) and, when asked, the control points (page positions as
// fractions of the page, y downwards; map positions in degrees) and the
// projection parameters (Lambert: two standard parallels and the central
// meridian; transverse Mercator: the central meridian).
int PdfReadGeoRegistration(const uint8_t* bytes, size_t length, _FPOINT corners[4], int* zone, int* datum,
                           std::vector<OrvControlPoint>* points, std::vector<double>* parameters);

// The inflated text of every FlateDecode stream of the bytes, each followed
// by CR LF, appended to text; the number of streams appended.
int PdfInflateAllStreams(const uint8_t* bytes, size_t length, std::string* text);
// One stream's data inflated: empty for a declared length above the limit;
// what was inflated before a zlib error; each window of output up to its
// first zero byte.
std::string PdfInflateStream(const uint8_t* data, size_t length);

// The file's registration: read from the objects its cross-reference names
// (pdf_xref.h); when it has none that can be used, from the whole file's
// plain bytes first, then its inflated streams. Kind 0 (outputs unchanged)
// for a file that cannot be read or is too large.
int PdfReadRegistrationFile(const std::u16string& path, _FPOINT corners[4], int* zone, int* datum,
                            std::vector<OrvControlPoint>* points, std::vector<double>* parameters);
// PdfReadRegistrationFile without projection parameters: true for a
// positive kind.
bool PdfReadPageGeoreference(const std::u16string& path, _FPOINT corners[4], int* zone, int* datum,
                             std::vector<OrvControlPoint>* points);

// What PdfFind answers when the pattern is not there.
constexpr size_t kPdfNotFound = std::string::npos;
// The position of the pattern in data[from, length), or kPdfNotFound.
size_t PdfFind(const uint8_t* data, size_t length, size_t from, const char* pattern);
