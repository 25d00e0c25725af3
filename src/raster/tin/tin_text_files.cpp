// Triangle text files: one triangle a line, each corner as northing, easting
// and height (latitude, longitude and height in degree systems), with the
// coordinate system as ESRI well-known text in a .prj file beside it.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/orv_read_edge.h"
#include "crs/plane_converter.h"
#include "foundation/qy_file.h"
#include "foundation/qy_open_mem_file.h"
#include "foundation/qy_progress.h"
#include "foundation/qy_split_path.h"
#include "platform/plat_exception.h"
#include "platform/plat_file.h"
#include "raster/tin/orv_tin.h"
#include "raster/tin/tin_prj.h"

namespace {

// Folds just a to z to capitals before comparing, so .csv and .Csv both select the comma format.
bool IsCsv(const std::u16string& path) {
  std::u16string ext = QySplitPath(path).Ext();
  for (char16_t& c : ext) c = static_cast<char16_t>(c >= u'a' && c <= u'z' ? c - 32 : c);
  return ext == u".CSV";
}

// Writes the bytes into a new file; false when it cannot be created or written.
bool WriteWholeFile(const std::u16string& path, const std::string& bytes) {
  std::unique_ptr<QyFile> file(QyCreateOutputFile(path));
  if (!file) return false;
  try {
    file->Write(bytes.data(), static_cast<unsigned>(bytes.size()));
    file->Close();
  } catch (const CException&) {
    return false;
  }
  return true;
}

// The whole file as bytes; false when it cannot be opened or read.
bool ReadWholeFile(const std::u16string& path, std::string* bytes, size_t limit) {
  std::unique_ptr<CFile> file(QyOpenMemFile(path));
  if (!file) return false;
  try {
    // The limit cuts a longer file short without failing: the .prj is read with 8191, the triangle
    // text with SIZE_MAX.
    const uint64_t length = std::min<uint64_t>(file->GetLength(), limit);
    bytes->resize(static_cast<size_t>(length));
    size_t done = 0;
    // One Read may deliver less than was asked for, so the loop goes on from `done`; a request
    // stays at or below 1 << 30 bytes to fit the unsigned length. A read of 0 bytes ends the loop
    // early, and the buffer is then trimmed to what arrived.
    while (done < bytes->size()) {
      const unsigned got = file->Read(bytes->data() + done, static_cast<unsigned>(std::min<size_t>(bytes->size() - done, 1u << 30)));
      if (got == 0) break;
      done += got;
    }
    bytes->resize(done);
  } catch (const CException&) {
    return false;
  }
  return true;
}

}  // namespace

int OrvTin::ExportTrianglesText(const std::u16string& path, unsigned options, QyProgress* progress) {
  if (m_triangleCount <= 0) return 0;
  const char* format = IsCsv(path)
                           ? "%15.8f,%15.8f,%10.3f,%15.8f,%15.8f,%10.3f,%15.8f,%15.8f,%10.3f\r\n"
                           : "%15.8f %15.8f %10.3f %15.8f %15.8f %10.3f %15.8f %15.8f %10.3f\r\n";
  // With bit 0 clear the corner goes out as y, x, z; with it set, as x, y, z. ImportTrianglesText
  // applies the same bit in reverse, so a file must be read with the setting it was written with.
  const bool swap = (options & 1) != 0;
  std::unique_ptr<QyFile> file(QyCreateOutputFile(path));
  if (!file) return 0;
  const int m = m_triangleCount;
  const unsigned mask = progress ? progress->GetUpdateMask(static_cast<uint64_t>(m), 0) : 0;
  std::string text;
  text.reserve(static_cast<size_t>(m) * 100);
  if (!OrvWriteEdge(nullptr, kOrvErrorWriteFailed, [&]() -> int {
    for (int i = 1; i <= m; ++i) {
      // On cancelling, the lines gathered so far are still written and the file closed, but the 0
      // returned makes the export report failure and skip the .prj.
      if (progress && (mask & 1) && progress->SetProgress(i, m)) {
        file->Write(text.data(), static_cast<unsigned>(text.size()));
        file->Close();
        return 0;
      }
      const TinTriangle& t = m_triangles[i];
      // DeleteTriangle leaves the record in the table with its number negated, so a number of 0 or
      // less marks a triangle that must not be written.
      if (t.Number <= 0) continue;
      double v[9];
      for (int k = 0; k < 3; ++k) {
        const _FPOINT& p = m_points[t.P[k]];
        v[3 * k] = swap ? p.x : p.y;
        v[3 * k + 1] = swap ? p.y : p.x;
        v[3 * k + 2] = p.z;
      }
      // With the values inside their field widths a line takes 130 characters: six fields of 15,
      // three of 10, eight separators and the two of the line end.
      char line[256];
      const int n = std::snprintf(line, sizeof line, format, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8]);
      text.append(line, static_cast<size_t>(std::max(n, 0)));
    }
    file->Write(text.data(), static_cast<unsigned>(text.size()));
    file->Close();
    return 1;
  }))
    return 0;
  if (IsPaper()) return 1;
  const std::string prj = TinBuildPrjText(*this);
  // An empty text means there is no system to write, which counts as success, unlike a .prj that
  // fails to be written.
  if (prj.empty()) return 1;
  // A coordinate system that cannot be written beside the triangles would
  // leave them without a datum: the export fails.
  return WriteWholeFile(QySplitPath(path).WithExt(u".prj"), prj) ? 1 : 0;
}

