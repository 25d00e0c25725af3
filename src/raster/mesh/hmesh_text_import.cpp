// Text grids of heights: ESRI ASCII grids, ".hgf" integer grids, CSV grids
// (one line per row) and point lists gridded by the reader. The first line
// of a grid is its northern row.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "attrdb/orv_db.h"
#include "raster/mesh/hmesh_file_text.h"
#include "raster/mesh/orv_hmesh.h"
#include "foundation/qy_text_search.h"

using hmesh_text::Lines;
using hmesh_text::ToDouble;
using hmesh_text::ToInteger;
using hmesh_text::Tokens;

namespace {

constexpr int kMinGridSide = 4;
constexpr int kHgfMaxTokens = 4096;
constexpr int kTextMaxTokens = 5;
constexpr int kCsvNoDataAlt = -1111;

// A height in millimetres as a cell holds it: one beyond the cells' range
// (or not a number) is no data rather than a wrapped-round height.
bool FitsCell(double millimetres) { return millimetres > INT32_MIN && millimetres <= INT32_MAX; }
int32_t MillimetreCell(double millimetres) {
  const double rounded = static_cast<double>(HMeshRound(millimetres));
  return FitsCell(millimetres) && FitsCell(rounded) ? static_cast<int32_t>(rounded) : kHMeshNoData;
}

// A point list is gridded at the smallest step between its points, so a few
// points far apart with two of them close together would ask for a vast
// grid. A point plausibly stands for a square of up to 100 x 100 cells (a
// 100 m survey grid on the 1 m cells the list starts from); a small list
// may always have 4,194,304 cells (16 MB) and no list more than 268,435,456
// (1 GB of heights and as much again of counts while it is gridded).
constexpr double kPointListCellsPerPoint = 100.0 * 100.0;
constexpr double kPointListCellsFloor = 4194304.0;
constexpr double kPointListCellsMost = 268435456.0;

// Whether a point list of this many points may be gridded into columns x
// rows cells (both as computed, before any truncation): the figures stay in
// doubles, so a step of 1e-300 or a box of 1e300 cannot overflow.
bool PointGridPlausible(double columns, double rows, size_t points) {
  const double bound =
      std::min(kPointListCellsMost, std::max(kPointListCellsFloor, static_cast<double>(points) * kPointListCellsPerPoint));
  if (!std::isfinite(columns) || !std::isfinite(rows) || columns > bound || rows > bound) return false;
  return std::trunc(columns) * std::trunc(rows) <= bound;
}

// The bytes of the text from the start of the line at `first` to its end
// (0 when there is no such line).
uint64_t BytesFrom(const std::string& text, const std::vector<std::string_view>& lines, size_t first) {
  if (first >= lines.size()) return 0;
  return static_cast<uint64_t>(text.size()) - static_cast<uint64_t>(lines[first].data() - text.data());
}

}  // namespace

int OrvHMesh::ReadAsciiGrid(CFile* file) {
  const std::string text = hmesh_text::ReadAll(file);
  const std::vector<std::string_view> lines = Lines(text);
  int64_t width = 0, height = 0;
  double x1 = 0, y1 = 0, cellSize = 0, noData = -9999.9;
  size_t headerLines = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    ++headerLines;
    const auto key = Tokens(lines[i], " \t,", 1);
    const auto rest = key.empty() ? std::vector<std::string_view>{}
                                  : Tokens(lines[i].substr(key[0].data() - lines[i].data() + key[0].size()), " ", 1);
    if (key.empty() || rest.empty()) break;
    const std::string_view value = rest[0];
    if (QyEqualsAsciiNoCase(key[0], "ncols")) width = ToInteger(value);
    else if (QyEqualsAsciiNoCase(key[0], "nrows")) height = ToInteger(value);
    else if (QyEqualsAsciiNoCase(key[0], "xllcorner")) x1 = ToDouble(value);
    else if (QyEqualsAsciiNoCase(key[0], "yllcorner")) y1 = ToDouble(value);
    else if (QyEqualsAsciiNoCase(key[0], "cellsize")) cellSize = ToDouble(value);
    else if (QyEqualsAsciiNoCase(key[0], "NODATA_value")) {
      noData = ToDouble(value);
      break;
    } else {
      --headerLines;
      break;
    }
  }
  if (height < kMinGridSide || width < kMinGridSide) return 0;
  // Every cell's value stands in the lines after the header.
  if (!HMeshDeclaredGridFits("ReadAsciiGrid", width, height, HMeshTextValuesHeld(BytesFrom(text, lines, headerLines))))
    return 0;
  JGD = 1, CoordType = kHMeshPlane;
  Rect = QyDRect(x1, y1, x1 + static_cast<double>(width) * cellSize, y1 + static_cast<double>(height) * cellSize);
  HeightFactor = 0.001;
  if (!Allocate(width, height, 0)) return 0;
  bool first = true;
  for (int64_t j = 0; j < height && headerLines + j < lines.size(); ++j) {
    const auto tokens = Tokens(lines[headerLines + j], " \t,", static_cast<size_t>(width));
    int32_t* row = Cells.data() + (height - 1 - j) * width;
    for (size_t k = 0; k < tokens.size(); ++k) {
      const double v = ToDouble(tokens[k]);
      row[k] = std::fabs(v - noData) < 1 ? kHMeshNoData : MillimetreCell(v / 0.001);
      TrackMinMax(row[k], &first);
    }
  }
  return 1;
}

