// Text exports of a mesh, top row first: the GSI-style fixed-column records
// of a numerical elevation mesh and comma-separated rows of stored values.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "crs/grid_square_codes.h"
#include "foundation/qy_codepage.h"
#include "platform/plat_file.h"
#include "raster/mesh/orv_hmesh.h"

namespace {

// Turns a mesh into text for other programs, walking the rows from the top one, Height - 1, down
// to row 0. The fixed-column form builds a blank-filled header, flags in it the rows that hold a
// height, and then writes one record for each flagged row. The comma-separated form writes every
// row and can scale the values or leave them as stored. Neither changes the mesh, and both return
// 0 before writing anything if it has no cells.
constexpr size_t kGsiRecord = 1011;
constexpr int kGsiFirstRowFlag = 225;
// The header has room for this many row flags before the corner fields of
// column 744 begin, and a data record for this many columns in 8,192 bytes.
constexpr int64_t kGsiMaxRows = 519;
// The limits follow from the layout: 225 + 519 = 744, and 11 + 5 x 1,636 = 8,191 bytes.
constexpr int64_t kGsiMaxColumns = 1636;

// Cuts text that is too long and writes no terminating zero; after shorter text the field keeps
// the blanks it was filled with.
void CopyTextField(char* field, const std::string& text, size_t width) {
  std::memcpy(field, text.data(), std::min(text.size(), width));
}

}  // namespace

// Degrees become degrees, minutes and seconds run together: 139.75 gives "1394500", or "1394500.0"
// with a decimal.
std::string FormatGsiDms(double value, int decimals) {
  const char* sign = value < 0 ? "-" : "";
  const double v = std::fabs(value);
  const auto d = static_cast<int>(v + 1e-12);
  int m = static_cast<int>((v - d) * 60 + 1e-12);
  double s = ((v - d) * 60 - m) * 60;
  // The small amount added before truncating can lift the minutes just past their true value.
  // 139.7 leaves 41.9999999999993 minutes, taken as 42, so the seconds come out slightly negative.
  if (s < 0) s = 0;
  if (s >= 59.9) ++m, s = 0;
  char text[40];
  if (decimals == 0) {
    std::snprintf(text, sizeof text, "%s%03d%02d%02d", sign, d, m, static_cast<int>(HMeshRound(s + 1e-12)));
  } else {
    const auto t = static_cast<int>(HMeshRound((s + 1e-12) * 10));
    std::snprintf(text, sizeof text, "%s%03d%02d%02d.%d", sign, d, m, t / 10, t % 10);
  }
  return text;
}

