/*
 * Moves two sorts of display settings between memory and fixed binary records. A LayerDisp goes
 * through one field list for loading and storing, so both directions use the same offsets. A
 * LayerBkImage has a head whose last entries locate the parameter block behind the variable-length
 * path, so Write returns to the head once that place is known. Both Read methods check the
 * record's length field before they take a value.
 */
#include "layers/layer_disp.h"

#include <cstring>

#include "core/orv_block_io.h"
#include "core/orv_field_io.h"
#include "core/orv_le.h"
#include "core/orv_logfont_bytes.h"
#include "platform/plat_default_font.h"
#include "platform/plat_file.h"
#include "platform/plat_logfont.h"

using namespace orv_le;

LayerDisp::LayerDisp() { plat::GetDefaultGuiFont(Font.get()); }

// No default font is fetched here, because ImportValues overwrites the font.
LayerDisp::LayerDisp(const LayerDispValues& values) { ImportValues(values); }

void LayerDisp::ExportValues(LayerDispValues& values) const {
  std::memcpy(values.LDShape, LDShape, 8);
  std::memcpy(values.LDAttrib, LDAttrib, 8);
  values.Horzontal = Horzontal;
  values.SizeFix = SizeFix;
  values.NoGdiplus = NoGdiplus;
  values.NoMark = NoMark;
  std::memcpy(values.LDExtra, LDExtra, 4);
  std::memcpy(&values.Font, &Font, sizeof(LOGFONTW));
  values.FontColor = FontColor;
  values.LDScale = LDScale;
}

void LayerDisp::ImportValues(const LayerDispValues& values) {
  std::memcpy(LDShape, values.LDShape, 8);
  std::memcpy(LDAttrib, values.LDAttrib, 8);
  Horzontal = values.Horzontal;
  SizeFix = values.SizeFix;
  NoGdiplus = values.NoGdiplus;
  NoMark = values.NoMark;
  std::memcpy(LDExtra, values.LDExtra, 4);
  std::memcpy(&Font, &values.Font, sizeof(LOGFONTW));
  FontColor = values.FontColor;
  LDScale = values.LDScale;
}

// The scale ranges are compared in their stored form, so StoreTo decides what counts as a
// difference. Fonts are compared over the full LOGFONTW, including characters behind the end of
// the face name.
bool LayerDisp::Equals(const LayerDisp& other) const {
  uint8_t scaleA[ScaleDispControl::kSize];
  uint8_t scaleB[ScaleDispControl::kSize];
  LDScale.StoreTo(scaleA);
  other.LDScale.StoreTo(scaleB);
  return std::memcmp(LDShape, other.LDShape, 8) == 0 && std::memcmp(LDAttrib, other.LDAttrib, 8) == 0 &&
         std::memcmp(LDExtra, other.LDExtra, 4) == 0 && Horzontal == other.Horzontal &&
         SizeFix == other.SizeFix && NoGdiplus == other.NoGdiplus && NoMark == other.NoMark &&
         FontColor == other.FontColor && std::memcmp(&Font, &other.Font, sizeof(LOGFONTW)) == 0 &&
         std::memcmp(scaleA, scaleB, sizeof(scaleA)) == 0;
}

namespace {

// The display record's fields, once for both directions.
template <class IO, class Disp>
void LayerDispFields(IO& io, Disp& d) {
  io.Bytes(16, d.LDShape, 8);
  io.Bytes(24, d.LDAttrib, 8);
  io.U8(32, d.Horzontal);
  io.U8(33, d.SizeFix);
  io.U8(34, d.NoGdiplus);
  io.U8(35, d.NoMark);
  io.Bytes(36, d.LDExtra, 4);
  io.U32(40, d.FontColor);
  // Only the branch for the current direction is instantiated, so storing also works on the const
  // record that Write passes. The font's 92 bytes from 44 end at 136, where the scale range
  // begins.
  if constexpr (IO::kStoring)
    OrvStoreLogFont(io.At(44), d.Font);
  else
    OrvLoadLogFont(io.At(44), d.Font.get());
  io.Nested(136, d.LDScale);
}

}  // namespace

