// The text kinds of the GSI meshes: the 5 m laser point list, and the 5 m
// and 10 m fixed-width lines described by a CSV header file.
#include <algorithm>
#include <cmath>
#include <string>

#include "foundation/qy_split_path.h"
#include "raster/mesh/hmesh_file_text.h"
#include "raster/mesh/orv_gsi_mesh.h"

namespace {

constexpr int32_t kNoValue5m = -1111;
constexpr int32_t kSeaPacked = -999900;  // -9999 m in centimetres
constexpr size_t kFieldWidth = 5;

double Number(const std::u16string& text) {
  std::string narrow;
  // Each character outside ASCII becomes one '?', so the text keeps its length and the number
  // parser sees plain bytes.
  for (char16_t c : text) narrow.push_back(c < 0x80 ? static_cast<char>(c) : '?');
  return hmesh_text::ToDouble(narrow);
}

double Value(const std::vector<std::u16string>& values, size_t index) {
  // A value missing from a short header counts as 0 instead of being read past the end.
  return index < values.size() ? Number(values[index]) : 0;
}

// The data lines of the file, empty ones left out.
std::vector<std::string_view> DataLines(const std::string& bytes) {
  std::vector<std::string_view> lines = hmesh_text::Lines(bytes);
  lines.erase(std::remove_if(lines.begin(), lines.end(), [](std::string_view l) { return l.empty(); }), lines.end());
  return lines;
}

// Packed DDDMMSSss (hundredths of a second) to degrees.
double PackedToDegrees(int64_t v) {
  // For example 139453050 splits into 139 degrees, 45 minutes and 30.50 seconds: 139 + 0.75 +
  // 0.008472 = 139.758472.
  return static_cast<double>(v / 1000000) + static_cast<double>((v % 1000000) / 10000) / 60.0 +
         static_cast<double>(v % 10000) / 100.0 / 3600.0;
}

}  // namespace

// ---- 5 m laser point list ----

OrvGsiMesh5A::OrvGsiMesh5A() {
  UPP = 5.0;
  HeightFactor = 0.01;
  CoordType = kHMeshDegrees;
  JGD = 1;
}

int OrvGsiMesh5A::ImportFile(const std::u16string& path) {
  const int result = OrvGsiMesh::ImportFile(path);
  std::u16string drive, folder, name, ext;
  QySplitPathParts(path, &drive, &folder, &name, &ext);
  // The name comes from the path, set after the base import so that it replaces whatever that
  // left, and also when the import failed.
  MeshName = name;
  Title = name;
  return result;
}

