/*
 * Common base for readers of fixed-width mesh files: it opens the file, finds and splits a CSV
 * header beside it and stores heights in the grid. ImportFile drives the import and leaves the
 * format to ParseFile, which here reads nothing and returns 0. The path is stored before parsing
 * because FindHeader builds its candidates from it.
 */
#include "raster/mesh/orv_gsi_mesh.h"

#include <memory>

#include "foundation/qy_char16.h"
#include "foundation/qy_file.h"
#include "foundation/qy_open_mem_file.h"
#include "foundation/qy_split_path.h"
#include "foundation/qy_tokenize.h"
#include "platform/plat_file.h"
#include "raster/mesh/hmesh_file_text.h"

namespace gsi_mesh {

// Reads one number from a fixed column range, cut short where the line ends. Leading blanks are
// skipped and reading stops at the first non-digit: "  -12 " gives -12. Without a digit it returns
// false and leaves *out alone.
bool FieldValue(std::string_view line, size_t start, size_t width, int32_t* out) {
  if (start >= line.size()) return false;
  std::string_view field = line.substr(start, width);
  while (!field.empty() && (field.front() == ' ' || field.front() == '\t')) field.remove_prefix(1);
  size_t i = 0;
  bool negative = false;
  if (i < field.size() && (field[i] == '-' || field[i] == '+')) negative = field[i++] == '-';
  if (i >= field.size() || field[i] < '0' || field[i] > '9') return false;
  int32_t value = 0;
  for (; i < field.size() && field[i] >= '0' && field[i] <= '9'; ++i) value = value * 10 + (field[i] - '0');
  *out = negative ? -value : value;
  return true;
}

}  // namespace gsi_mesh

OrvGsiMesh::OrvGsiMesh() { HeightFactor = 0.1; }

int OrvGsiMesh::ParseFile(CFile*) { return 0; }

int OrvGsiMesh::ImportFile(const std::u16string& path) {
  std::unique_ptr<CFile> file(QyOpenMemFile(path));
  if (file == nullptr) return 0;
  sourcePath_ = path;
  int result = 0;
  try {
    result = ParseFile(file.get());
  } catch (const CFileException&) {
    result = 0;
  }
  file.reset();
  // Built after parsing, so that it uses the code and name ParseFile may have set.
  Title = qy_text::FromAscii(std::to_string(MeshCode)) + u" " + MeshName;
  return result;
}

std::u16string OrvGsiMesh::FindHeader(const std::vector<std::u16string>& folders) const {
  std::u16string drive, folder, name, ext;
  QySplitPathParts(sourcePath_, &drive, &folder, &name, &ext);
  for (const std::u16string& under : folders) {
    const std::u16string candidate = drive + folder + under + name + u".csv";
    std::unique_ptr<QyFile> probe(QyOpenLocalMemFile(candidate));
    if (probe != nullptr) return candidate;
  }
  return std::u16string();
}

int OrvGsiMesh::AllocateGrid(int64_t width, int64_t height) {
  // Dividing the limit avoids a product of width and height that could overflow.
  if (width <= 0 || height <= 0 || width > kMaxCells / height) return 0;
  return Allocate(width, height, kHMeshNoData);
}

// Sea cells stay out of the minimum and maximum, so the marker can't distort the range.
void OrvGsiMesh::StoreHeight(size_t index, int32_t value, bool* first) {
  if (value == kHMeshTextSea) {
    Cells[index] = kHMeshSea;
    return;
  }
  Cells[index] = value;
  TrackMinMax(value, first);
}

int OrvGsiMesh::ReadHeaderList(const std::u16string& path, std::vector<std::u16string>* values) {
  values->clear();
  std::u16string text;
  std::unique_ptr<QyFile> probe(QyOpenLocalMemFile(path));
  if (probe == nullptr) return 0;
  probe.reset();
  QyLoadFileBytes(path, text);
  std::vector<std::u16string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find_first_of(u"\r\n", start);
    if (end == std::u16string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    // CR LF counts as one break. Blank lines are kept, so later values don't move up.
    start = end + (end + 1 < text.size() && text[end] == u'\r' && text[end + 1] == u'\n' ? 2 : 1);
  }
  std::vector<std::u16string> fields;
  for (const std::u16string& line : lines) {
    QySplitCsvToVector(line.c_str(), fields, nullptr);
    // A line without a second field adds an empty text, keeping index and line number in step.
    values->push_back(fields.size() > 1 ? fields[1] : std::u16string());
  }
  // Twenty lines or more are taken as one value per line. With fewer, the first line's fields
  // become the values and the answer is 2.
  if (values->size() > 19) return 1;
  values->clear();
  if (!lines.empty()) QySplitCsvToVector(lines.front().c_str(), *values, nullptr);
  return 2;
}
