// Binary rasters of heights: BIL ".dem" with its ".HDR" (or a 40 x 50 degree
// tile named by its corner) and SRTM ".hgt" tiles. Files store their
// northern row first, which fills the mesh's top row.
#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "foundation/qy_open_mem_file.h"
#include "foundation/qy_split_path.h"
#include "foundation/qy_utf8.h"
#include "platform/plat_big_memory.h"
#include "platform/plat_file.h"
#include "raster/mesh/hmesh_file_text.h"
#include "raster/mesh/orv_hmesh.h"
#include "foundation/qy_text_search.h"

namespace {

constexpr int kSrtm3Bytes = 2884802;    // 1201 x 1201 samples of 2 bytes
constexpr int kSrtm1Bytes = 25934402;   // 3601 x 3601 x 2
constexpr int kSrtmVoidSea = 0;         // low 15 bits of the void -32768
constexpr int kSrtmNoDataBits = 2044;
constexpr size_t kMaxCoordinateText = 9;

// An optional sign and the leading decimal digits of the text.
bool ReadSignedInteger(std::u16string_view text, long* out) {
  size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) negative = text[i++] == u'-';
  long value = 0;
  for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) value = value * 10 + (text[i] - u'0');
  *out = negative ? -value : value;
  return true;
}

}  // namespace

int OrvHMesh::ReadBilHeader(const std::u16string& path, QyDRect* rect) {
  std::u16string drive, folder, name, ext;
  QySplitPathParts(path, &drive, &folder, &name, &ext);
  if (!QyEqualsAsciiNoCase(std::string(ext.begin(), ext.end()), ".dem")) return 0;
  std::unique_ptr<CFile> header(QyOpenMemFile(drive + folder + name + u".HDR"));
  if (header == nullptr) header.reset(QyOpenMemFile(drive + folder + name + u".hdr"));
  if (header != nullptr) {
    const std::string text = hmesh_text::ReadAll(header.get());
    static const char* const kKeys[8] = {"NROWS", "NCOLS", "NBANDS", "NBITS", "ULXMAP", "ULYMAP", "XDIM", "YDIM"};
    double values[8] = {};
    bool found[8] = {};
    for (std::string_view line : hmesh_text::Lines(text)) {
      const auto tokens = hmesh_text::Tokens(line, " \t,", 2);
      if (tokens.size() < 2) continue;
      for (int k = 0; k < 8; ++k) {
        if (!QyEqualsAsciiNoCase(tokens[0], kKeys[k])) continue;
        // Counts beyond 32 bits are no grid: held to that range, so that
        // the sizes below stay exact in a double and in 64 bits.
        values[k] = k < 4 ? static_cast<double>(std::clamp<long long>(hmesh_text::ToInteger(tokens[1]), -1, INT32_MAX))
                          : hmesh_text::ToDouble(tokens[1]);
        found[k] = true;
      }
    }
    for (bool f : found)
      if (!f) return 0;
    if (values[2] != 1 || values[3] != 16) return 0;
    Width = static_cast<int64_t>(values[1]), Height = static_cast<int64_t>(values[0]);
    rect->x1 = values[4] - values[6] / 2;
    rect->x2 = rect->x1 + static_cast<double>(Width) * values[6];
    rect->y2 = values[5] + values[7] / 2;
    rect->y1 = rect->y2 - static_cast<double>(Height) * values[7];
  } else {
    // A tile named by its north-west corner, such as E100N40.
    if (name.size() < 7) return 0;
    long lon = 0, lat = 0;
    ReadSignedInteger(std::u16string_view(name).substr(1), &lon);
    ReadSignedInteger(std::u16string_view(name).substr(5), &lat);
    if (lon < 0 || lon > 180 || lat < 0 || lat > 90) return 0;
    if (name[0] == u'W' || name[0] == u'w') lon = -lon;
    if (name[4] == u'S' || name[4] == u's') lat = -lat;
    Width = 4800, Height = 6000;
    *rect = QyDRect(lon, lat - 50, lon + 40, lat);
  }
  CoordType = kHMeshDegrees, HeightFactor = 1.0, JGD = 1;
  return 1;
}

