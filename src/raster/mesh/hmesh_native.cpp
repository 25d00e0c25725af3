// The mesh's own block: a 212-byte header, the title, the cells (one zlib
// stream or raw) and the attribute table, located by 24-byte entries whose
// offsets count from the header's first byte.
#include <cstdint>
#include <memory>
#include <vector>

#include "attrdb/orv_db.h"
#include "platform/plat_file.h"
#include "raster/mesh/hmesh_layout.h"
#include "raster/mesh/hmesh_zlib.h"
#include "raster/mesh/orv_hmesh.h"

namespace {

// Writes a mesh as one self-contained block and reads it back. A single field list, run once with
// a writer and once with a reader, fixes the header's layout for both directions. Writing puts
// down the header, title, cells and optional attribute table in that order, then returns to fill
// in the header with the offsets and lengths found on the way. Reading checks the header against
// the file's length before it allocates cells, and can stop after the title.
constexpr int32_t kNativeHeaderSize = 212;

struct NativeExtras {
  int32_t width = 0, height = 0;
  int64_t compressed = 0;
  int32_t kei = 0, utm = 0, jgd = 0, projection = 0;
  OrvBlockEntry title, cells, attributes, reserved;
};

// Io decides the direction: a LayoutWriter copies the members into the header bytes, a
// LayoutReader copies the bytes into the members. A field added or moved here therefore changes
// both sides together, and must stay within the 212 bytes, the last entry being 188 + 24.
template <class Io>
void VisitNativeHeader(Io& io, OrvHMesh& m, NativeExtras& x) {
  // A local copy, so a reader overwrites only this variable; ReadNative has to compare the stored
  // size itself before it comes here.
  int32_t size = kNativeHeaderSize;
  io.I32(0, size);
  io.I32(4, x.width);
  io.I32(8, x.height);
  io.I32(12, m.CoordType);
  io.I32(16, m.Min);
  io.I32(20, m.Max);
  io.I64(24, x.compressed);
  io.F64(32, m.Rect.x1);
  io.F64(40, m.Rect.y1);
  io.F64(48, m.Rect.x2);
  io.F64(56, m.Rect.y2);
  io.F64(64, m.HeightFactor);
  io.F64(72, m.UPP);
  io.U8(80, x.kei);
  io.U8(81, x.utm);
  io.U8(82, x.jgd);
  io.U8(83, x.projection);
  // No field covers bytes 84 to 115: they are written as zeros and skipped on reading.
  io.Entry(116, x.title);
  io.Entry(140, x.cells);
  io.Entry(164, x.attributes);
  io.Entry(188, x.reserved);
}

}  // namespace

int OrvHMesh::WriteBlock(CFile* file, int raw, QyProgress*) {
  if (Width <= 0 || Height <= 0 || Cells.empty() || Width > INT32_MAX || Height > INT32_MAX) return 0;
  const int64_t p = static_cast<int64_t>(file->GetPosition());
  NativeExtras x;
  x.width = static_cast<int32_t>(Width), x.height = static_cast<int32_t>(Height);
  x.kei = KEI, x.utm = UtmZone, x.jgd = JGD, x.projection = PROJECTION;
  uint8_t header[kNativeHeaderSize] = {};
  LayoutWriter writer{header};
  VisitNativeHeader(writer, *this, x);
  // This first copy only reserves the 212 bytes. The entries are not known until the parts have
  // been written, so the same buffer is filled and written again at the end.
  file->Write(header, sizeof header);
  OrvBlockWriteString(file, &x.title, &Title, p, 0);
  const int64_t offset = static_cast<int64_t>(file->GetPosition()) - p;
  const int64_t bytes = static_cast<int64_t>(Cells.size()) * 4;
  x.compressed = raw ? 0 : HMeshDeflateToFile(Cells.data(), bytes, file);
  if (x.compressed <= 0) {
    // A deflater that gave up part way leaves its bytes behind: the cells go
    // raw at the same offset, where the reader expects them.
    x.compressed = 0;
    file->Seek(p + offset, CFile::begin);
    HMeshWriteFully(file, Cells.data(), bytes);
  }
  x.cells.count = static_cast<int32_t>(Width * Height);
  x.cells.offset = offset;
  // Measured from the file position, so it holds for either form: a raw 100 x 50 mesh has count
  // 5,000 and length 20,000, a compressed one the same count and a smaller length.
  x.cells.length = static_cast<int64_t>(file->GetPosition()) - p - offset;
  if (AttrDb != nullptr) {
    x.attributes.offset = static_cast<int64_t>(file->GetPosition()) - p;
    x.attributes.count = 1;
    int code = 0;
    AttrDb->SaveBinary(file, &code, nullptr);
    x.attributes.length = static_cast<int64_t>(file->GetPosition()) - p - x.attributes.offset;
  }
  const uint64_t end = file->GetPosition();
  VisitNativeHeader(writer, *this, x);
  file->Seek(p, CFile::begin);
  file->Write(header, sizeof header);
  // Leaves the file just past the block, so that a caller can append after it.
  file->Seek(static_cast<int64_t>(end), CFile::begin);
  return 1;
}

