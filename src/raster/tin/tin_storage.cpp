// The TIN's binary form: a block of the block-file container of kind 8 with a
// 468-byte header record (title, coordinate record and stored path located
// by its directory) and a 2116-byte coordinate record locating the point and
// triangle arrays. The older form (16-byte entries, coordinates in view
// units) is read, never written. Which form a path selects is decided here
// as well.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "core/orv_block_header.h"
#include "core/orv_block_io.h"
#include "core/orv_error_codes.h"
#include "core/orv_le.h"
#include "core/orv_read_edge.h"
#include "foundation/qy_progress.h"
#include "foundation/qy_split_path.h"
#include "platform/plat_exception.h"
#include "platform/plat_file.h"
#include "platform/plat_rect.h"
#include "raster/tin/orv_tin.h"
#include "raster/tin/tin_geometry.h"

namespace {

// The 16-entry directory fills the tail of the header and of both coordinate records exactly: 84 +
// 16 * 24 = 468, 1732 + 16 * 24 = 2116 and, for the older 16-byte entries, 1732 + 16 * 16 = 1988.
// Changing an entry size or the entry count therefore changes these record sizes, which the
// readers compare with the first four bytes of each record.
constexpr int kHeaderSize = 468;
constexpr int kHeaderDirectoryAt = 84;
constexpr int kCoordRecordSize = 2116;
constexpr int kCoordBlockAt = 16;
constexpr int kCoordDirectoryAt = 1732;
constexpr int kEntries = 16;
constexpr int kCompactTriangleSize = 32;
constexpr int kOldHeaderSize = 3092;
constexpr int kOldHeaderDirectoryAt = 1044;
constexpr int kOldCoordRecordSize = 1988;
constexpr int kOldCoordDirectoryAt = 1732;
constexpr int32_t kMinVersion = 1792;
constexpr int32_t kMinOldVersion = 1536;

// Positions in the directories as stored on disk, so the values must not be renumbered. Both
// readers and the writer use the same indexes.
enum HeaderEntry : int { kTitleEntry = 0, kCoordEntry = 1, kPathEntry = 6 };
enum CoordEntry : int { kPointEntry = 0, kTriangleEntry = 1 };

int64_t Pos(CFile* file) { return static_cast<int64_t>(file->GetPosition()); }

// The buffer must hold all 16 entries from the given address on; nothing is checked here.
void LoadEntries(const uint8_t* bytes, OrvBlockEntry* entries) {
  for (int k = 0; k < kEntries; ++k) entries[k].LoadFrom(bytes + k * OrvBlockEntry::kSize);
}
void StoreEntries(const OrvBlockEntry* entries, uint8_t* bytes) {
  for (int k = 0; k < kEntries; ++k) entries[k].StoreTo(bytes + k * OrvBlockEntry::kSize);
}

// A short read counts as failure, so callers never work on a partly filled buffer.
bool ReadExactly(CFile* file, void* buffer, unsigned count) { return file->Read(buffer, count) == count; }

// Compares without regard to case for the letters A to Z only: ".TXT" matches ".txt" because 'T'
// (84) + 32 is 't' (116). Other characters must be identical, and the wanted extension includes
// its dot.
bool IsExtension(const std::u16string& path, const char16_t* ext) {
  std::u16string own = QySplitPath(path).Ext();
  std::u16string want = ext;
  if (own.size() != want.size()) return false;
  for (size_t k = 0; k < own.size(); ++k) {
    char16_t a = own[k], b = want[k];
    if (a >= u'A' && a <= u'Z') a = static_cast<char16_t>(a + 32);
    if (b >= u'A' && b <= u'Z') b = static_cast<char16_t>(b + 32);
    if (a != b) return false;
  }
  return true;
}

// The full records of compact records 1..count: corners and neighbours as
// stored, the rest computed in the system given. Null when memory is exhausted.
TinTriangle* ExpandCompactTriangles(CoordInfo* system, const _FPOINT* points, int pointCount, int count,
                                          const uint8_t* compact) {
  // One record more than the count, because tables are used from index 1 and record 0 is only a
  // placeholder. The caller takes ownership of the table and must release it with TinFreeTable and
  // the same capacity.
  auto* table = static_cast<TinTriangle*>(TinNewTable(count + 1, sizeof(TinTriangle)));
  if (table == nullptr) return nullptr;
  for (int i = 1; i <= count; ++i) {
    const uint8_t* record = compact + static_cast<size_t>(i) * kCompactTriangleSize;
    TinTriangle& t = table[i];
    // Layout of a 32-byte record as read here: number at 0, corners at 8, 12 and 16, neighbours at
    // 20, 24 and 28. Bytes 4 to 7 are not read.
    t.Number = orv_le::GetI32(record);
    for (int k = 0; k < 3; ++k) {
      t.P[k] = orv_le::GetI32(record + 8 + 4 * k);
      t.Neighbor[k] = orv_le::GetI32(record + 20 + 4 * k);
    }
    // The corners come straight from the file, so they are tested before they index the point
    // table. With pointCount 0 no corner can pass, and points is never touched.
    bool inside = true;
    for (int k = 0; k < 3; ++k) inside = inside && t.P[k] >= 1 && t.P[k] <= pointCount;
    if (!inside) continue;  // refused by the caller's corner check
    const _FPOINT& a = points[t.P[0]];
    const _FPOINT& b = points[t.P[1]];
    const _FPOINT& c = points[t.P[2]];
    TinUnitNormal(system, a, b, c, t.Normal);
    // Rect holds lowest x, lowest y, highest x, highest y, in that order; the rest of the code
    // relies on it.
    t.Rect[0] = std::min({a.x, b.x, c.x}), t.Rect[1] = std::min({a.y, b.y, c.y});
    t.Rect[2] = std::max({a.x, b.x, c.x}), t.Rect[3] = std::max({a.y, b.y, c.y});
    t.ZMin = std::min({a.z, b.z, c.z}), t.ZMax = std::max({a.z, b.z, c.z});
    _FPOINT centre;
    TinTriangleCentre(a, b, c, &centre);
    t.Centre[0] = centre.x, t.Centre[1] = centre.y, t.Centre[2] = centre.z;
  }
  return table;
}

}  // namespace