int LayerDisp::Read(CFile* file, uint64_t /*length*/) {
  uint8_t record[kRecordSize];
  if (file == nullptr || file->Read(record, kRecordSize) != kRecordSize) return 0;
  if (GetI32(record) != kRecordSize) return 0;
  OrvFieldLoad io(record);
  LayerDispFields(io, *this);
  return 1;
}

void LayerDisp::Write(CFile* file) const {
  // Zeroed so that bytes no field covers, such as 8 to 15, go out as zero.
  uint8_t record[kRecordSize] = {};
  PutI32(record, kRecordSize);
  OrvFieldStore io(record);
  LayerDispFields(io, *this);
  file->Write(record, kRecordSize);
}

LayerBkImage::LayerBkImage() { Reset(); }

void LayerBkImage::Reset() {
  ImagePath.clear();
  Disp = 0;
  Level = 0;
  TransparentOn = 0;
  Preview = 1;
  AlphaOn = 0;
  Color = 0x808080;
  ColorTP = 0xFFFFFF;
  ImageInLayer = 0;
  Alpha = 0;
  ZoomPixels = 1;
  NoColorOverride = 0;
  ColorMark = 0;
  TransparentEx = 0;
}

void LayerBkImage::Write(CFile* file) const {
  const uint64_t start = file->GetPosition();
  uint8_t head[kHeadSize] = {};
  PutI32(head, kHeadSize);
  head[16] = Disp;
  head[17] = Level;
  head[18] = TransparentOn;
  head[19] = Preview;
  head[20] = DispParams.BitMask;
  head[21] = AlphaOn;
  // One byte each: only 0 to 255 survive a round trip, although both members are 32-bit.
  head[22] = static_cast<uint8_t>(Alpha);
  head[23] = static_cast<uint8_t>(ImageInLayer);
  PutU32(head + 24, Color);
  PutU32(head + 28, ColorTP);
  head[32] = ZoomPixels;
  head[33] = NoColorOverride;
  head[34] = ColorMark;
  PutI32(head + 36, TransparentEx);
  // Reserves the 80 bytes; the entries from 64 on are still zero and follow with the second write.
  file->Write(head, kHeadSize);
  OrvWriteCountedString(file, &ImagePath, 0);
  // Counted from the record's start, so the record can stand anywhere in a file. If the path takes
  // 30 bytes, the block starts at 80 + 30 = 110.
  const int64_t blockOffset = static_cast<int64_t>(file->GetPosition() - start);
  DispParams.Write(file);
  const uint64_t endPosition = file->GetPosition();
  PutI32(head + 64, static_cast<int32_t>(endPosition - start - static_cast<uint64_t>(blockOffset)));
  PutI32(head + 68, 1);
  PutI64(head + 72, blockOffset);
  file->Seek(static_cast<int64_t>(start), CFile::begin);
  file->Write(head, kHeadSize);
  // Leaves the file behind the whole record, ready for whatever is written next.
  file->Seek(static_cast<int64_t>(endPosition), CFile::begin);
}

int LayerBkImage::Read(CFile* file, uint64_t /*length*/) {
  if (file == nullptr) return 0;
  const uint64_t start = file->GetPosition();
  uint8_t head[kHeadSize];
  if (file->Read(head, kHeadSize) != kHeadSize) return 0;
  if (GetI32(head) != kHeadSize) return 0;
  Disp = head[16];
  Level = head[17];
  TransparentOn = head[18];
  Preview = head[19];
  DispParams.BitMask = head[20];
  AlphaOn = head[21];
  Alpha = head[22];
  ImageInLayer = head[23];
  Color = GetU32(head + 24);
  ColorTP = GetU32(head + 28);
  ZoomPixels = head[32];
  NoColorOverride = head[33];
  ColorMark = head[34];
  TransparentEx = GetI32(head + 36);
  OrvReadCountedString(file, &ImagePath, 0);
  const int32_t blockLength = GetI32(head + 64);
  const int32_t present = GetI32(head + 68);
  const int64_t blockOffset = GetI64(head + 72);
  // The stored offset finds the block wherever reading the path left the file. Without the marker
  // 1, DispParams keeps its values except BitMask, which came from the head.
  if (present == 1) {
    file->Seek(static_cast<int64_t>(start) + blockOffset, CFile::begin);
    DispParams.Read(file, static_cast<uint64_t>(static_cast<uint32_t>(blockLength)));
  }
  return 1;
}