int OrvGsiMesh5A::ParseFile(CFile* file) {
  // The cell size must be set before parsing. Written as a negation, the test refuses NaN as well
  // as zero and negative sizes.
  if (!(CellSeconds > 0)) return 0;
  struct Point {
    int64_t x, y;
    int32_t h;
  };
  std::vector<Point> points;
  const std::string bytes = hmesh_text::ReadAll(file);
  bool first = true;
  for (std::string_view line : hmesh_text::Lines(bytes)) {
    const std::vector<std::string_view> f = hmesh_text::Tokens(line, " ,\r\n", 5);
    if (f.size() < 5) continue;
    // Heights are kept in centimetres, matching the factor of 0.01: 12.34 becomes 1234. The clamp
    // keeps a wild number within 32 bits before the cast.
    const double h = std::clamp(hmesh_text::ToDouble(f[4]) * 100, -2.0e9, 2.0e9);
    Point p{HMeshRound(hmesh_text::ToDouble(f[2]) * 100), HMeshRound(hmesh_text::ToDouble(f[3]) * 100),
            static_cast<int32_t>(HMeshRound(h))};
    // Values of -9999 m and below are markers, not heights, and would spoil the minimum.
    if (p.h > kSeaPacked) TrackMinMax(p.h, &first);
    points.push_back(p);
  }
  if (points.empty()) return 0;
  int64_t minX = points[0].x, maxX = minX, minY = points[0].y, maxY = minY;
  for (const Point& p : points) {
    minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
    minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
  }
  // At least two different positions are needed along both axes; a single row or column of points
  // is refused.
  if (!(maxX > minX) || !(maxY > minY)) return 0;
  // The points are cell centres, so the rectangle reaches half a cell past the outermost ones.
  // With cells of 0.2 seconds and centres spanning 2 seconds, that gives 2.2 / 0.2 = 11 columns.
  const double half = CellSeconds / 2 / 3600;
  Rect = QyDRect(PackedToDegrees(minX) - half, PackedToDegrees(minY) - half, PackedToDegrees(maxX) + half,
                 PackedToDegrees(maxY) + half);
  const int64_t width = HMeshRound((Rect.x2 - Rect.x1) * 3600 / CellSeconds);
  const int64_t height = HMeshRound((Rect.y2 - Rect.y1) * 3600 / CellSeconds);
  if (!AllocateGrid(width, height)) return 0;
  // A centre lies at half a cell, and taking off a tenth moves it to 0.4, which truncates to the
  // right index even with rounding noise: the third column is 2.5 - 0.1 = 2.4, so 2.
  const double tenth = CellSeconds / 10 / 3600;
  // From the last point to the first, so that the first point of a cell wins.
  for (auto p = points.rbegin(); p != points.rend(); ++p) {
    const double column = std::trunc((PackedToDegrees(p->x) - Rect.x1 - tenth) / CellSeconds * 3600);
    const double row = std::trunc((PackedToDegrees(p->y) - Rect.y1 - tenth) / CellSeconds * 3600);
    if (column < 0 || row < 0 || column >= static_cast<double>(Width) || row >= static_cast<double>(Height)) continue;
    const size_t index = static_cast<size_t>(row) * static_cast<size_t>(Width) + static_cast<size_t>(column);
    Cells[index] = p->h == kSeaPacked ? kHMeshSea : p->h;
  }
  return 1;
}

// ---- 5 m mesh ----

OrvGsiMesh5::OrvGsiMesh5() {
  HeightFactor = 0.1;
  CoordType = kHMeshPlane;
  JGD = 1;
  Allocate(400, 300, kHMeshNoData);
}

int OrvGsiMesh5::ImportFile(const std::u16string& path) {
  const int result = OrvGsiMesh::ImportFile(path);
  Title = MeshName;
  return result;
}

int OrvGsiMesh5::ParseFile(CFile* file) {
  const std::u16string header = FindHeader({u"", u"../Header/"});
  if (header.empty()) return 0;
  std::vector<std::u16string> values;
  const int form = ReadHeaderList(header, &values);
  // The highest index read without fail is 21, hence 22 values; the row flags from 23 on may be
  // absent.
  if (form == 0 || values.size() < 22) return 0;
  const double width = Value(values, 3), height = Value(values, 4);
  const double cellX = Value(values, 5), cellY = Value(values, 6);
  // UPP holds one size for both axes, so only square cells are taken.
  if (cellX != cellY || !(cellX > 0) || cellX > 1000) return 0;
  if (!(width >= 1 && height >= 1 && width < 1e6 && height < 1e6)) return 0;
  MeshName = values[15];
  UPP = cellX;
  KEI = static_cast<int32_t>(Value(values, 17));
  Rect = QyDRect(Value(values, 19) / 100, Value(values, 18) / 100, Value(values, 21) / 100, Value(values, 20) / 100);
  if (!AllocateGrid(static_cast<int64_t>(width), static_cast<int64_t>(height))) return 0;
  const std::string bytes = hmesh_text::ReadAll(file);
  bool first = true;
  // Rows under a form-2 header, from the north, with the header's row flags.
  int64_t lineNumber = 0;
  for (std::string_view line : DataLines(bytes)) {
    int64_t row = 0;
    size_t start = 0;
    if (form == 1) {
      int32_t r = 0;
      // A form-1 line names its row itself, in four characters from offset 6, so the lines may
      // come in any order. Row 1 is the northern one: of 300 rows, 1 goes to 299 and 300 to 0.
      if (!gsi_mesh::FieldValue(line, 6, 4, &r)) continue;
      row = Height - r;
      start = 10;
    } else {
      // The line is counted before its flag is tested, as an unflagged row still takes up a line
      // here, unlike in the 10 m files.
      const int64_t k = lineNumber++;
      const size_t flag = 23 + static_cast<size_t>(k);
      if (flag < values.size() && Number(values[flag]) <= 0) continue;
      row = Height - 1 - k;
    }
    if (row < 0 || row >= Height) continue;
    for (int64_t c = 0; c < Width; ++c) {
      const size_t index = static_cast<size_t>(row * Width + c);
      int32_t v = 0;
      if (!gsi_mesh::FieldValue(line, start + kFieldWidth * static_cast<size_t>(c), kFieldWidth, &v) ||
          v == kNoValue5m) {
        Cells[index] = kHMeshNoData;
        continue;
      }
      StoreHeight(index, v, &first);
    }
  }
  return 1;
}

