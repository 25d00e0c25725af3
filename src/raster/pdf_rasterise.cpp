// The PDF import through Ghostscript (see pdf_rasterise.h).
#include "raster/pdf_rasterise.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <memory>

#include "crs/conic_formulas.h"
#include "crs/utm_converter.h"
#include "foundation/qy_file.h"
#include "foundation/qy_profile_values.h"
#include "foundation/qy_split_path.h"
#include "platform/plat_file.h"
#include "platform/plat_fs.h"
#include "platform/plat_private_folder.h"
#include "platform/plat_process.h"
#include "platform/plat_utf8.h"
#include "raster/orv_image.h"
#include "raster/pdf_page_rectifier.h"
#include "raster/pdf_registration.h"
#include "raster/pdf_tin_placement.h"
#include "raster/quad_mapping.h"

namespace {

constexpr int kMillisecondsPerSecond = 1000;
constexpr double kGrs80SemiMajor = 6378137.0;
constexpr double kGrs80SemiMinor = 6356752.314140356;
constexpr int kFirstPairsOfTin = 5;

bool IsProgramFile(const std::string& path) {
  struct stat info {};
  return !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

// Copies the file into the folder under the name; false when it cannot be
// read whole or written.
bool CopyInto(const std::u16string& source, const std::u16string& target) {
  std::unique_ptr<QyFile> in(QyOpenFile(source, 0));
  if (!in) return false;
  CFile out;
  if (!out.Open(target, CFile::modeCreate | CFile::modeWrite)) return false;
  std::vector<uint8_t> buffer(1 << 20);
  for (;;) {
    const unsigned got = in->Read(buffer.data(), static_cast<unsigned>(buffer.size()));
    if (got == 0) break;
    out.Write(buffer.data(), got);
  }
  out.Close();
  return true;
}

// Ghostscript reads "%" in an output name as a page-number format.
std::string OutputFileArgument(const std::string& path) {
  std::string escaped;
  for (char c : path) {
    escaped.push_back(c);
    if (c == '%') escaped.push_back('%');
  }
  return "-sOutputFile=" + escaped;
}

// Scales page fractions to pixels of the image.
OrvControlPoint InPixels(const OrvControlPoint& point, const OrvImage& image) {
  OrvControlPoint scaled = point;
  scaled.pixel[0] = point.pixel[0] * image.GetWidth();
  scaled.pixel[1] = point.pixel[1] * image.GetHeight();
  return scaled;
}

void SetDegreeCorners(OrvImage* image, const _FPOINT corners[4]) {
  image->SetCoordType(kCoordDegrees);
  image->SetExtentCorners(corners);
  image->Recompute();
}

OrvImage* ApplyLambert(OrvImage* page, const _FPOINT corners[4], const std::vector<OrvControlPoint>& points,
                       const std::vector<double>& parameters) {
  SetDegreeCorners(page, corners);
  for (size_t i = 0; i < points.size() && i < 4; ++i) page->SetControlPoint(static_cast<int>(i), InPixels(points[i], *page));
  if (parameters.size() < 3 || points.size() < 4) return page;
  // The target: degrees over the corners' bounding rectangle.
  double x1 = corners[0].x, x2 = x1, y1 = corners[0].y, y2 = y1;
  for (int i = 1; i < 4; ++i) {
    x1 = std::min(x1, corners[i].x), x2 = std::max(x2, corners[i].x);
    y1 = std::min(y1, corners[i].y), y2 = std::max(y2, corners[i].y);
  }
  CoordInfo target;
  target.SetBlock(page->GetBlock());
  QyRotRect footprint;
  footprint.cx = (x1 + x2) / 2, footprint.cy = (y1 + y2) / 2, footprint.width = x2 - x1, footprint.height = y2 - y1;
  footprint.angle = 0;
  target.SetExtent(footprint);
  Lambert2 projection(parameters[0], parameters[1], _FPOINT(parameters[2], corners[0].y, 0), page->GetScaleDenominator(),
                      kGrs80SemiMajor, kGrs80SemiMinor, 0, 0);
  PdfPageRectifier rectifier;
  rectifier.SetMethod(PdfPageRectifier::kMethodFourCorners);
  rectifier.SetCornerMode(PdfPageRectifier::kCornersThroughProjection);
  rectifier.SetProjection(&projection);
  rectifier.SetCoordBlock(target.GetBlock());
  rectifier.SetOutputSize(page->GetWidth(), page->GetHeight());
  rectifier.SetInterpolation(1);
  rectifier.SetOption(0);
  rectifier.SetMargins(0, 0, 0, 0);
  OrvImage* rectified = rectifier.GeoreferencePdfPage(page, nullptr, nullptr);
  if (rectified == nullptr) return page;
  rectified->SetResolution(page->GetResolutionDpi());
  delete page;
  return rectified;
}

void ApplyTransverseMercator(OrvImage* page, const std::vector<OrvControlPoint>& points, double centralMeridian,
                             int zone, bool utm) {
  UtmConverter converter;
  converter.SetZoneFromLongitude(centralMeridian);
  _FPOINT grid[4], pagePoints[4];
  for (int i = 0; i < 4; ++i) {
    double easting = 0, northing = 0;
    converter.LonLatToUtm(points[i].map[0], points[i].map[1], &easting, &northing, 0, 1);
    grid[i] = _FPOINT(easting, northing, 0);
    pagePoints[i] = _FPOINT(points[i].pixel[0], points[i].pixel[1], 0);
  }
  QuadMapping mapping;
  mapping.SetCorners(pagePoints);
  const _FPOINT unit[4] = {{0, 1, 0}, {0, 0, 0}, {1, 0, 0}, {1, 1, 0}};
  _FPOINT corners[4];
  for (int i = 0; i < 4; ++i) mapping.MapPoint(unit[i], grid, &corners[i]);
  if (utm) {
    page->SetCoordType(kCoordPlane);
    CoordBlock& block = page->Block();
    block.RectKei = 0;
    block.UtmZone = zone > kPdfUtmZoneBase ? zone - kPdfUtmZoneBase : UtmZoneOfLongitude(centralMeridian);
    page->SetExtentCorners(corners);
    page->Recompute();
    return;
  }
  for (_FPOINT& corner : corners) {
    double lon = 0, lat = 0;
    converter.UtmToLonLat(corner.x, corner.y, &lon, &lat, 1);
    corner = _FPOINT(lon, lat, 0);
  }
  SetDegreeCorners(page, corners);
}

}  // namespace

bool PdfFindGhostscript(std::u16string* path) {
  const std::u16string setting = QyGetProfileString(kPdfImportSection, kPdfConvKey, u"");
  // A program set by the user is the only one tried.
  std::string program = setting.empty() ? plat::FindProgram("gs") : plat::ToUtf8(setting);
  if (!IsProgramFile(program)) return false;
  if (path) *path = plat::FromUtf8(program);
  return true;
}

bool PdfIsGhostscriptAvailable() {
  std::u16string scratch;
  return PdfFindGhostscript(&scratch);
}

OrvImage* PdfApplyRegistration(OrvImage* page, int kind, const _FPOINT corners[4], int zone,
                               const std::vector<OrvControlPoint>& points, const std::vector<double>& parameters,
                               bool utm) {
  if (kind <= kPdfRegNone) return page;
  // Five or more pairs lie inside the map: the page is placed through them.
  if (points.size() >= kFirstPairsOfTin) {
    if (OrvImage* placed = PdfPlaceByPairs(page, points)) {
      delete page;
      return placed;
    }
    SetDegreeCorners(page, corners);
    for (size_t i = 0; i < points.size(); ++i) page->AddControlPoint(InPixels(points[i], *page));
    return page;
  }
  if (kind == kPdfRegLambert) return ApplyLambert(page, corners, points, parameters);
  if (kind == kPdfRegTransverseMercator && points.size() >= 4 && !parameters.empty()) {
    ApplyTransverseMercator(page, points, parameters[0], zone, utm);
    return page;
  }
  SetDegreeCorners(page, corners);
  if (zone > 0) {
    const int plane = zone % kPdfUtmZoneBase;
    // A number outside the plane zones lets the conversion choose the zone.
    if (page->ConvertDegreesToPlane(plane >= 1 && plane <= 19 ? plane : 0)) {
      page->Block().Rotated = 0;
      page->Recompute();
    }
  }
  for (size_t i = 0; i < points.size() && i < 4; ++i) page->SetControlPoint(static_cast<int>(i), InPixels(points[i], *page));
  return page;
}

OrvImage* PdfRasterisePage(const std::u16string& pdf, int dpi, int wait) {
  std::u16string program;
  if (!PdfFindGhostscript(&program)) return nullptr;
  if (dpi <= 0) dpi = QyGetProfileInt(kPdfImportSection, kPdfConvDpiKey, kPdfConvDpiDefault);
  if (wait <= 0) wait = QyGetProfileInt(kPdfImportSection, kPdfConvWaitKey, kPdfConvWaitDefault);
  if (dpi <= 0) dpi = kPdfConvDpiDefault;
  if (wait <= 0) wait = kPdfConvWaitDefault;
  bool utm = QyGetProfileInt(kPdfImportSection, kPdfConvUtmKey, 0) == 1;

  // Both files live in a folder of this process's own, so that nobody can
  // put a link or another file under their names.
  const std::u16string folder = plat::MakePrivateFolder(plat::GetProcessTempFolder(), u"orvpdf");
  if (folder.empty()) return nullptr;
  const std::u16string bmp = folder + u"orvpdf.bmp";
  std::u16string source = folder + u"orvpdf.pdf";
  if (!CopyInto(pdf, source)) source = plat::GetFullPathName(pdf);

  plat::ProcessRun run;
  run.argv = {plat::ToUtf8(program), "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=bmp16m",
              "-r" + std::to_string(dpi), "-dFirstPage=1", "-dLastPage=1", OutputFileArgument(plat::ToUtf8(bmp)),
              plat::ToUtf8(source)};
  run.workingFolder = plat::ToUtf8(QySplitPath(program).GetFolder());
  run.capture = true;  // its messages are not the program's
  run.wait = true;
  run.timeoutMs = wait * kMillisecondsPerSecond;
  const plat::ProcessResult ran = plat::RunProcess(run);

  std::unique_ptr<OrvImage> page;
  // A Ghostscript ended at the time limit leaves a half-written picture.
  if (ran.started && !ran.timedOut) {
    page = std::make_unique<OrvImage>();
    if (!page->OpenFile(bmp, nullptr, nullptr)) page.reset();
  }
  if (page) {
    page->SetResolution(dpi);
    page->SetPathName(u"");
    _FPOINT corners[4];
    int zone = 0, datum = page->GetBlock().JGD;
    std::vector<OrvControlPoint> points;
    std::vector<double> parameters;
    const int kind = PdfReadRegistrationFile(source, corners, &zone, &datum, &points, &parameters);
    if (zone > kPdfUtmZoneBase) utm = true;
    page->SetDatum(datum);
    page.reset(PdfApplyRegistration(page.release(), kind, corners, zone, points, parameters, utm));
  }
  plat::RemoveFolderTree(folder);
  return page.release();
}
