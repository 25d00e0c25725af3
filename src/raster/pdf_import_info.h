// PDFImportInfo: what a PDF file says about itself without a PDF library:
// its registration, the values of its document information dictionary and
// of its XMP metadata packet. PdfReadInfo reads them from the file's bytes.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/qy_point.h"
#include "raster/orv_image.h"

class COXParserElement;
struct PdfXrefObjects;

// The parts PdfReadInfo reads and answers.
constexpr int kPdfInfoRegistration = 1;
constexpr int kPdfInfoDictionary = 2;
constexpr int kPdfInfoXmp = 4;

// The XMP values, in the order of PDFImportInfo::xmp.
enum PdfXmpValue : int {
  kXmpModifyDate,
  kXmpCreateDate,
  kXmpMetadataDate,
  kXmpCreatorTool,
  kXmpProducer,
  kXmpCompany,
  kXmpTitle,
  kXmpRights,
  kXmpValueCount
};
// The information dictionary's values, in the order of
// PDFImportInfo::information.
enum PdfInfoValue : int { kInfoTitle, kInfoAuthor, kInfoCreator, kInfoProducer, kInfoCreationDate, kInfoModDate, kInfoValueCount };

class PDFImportInfo {
 public:
  PDFImportInfo() = default;
  virtual ~PDFImportInfo() = default;

  std::u16string GetTitle() const;
  std::u16string GetAuthor() const { return information[kInfoAuthor]; }
  std::u16string GetCreator() const;
  std::u16string GetProducer() const;
  std::u16string GetCompany() const { return xmp[kXmpCompany]; }
  std::u16string GetRights() const { return xmp[kXmpRights]; }

  std::vector<double> parameters;
  std::vector<OrvControlPoint> points;
  int kind = 0, zone = 0, datum = 0;
  _FPOINT corners[4];
  std::u16string xmp[kXmpValueCount];
  std::u16string information[kInfoValueCount];
  std::u16string xmpPacket;
};

// Reads the asked parts (kPdfInfo* bits) of the file; the parts found. The
// objects are found through the file's cross-reference, and the whole file
// is scanned when it has none that can be used.
// Files that cannot be read or are PdfConvMaxMB MiB or larger give 0.
int PdfReadInfo(PDFImportInfo* info, const std::u16string& path, int parts);
// The same over bytes held in memory (followed by nothing the reader needs).
int PdfReadInfoBytes(PDFImportInfo* info, const uint8_t* bytes, size_t length, int parts);
// The same over the objects the cross-reference led to: the registration,
// dictionary and XMP each read from their own object's text.
int PdfReadInfoObjects(PDFImportInfo* info, const PdfXrefObjects& objects, int parts);

// A literal string's inside (after "(", before its ")") with its escapes
// decoded, and a hex string's digits, as text: UTF-16 behind a byte-order
// mark, otherwise UTF-8 when the bytes are that, else the local code page.
std::u16string PdfDecodeLiteralString(const uint8_t* bytes, size_t length);
std::u16string PdfDecodeHexString(const uint8_t* digits, size_t length);

// Reads the XMP values out of the packet's text; false when it does not parse.
bool PdfParseXmp(PDFImportInfo* info, const std::u16string& packet);