// ---- 10 m mesh ----

OrvGsiMesh10::OrvGsiMesh10() {
  UPP = 10.0;
  HeightFactor = 0.1;
  CoordType = kHMeshDegrees;
  JGD = 0;
}

int OrvGsiMesh10::ImportFile(const std::u16string& path) {
  const int result = OrvGsiMesh::ImportFile(path);
  Title = MeshName;
  return result;
}

int OrvGsiMesh10::ParseFile(CFile* file) {
  const std::u16string header = FindHeader({u"", u"../HEADER/", u"../旧ヘッダ/"});
  if (header.empty()) return 0;
  std::vector<std::u16string> values;
  if (ReadHeaderList(header, &values) == 0 || values.size() < 20) return 0;
  const double width = Value(values, 5), height = Value(values, 6);
  if (!(width >= 10 && height >= 10 && width < 1e6 && height < 1e6)) return 0;
  // Three neighbouring values are degrees, minutes and seconds: 36, 30, 0 gives 36.5.
  auto angle = [&](size_t i) { return Value(values, i) + Value(values, i + 1) / 60 + Value(values, i + 2) / 3600; };
  MeshName = values[19];
  // The header gives latitude before longitude, so the south-west corner is read from 10 and 7,
  // the north-east one from 16 and 13.
  Rect = QyDRect(angle(10), angle(7), angle(16), angle(13));
  if (!AllocateGrid(static_cast<int64_t>(width), static_cast<int64_t>(height))) return 0;
  const std::string bytes = hmesh_text::ReadAll(file);
  const std::vector<std::string_view> lines = DataLines(bytes);
  size_t next = 0;
  bool first = true;
  for (int64_t k = 0; k < Height; ++k) {
    // A header with fewer flags than rows: the rows past them have a line.
    const size_t flag = 28 + static_cast<size_t>(k);
    // A row flagged 0 has no line in the file, so `next` must not advance, or all rows after it
    // would shift.
    if (flag < values.size() && Number(values[flag]) == 0) continue;
    // When the lines run out early, the rows left keep what AllocateGrid gave them and the file
    // still counts as read.
    if (next >= lines.size()) break;
    const std::string_view line = lines[next++];
    const int64_t row = Height - 1 - k;
    for (int64_t c = 0; c < Width; ++c) {
      int32_t v = 0;
      // A line shorter than the grid leaves its last cells without data.
      if (!gsi_mesh::FieldValue(line, 10 + kFieldWidth * static_cast<size_t>(c), kFieldWidth, &v)) continue;
      StoreHeight(static_cast<size_t>(row * Width + c), v, &first);
    }
  }
  return 1;
}
