// The mesh's construction, derived values, georeference and the dispatch of
// imports and exports by file extension.
#include "raster/mesh/orv_hmesh.h"

#include <cmath>
#include <algorithm>
#include <memory>
#include <new>
#include <string>

#include "attrdb/orv_db.h"
#include "crs/coord_info.h"
#include "crs/grid_square_codes.h"
#include "crs/utm_converter.h"
#include "foundation/qy_char16.h"
#include "foundation/qy_file.h"
#include "foundation/qy_open_mem_file.h"
#include "foundation/qy_split_path.h"
#include "foundation/qy_trace.h"
#include "foundation/qy_ui_language.h"
#include "platform/plat_file.h"

namespace {

// Goes up with every mesh constructed and is not lowered when one is destroyed; it only numbers
// the default titles.
int g_meshCounter = 0;

// The extension comes back with its dot, which is why callers compare with forms such as ".tif".
// Only A to Z are folded to lower case.
std::u16string LowerExtension(const std::u16string& path, std::u16string* name) {
  std::u16string drive, folder, ext;
  QySplitPathParts(path, &drive, &folder, name, &ext);
  for (char16_t& c : ext)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  return ext;
}

// The leading decimal integer of the text (an optional sign), 0 when none.
long long LeadingInteger(const std::u16string& text) {
  size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) negative = text[i++] == u'-';
  long long value = 0;
  // Stops at the first character that is not a digit, so "533945_a" gives 533945. Testing the
  // value before each step holds it to 12 digits, far from overflow.
  for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9' && value < 100000000000LL; ++i)
    value = value * 10 + (text[i] - u'0');
  return negative ? -value : value;
}

// East-west metres of a degree span at the centre of the rectangle.
double DegreeSpanMetres(const QyDRect& rect, double span) {
  UtmConverter utm;
  double de = 0, dn = 0;
  const double lon = (rect.x1 + rect.x2) / 2, lat = (rect.y1 + rect.y2) / 2;
  utm.SetZoneFromLongitude(lon);
  utm.LonLatToGridRef(lon, lat, span, &de, &dn);
  return std::fabs(de);
}

}  // namespace

// Not-a-number and out-of-range values are answered before the cast, since casting a double that
// int64_t cannot hold is undefined. The half is added away from zero: 2.5 becomes floor(3.0) = 3
// and -2.5 becomes ceil(-3.0) = -3.
int64_t HMeshRound(double value) {
  if (std::isnan(value)) return 0;
  const double rounded = value < 0 ? std::ceil(value - 0.5) : std::floor(value + 0.5);
  // 2^63 is the first double beyond the range; -2^63 is inside it.
  if (rounded >= 9223372036854775808.0) return INT64_MAX;
  if (rounded < -9223372036854775808.0) return INT64_MIN;
  return static_cast<int64_t>(rounded);
}

bool HMeshDeclaredGridFits(const char* reader, int64_t width, int64_t height, uint64_t cellsHeld) {
  // The count is compared before it is multiplied, so a huge one cannot wrap. A file holding
  // 1,000,000 cells allows 8,000,000; one holding 100 would allow 800, which the next line lifts
  // to 4,194,304.
  const uint64_t share = cellsHeld > kHMeshFileMostCells ? kHMeshFileMostCells : cellsHeld * kHMeshShortFileShare;
  const uint64_t most = std::min<uint64_t>(std::max(share, kHMeshAnyFileCells), kHMeshFileMostCells);
  // Dividing the bound avoids the overflow that width x height could cause: with 8,000,000 cells
  // allowed and a height of 2,000, widths up to 4,000 pass. The sign tests must stay first, as
  // they keep the divisor from being 0.
  if (width > 0 && height > 0 && static_cast<uint64_t>(width) <= most / static_cast<uint64_t>(height)) return true;
  const std::string line = "OrvHMesh::" + std::string(reader) + ": a grid of " + std::to_string(width) + " x " +
                           std::to_string(height) + " cells refused (at most " + std::to_string(most) +
                           " for what the file holds)";
  QyTraceWrite(line.c_str());
  return false;
}

OrvHMesh::OrvHMesh() {
  ++g_meshCounter;
  const std::u16string word = QyIsJapaneseUi() ? u"標高メッシュ" : u"HMesh";
  Title = word + u"-" + qy_text::FromAscii(std::to_string(g_meshCounter));
}

OrvHMesh::~OrvHMesh() { delete AttrDb; }

