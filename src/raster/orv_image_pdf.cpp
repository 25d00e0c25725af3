// OrvImage: the PDF route of the loader and the PDF branch of the
// georeference read without pixels.
#include <cmath>
#include <memory>

#include "foundation/qy_trace.h"
#include "raster/orv_image.h"
#include "raster/orv_image_load_routes.h"
#include "raster/orv_image_reduce_blend.h"
#include "raster/pdf_export.h"
#include "raster/pdf_import_info.h"
#include "raster/pdf_rasterise.h"
#include "raster/pdf_registration.h"

namespace {

// Position, datum and coordinate system known.
constexpr int kPlacedFlags = 7;
// The storage compression of a rasterised page: zlib.
constexpr int kCompressZlib = 6;
// Saving compares the image's compression with this to decide whether a JPEG quality is passed on.
constexpr int kCompressJpeg = 1;
constexpr int kFallbackDpi = 96;

}  // namespace

// Returns the rasterised page as a DIB for the caller, or null. The outcome only chooses the trace
// message; the page itself decides success.
PackedDib* OrvImage::LoadPdfRoute(const std::u16string& path, OrvLoadRoute* route) {
  PdfRasteriseOutcome outcome = PdfRasteriseOutcome::kFailed;
  std::unique_ptr<OrvImage> page(PdfRasterisePage(path, 0, 0, &outcome));
  if (outcome == PdfRasteriseOutcome::kTimedOut)
    QyTrace(u"PDF の変換が制限時間を超えたため中止しました: %s", path.c_str());
  else if (outcome == PdfRasteriseOutcome::kSkipped)
    QyTrace(u"PDF は先に制限時間を超えたため変換しません: %s", path.c_str());
  if (!page || page->GetDib() == nullptr) return nullptr;
  // A page that is not mere paper has a position: its block and control points move to this image,
  // and the flags tell the loader so.
  if (!page->IsPaper()) {
    SetBlock(page->GetBlock());
    m_points = page->m_points;
    m_pointCount = page->m_pointCount;
    route->geoFlags = kPlacedFlags;
  }
  // Detaching keeps the picture alive when the temporary page is destroyed on return.
  PackedDib* picture = page->DetachDib();
  SetCompress(kCompressZlib);
  // Pixels per metre to dots per inch, rounded: 11811 gives 299.9994 and so 300.
  route->resolution = static_cast<int>(std::lround(picture->biXPelsPerMeter / 1000.0 * 25.4));
  PDFImportInfo info;
  PdfReadInfo(&info, path, kPdfInfoDictionary | kPdfInfoXmp);
  SetParam(u"Author", info.GetAuthor().c_str());
  SetParam(u"Creator", info.GetCreator().c_str());
  SetParam(u"Producer", info.GetProducer().c_str());
  SetParam(u"Company", info.GetCompany().c_str());
  SetParam(u"Title", info.GetTitle().c_str());
  SetParam(u"CopyRight", info.GetRights().c_str());
  // A document title names the image; without one it keeps the file's name.
  if (!info.GetTitle().empty()) route->title = info.GetTitle();
  return picture;
}

int OrvImage::SavePdf(const std::u16string& temporary) {
  // Pictures of 16 bits a sample are written as the map shows them.
  std::unique_ptr<OrvImage> reduced;
  const int bits = GetBitCount();
  if (bits == 16 || bits == 48 || bits == 64) {
    // The reduction works on a duplicate, so saving leaves this image's own pixels at their full
    // depth.
    reduced = std::make_unique<OrvImage>();
    PackedDib* copy = DibDuplicate(m_dib);
    if (copy == nullptr) return 0;
    reduced->ExchangeDib(copy);
    if (!OrvImageReduceForDisplay(reduced.get())) return 0;
  }
  const PackedDib* picture = reduced ? reduced->GetDib() : m_dib;
  if (picture == nullptr) return 0;
  PDFExport exporter;
  exporter.SetTitle(GetTitle());
  exporter.SetAuthor(GetParam(u"Author", u""));
  exporter.SetCreator(GetParam(u"Creator", u""));
  exporter.SetProducer(GetParam(u"Producer", u""));
  exporter.SetRights(GetParam(u"CopyRight", u""));
  std::vector<OrvControlPoint> points;
  // Unused slots among the control points are left out of the export.
  for (int i = 0; i < m_pointCount; ++i)
    if (m_points[i].used) points.push_back(m_points[i]);
  // The flag is added to the 24 colour bits so that transparent black still differs from the 0
  // that stands for no mask.
  const int mask = m_transparent ? static_cast<int>(m_transparentColor & 0xFFFFFF) | kPdfMaskColourOn : 0;
  // A quality of 0 is passed for images whose compression is not JPEG.
  const int quality = GetCompress() == kCompressJpeg ? GetJpegQuality() : 0;
  const int dpi = GetResolutionDpi() > 0 ? GetResolutionDpi() : kFallbackDpi;
  exporter.AddImage(picture, nullptr, dpi, &GetBlock(), GetTitle(), mask, quality, points);
  return exporter.SaveAs(temporary, nullptr) ? 1 : 0;
}