int OrvTin::ReadBlocksV7(CFile* file, int* code, QyProgress* progress) {
  return OrvReadEdge(code, [&]() -> int {
    // Every directory entry is resolved against this start of the block, so the block need not
    // begin at the start of the file.
    const int64_t base = Pos(file);
    OrvBlockHeader header(kOrvKindTin);
    if (!header.ReadFrom(file, code)) return 0;
    if (header.GetKind() != kOrvKindTin || header.GetVersion() < kMinVersion) {
      OrvSetCode(code, kOrvErrorNotProject);
      return 0;
    }
    // Set only once kind and version have been accepted. LoadBinary uses it to decide whether a
    // failure belongs to this reader or to the older one.
    m_sawCurrentHeader = true;
    uint8_t head[kHeaderSize];
    if (!ReadExactly(file, head, kHeaderSize)) {
      OrvSetCode(code, kOrvErrorShortRead);
      return 0;
    }
    if (orv_le::GetI32(head) != kHeaderSize) {
      OrvSetCode(code, kOrvErrorMalformed);
      return 0;
    }
    // Selects the triangle record: 0 for full TinTriangle records, 1 for the compact 32-byte ones
    // expanded after reading. WriteBlocksV7 writes 0.
    const int32_t form = orv_le::GetI32(head + 20);
    if (form != 0 && form != 1) {
      OrvSetCode(code, kOrvErrorMalformed);
      return 0;
    }
    OrvBlockEntry entries[kEntries];
    LoadEntries(head + kHeaderDirectoryAt, entries);
    const uint64_t fileLength = file->GetLength();
    const int32_t disp = orv_le::GetI32(head + 16);
    std::u16string title;
    OrvBlockReadString(file, &entries[kTitleEntry], &title, base, 0);
    if (progress && !title.empty()) progress->SetText(title.c_str());
    uint8_t coord[kCoordRecordSize];
    // Without a coordinate record nothing else can be located, so an empty entry, a failed read or
    // a wrong leading size ends the load. The title, in contrast, is read without testing a
    // result.
    if (entries[kCoordEntry].length <= 0 ||
        !OrvBlockReadArray(file, &entries[kCoordEntry], coord, kCoordRecordSize, 1, base, 0) ||
        orv_le::GetI32(coord) != kCoordRecordSize) {
      OrvSetCode(code, kOrvErrorMalformed);
      return 0;
    }
    OrvBlockEntry arrays[kEntries];
    LoadEntries(coord + kCoordDirectoryAt, arrays);
    const OrvBlockEntry& pointEntry = arrays[kPointEntry];
    const OrvBlockEntry& triangleEntry = arrays[kTriangleEntry];
    // Arrays must lie inside the file and hold what their counts say, so that
    // a damaged entry never asks for more memory than the file could fill.
    auto plausible = [&](const OrvBlockEntry& e, int recordSize) {
      // The product is taken in 64 bits: 100,000,000 compact records are 3,200,000,000 bytes,
      // which a 32-bit int cannot hold.
      return e.count > 0 && e.length == static_cast<int64_t>(e.count) * recordSize &&
             OrvIsEntryInside(e, base, fileLength);
    };
    const int64_t total = static_cast<int64_t>(pointEntry.count) + triangleEntry.count;
    CoordBlock block;
    // The block is copied as raw bytes here and in WriteBlocksV7, so the memory layout of
    // CoordBlock is part of the file format. It has to fit between offset 16 and the directory at
    // 1732, that is within 1716 bytes.
    std::memcpy(&block, coord + kCoordBlockAt, sizeof block);
    // Up to here the file's contents went into local variables only, so a refusal leaves the
    // block, title and tables of the object as they were. From here on the old data is given up,
    // and a later failure does not bring it back.
    ReleaseData(3);
    Block() = block;
    m_disp = disp;
    m_title = title;
    if (pointEntry.length > 0) {
      if (!plausible(pointEntry, sizeof(_FPOINT))) {
        OrvSetCode(code, kOrvErrorMalformed);
        return 0;
      }
      // The stored count includes the unused record 0: a TIN of 3 points has an entry count of 4,
      // and m_pointCount becomes 3. The triangle array follows the same rule.
      const int c = pointEntry.count;
      if (!ReservePoints(c + 16)) {
        OrvSetCode(code, kOrvErrorNoMemory);
        return 0;
      }
      if (!OrvBlockReadArray(file, &pointEntry, m_points, sizeof(_FPOINT), c, base, 0)) {
        OrvSetCode(code, kOrvErrorShortRead);
        return 0;
      }
      // A nonzero result from SetProgress means the user cancelled; the load then ends with its
      // own code.
      if (progress && progress->SetProgress(c, total)) {
        OrvSetCode(code, kOrvErrorCancelled);
        return 0;
      }
      m_pointCount = c - 1;
    }
    if (triangleEntry.length > 0) {
      const int c = triangleEntry.count;
      // The form decides the record size the entry is checked against, so an array of one form
      // announced as the other does not match its length.
      if (!plausible(triangleEntry, form == 0 ? static_cast<int>(sizeof(TinTriangle)) : kCompactTriangleSize)) {
        OrvSetCode(code, kOrvErrorMalformed);
        return 0;
      }
      if (form == 0) {
        if (!ReserveTriangles(c + 16)) {
          OrvSetCode(code, kOrvErrorNoMemory);
          return 0;
        }
        if (!OrvBlockReadArray(file, &triangleEntry, m_triangles, sizeof(TinTriangle), c, base, 0)) {
          OrvSetCode(code, kOrvErrorShortRead);
          return 0;
        }
      } else {
        std::vector<uint8_t> compact;
        // Memory failure is caught here so that it is reported as such and not as a damaged file.
        try {
          compact.resize(static_cast<size_t>(c) * kCompactTriangleSize);
        } catch (const std::bad_alloc&) {
          OrvSetCode(code, kOrvErrorNoMemory);
          return 0;
        }
        if (!OrvBlockReadArray(file, &triangleEntry, compact.data(), kCompactTriangleSize, c, base, 0)) {
          OrvSetCode(code, kOrvErrorShortRead);
          return 0;
        }
        // The object's own Recompute runs only after both tables are in, yet the normals need a
        // working system now. A separate one is set up from the same block.
        CoordInfo system;
        system.SetBlock(block);
        system.Recompute();
        // Needs the points already read, which is why they come first. For c = 5 stored records it
        // expands triangles 1 to 4 into a table of 5.
        TinTriangle* table = ExpandCompactTriangles(&system, m_points, m_pointCount, c - 1, compact.data());
        if (table == nullptr) {
          OrvSetCode(code, kOrvErrorNoMemory);
          return 0;
        }
        // The table reserved earlier is released with its own capacity before pointer and capacity
        // are replaced together. The new table has no spare records, unlike the full form with its
        // 16.
        TinFreeTable(m_triangles, m_triangleCapacity, sizeof(TinTriangle));
        m_triangles = table;
        m_triangleCapacity = c;  // records 0..c-1 are in use
      }
      if (progress && progress->SetProgress(total, total)) {
        OrvSetCode(code, kOrvErrorCancelled);
        return 0;
      }
      m_triangleCount = c - 1;
    }
    // Corners naming no point would make every later use read outside the
    // point table: such a file is refused.
    if (!CornersInRange()) {
      ReleaseData(3);
      OrvSetCode(code, kOrvErrorMalformed);
      return 0;
    }
    std::u16string stored;
    OrvBlockReadString(file, &entries[kPathEntry], &stored, base, 0);
    m_path = stored;
    // The corner check must come before this: OrientTriangles and the loop below index m_points by
    // the corners without testing them.
    Recompute();
    OrientTriangles();
    // In a degree system the stored rectangles are replaced by the plain bounds of the corners: x
    // of 10, 12, 11 and y of 50, 51, 49 give 10, 49, 12, 51. In other systems the rectangles stay
    // as read or as expanded; ZMin and ZMax are left alone in both cases.
    if (IsDegrees())
      for (int i = 1; i <= m_triangleCount; ++i) {
        TinTriangle& t = m_triangles[i];
        const _FPOINT& a = m_points[t.P[0]];
        const _FPOINT& b = m_points[t.P[1]];
        const _FPOINT& c = m_points[t.P[2]];
        t.Rect[0] = std::min({a.x, b.x, c.x}), t.Rect[1] = std::min({a.y, b.y, c.y});
        t.Rect[2] = std::max({a.x, b.x, c.x}), t.Rect[3] = std::max({a.y, b.y, c.y});
      }
    SetModified(0);
    ReleaseData(4);
    return 1;
  });
}