int OrvHMesh::ReadNative(CFile* file, int withCells, QyProgress*) {
  try {
    const int64_t p = static_cast<int64_t>(file->GetPosition());
    uint8_t header[kNativeHeaderSize];
    if (file->Read(header, sizeof header) != sizeof header) return 0;
    LayoutReader reader{header};
    int32_t size = 0;
    reader.I32(0, size);
    if (size != kNativeHeaderSize) return 0;
    NativeExtras x;
    // Fields such as Rect, Min and Max go straight into the mesh, so a return of 0 further down
    // leaves them changed.
    VisitNativeHeader(reader, *this, x);
    Width = x.width, Height = x.height;
    KEI = x.kei, UtmZone = x.utm, JGD = x.jgd, PROJECTION = x.projection;
    // A block naming neither a KEI nor a UTM zone gets KEI 9.
    if (KEI < 1 && UtmZone < 1) KEI = 9, UtmZone = 0;
    if (Width <= 0 || Height <= 0) return 0;
    Title.clear();
    if (x.title.count > 0 && x.title.length > 0) OrvBlockReadString(file, &x.title, &Title, p, 0);
    // Without cells the existing Cells and AttrDb are left as they were, although Width and Height
    // are already the block's.
    if (!withCells) return 1;
    const int64_t bytes = Width * Height * 4;
    // The cells cannot be larger than the file that holds them, compressed
    // at most about a thousandfold.
    const uint64_t length = file->GetLength();
    if (x.cells.offset < 0 || static_cast<uint64_t>(p + x.cells.offset) > length) return 0;
    // The subtraction cannot wrap below zero, because the line above has refused cells that start
    // past the file's end.
    if (x.compressed <= 0 && static_cast<uint64_t>(bytes) > length - static_cast<uint64_t>(p + x.cells.offset)) return 0;
    // For example, 1,100 x 1,000 cells take 4,400,000 bytes, so a stream declared shorter than
    // 4,000 bytes is refused before memory is claimed for it.
    if (x.compressed > 0 && (static_cast<uint64_t>(x.compressed) > length ||
                             static_cast<uint64_t>(bytes) / 1100 > static_cast<uint64_t>(x.compressed)))
      return 0;
    const int64_t width = Width, height = Height;
    if (!Allocate(width, height, 0)) return 0;
    file->Seek(p + x.cells.offset, CFile::begin);
    if (x.compressed > 0) {
      // A damaged stream, or one that ends before every cell, is an error.
      if (HMeshInflateFromFile(file, x.compressed, Cells.data(), bytes) != bytes) return 0;
    } else if (!HMeshReadFully(file, Cells.data(), bytes)) {
      return 0;
    }
    // The writer leaves this entry zero when the mesh has no AttrDb; the mesh being read into then
    // keeps the table it had.
    if (x.attributes.count > 0 && x.attributes.offset > 0) {
      file->Seek(p + x.attributes.offset, CFile::begin);
      auto table = std::make_unique<OrvDb>();
      int code = 0;
      delete AttrDb;
      AttrDb = table->LoadBinary(file, &code, nullptr) ? table.release() : nullptr;
    }
    return 1;
  } catch (const CFileException&) {
    return 0;
  }
}