int OrvHMesh::ReadHgf(CFile* file) {
  const std::string text = hmesh_text::ReadAll(file);
  const std::vector<std::string_view> lines = Lines(text);
  int64_t width = 0, height = 0;
  size_t dataStart = lines.size();
  for (size_t i = 0; i < lines.size(); ++i) {
    const auto tokens = Tokens(lines[i], " ", kHgfMaxTokens);
    if (tokens.size() < 2) continue;
    if (tokens[0][0] != '%') {
      dataStart = i;
      break;
    }
    const std::string_view key = tokens[0].substr(1);
    if (QyEqualsAsciiNoCase(key, "ROWS")) height = ToInteger(tokens[1]);
    else if (QyEqualsAsciiNoCase(key, "COLS")) width = ToInteger(tokens[1]);
  }
  if (height < kMinGridSide || width < kMinGridSide) return 0;
  if (!HMeshDeclaredGridFits("ReadHgf", width, height, HMeshTextValuesHeld(BytesFrom(text, lines, dataStart))))
    return 0;
  if (!Allocate(width, height, 0)) return 0;
  bool first = true;
  const int64_t total = width * height;
  int64_t k = 0;
  for (size_t i = dataStart; i < lines.size() && k < total; ++i) {
    // Values beyond Width x Height have no cell and are left out.
    for (std::string_view token : Tokens(lines[i], " ", kHgfMaxTokens)) {
      if (k >= total) break;
      const long long v = ToInteger(token);
      int32_t& cell = Cells[static_cast<size_t>((height - 1 - k / width) * width + k % width)];
      cell = v == kHMeshTextNoData ? kHMeshNoData : v == kHMeshTextSea ? kHMeshSea : MillimetreCell(static_cast<double>(v) * 1000);
      TrackMinMax(cell, &first);
      ++k;
    }
  }
  // The integers are metres: stored as millimetres.
  HeightFactor = 0.001;
  return 1;
}

namespace {

// CSV fields: separated by commas, leading blanks and tabs skipped, double
// quotes around a field allowed ("" for a quote inside one).
std::vector<std::string> CsvFields(std::string_view line) {
  std::vector<std::string> fields;
  size_t i = 0;
  for (;;) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    std::string field;
    if (i < line.size() && line[i] == '"') {
      ++i;
      while (i < line.size()) {
        if (line[i] == '"') {
          if (i + 1 < line.size() && line[i + 1] == '"') field.push_back('"'), i += 2;
          else {
            ++i;
            break;
          }
        } else {
          field.push_back(line[i++]);
        }
      }
      while (i < line.size() && line[i] != ',') ++i;
    } else {
      while (i < line.size() && line[i] != ',') field.push_back(line[i++]);
    }
    fields.push_back(std::move(field));
    if (i >= line.size()) break;
    ++i;  // the comma
  }
  return fields;
}

}  // namespace

int OrvHMesh::ReadCsv(CFile* file) {
  const std::string text = hmesh_text::ReadAll(file);
  const std::vector<std::string_view> lines = Lines(text);
  int64_t width = 0;
  for (std::string_view line : lines) width = std::max<int64_t>(width, static_cast<int64_t>(CsvFields(line).size()));
  const auto height = static_cast<int64_t>(lines.size());
  if (height < kMinGridSide || width < kMinGridSide) return 0;
  // The widest line sets the width: a cell takes at least its comma or its
  // line end, so a grid wider and taller than the text is refused.
  if (!HMeshDeclaredGridFits("ReadCsv", width, height, static_cast<uint64_t>(text.size()) + 1)) return 0;
  if (!Allocate(width, height, 0)) return 0;
  bool first = true;
  for (int64_t i = 0; i < height; ++i) {
    const std::vector<std::string> fields = CsvFields(lines[static_cast<size_t>(i)]);
    int32_t* row = Cells.data() + (height - 1 - i) * width;
    for (size_t k = 0; k < fields.size(); ++k) {
      const long long v = ToInteger(fields[k]);
      if (v == kHMeshTextNoData || v == kCsvNoDataAlt) row[k] = kHMeshNoData;
      else if (v == kHMeshTextSea) row[k] = kHMeshSea;
      else row[k] = MillimetreCell(ToDouble(fields[k]) * 1000);
      TrackMinMax(row[k], &first);
    }
  }
  HeightFactor = 0.001;
  return 1;
}

