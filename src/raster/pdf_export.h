// PDFExport: raster images written as a PDF without a PDF library, one page
// per image, the page the image's size at its resolution and the image
// drawn over all of it, with the document information, an XMP packet when
// there is a rights text, and for a georeferenced image the page's
// geospatial registration: a GEO measure dictionary with its coordinate
// system (setting "Geospatial" 1, the default) or an LGIDict dictionary.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "crs/coord_info.h"
#include "graphics/packed_dib.h"
#include "raster/orv_image.h"

class QyProgress;

inline constexpr char16_t kPdfExportSection[] = u"PDFExport";

// One page: the image (borrowed) and what is written about it.
struct PdfPageRecord {
  std::u16string name;
  CoordBlock block{};
  const PackedDib* dib = nullptr;
  const uint8_t* bits = nullptr;
  double widthMm = 0, heightMm = 0;
  int maskColour = 0;  // a COLORREF with bit 28 set when the image has a transparent colour
  int jpegQuality = 0;
  std::vector<OrvControlPoint> points;
};

// A page is georeferenced when its system is neither none nor paper.
bool PdfPageIsGeoreferenced(const PdfPageRecord& page);

// The transparent-colour bit of a page's mask colour.
constexpr int kPdfMaskColourOn = 1 << 28;

class PDFExport {
 public:
  PDFExport();
  virtual ~PDFExport();
  PDFExport(const PDFExport&) = delete;
  PDFExport& operator=(const PDFExport&) = delete;

  void SetTitle(const std::u16string& text) { title_ = text; }
  void SetAuthor(const std::u16string& text) { author_ = text; }
  void SetCreator(const std::u16string& text) { creator_ = text; }
  void SetProducer(const std::u16string& text) { producer_ = text; }
  void SetRights(const std::u16string& text) { rights_ = text; }
  void SetGeospatial(int flag) { geospatial_ = flag; }
  // 1: every image on one page, each in an optional content group named by
  // its page name, all shown; 0 (after construction): one page an image.
  void SetLayered(int flag) { layered_ = flag; }
  int IsLayered() const { return layered_; }
  void SetVersion(int version) { version_ = version; }

  // A page of the picture at dpi (width and height in millimetres from its
  // pixels); null bits mean the rows behind the header and colour table.
  void AddImage(const PackedDib* dib, const uint8_t* bits, int dpi, const CoordBlock* block, const std::u16string& name,
                int maskColour, int jpegQuality, const std::vector<OrvControlPoint>& points);
  void AddPage(const PackedDib* dib, const uint8_t* bits, double widthMm, double heightMm, const CoordBlock* block,
               const std::u16string& name, int maskColour, int jpegQuality, const std::vector<OrvControlPoint>& points);
  int GetPageCount() const { return static_cast<int>(pages_.size()); }

  // Writes beside the target ("map.pdf" through "map-.pdf") and moves the
  // file onto the target when it is complete; false (the target untouched)
  // for an empty path, no pages or a failed write.
  bool SaveAs(const std::u16string& path, QyProgress* progress);
  // The document into an open file; false without pages or on a failure.
  bool WriteToFile(std::FILE* file, QyProgress* progress);

 private:
  // Low-level writes, counting the file offset.
  void Printf(const char* format, ...) __attribute__((format(printf, 2, 3)));
  void WriteRaw(const void* bytes, size_t count);
  void WriteRaw(const std::string& text) { WriteRaw(text.data(), text.size()); }
  void WriteTextString(const std::u16string& text);
  int NewObject();

  bool WriteDocument(QyProgress* progress);
  bool WritePage(int index, int pageTree);
  bool WriteLayeredPage(int pageTree, QyProgress* progress);
  void WriteViewport(double width, double height, int measure);
  int64_t WriteImage(const PdfPageRecord& page, int index);
  int64_t WriteFlateData(const PdfPageRecord& page);
  int64_t WriteJpegData(const PdfPageRecord& page);
  int64_t WriteFaxData(const PdfPageRecord& page);
  void WriteMeasure(const PdfPageRecord& page);
  void WriteGeoMeasure(CoordInfo& coord, const PdfPageRecord& page);
  void WriteLgiDict(CoordInfo& coord, const PdfPageRecord& page);
  std::string XmpPacket() const;
  int ObjectsOfPage(const PdfPageRecord& page) const;

  int geospatial_ = 1;
  int layered_ = 0;
  int version_ = 16;
  std::vector<PdfPageRecord> pages_;
  std::u16string author_, creator_, title_, producer_, rights_;
  std::FILE* file_ = nullptr;
  int64_t offset_ = 0;
  bool failed_ = false;
  std::vector<int64_t> objects_;
};