int OrvTin::ReadBlocksV6(CFile* file, int* code, QyProgress* progress) {
  return OrvReadEdge(code, [&]() -> int {
    const int64_t base = Pos(file);
    OrvBlockHeader header;
    header.InitV6(kOrvKindTin);
    if (!header.ReadFromV6(file, code)) return 0;
    if (header.GetKind() != kOrvKindTin || header.GetVersion() < kMinOldVersion) {
      OrvSetCode(code, kOrvErrorNotProject);
      return 0;
    }
    std::vector<uint8_t> head(kOldHeaderSize);
    if (!ReadExactly(file, head.data(), kOldHeaderSize)) {
      OrvSetCode(code, kOrvErrorShortRead);
      return 0;
    }
    if (orv_le::GetI32(head.data()) != kOldHeaderSize) {
      OrvSetCode(code, kOrvErrorMalformed);
      return 0;
    }
    // Returns a copy of the entry at the given index; the directory passed must have at least
    // index + 1 entries.
    auto entryAt = [](const uint8_t* bytes, int index) {
      OrvBlockEntry16 e;
      e.LoadFrom(bytes + index * OrvBlockEntry16::kSize);
      return e;
    };
    const uint8_t* directory = head.data() + kOldHeaderDirectoryAt;
    std::u16string title;
    const OrvBlockEntry16 titleEntry = entryAt(directory, kTitleEntry);
    OrvBlockReadStringV6(file, &titleEntry, &title, base, 0);
    if (progress && !title.empty()) progress->SetText(title.c_str());
    std::vector<uint8_t> coord(kOldCoordRecordSize);
    const OrvBlockEntry16 coordEntry = entryAt(directory, kCoordEntry);
    if (coordEntry.length <= 0 ||
        !OrvBlockReadArrayV6(file, &coordEntry, coord.data(), kOldCoordRecordSize, 1, base, 0) ||
        orv_le::GetI32(coord.data()) != kOldCoordRecordSize) {
      OrvSetCode(code, kOrvErrorMalformed);
      return 0;
    }
    const OrvBlockEntry16 pointEntry = entryAt(coord.data() + kOldCoordDirectoryAt, kPointEntry);
    const OrvBlockEntry16 triangleEntry = entryAt(coord.data() + kOldCoordDirectoryAt, kTriangleEntry);
    const uint64_t fileLength = file->GetLength();
    auto plausible = [&](const OrvBlockEntry16& e, int recordSize) {
      // The range check takes the current entry type, so the 16-byte entry is widened first.
      OrvBlockEntry wide;
      OrvBlockEntryFrom16(e, &wide);
      return e.count > 0 && e.length == static_cast<int64_t>(e.count) * recordSize && OrvIsEntryInside(wide, base, fileLength);
    };
    CoordBlock block;
    std::memcpy(&block, coord.data() + kCoordBlockAt, sizeof block);
    ReleaseData(3);
    Block() = block;
    // A single byte in this form, where the current header holds a 32-bit value at the same
    // offset.
    m_disp = head[16];
    m_title = title;
    // Points, then triangles: each array checked, reserved 16 records
    // beyond its count and read whole.
    auto readArray = [&](const OrvBlockEntry16& entry, int recordSize, bool points) {
      // An empty array is no error: a TIN may have points and no triangles. The count then keeps
      // the value it had after ReleaseData.
      if (entry.length <= 0) return true;
      if (!plausible(entry, recordSize)) {
        OrvSetCode(code, kOrvErrorMalformed);
        return false;
      }
      if (!(points ? ReservePoints(entry.count + 16) : ReserveTriangles(entry.count + 16))) {
        OrvSetCode(code, kOrvErrorNoMemory);
        return false;
      }
      // Taken after the reserve, since that call may put a new table in place of the old one.
      void* table = points ? static_cast<void*>(m_points) : static_cast<void*>(m_triangles);
      if (!OrvBlockReadArrayV6(file, &entry, table, recordSize, entry.count, base, 0)) {
        OrvSetCode(code, kOrvErrorShortRead);
        return false;
      }
      (points ? m_pointCount : m_triangleCount) = entry.count - 1;
      return true;
    };
    // The points are read first, and a failure there skips the triangles; readArray has already
    // set the code.
    if (!readArray(pointEntry, sizeof(_FPOINT), true) || !readArray(triangleEntry, sizeof(TinTriangle), false)) return 0;
    if (!CornersInRange()) {
      ReleaseData(3);
      OrvSetCode(code, kOrvErrorMalformed);
      return 0;
    }
    std::u16string stored;
    const OrvBlockEntry16 pathEntry = entryAt(directory, kPathEntry);
    OrvBlockReadStringV6(file, &pathEntry, &stored, base, 0);
    m_path = stored;
    // The conversions below go through the object's coordinate system, so the block must be in
    // place and recomputed before the first of them.
    Recompute();
    // Converts three consecutive doubles in place. It is called with the address of a point's x,
    // so it relies on x, y and z lying next to each other in _FPOINT.
    auto fromView = [&](double* xyz) {
      const int32_t view[3] = {static_cast<int32_t>(std::round(xyz[0] + 0.5)), static_cast<int32_t>(std::round(xyz[1] + 0.5)),
                               static_cast<int32_t>(std::round(xyz[2] + 0.5))};
      _FPOINT out;
      ViewToCoordInt(view, out);
      xyz[0] = out.x, xyz[1] = out.y, xyz[2] = out.z;
    };
    for (int k = 1; k <= m_pointCount; ++k) fromView(&m_points[k].x);
    // Heights are scaled directly by the block's factor and offset: a stored ZMin of 40 with
    // factor 0.5 and offset 100 becomes 120.
    const double factor = GetBlock().CoordZFactor, offset = GetBlock().CoordZOffset;
    for (int i = 1; i <= m_triangleCount; ++i) {
      TinTriangle& t = m_triangles[i];
      fromView(t.Centre);
      // The rectangle conversion takes whole view units, so the cast drops any fraction: 12.9
      // becomes 12.
      tagRECT view{static_cast<int32_t>(t.Rect[0]), static_cast<int32_t>(t.Rect[1]), static_cast<int32_t>(t.Rect[2]),
                   static_cast<int32_t>(t.Rect[3])};
      QyDRect rect;
      ViewRectToCoord(view, rect);
      t.Rect[0] = rect.x1, t.Rect[1] = rect.y1, t.Rect[2] = rect.x2, t.Rect[3] = rect.y2;
      t.ZMin = t.ZMin * factor + offset;
      t.ZMax = t.ZMax * factor + offset;
    }
    // Runs after the conversion so that it works on coordinates, as it does in the current reader.
    OrientTriangles();
    m_formatVersion = 600;
    SetModified(0);
    ReleaseData(4);
    return 1;
  });
}