int OrvHMesh::WriteGsiText(CFile* file, int meshCode) const {
  if (meshCode < 300000 || meshCode > 700000) {
    // A code outside the accepted range is replaced by one worked out from the lower-left corner.
    // The corner is first snapped to the grid of 1/8 degree by 1/12 degree, then moved 1e-9
    // inwards, so that rounding noise on an edge cannot select the neighbouring square.
    const double lon = std::round(Rect.x1 / 0.125) * 0.125, lat = std::round(Rect.y1 * 12) / 12;
    meshCode = QyMeshCode2FromLonLat(lon + 1e-9, lat + 1e-9);
  }
  if (Width <= 0 || Height <= 0 || Cells.empty()) return 0;
  // The fixed records hold at most this many rows and columns; a larger grid
  // would run its row flags into the corner fields or overrun a record.
  if (Height > kGsiMaxRows || Width > kGsiMaxColumns) return 0;
  std::vector<char> header(kGsiRecord, ' ');
  char text[64];
  std::snprintf(text, sizeof text, "%06d25000", meshCode);
  CopyTextField(&header[0], text, 11);
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  std::snprintf(text, sizeof text, "%04d", local.tm_year + 1900);
  CopyTextField(&header[19], text, 4);
  std::snprintf(text, sizeof text, "%04d%04d", static_cast<int>(Width), static_cast<int>(Height));
  CopyTextField(&header[23], text, 8);
  const bool degrees = CoordType == kHMeshDegrees;
  auto corner7 = [&](double v) {
    if (degrees) return FormatGsiDms(v, 0);
    std::snprintf(text, sizeof text, "%7f", v);
    return std::string(text);
  };
  auto corner8 = [&](double v) {
    if (degrees) return FormatGsiDms(v, 1);
    std::snprintf(text, sizeof text, "%8.1f", v);
    return std::string(text);
  };
  CopyTextField(&header[29], corner7(Rect.y1), 7);
  CopyTextField(&header[36], corner7(Rect.x1), 7);
  CopyTextField(&header[43], corner7(Rect.y2), 7);
  CopyTextField(&header[50], corner7(Rect.x2), 7);
  header[57] = '1';
  char name[64] = {};
  const int nameBytes = QyWideToAnsi(Title.c_str(), static_cast<int>(Title.size()), name, sizeof name - 1);
  // At most 20 bytes of the converted title are used, and a negative result from the conversion
  // leaves the field blank.
  CopyTextField(&header[58], std::string(name, static_cast<size_t>(std::max(nameBytes, 0))), 20);
  header[78] = '1';
  header[99] = '0';
  header[120] = '0';
  header[141] = '0';
  std::snprintf(text, sizeof text, "%03d", static_cast<int>(Height));
  CopyTextField(&header[142], text, 3);
  // Decides both the header's flag and whether a record is written, so the two must keep using the
  // same test. A row of nothing but markers counts as empty.
  auto rowHasHeight = [&](int64_t meshRow) {
    const int32_t* cells = Cells.data() + meshRow * Width;
    for (int64_t c = 0; c < Width; ++c)
      if (!IsHMeshMarker(cells[c])) return true;
    return false;
  };
  for (int64_t i = 0; i < Height; ++i) header[kGsiFirstRowFlag + i] = rowHasHeight(Height - 1 - i) ? '1' : '0';
  if (JGD == 1) {
    header[744] = '1';
    CopyTextField(&header[765], corner8(Rect.y1), 8);
    CopyTextField(&header[773], corner8(Rect.x1), 8);
    CopyTextField(&header[790], corner8(Rect.y1), 8);
    CopyTextField(&header[798], corner8(Rect.x2), 8);
    CopyTextField(&header[807], corner8(Rect.y2), 8);
    CopyTextField(&header[815], corner8(Rect.x1), 8);
    CopyTextField(&header[824], corner8(Rect.y2), 8);
    CopyTextField(&header[832], corner8(Rect.x2), 8);
  }
  header[1009] = '\r', header[1010] = '\n';
  file->Write(header.data(), static_cast<unsigned>(header.size()));
  // Nine characters of mesh code and row number, five for each column, and the two of the line
  // end.
  std::vector<char> record(static_cast<size_t>(11 + 5 * Width));
  for (int64_t i = 0; i < Height; ++i) {
    const int64_t meshRow = Height - 1 - i;
    if (!rowHasHeight(meshRow)) continue;
    std::fill(record.begin(), record.end(), ' ');
    // The number counts rows from the top, including those left out: if the second row is empty,
    // the records are numbered 1, 3, 4 and so on.
    std::snprintf(text, sizeof text, "%06d%03d", meshCode, static_cast<int>(i + 1));
    CopyTextField(record.data(), text, 9);
    const int32_t* cells = Cells.data() + meshRow * Width;
    for (int64_t k = 0; k < Width; ++k) {
      // Heights are written in tenths: a cell of 123456 with a factor of 0.001 is 123.456, written
      // as "01235". Sea and no data both become the sea code here, unlike in WriteCsv.
      const long long v = IsHMeshMarker(cells[k]) ? kHMeshTextSea : HMeshRound(cells[k] * HeightFactor * 10);
      std::snprintf(text, sizeof text, "%05lld", v);
      CopyTextField(&record[static_cast<size_t>(9 + 5 * k)], text, 5);
    }
    record[record.size() - 2] = '\r', record[record.size() - 1] = '\n';
    file->Write(record.data(), static_cast<unsigned>(record.size()));
  }
  return 1;
}

int OrvHMesh::WriteCsv(CFile* file, int mode) const {
  if (Width <= 0 || Height <= 0 || Cells.empty()) return 0;
  int decimals = 0;
  // Modes 1 to 3 write scaled heights with as many decimals as the factor has: 0.001 gives 3. The
  // 1e-9 keeps a logarithm that falls just short of a whole number from losing a digit, and a
  // factor of zero or less never reaches the division.
  if (mode >= 1 && mode <= 3 && HeightFactor > 0)
    decimals = std::clamp(static_cast<int>(std::log10(1 / HeightFactor) + 1e-9), 0, 10);
  std::string line;
  char text[64];
  for (int64_t i = 0; i < Height; ++i) {
    line.clear();
    const int32_t* cells = Cells.data() + (Height - 1 - i) * Width;
    for (int64_t k = 0; k < Width; ++k) {
      const int32_t v = cells[k];
      if (k > 0) line.push_back(',');
      // Markers are caught before scaling, since multiplying them by the factor would make them
      // look like heights. In other modes the stored integer is written, so 12345 stays "12345"
      // instead of becoming "12.345".
      if (v == kHMeshNoData || v == kHMeshSea || mode < 1 || mode > 3)
        std::snprintf(text, sizeof text, "%d", v == kHMeshNoData ? kHMeshTextNoData : v == kHMeshSea ? kHMeshTextSea : v);
      else
        std::snprintf(text, sizeof text, "%0.*f", decimals, v * HeightFactor);
      line += text;
    }
    line += "\r\n";
    file->Write(line.data(), static_cast<unsigned>(line.size()));
  }
  return 1;
}