// Adds the file's triangles behind those already in the table. Stopping early, by cancelling or by
// a failed reservation, keeps what was read and still links it; the result is 0 when no triangle
// was added.
int OrvTin::ImportTrianglesText(const std::u16string& path, unsigned options, QyProgress* progress) {
  std::string bytes;
  if (!ReadWholeFile(path, &bytes, SIZE_MAX)) return 0;
  const bool swap = (options & 1) != 0;
  const int firstTriangle = m_triangleCount + 1;
  // Starts empty, so corners are merged with points read in this call, not with points the TIN had
  // before.
  std::unordered_multimap<int32_t, int32_t> byKey;
  auto pointFor = [&](double x, double y, double z) -> int32_t {
    // The key is x in thousandths, cut to its low 13 bits: x = 8.193 rounds to 8193 and gets key
    // 1, the same as x = 0.001. Sharing a key is therefore no proof of equality, and IsSamePoint
    // decides.
    const int32_t key = static_cast<int32_t>(static_cast<int64_t>(std::llround(x * 1000.0)) & 0x1FFF);
    const _FPOINT corner(x, y, z);
    auto range = byKey.equal_range(key);
    // The lowest matching number wins, so the result does not hang on the order in which the map
    // yields equal keys.
    int32_t best = 0;
    for (auto it = range.first; it != range.second; ++it)
      if (IsSamePoint(m_points[it->second], corner) && (best == 0 || it->second < best)) best = it->second;
    if (best != 0) return best;
    m_points[++m_pointCount] = corner;
    byKey.emplace(key, m_pointCount);
    return m_pointCount;
  };
  size_t line = 0;
  int lineNumber = 0;
  while (line < bytes.size()) {
    size_t end = bytes.find('\n', line);
    if (end == std::string::npos) end = bytes.size();
    ++lineNumber;
    if (progress && (lineNumber & 255) == 1 && progress->SetProgress(static_cast<int64_t>(line), static_cast<int64_t>(bytes.size())))
      break;
    double v[9];
    int tokens = 0;
    size_t at = line;
    while (at < end && tokens < 9) {
      while (at < end && std::strchr(" ,\t\r\n", bytes[at]) != nullptr && bytes[at] != '\0') ++at;
      if (at >= end) break;
      const size_t start = at;
      while (at < end && std::strchr(" ,\t\r\n", bytes[at]) == nullptr) ++at;
      v[tokens++] = std::atof(bytes.substr(start, at - start).c_str());
    }
    line = end + 1;
    // Blank and short lines are passed over; tokens after the ninth are not looked at.
    if (tokens < 9) continue;
    // One line can add three points at most, which is the room pointFor relies on when it writes
    // to m_points without a check of its own.
    if (!ReservePoints(3)) break;
    int32_t corners[3];
    for (int k = 0; k < 3; ++k) {
      double x = v[3 * k + 1], y = v[3 * k];
      if (swap) std::swap(x, y);
      corners[k] = pointFor(x, y, v[3 * k + 2]);
    }
    if (!AppendTriangle(corners[0], corners[1], corners[2])) break;
  }
  if (m_triangleCount < firstTriangle) return 0;
  QyDRect overall;
  for (int i = firstTriangle; i <= m_triangleCount; ++i) {
    SetTriangleBounds(&m_triangles[i]);
    const QyDRect r(m_triangles[i].Rect[0], m_triangles[i].Rect[1], m_triangles[i].Rect[2], m_triangles[i].Rect[3]);
    // The first box replaces the default one, so that an unset rectangle takes no part in the
    // union.
    if (i == firstTriangle)
      overall = r;
    else
      overall.Union(r);
  }
  LinkTriangleNeighbours();
  OrientTriangles();
  const QyRotRect extent{overall.CenterX(), overall.CenterY(), overall.Width(), overall.Height(), 0};
  SetExtent(extent);
  std::string prj;
  if (ReadWholeFile(QySplitPath(path).WithExt(u".prj"), &prj, 8191)) {
    CoordBlock block = GetBlock();
    TinApplyPrjText(prj, &block);
    SetBlock(block);
    Recompute();
    // Set a second time because the block has changed and Recompute has run since; the box of the
    // triangles just read has the last word.
    SetExtent(extent);
  }
  return 1;
}
