// Block forms of the image, click-map and auxiliary print records: each
// head's fields listed once for both directions.
#include "print/image_print_info.h"

#include "core/orv_field_io.h"
#include "core/orv_le.h"
#include "platform/plat_file.h"
#include "print/print_block.h"
#include "raster/orv_image.h"

namespace {

// One field list serves both directions: IO either stores or loads, and R is const when storing.
// The word at 0 is the record size, which the callers handle. The twelve Ints fill bytes 16 to 63;
// the bytes not listed are written as zero.
template <class IO, class R>
void ClickMapFields(IO& io, R& r) {
  io.I32(4, r.Int1);
  io.I32(8, r.Int14);
  io.I32s(16, r.Ints, 12);
}

// Each rotated rectangle takes 40 bytes: 40 to 79 for PrintArea and 88 to 127 for Rect2. Moving an
// offset changes reading and writing together, and existing files would no longer match.
template <class IO, class R>
void ImageHeadFields(IO& io, R& r) {
  io.I32(16, r.SizeX), io.I32(20, r.SizeY), io.I32(24, r.Int3), io.I32(28, r.Int4), io.I32(32, r.Int5);
  io.I32(36, r.Int6);
  RotRectField(io, 40, r.PrintArea);
  io.I32(80, r.Int7), io.I32(84, r.Int8);
  RotRectField(io, 88, r.Rect2);
  io.I32(128, r.Int9), io.I32(132, r.Int10);
}

// Offsets count from the start of the separate extra record, whose first word is its size.
template <class IO, class R>
void ImageExtraFields(IO& io, R& r) {
  io.I32(4, r.Extra1), io.I32(8, r.Extra2), io.I32(12, r.Extra3), io.I32(16, r.Extra4);
  io.I32(20, r.Extra5), io.U32(24, r.Extra6), io.I32(28, r.Extra7), io.I32(32, r.Extra8);
}

// The gap between 196 and 452 holds the text and frame entries, so Int12 and Int13 lie beyond
// them.
template <class IO, class R>
void AuxHeadFields(IO& io, R& r) {
  io.F64(16, r.Real1), io.F64(24, r.Real2), io.F64(32, r.Real3), io.F64(40, r.Real4);
  io.F64(48, r.Real5), io.F64(56, r.Real6), io.F64(64, r.Real7);
  io.I32(72, r.Int1);
  io.I32(76, r.Int2), io.I32(80, r.Int3), io.I32(84, r.Int4), io.I32(88, r.Int5), io.I32(92, r.Int6);
  RotRectField(io, 96, r.PrintArea);
  io.I32(136, r.Int7), io.I32(140, r.Int8);
  RotRectField(io, 144, r.Rect2);
  io.I32(184, r.Int9), io.I32(188, r.Int10), io.I32(192, r.Int11);
  io.I32(452, r.Int12), io.I32(456, r.Int13);
}

// Positions of the entries in the head, 16 bytes apart; each one leads to data stored outside the
// head.
constexpr size_t kImgText1 = 140, kImgText2 = 156, kImgText3 = 172, kImgFrame = 188, kImgClickMap = 204,
                 kImgExtra = 220;
constexpr size_t kAuxText1 = 196, kAuxText2 = 212, kAuxText3 = 228, kAuxText4 = 244, kAuxFrame = 260;

}  // namespace

// ---- ClickMapInfo --------------------------------------------------------------

void ClickMapInfo::Write(CFile* file) const {
  if (file == nullptr) return;
  uint8_t bytes[kSize] = {};
  orv_le::PutI32(bytes, kSize);
  OrvFieldStore io(bytes);
  ClickMapFields(io, *this);
  file->Write(bytes, sizeof bytes);
}