int OrvHMesh::Allocate(int64_t width, int64_t height, int32_t fill) {
  // Limits the grid to about 2^33 cells before the product is formed: a height of 65,536 gives
  // 32,768 x 4 = 131,072 columns at most.
  if (width <= 0 || height <= 0 || width > (int64_t{1} << 31) / std::max<int64_t>(height, 1) * 4) return 0;
  try {
    Cells.assign(static_cast<size_t>(width * height), fill);
  } catch (const std::bad_alloc&) {
    Cells.clear();
    return 0;
  }
  Width = width, Height = height;
  return 1;
}

// After success Width and Height describe a grid whose Cells are still empty, so nothing may index
// by them until the reader has appended its values.
int OrvHMesh::Reserve(int64_t width, int64_t height) {
  if (width <= 0 || height <= 0 || width > (int64_t{1} << 31) / std::max<int64_t>(height, 1) * 4) return 0;
  // Swapping with an empty vector gives the old storage back before the new is requested; clear()
  // would keep it, and both blocks would be in memory at once.
  std::vector<int32_t>().swap(Cells);
  try {
    Cells.reserve(static_cast<size_t>(width * height));
  } catch (const std::bad_alloc&) {
    return 0;
  }
  Width = width, Height = height;
  return 1;
}

void OrvHMesh::TrackMinMax(int32_t value, bool* first) {
  // The markers are large negative numbers, so without this test a single no-data cell would
  // become Min.
  if (IsHMeshMarker(value)) return;
  if (*first) {
    Min = Max = value;
    *first = false;
  } else if (value < Min) {
    Min = value;
  } else if (value > Max) {
    Max = value;
  }
}

void OrvHMesh::ComputeMinMax(int flags) {
  if (Cells.empty()) return;
  bool first = true;
  // If every cell is a marker, the flag stays true and the earlier Min and Max remain.
  for (int32_t value : Cells) TrackMinMax(value, &first);
  if ((flags & 1) != 0 || Width <= 0) return;
  // For degrees, the metres of a short span are scaled up to one degree and then to one cell: 9.1
  // m for 0.0001 degree is 91,000 m a degree, so 0.125 degree over 1,125 columns gives about 10.1
  // m.
  if (CoordType == kHMeshDegrees)
    UPP = DegreeSpanMetres(Rect, 0.0001) * 10000 * (Rect.x2 - Rect.x1) / static_cast<double>(Width);
  else
    UPP = (Rect.x2 - Rect.x1) / static_cast<double>(Width);
}

double OrvHMesh::GetCellSize() const {
  if (Width <= 0) return 0;
  if (CoordType == kHMeshDegrees)
    return std::floor(DegreeSpanMetres(Rect, 0.001) * 1000 * (Rect.x2 - Rect.x1) / static_cast<double>(Width) + 0.5);
  return (Rect.x2 - Rect.x1) / static_cast<double>(Width);
}

double OrvHMesh::GetCellSizeXY(double* cellHeight) const {
  // This path answers the stored UPP without looking at the extent, so it can differ from the
  // width worked out below.
  if (cellHeight == nullptr) return UPP;
  double w = Rect.x2 - Rect.x1, h = Rect.y2 - Rect.y1;
  if (CoordType == kHMeshDegrees) {
    CoordInfo info;
    ToCoordInfo(&info);
    double ew = 0, ns = 0;
    info.DegreeSpanToMetres(w, &ew, nullptr);
    info.DegreeSpanToMetres(h, nullptr, &ns);
    w = ew, h = ns;
  }
  *cellHeight = Height > 0 ? h / static_cast<double>(Height) : 0;
  return Width > 0 ? w / static_cast<double>(Width) : 0;
}

void OrvHMesh::ToCoordInfo(CoordInfo* info) const {
  info->SetCoordType(CoordType);
  info->SetDatum(JGD);
  // CoordInfo takes the extent as a centre with sides, while Rect holds two opposite corners.
  QyRotRect extent;
  extent.cx = (Rect.x1 + Rect.x2) / 2, extent.cy = (Rect.y1 + Rect.y2) / 2;
  extent.width = Rect.x2 - Rect.x1, extent.height = Rect.y2 - Rect.y1;
  info->SetExtent(extent);
  CoordBlock& block = info->Block();
  block.RectKei = KEI, block.UtmZone = UtmZone, block.Projection = PROJECTION;
}