// Tries the current form first and the older one second, from the same start. The return value
// tells success: after an older block has loaded, code still holds whatever the current reader put
// there.
int OrvTin::LoadBinary(CFile* file, int* code, QyProgress* progress) {
  const uint64_t start = file->GetPosition();
  m_sawCurrentHeader = false;
  if (ReadBlocksV7(file, code, progress)) {
    SetLoadTime(OrvCurrentOleDate());
    return 1;
  }
  // The failed attempt has moved the file position, so it is set back before the older reader
  // starts. The seek runs inside OrvReadEdge like the reads, and its failure ends the load.
  if (!OrvReadEdge(code, [&]() -> int {
    file->Seek(static_cast<int64_t>(start), CFile::begin);
    return 1;
  }))
    return 0;
  // The older reader gets its own code, so that the current reader's reason is still there to
  // choose from below.
  int older = 0;
  if (ReadBlocksV6(file, &older, progress)) return 1;
  // A block whose current header was read is a damaged current block: the
  // current reader's reason stands. Otherwise the older reader's is reported.
  if (!m_sawCurrentHeader || code == nullptr || *code == 0) OrvSetCode(code, older);
  return 0;
}

// Writes in two passes. Header and coordinate record first go out with empty directories to take
// up their space; once the arrays and strings are placed and their entries known, both records are
// written again at the same positions.
int OrvTin::WriteBlocksV7(CFile* file, int* code, QyProgress* progress) {
  const int n = m_pointCount, m = m_triangleCount;
  const int64_t total = 2LL * (n + m);
  try {
    const int64_t base = Pos(file);
    if (progress) {
      progress->GetUpdateMask(static_cast<uint64_t>(total), 0);
      progress->Begin(0, 0, 0, 0, 0);
      progress->SetText(m_title.c_str());
    }
    OrvBlockHeader header(kOrvKindTin);
    // A failed header write is turned into an exception so that it takes the same way out as any
    // other write error.
    if (!header.WriteTo(file)) throw CFileException(CFileException::genericException, -1);
    const int64_t headAt = Pos(file);
    uint8_t head[kHeaderSize] = {};
    orv_le::PutI32(head, kHeaderSize);
    orv_le::PutI32(head + 4, m_objectId);
    orv_le::PutI32(head + 16, m_disp);
    orv_le::PutI32(head + 20, 0);
    file->Write(head, kHeaderSize);
    OrvBlockEntry entries[kEntries];
    OrvBlockWriteString(file, &entries[kTitleEntry], &m_title, base, 0);
    uint8_t coord[kCoordRecordSize] = {};
    orv_le::PutI32(coord, kCoordRecordSize);
    std::memcpy(coord + kCoordBlockAt, &GetBlock(), sizeof(CoordBlock));
    // Remembered for the second pass, which relies on OrvBlockWriteArray putting the record
    // exactly at the current position.
    const int64_t coordAt = Pos(file);
    OrvBlockWriteArray(file, &entries[kCoordEntry], coord, kCoordRecordSize, 1, base, 0);
    OrvBlockEntry arrays[kEntries];
    // A cancelled save returns before the second pass and before SetModified, so the TIN still
    // counts as changed and the written header has an empty directory.
    auto cancelled = [&](int64_t done) {
      if (progress && progress->SetProgress(done, total)) {
        OrvSetCode(code, kOrvErrorCancelled);
        if (progress) progress->End();
        return true;
      }
      return false;
    };
    // Writes n + 1 records, the placeholder record 0 included, as the readers expect. With no
    // points nothing is written and the entry stays empty, which the reader skips.
    if (n > 0) {
      OrvBlockWriteArray(file, &arrays[kPointEntry], m_points, sizeof(_FPOINT), n + 1, base, 0);
      if (cancelled(n)) return 0;
    }
    if (m > 0) {
      OrvBlockWriteArray(file, &arrays[kTriangleEntry], m_triangles, sizeof(TinTriangle), m + 1, base, 0);
      if (cancelled(static_cast<int64_t>(n) + m)) return 0;
    }
    const std::u16string stored = GetStoredPathName();
    OrvBlockWriteString(file, &entries[kPathEntry], &stored, base, 0);
    const int64_t endAt = Pos(file);
    // The header's directory goes in last. If the save fails or is cancelled before that, its
    // coordinate entry has length 0 and ReadBlocksV7 refuses the block as malformed instead of
    // reading half of it.
    StoreEntries(arrays, coord + kCoordDirectoryAt);
    file->Seek(coordAt, CFile::begin);
    file->Write(coord, kCoordRecordSize);
    StoreEntries(entries, head + kHeaderDirectoryAt);
    file->Seek(headAt, CFile::begin);
    file->Write(head, kHeaderSize);
    // Leaves the position behind the block, so that anything the caller writes next does not
    // overwrite its contents.
    file->Seek(endAt, CFile::begin);
    if (progress) progress->End();
  } catch (const CException&) {
    OrvSetCode(code, kOrvErrorWriteException);
    if (progress) progress->End();
    return 0;
  }
  // Reached only when the whole block was written; the cancelled and failed paths leave the
  // modified state and save time alone.
  SetModified(0);
  SetSaveTime(OrvCurrentOleDate());
  return 1;
}

