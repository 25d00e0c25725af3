// The PDF import through Ghostscript (see pdf_rasterise.h).
#include "raster/pdf_rasterise.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <set>

#include "crs/conic_formulas.h"
#include "crs/utm_converter.h"
#include "foundation/qy_file.h"
#include "foundation/qy_profile_values.h"
#include "foundation/qy_split_path.h"
#include "foundation/qy_trace.h"
#include "platform/plat_file.h"
#include "platform/plat_fs.h"
#include "platform/plat_private_folder.h"
#include "platform/plat_process.h"
#include "platform/plat_utf8.h"
#include "raster/orv_image.h"
#include "raster/orv_picture_limits.h"
#include "raster/pdf_page_rectifier.h"
#include "raster/pdf_registration.h"
#include "raster/pdf_tin_placement.h"
#include "raster/quad_mapping.h"

namespace {

constexpr int kMillisecondsPerSecond = 1000;
constexpr double kGrs80SemiMajor = 6378137.0;
constexpr double kGrs80SemiMinor = 6356752.314140356;
constexpr int kFirstPairsOfTin = 5;
constexpr double kPointsPerInch = 72.0;
// Ghostscript's own working memory: its page buffer is banded when the page
// would take more, so that this bounds it whatever the page.
constexpr uint64_t kGhostscriptAddressSpace = 2048ull << 20;
// The room above the picture itself that its file may take.
constexpr uint64_t kBmpSlackBytes = 1ull << 20;
// Bytes a page-size question may write: none is expected.
constexpr uint64_t kProbeFileBytes = 1ull << 20;
// Ghostscript's processor time is this share of its wait, so that a page
// that keeps it computing ends well before the wait does.
constexpr int kWaitPerCpuSecond = 4;
// The exit code of a process ended at its processor limit.
constexpr int kEndedAtCpuLimit = 128 + SIGXCPU;

// The files Ghostscript passed a limit on in this run, by PdfFileIdentity.
std::mutex g_limitedMutex;
std::set<std::string> g_limitedFiles;

// The file's full path, size and change time: another file under the name,
// or the file changed, is tried afresh.
std::string PdfFileIdentity(const std::u16string& pdf) {
  const std::string path = plat::ToUtf8(plat::GetFullPathName(pdf));
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return path;
  return path + '\n' + std::to_string(info.st_size) + '\n' + std::to_string(info.st_mtim.tv_sec) + '.' +
         std::to_string(info.st_mtim.tv_nsec);
}

bool PassedLimit(const plat::ProcessResult& ran) {
  return ran.started && (ran.timedOut || ran.exitCode == kEndedAtCpuLimit);
}

bool WasLimited(const std::string& identity) {
  const std::lock_guard<std::mutex> hold(g_limitedMutex);
  return g_limitedFiles.count(identity) != 0;
}

void NoteLimited(const std::string& identity) {
  const std::lock_guard<std::mutex> hold(g_limitedMutex);
  g_limitedFiles.insert(identity);
}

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

// The size of page 1 in points as Ghostscript lays it out (its media box
// scaled by its user unit, turned by its rotation), from the page line of
// its information run: "Page 1 [UserUnit: u] MediaBox: [x0 y0 x1 y1] ...
// [Rotate = r]". False when no such line is there.
bool ParsePageSize(const std::string& text, double* width, double* height) {
  // The page line begins a line and is the last such line: the document's
  // information (its title, author, ...), which the run prints before the
  // pages, may hold line breaks and a page line of its own making.
  size_t line = text.rfind("\nPage 1 ");
  if (line == std::string::npos) line = text.rfind("Page 1 ", 0) == 0 ? 0 : std::string::npos;
  if (line == std::string::npos) return false;
  if (line > 0) ++line;
  const size_t end = std::min(text.find('\n', line), text.size());
  const std::string page = text.substr(line, end - line);
  auto number = [&](const char* key, double fallback) {
    const size_t at = page.find(key);
    return at == std::string::npos ? fallback : std::strtod(page.c_str() + at + std::strlen(key), nullptr);
  };
  const size_t box = page.find("MediaBox: [");
  if (box == std::string::npos) return false;
  double corner[4];
  const char* at = page.c_str() + box + std::strlen("MediaBox: [");
  for (double& value : corner) {
    char* next = nullptr;
    value = std::strtod(at, &next);
    if (next == at || !std::isfinite(value)) return false;
    at = next;
  }
  const double unit = number("UserUnit:", 1.0);
  if (!(unit > 0) || !std::isfinite(unit)) return false;
  *width = std::fabs(corner[2] - corner[0]) * unit;
  *height = std::fabs(corner[3] - corner[1]) * unit;
  const long turns = std::lround(number("Rotate =", 0.0) / 90.0);
  if (turns % 2 != 0) std::swap(*width, *height);
  return *width > 0 && *height > 0 && std::isfinite(*width) && std::isfinite(*height);
}

// Asks Ghostscript for the size of page 1 without drawing it; *limited
// set when it passed its time or processor limit.
bool AskPageSize(const std::string& program, const std::string& pdf, const std::string& folder, int waitMs,
                 int cpuSeconds, double* width, double* height, bool* limited) {
  plat::ProcessRun run;
  run.argv = {program, "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-dNODISPLAY", "-dPDFINFO",
              "-dFirstPage=1", "-dLastPage=1", pdf};
  run.workingFolder = folder;
  run.capture = true;
  run.timeoutMs = waitMs;
  run.keepBytes = 1 << 16;
  run.limits.addressSpaceBytes = kGhostscriptAddressSpace;
  run.limits.fileSizeBytes = kProbeFileBytes;
  run.limits.cpuSeconds = cpuSeconds;
  const plat::ProcessResult ran = plat::RunProcess(run);
  *limited = PassedLimit(ran);
  return ran.started && !*limited && ParsePageSize(ran.output, width, height);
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

uint64_t PdfPagePixels(double points, int dpi) {
  const double pixels = std::ceil(points / kPointsPerInch * dpi - 1e-6);
  return pixels > 0 && pixels < 1e15 ? static_cast<uint64_t>(pixels) : (pixels > 0 ? UINT64_MAX : 0);
}

bool PdfFitResolution(double widthPoints, double heightPoints, uint64_t maxPixels, int* dpi) {
  if (!(widthPoints > 0) || !(heightPoints > 0) || *dpi <= 0) return false;
  auto pixels = [&](int at) {
    const double count = static_cast<double>(PdfPagePixels(widthPoints, at)) * PdfPagePixels(heightPoints, at);
    return count;
  };
  int fitted = *dpi;
  if (pixels(fitted) > static_cast<double>(maxPixels)) {
    fitted = static_cast<int>(std::floor(*dpi * std::sqrt(static_cast<double>(maxPixels) / pixels(*dpi))));
    // The rounding of each side up may still pass the cap by a row.
    while (fitted >= kPdfConvMinDpi && pixels(fitted) > static_cast<double>(maxPixels)) --fitted;
    if (fitted < kPdfConvMinDpi) return false;
  }
  *dpi = fitted;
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

int PdfGhostscriptCpuSeconds(int waitSeconds) { return std::max(1, waitSeconds / kWaitPerCpuSecond); }

OrvImage* PdfRasterisePage(const std::u16string& pdf, int dpi, int wait, PdfRasteriseOutcome* outcome) {
  PdfRasteriseOutcome localOutcome = PdfRasteriseOutcome::kFailed;
  if (!outcome) outcome = &localOutcome;
  *outcome = PdfRasteriseOutcome::kFailed;
  std::u16string program;
  if (!PdfFindGhostscript(&program)) return nullptr;
  const std::string identity = PdfFileIdentity(pdf);
  if (WasLimited(identity)) {
    *outcome = PdfRasteriseOutcome::kSkipped;
    return nullptr;
  }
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

  // The page is drawn on a device of its own size, fixed, so that nothing
  // in the file can make the picture larger; a page whose picture would
  // pass the pixel cap is drawn at the resolution that fits it, and one
  // that would need less than kPdfConvMinDpi is not drawn at all.
  const std::string gs = plat::ToUtf8(program), working = plat::ToUtf8(QySplitPath(program).GetFolder());
  double pageWidth = 0, pageHeight = 0;
  const int waitMs = wait * kMillisecondsPerSecond;
  const int cpuSeconds = PdfGhostscriptCpuSeconds(wait);
  auto limited = [&] {
    NoteLimited(identity);
    *outcome = PdfRasteriseOutcome::kTimedOut;
    plat::RemoveFolderTree(folder);
    return nullptr;
  };
  std::unique_ptr<OrvImage> page;
  bool askLimited = false;
  if (!AskPageSize(gs, plat::ToUtf8(source), working, waitMs, cpuSeconds, &pageWidth, &pageHeight, &askLimited) ||
      !PdfFitResolution(pageWidth, pageHeight, OrvPictureMaxPixels(), &dpi)) {
    if (askLimited) return limited();
    plat::RemoveFolderTree(folder);
    return nullptr;
  }
  const uint64_t columns = PdfPagePixels(pageWidth, dpi), rows = PdfPagePixels(pageHeight, dpi);
  char widthPoints[64], heightPoints[64];
  std::snprintf(widthPoints, sizeof widthPoints, "-dDEVICEWIDTHPOINTS=%.3f", pageWidth);
  std::snprintf(heightPoints, sizeof heightPoints, "-dDEVICEHEIGHTPOINTS=%.3f", pageHeight);
  plat::ProcessRun run;
  run.argv = {gs, "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=bmp16m", "-r" + std::to_string(dpi), widthPoints,
              heightPoints, "-dFIXEDMEDIA", "-dPDFFitPage", "-dFirstPage=1", "-dLastPage=1",
              OutputFileArgument(plat::ToUtf8(bmp)), plat::ToUtf8(source)};
  run.workingFolder = working;
  run.capture = true;  // its messages are not the program's
  run.wait = true;
  run.timeoutMs = waitMs;
  run.limits.addressSpaceBytes = kGhostscriptAddressSpace;
  run.limits.fileSizeBytes = OrvDibBytesFor(columns, rows, 24, 0) + kBmpSlackBytes;
  run.limits.cpuSeconds = cpuSeconds;
  // The trace shows the command line: "[...]" for a conversion started,
  // "{...}" for one that could not be.
  std::u16string line;
  for (const std::string& word : run.argv) {
    if (!line.empty()) line += u' ';
    const std::u16string wide = plat::FromUtf8(word);
    line += wide.find(u' ') != std::u16string::npos ? u"\"" + wide + u"\"" : wide;
  }
  const plat::ProcessResult ran = plat::RunProcess(run);
  QyTrace(ran.started ? u"[%s]" : u"{%s}", line.c_str());

  // A Ghostscript ended at a limit leaves a half-written picture.
  if (PassedLimit(ran)) return limited();
  if (ran.started) {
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
  if (page) *outcome = PdfRasteriseOutcome::kDrawn;
  return page.release();
}