void OrvHMesh::SetUppFromExtent() {
  if (Width <= 0) return;
  const double span = (Rect.x2 - Rect.x1) / static_cast<double>(Width);
  if (CoordType != kHMeshDegrees) {
    UPP = span;
    return;
  }
  CoordInfo info;
  ToCoordInfo(&info);
  // Starts as the span in degrees, the value UPP receives if the conversion writes nothing.
  double ew = span;
  info.DegreeSpanToMetres(span, &ew, nullptr);
  UPP = ew;
}

int OrvHMesh::ImportFile(const std::u16string& path) {
  // Cleared before any reader runs, so that a mesh used again does not keep the setting of its
  // previous import.
  SamplesAtCorners = 0;
  std::u16string name;
  const std::u16string ext = LowerExtension(path, &name);
  if (ext == u".tif" || ext == u".tiff") {
    const int result = ReadGeoTiffFloat(path);
    if (result) Title = name, SetUppFromExtent();
    return result;
  }
  std::unique_ptr<CFile> file(QyOpenMemFile(path));
  if (file == nullptr) return 0;
  int result = 0;
  bool native = false;
  if (ext == u".csv") {
    if ((result = ReadCsv(file.get()))) Title = name;
  } else if (ext == u".txt") {
    if ((result = ReadText(file.get()))) Title = name;
  } else if (ext == u".hgf") {
    if ((result = ReadHgf(file.get()))) {
      Title = name;
      // The extent comes from the mesh code that starts the file name: "5339" gives a rectangle of
      // 1 degree by 40 minutes, "533945" one of 7.5 by 5 minutes. With any other name, Rect and
      // CoordType stay as ReadHgf left them.
      const long long code = LeadingInteger(name);
      double lon = 0, lat = 0;
      if (code > 3000 && code < 7000 && QyMeshCodeOrigin(static_cast<int32_t>(code), &lon, &lat)) {
        Rect = QyDRect(lon, lat, lon + 1, lat + 2.0 / 3.0), CoordType = kHMeshDegrees;
      } else if (code > 300000 && code < 700000 && QyMeshCodeOrigin(static_cast<int32_t>(code), &lon, &lat)) {
        Rect = QyDRect(lon, lat, lon + 0.125, lat + 1.0 / 12.0), CoordType = kHMeshDegrees;
      }
    }
  } else if (ext == u".hgt") {
    // Here, as for .dem and .asc, the title is set before reading and so changes even when the
    // import fails; the kinds above set it only on success.
    Title = name;
    if (ParseSrtmName(name, &Rect)) result = ReadSrtm(file.get());
  } else if (ext == u".dem") {
    Title = name;
    if (ReadBilHeader(path, &Rect)) result = ReadBilData(file.get());
  } else if (ext == u".asc") {
    Title = name;
    result = ReadAsciiGrid(file.get());
  } else {
    native = true;
    result = ReadNative(file.get(), 1, nullptr);
  }
  // Runs after the branches because it needs the final Rect, Width and CoordType, including an
  // extent taken from a file name. The native form is left out, so the UPP its reader leaves is
  // kept.
  if (result && !native) SetUppFromExtent();
  return result;
}

int OrvHMesh::ExportFile(const std::u16string& path) {
  std::u16string name;
  const std::u16string ext = LowerExtension(path, &name);
  // 16-bit stored values when they are the heights in metres; any other mesh
  // (millimetres from a GeoTIFF or ASCII grid, heights beyond 16 bits) as
  // 32-bit floats in metres, so that the file holds its heights.
  if (ext == u".tif" || ext == u".tiff") return FitsTiff16() ? WriteTiffFloat(path, 0, 0) : WriteTiffFloat(path, 1, 2);
  // The TIFF writer takes a path and has already returned by now; the other writers share this
  // file.
  std::unique_ptr<QyFile> file(QyCreateOutputFile(path));
  if (file == nullptr) return 0;
  int result = 0;
  // Close stands inside the try so that a file exception raised on closing also turns the answer
  // to 0.
  try {
    if (ext == u".csv" || ext == u".txt") {
      if ((result = WriteCsv(file.get(), 0))) Title = name;
    } else if (ext == u".mem" || ext == u".sem" || ext == u".tem") {
      // The mesh code passed on is read from the file name: "533945.mem" gives 533945, and a name
      // without leading digits gives 0.
      if ((result = WriteGsiText(file.get(), static_cast<int>(LeadingInteger(name))))) Title = name;
    } else {
      result = WriteBlock(file.get(), 0, nullptr);
    }
    file->Close();
  } catch (const CFileException&) {
    result = 0;
  }
  return result;
}