int OrvTin::SaveBinary(CFile* file, int* code, QyProgress* progress) { return WriteBlocksV7(file, code, progress); }

int OrvTin::OpenFile(const std::u16string& path, int* code, QyProgress* progress) {
  if (IsExtension(path, u".ptnex")) {
    // m_error collects bits, so a corner error left from an earlier load would refuse a good file
    // here. The bit is cleared first and tested again afterwards, because bad corners count as
    // failure even when ReadXmlPath itself reports success.
    m_error &= ~kTinErrCornerRange;
    if (ReadXmlPath(path, 0, 0, nullptr) && (m_error & kTinErrCornerRange) == 0) return 1;
    OrvSetCode(code, kOrvErrorMalformed);
    return 0;
  }
  // The text import is not given the code, so for these files only the return value tells whether
  // it worked.
  if (IsExtension(path, u".txt") || IsExtension(path, u".csv")) return ImportTrianglesText(path, 0, progress);
  return OrvBase::OpenFile(path, code, progress);
}

int OrvTin::SaveFileSafely(const std::u16string& path, int* backupNumber, int flags, int* code,
                           QyProgress* progress) {
  // The XML and text branches write to the path as given and make no use of backupNumber or flags;
  // only the binary save passes them on.
  if (IsExtension(path, u".ptnex")) return SaveXmlFile(path, code, 0, 0);
  if (IsExtension(path, u".txt") || IsExtension(path, u".csv")) return ExportTrianglesText(path, 0, progress);
  const QySplitPath parts(path);
  // Any other extension, or none, is replaced: saving to "survey.dat" writes "survey.ptn" in the
  // same folder. Callers that go on using the path must allow for the changed name.
  const std::u16string target = parts.Drive() + parts.Folder() + parts.Name() + u".ptn";
  return OrvBase::SaveFileSafely(target, backupNumber, flags, code, progress);
}
