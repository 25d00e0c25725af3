// The fixed-record kinds of the GSI meshes (50 m, 250 m and 1 km): a header
// record with the grid-square code, the name and one flag per row, then one
// record per flagged row, rows from the north.
#include <algorithm>
#include <string>

#include "crs/grid_square_codes.h"
#include "foundation/qy_codepage.h"
#include "raster/mesh/hmesh_file_text.h"
#include "raster/mesh/orv_gsi_mesh.h"

namespace {

constexpr size_t kHeaderBytes = 1011;
constexpr size_t kNameAt = 58, kNameBytes = 20;
constexpr size_t kFlagsAt = 225;
constexpr size_t kRecordLead = 9, kFieldWidth = 5;

}  // namespace

// The grid is square: `columns` serves as the row count too.
OrvGsiMeshRecords::OrvGsiMeshRecords(int columns, double upp, int codeDigits) : codeDigits_(codeDigits) {
  UPP = upp;
  Allocate(columns, columns, kHMeshNoData);
}

OrvGsiMesh50::OrvGsiMesh50() : OrvGsiMeshRecords(200, 50.0, 6) { JGD = 0; }
OrvGsiMesh250::OrvGsiMesh250() : OrvGsiMeshRecords(320, 250.0, 4) {}
OrvGsiMesh1000::OrvGsiMesh1000() : OrvGsiMeshRecords(80, 1000.0, 4) {}

int OrvGsiMeshRecords::ParseFile(CFile* file) {
  const std::string bytes = hmesh_text::ReadAll(file);
  if (bytes.size() < kHeaderBytes || Cells.empty()) return 0;
  size_t at = kHeaderBytes;
  // The header's line feed may be its byte 1009 or 1010, counted from 0, so the first row record
  // starts at 1010 or 1011.
  if (bytes[kHeaderBytes - 2] == '\n') at = kHeaderBytes - 1;
  else if (bytes[kHeaderBytes - 1] != '\n') return 0;
  int32_t code = 0;
  for (int i = 0; i < codeDigits_; ++i) {
    if (bytes[static_cast<size_t>(i)] < '0' || bytes[static_cast<size_t>(i)] > '9') return 0;
    code = code * 10 + (bytes[static_cast<size_t>(i)] - '0');
  }
  MeshCode = code;
  const bool sixDigits = codeDigits_ == 6;
  // Six-digit codes must lie in 300000 to 699999, four-digit ones in 3000 to 6999.
  if (sixDigits ? !(code > 299999 && code < 700000) : !(code > 2999 && code < 7000)) return 0;
  if (!QyMeshCodeRect(code, &Rect)) return 0;
  if (sixDigits) JGD = 0;
  std::string name = bytes.substr(kNameAt, kNameBytes);
  while (!name.empty() && name.back() == ' ') name.pop_back();
  MeshName.clear();
  QyAnsiToCStringN(name.c_str(), static_cast<int>(name.size()), MeshName);
  // The lead, the fields and two bytes of line end: 9 + 5 * 200 + 2 = 1011 for 200 columns.
  const size_t record = kRecordLead + kFieldWidth * static_cast<size_t>(Width) + 2;
  bool first = true;
  for (int64_t k = 0; k < Height; ++k) {
    // Row 0 of the cells is the southern one, so the first flag belongs to the last row.
    const size_t row = static_cast<size_t>((Height - 1 - k) * Width);
    std::fill(Cells.begin() + static_cast<std::ptrdiff_t>(row), Cells.begin() + static_cast<std::ptrdiff_t>(row + static_cast<size_t>(Width)),
              kHMeshNoData);
    // A row without a flag has no record, so `at` must stay where it is. The size check at the top
    // covers the flags: 225 + 320 rows ends at 545, within the header.
    if (bytes[kFlagsAt + static_cast<size_t>(k)] != '1') continue;
    if (at + record > bytes.size() || bytes[at + record - 1] != '\n') return 0;
    const std::string_view line(bytes.data() + at, record - 2);
    for (int64_t c = 0; c < Width; ++c) {
      int32_t v = 0;
      // A field that does not read as a number leaves the cell at the no-data value filled in
      // above.
      if (gsi_mesh::FieldValue(line, kRecordLead + kFieldWidth * static_cast<size_t>(c), kFieldWidth, &v))
        StoreHeight(row + static_cast<size_t>(c), v, &first);
    }
    at += record;
  }
  return 1;
}
