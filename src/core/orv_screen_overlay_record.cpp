// The stored form of a screen overlay: the 636-byte record at P, then the
// name, the deflated picture and the image path, each located by a 16-byte
// entry (entry 0 at 316 the name, 1 at 332 the picture, 2 at 348 the path)
// whose offset counts from P. The picture's entry holds its deflated byte
// count, its whole byte count and its offset.
#include <cstring>
#include <limits>
#include <vector>

#include "core/orv_block_io.h"
#include "core/orv_field_io.h"
#include "core/orv_screen_overlay.h"
#include "foundation/qy_zlib_stream.h"
#include "graphics/packed_dib.h"
#include "platform/plat_file.h"

namespace {

constexpr size_t kNameEntry = 316;
constexpr size_t kPictureEntry = 332;
constexpr size_t kPathEntry = 348;

// The picture's byte count from its header: the header, the colour table and
// the padded rows; 0 when the header gives no sensible size.
uint64_t PictureBytes(const BITMAPINFOHEADER& header) {
  if (header.biSize != kDibHeaderSize || header.biWidth <= 0 || header.biHeight <= 0 || header.biBitCount == 0)
    return 0;
  const uint64_t rowBits = static_cast<uint64_t>(header.biBitCount) * static_cast<uint64_t>(header.biWidth);
  return kDibHeaderSize + 4ull * header.biClrUsed + (rowBits + 31) / 32 * 4 * static_cast<uint64_t>(header.biHeight);
}

int64_t Position(CFile* file) { return static_cast<int64_t>(file->GetPosition()); }

}  // namespace

template <class IO, class Self>
void OrvScreenOverlay::Fields(IO& io, Self& self) {
  io.I32(4, self.m_shown);
  io.Zeros(8, 8);
  io.F64(16, self.m_imageX);
  io.F64(24, self.m_imageY);
  io.I32(32, self.m_imageXUnits);
  io.I32(36, self.m_imageYUnits);
  io.F64(40, self.m_screenX);
  io.F64(48, self.m_screenY);
  io.I32(56, self.m_screenXUnits);
  io.I32(60, self.m_screenYUnits);
  io.F64(64, self.m_sizeX);
  io.F64(72, self.m_sizeY);
  io.I32(80, self.m_sizeXUnits);
  io.I32(84, self.m_sizeYUnits);
  io.U32(88, self.m_transparentColor);
  io.I32(92, self.m_opacity);
  io.Nested(96, self.m_scaleControl);
  io.F64(108, self.m_rotation);
  io.Zeros(116, 200);
  io.Zeros(364, 272);
}

void OrvScreenOverlay::Write(CFile* file) const {
  if (file == nullptr) return;
  const int64_t start = Position(file);
  uint8_t record[kRecordSize] = {};
  orv_le::PutI32(record, kRecordSize);
  OrvFieldStore store(record);
  Fields(store, *this);
  file->Write(record, sizeof record);

  OrvBlockEntry16 name, picture, path;
  OrvBlockWriteString16(file, &name, &m_name, start, 0);
  if (const PackedDib* image = GetImage()) {
    const uint64_t bytes = PictureBytes(*image);
    // Deflated in memory and then written: the bound covers incompressible
    // pictures (zlib's stored blocks add 5 bytes per 16 KB).
    if (bytes > 0 && bytes <= static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) {
      std::vector<uint8_t> packed(bytes + bytes / 1000 + 1024);
      int status = 0;
      const int64_t packedBytes = QyDeflateBuffer(image, static_cast<int64_t>(bytes), packed.data(),
                                                  static_cast<int64_t>(packed.size()), nullptr, &status);
      if (status == 0 && packedBytes > 0 && packedBytes <= static_cast<int64_t>(packed.size())) {
        picture.offset = Position(file) - start;
        picture.length = static_cast<int32_t>(packedBytes);
        picture.count = static_cast<int32_t>(bytes);
        file->Write(packed.data(), static_cast<unsigned>(packedBytes));
      }
    }
  }
  OrvBlockWriteString16(file, &path, &m_imagePath, start, 0);

  const int64_t end = Position(file);
  name.StoreTo(record + kNameEntry);
  picture.StoreTo(record + kPictureEntry);
  path.StoreTo(record + kPathEntry);
  file->Seek(start, CFile::begin);
  file->Write(record, sizeof record);
  file->Seek(end, CFile::begin);
}

int OrvScreenOverlay::Read(CFile* file, uint64_t length) {
  if (file == nullptr || length < static_cast<uint64_t>(kRecordSize)) return 0;
  const int64_t start = Position(file);
  uint8_t record[kRecordSize];
  if (file->Read(record, sizeof record) != sizeof record || orv_le::GetI32(record) != kRecordSize) return 0;
  OrvFieldLoad load(record);
  Fields(load, *this);

  OrvBlockEntry16 name, picture, path;
  name.LoadFrom(record + kNameEntry);
  picture.LoadFrom(record + kPictureEntry);
  path.LoadFrom(record + kPathEntry);
  // Entries point inside the record's own length only.
  auto inside = [&](const OrvBlockEntry16& entry) {
    return entry.offset >= 0 && entry.length >= 0 &&
           static_cast<uint64_t>(entry.offset) + static_cast<uint64_t>(entry.length) <= length;
  };

  m_name.clear();
  if (name.count > 0 && name.length > 0 && inside(name)) OrvBlockReadString16(file, &name, &m_name, start, 0);

  SetImage(nullptr, m_transparentColor, m_opacity);
  // A whole count that its packed bytes cannot hold is not allocated.
  const bool packable = picture.count <= picture.length * kQyDeflateMostInflation + kQyDeflateInflationSlack;
  if (picture.length > 0 && picture.count > 0 && inside(picture) && packable &&
      file->Seek(start + picture.offset, CFile::begin) == static_cast<uint64_t>(start + picture.offset)) {
    std::vector<uint8_t> packed(static_cast<size_t>(picture.length));
    if (file->Read(packed.data(), static_cast<unsigned>(packed.size())) == packed.size()) {
      PackedDib* image = QyDibAlloc(static_cast<size_t>(picture.count));
      if (image != nullptr) {
        int status = 0;
        const int64_t got = QyInflateBuffer(packed.data(), static_cast<int64_t>(packed.size()), image,
                                            picture.count, nullptr, &status);
        // Kept only when exactly the recorded count came out and the header
        // it holds describes no more bytes than that, so that drawing never
        // reads past the block.
        const bool whole = status == 0 && got == picture.count &&
                           static_cast<size_t>(picture.count) >= sizeof(BITMAPINFOHEADER);
        const uint64_t described = whole ? PictureBytes(*image) : 0;
        if (whole && described > 0 && described <= static_cast<uint64_t>(picture.count))
          SetImage(image, m_transparentColor, m_opacity);
        else
          QyDibFree(image);
      }
    }
  }

  m_imagePath.clear();
  if (path.count > 0 && path.length > 0 && inside(path)) OrvBlockReadString16(file, &path, &m_imagePath, start, 0);
  return 1;
}