int OrvHMesh::ReadText(CFile* file) {
  const std::string text = hmesh_text::ReadAll(file);
  const std::vector<std::string_view> lines = Lines(text);
  if (lines.empty()) return 0;
  const auto head = Tokens(lines[0], ", \t", kTextMaxTokens);
  if (head.size() < 3) return 0;
  const bool withId = head.size() >= 4;
  const bool withAttribute = head.size() >= 5;
  struct Point {
    double x, y, z;
    long long attribute;
    bool hasAttribute;
  };
  std::vector<Point> points;
  double cell = 1.0;
  double xmin = 0, ymin = 0, xmax = 0, ymax = 0;
  for (std::string_view line : lines) {
    const auto t = Tokens(line, ", \t", kTextMaxTokens);
    if (t.size() < 3 || (withId && t.size() < 4)) continue;
    const size_t o = withId ? 1 : 0;
    Point p{ToDouble(t[o]), ToDouble(t[o + 1]), ToDouble(t[o + 2]), 0, false};
    if (withAttribute && t.size() >= 5) p.attribute = ToInteger(t[4]), p.hasAttribute = true;
    if (points.empty()) {
      xmin = xmax = p.x, ymin = ymax = p.y;
    } else {
      xmin = std::min(xmin, p.x), xmax = std::max(xmax, p.x);
      ymin = std::min(ymin, p.y), ymax = std::max(ymax, p.y);
      const double d = p.x - points.back().x;
      if (d > 0 && d < cell) cell = d;
    }
    points.push_back(p);
  }
  if (points.size() < 4 || !(xmax > xmin) || !(ymax > ymin)) return 0;
  const QyDRect rect(xmin - cell / 2, ymin - cell / 2, xmax + cell / 2, ymax + cell / 2);
  if (!PointGridPlausible((rect.x2 - rect.x1) / cell, (rect.y2 - rect.y1) / cell, points.size())) return 0;
  const auto width = static_cast<int64_t>((rect.x2 - rect.x1) / cell);
  const auto height = static_cast<int64_t>((rect.y2 - rect.y1) / cell);
  if (width <= 0 || height <= 0) return 0;
  if (!Allocate(width, height, kHMeshNoData)) return 0;
  std::vector<int32_t> counts(Cells.size(), 0);
  if (withAttribute) {
    delete AttrDb;
    AttrDb = new OrvDb();
    AttrDb->EnsureField(u"属性", 1, 0, 1);
    AttrDb->SetRecordCount(static_cast<int32_t>(std::min<int64_t>(width * height, INT32_MAX)));
  }
  for (const Point& p : points) {
    const auto column = static_cast<int64_t>((p.x - rect.x1) / cell);
    const auto row = static_cast<int64_t>((p.y - rect.y1) / cell);
    if (column < 0 || column >= width || row < 0 || row >= height) continue;
    const size_t at = static_cast<size_t>(row * width + column);
    const double millimetres = std::trunc(p.z * 1000);
    const bool fits = FitsCell(millimetres);
    const bool special = p.z == kHMeshTextSea || p.z == kCsvNoDataAlt || !fits;
    int32_t& value = Cells[at];
    if (counts[at] == 0) {
      value = !fits ? kHMeshNoData : special ? static_cast<int32_t>(p.z) : static_cast<int32_t>(millimetres);
    } else if (special) {
      continue;
    } else if (value == kHMeshTextSea || value == kCsvNoDataAlt || value == kHMeshNoData) {
      value = static_cast<int32_t>(millimetres);
      counts[at] = 1;
    } else {
      value = static_cast<int32_t>(std::trunc((static_cast<double>(value) * counts[at] + p.z * 1000) / (counts[at] + 1)));
    }
    ++counts[at];
    if (AttrDb != nullptr && p.hasAttribute)
      AttrDb->SetCellInt(0, static_cast<int32_t>(at + 1), static_cast<int32_t>(p.attribute));
  }
  UPP = cell, HeightFactor = 0.001, CoordType = kHMeshPlane, Rect = rect;
  ComputeMinMax(0);
  return 1;
}