int ClickMapInfo::Read(CFile* file, uint64_t length) {
  // The length, the bytes read and the size word are checked before a field is loaded, so a
  // rejected record leaves the object unchanged.
  if (file == nullptr || length != static_cast<uint64_t>(kSize)) return 0;
  uint8_t bytes[kSize];
  if (file->Read(bytes, sizeof bytes) != sizeof bytes || orv_le::GetI32(bytes) != kSize) return 0;
  OrvFieldLoad io(bytes);
  ClickMapFields(io, *this);
  return 1;
}

// ---- ImagePrintInfo --------------------------------------------------------------

ImagePrintInfo::ImagePrintInfo() {
  // New raster images' own defaults.
  static const OrvImage fresh;
  // Extra4 and Extra5 have no initializer in the class, so they must be set here. The static image
  // is built once and shared by later constructions.
  Extra4 = fresh.GetJpegQuality();
  Extra5 = fresh.GetCompress();
}

void ImagePrintInfo::Write(CFile* file) const {
  if (file == nullptr) return;
  PrintHeadWriter head(file, kHeadSize);
  OrvFieldStore io(head.Bytes());
  ImageHeadFields(io, *this);
  head.Record(kImgFrame, Frame);
  head.Text(kImgText1, Text1);
  head.Text(kImgText2, Text2);
  head.Text(kImgText3, Text3);
  head.Record(kImgClickMap, ClickMap);
  uint8_t extra[kExtraSize] = {};
  orv_le::PutI32(extra, kExtraSize);
  OrvFieldStore extraIo(extra);
  ImageExtraFields(extraIo, *this);
  // The extra fields go out as an array of one 96-byte element. Finish has to come after the last
  // entry is set.
  head.Array(kImgExtra, extra, kExtraSize, 1);
  head.Finish();
}

int ImagePrintInfo::Read(CFile* file, uint64_t length) {
  if (file == nullptr) return 0;
  PrintHeadReader head(file, kHeadSize, length);
  if (!head.Ok()) return 0;
  OrvFieldLoad io(head.Bytes());
  ImageHeadFields(io, *this);
  head.Record(kImgFrame, &Frame);
  head.Text(kImgText1, &Text1);
  head.Text(kImgText2, &Text2);
  head.Text(kImgText3, &Text3);
  head.Record(kImgClickMap, &ClickMap);
  const OrvBlockEntry16 entry = head.Entry(kImgExtra);
  uint8_t extra[kExtraSize];
  // The extra record is optional. If it is absent, unreadable or of another size, the Extra fields
  // keep their present values and the read still succeeds.
  if (head.Present(entry) &&
      OrvBlockReadArray16(file, &entry, extra, kExtraSize, 1, head.Base(), 0) &&
      orv_le::GetI32(extra) == kExtraSize) {
    OrvFieldLoad extraIo(extra);
    ImageExtraFields(extraIo, *this);
  }
  return 1;
}

// ---- AuxPrintInfo --------------------------------------------------------------

void AuxPrintInfo::Write(CFile* file) const {
  if (file == nullptr) return;
  PrintHeadWriter head(file, kHeadSize);
  OrvFieldStore io(head.Bytes());
  AuxHeadFields(io, *this);
  head.Record(kAuxFrame, Frame);
  head.Text(kAuxText1, Text1);
  head.Text(kAuxText2, Text2);
  head.Text(kAuxText3, Text3);
  head.Text(kAuxText4, Text4);
  head.Finish();
}

int AuxPrintInfo::Read(CFile* file, uint64_t length) {
  if (file == nullptr) return 0;
  PrintHeadReader head(file, kHeadSize, length);
  // Past this check the read reports success; the results of the frame and text reads are not
  // examined.
  if (!head.Ok()) return 0;
  OrvFieldLoad io(head.Bytes());
  AuxHeadFields(io, *this);
  head.Record(kAuxFrame, &Frame);
  head.Text(kAuxText1, &Text1);
  head.Text(kAuxText2, &Text2);
  head.Text(kAuxText3, &Text3);
  head.Text(kAuxText4, &Text4);
  return 1;
}