namespace {

// A BIL sample: big-endian signed 16 bits, 0 the sea.
inline int32_t BilSample(const uint8_t* at) { return static_cast<int16_t>((at[0] << 8) | at[1]); }

// One cell: the sea (0) becomes the sea marker and leaves the range as it
// is. Without branches (the sea as a mask): the sea comes in no predictable runs.
inline void ConvertBilCell(const uint8_t* in, int32_t* out, int32_t& lo, int32_t& hi) {
  const int32_t v = BilSample(in);
  const int32_t sea = -static_cast<int32_t>(v == 0);  // all ones for the sea
  *out = (v & ~sea) | (kHMeshSea & sea);
  const int32_t forLow = v | (sea & INT32_MAX);   // the sea never lowers the range
  const int32_t forHigh = v | (sea & INT32_MIN);  // nor raises it
  lo = lo < forLow ? lo : forLow;
  hi = hi > forHigh ? hi : forHigh;
}

// One file row into mesh cells, widening the range by every height but the
// sea's 0. Sixteen cells at a time, each lane with a range of its own, so
// that the compiler converts them together (at -O2 it does so only for loops
// of a fixed count); the lanes' ranges meet at the row's end.
void ConvertBilRow(const uint8_t* __restrict in, int64_t width, int32_t* __restrict out, int32_t* low,
                   int32_t* high) {
  constexpr int kLanes = 16;
  int32_t lo = *low, hi = *high;
  int32_t laneLow[kLanes], laneHigh[kLanes];
  for (int k = 0; k < kLanes; ++k) laneLow[k] = lo, laneHigh[k] = hi;
  int64_t c = 0;
  for (; c + kLanes <= width; c += kLanes)
    for (int k = 0; k < kLanes; ++k) ConvertBilCell(in + 2 * (c + k), out + c + k, laneLow[k], laneHigh[k]);
  for (int k = 0; k < kLanes; ++k) lo = std::min(lo, laneLow[k]), hi = std::max(hi, laneHigh[k]);
  for (; c < width; ++c) ConvertBilCell(in + 2 * c, out + c, lo, hi);
  *low = lo, *high = hi;
}

// Rows read at once when the file is read from its end.
constexpr size_t kBilChunkBytes = size_t(1) << 20;
// Mesh cells whose pages are mapped at once ahead of the rows written.
constexpr size_t kBilPrefaultCells = (size_t(4) << 20) / sizeof(int32_t);

}  // namespace

int OrvHMesh::ReadBilData(CFile* file) {
  if (Width < 2 || Height < 2) return 0;
  const int64_t width = Width, height = Height;
  // Two bytes a cell: a header declaring more rows and columns than the data
  // file holds is refused before any cell is made.
  const uint64_t length = file->GetLength();
  if (!HMeshDeclaredGridFits("ReadBilData", width, height, length / 2)) return 0;
  const size_t rowBytes = static_cast<size_t>(width) * 2;
  // The heights other than the sea's 0 widen the range; the first sets it.
  int32_t low = INT32_MAX, high = INT32_MIN;
  // The file's last row is mesh row 0, so the mesh is filled in its own
  // order from the file's end, a chunk of rows at a time, without first
  // filling it with zeros: the rows a short file does not reach (its last
  // ones, the mesh's first) are the zeros. A read that fails on the way
  // reads the file again from its start, row by row.
  const int64_t rowsInFile = static_cast<int64_t>(std::min<uint64_t>(static_cast<uint64_t>(height), length / rowBytes));
  if (!Reserve(width, height)) return 0;
  bool whole = true;
  try {
    Cells.resize(static_cast<size_t>((height - rowsInFile) * width), 0);
    const int64_t rowsPerChunk = std::max<int64_t>(1, static_cast<int64_t>(kBilChunkBytes / rowBytes));
    std::vector<uint8_t> chunk(static_cast<size_t>(std::min(rowsPerChunk, std::max<int64_t>(rowsInFile, 1))) * rowBytes);
    std::vector<int32_t> row(static_cast<size_t>(width));
    size_t faulted = Cells.size();
    for (int64_t end = rowsInFile; end > 0 && whole;) {
      const int64_t begin = std::max<int64_t>(0, end - rowsPerChunk);
      const size_t bytes = static_cast<size_t>(end - begin) * rowBytes;
      file->Seek(static_cast<int64_t>(begin) * static_cast<int64_t>(rowBytes), CFile::begin);
      if (file->Read(chunk.data(), static_cast<unsigned>(bytes)) < bytes) {
        whole = false;
        break;
      }
      // The pages the chunk's rows go to are mapped just before they are
      // written, a window of them in one call rather than a fault each, and
      // while their zeros are still in the cache.
      const size_t need = Cells.size() + static_cast<size_t>(end - begin) * static_cast<size_t>(width);
      if (need > faulted) {
        const size_t upTo = std::min(Cells.capacity(), std::max(need, faulted + kBilPrefaultCells));
        PlatPrefaultForWriting(Cells.data() + faulted, (upTo - faulted) * sizeof(int32_t));
        faulted = upTo;
      }
      for (int64_t i = end - 1; i >= begin; --i) {
        ConvertBilRow(chunk.data() + static_cast<size_t>(i - begin) * rowBytes, width, row.data(), &low, &high);
        Cells.insert(Cells.end(), row.begin(), row.end());
      }
      end = begin;
    }
  } catch (const CFileException&) {
    whole = false;
  } catch (const std::bad_alloc&) {
    std::vector<int32_t>().swap(Cells);
    return 0;
  }
  if (!whole) {
    if (!Allocate(width, height, 0)) return 0;
    low = INT32_MAX, high = INT32_MIN;
    std::vector<uint8_t> row(rowBytes);
    try {
      file->Seek(0, CFile::begin);
      for (int64_t i = 0; i < height; ++i) {
        if (file->Read(row.data(), static_cast<unsigned>(row.size())) < row.size()) break;
        ConvertBilRow(row.data(), width, Cells.data() + (height - 1 - i) * width, &low, &high);
      }
    } catch (const CFileException&) {
    }
  }
  if (low <= high) Min = low, Max = high;
  return 1;
}

int OrvHMesh::ParseSrtmName(const std::u16string& name, QyDRect* rect) {
  size_t latAt = std::u16string::npos, lonAt = std::u16string::npos;
  for (size_t i = 0; i < name.size(); ++i) {
    if (name[i] == u'N' || name[i] == u'S') latAt = i;
    if (name[i] == u'E' || name[i] == u'W') lonAt = i;
  }
  if (latAt == std::u16string::npos || lonAt == std::u16string::npos || lonAt < latAt) return 0;
  const std::u16string_view latText = std::u16string_view(name).substr(latAt + 1, lonAt - latAt - 1);
  const std::u16string_view lonText = std::u16string_view(name).substr(lonAt + 1);
  // Texts longer than a coordinate can be are not names of a tile.
  if (latText.empty() || latText.size() > kMaxCoordinateText || lonText.size() > kMaxCoordinateText) return 0;
  long lat = 0, lon = 0;
  ReadSignedInteger(latText, &lat);
  ReadSignedInteger(lonText, &lon);
  if (name[latAt] == u'S') lat = -lat;
  if (name[lonAt] == u'W') lon = -lon;
  *rect = QyDRect(lon, lat, lon + 1, lat + 1);
  return 1;
}

int OrvHMesh::ReadSrtm(CFile* file) {
  CoordType = kHMeshDegrees, HeightFactor = 1.0, JGD = 1;
  int n = 0;
  const uint64_t length = file->GetLength();
  if (length == kSrtm3Bytes) n = 1200;
  else if (length == kSrtm1Bytes) n = 3600;
  else return 0;
  Rect.x2 += 1.0 / n, Rect.y2 += 1.0 / n;
  SamplesAtCorners = 1;
  if (!Allocate(n + 1, n + 1, 0)) return 0;
  std::vector<uint8_t> row(static_cast<size_t>(n + 1) * 2);
  bool first = true;
  try {
    file->Seek(0, CFile::begin);
    for (int64_t i = 0; i < Height; ++i) {
      if (file->Read(row.data(), static_cast<unsigned>(row.size())) < row.size()) break;
      int32_t* out = Cells.data() + (Height - 1 - i) * Width;
      for (int64_t c = 0; c < Width; ++c) {
        const int hi = row[2 * c], lo = row[2 * c + 1];
        const int m = ((hi & 0x7F) << 8) | lo;
        if ((hi & 0x80) == 0) {
          out[c] = m == 0 ? kHMeshSea : m;
        } else if (m == kSrtmVoidSea) {
          out[c] = kHMeshSea;
        } else if (m == kSrtmNoDataBits) {
          out[c] = kHMeshNoData;
        } else {
          // Below sea level: the sample's two's-complement value.
          out[c] = static_cast<int16_t>((hi << 8) | lo);
        }
        TrackMinMax(out[c], &first);
      }
    }
  } catch (const CFileException&) {
  }
  return 1;
}
