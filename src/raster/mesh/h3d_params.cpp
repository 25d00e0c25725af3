/*
 * Stores an H3DParams as a fixed-size record followed by its two texts, and reads it back. One
 * list of fields and offsets, VisitRecord, serves both directions, so the layout cannot differ
 * between them. The texts are found through entries inside the record whose offsets count from the
 * record's start, so the record may lie anywhere in a file. Both directions begin at the file's
 * current position and leave it behind the data.
 */
#include "raster/mesh/h3d_params.h"

#include <algorithm>
#include <cstring>

#include "platform/plat_file.h"
#include "raster/mesh/hmesh_layout.h"

namespace {

constexpr int kText1Entry = 204, kText2Entry = 220;

// `Io` decides the direction: the writer copies members into the buffer, the reader fills them
// from it. A change of an offset here changes the file format.
template <class Io>
void VisitRecord(Io& io, H3DParams& p) {
  int32_t size = H3DParams::kRecordSize;
  io.I32(0, size);
  io.I32(16, p.Int1);
  io.I32(20, p.Int2);
  io.I32(24, p.Int3);
  io.I32(28, p.Int4);
  io.F64(32, p.Real1);
  io.F64(40, p.Real2);
  io.I32(48, p.Int5);
  io.I32(52, p.Int6);
  io.F64(56, p.Real3);
  io.F64(64, p.Real4);
  io.F64(72, p.Real5);
  io.F64(80, p.Real6);
  io.F64(88, p.Real7);
  io.F64(96, p.Point[0]);
  io.F64(104, p.Point[1]);
  io.F64(112, p.Point[2]);
  io.I32(120, p.Int7);
  io.I32(124, p.Int8);
  io.I32(128, p.Int9);
  io.F64(132, p.Real8);
}

// A 16-byte text entry: byte length, character count, offset from the record.
void WriteText(CFile* file, uint8_t* entry, const std::u16string& text, uint64_t base) {
  // An empty text writes nothing and leaves its entry zero, which ReadText takes as empty. For
  // "abc" the entry gets length 4 + 2 * 3 = 10 and count 3.
  if (text.empty()) return;
  const uint64_t at = file->GetPosition();
  const auto count = static_cast<int32_t>(text.size());
  uint8_t head[4];
  orv_le::PutI32(head, count);
  file->Write(head, 4);
  std::string bytes(text.size() * 2, '\0');
  orv_le::PutUtf16(reinterpret_cast<uint8_t*>(bytes.data()), text.data(), text.size());
  file->Write(bytes.data(), static_cast<unsigned>(bytes.size()));
  orv_le::PutI32(entry, 4 + 2 * count);
  orv_le::PutI32(entry + 4, count);
  orv_le::PutI64(entry + 8, static_cast<int64_t>(at - base));
}

void ReadText(CFile* file, const uint8_t* entry, std::u16string* text, uint64_t base) {
  text->clear();
  const int32_t length = orv_le::GetI32(entry), count = orv_le::GetI32(entry + 4);
  const int64_t offset = orv_le::GetI64(entry + 8);
  // An entry that cannot be used leaves the text empty and does not fail the record.
  if (length <= 0 || count <= 0 || offset < 0) return;
  if (base + static_cast<uint64_t>(offset) + 4 > file->GetLength()) return;
  file->Seek(static_cast<int64_t>(base) + offset, CFile::begin);
  uint8_t head[4];
  if (file->Read(head, 4) != 4) return;
  // The count in front of the characters sets how much is read; the one in the entry only has to
  // be positive.
  const int32_t stored = orv_le::GetI32(head);
  if (stored < 1 || stored > 0x4000000) return;
  std::string bytes(static_cast<size_t>(stored) * 2, '\0');
  if (file->Read(bytes.data(), static_cast<unsigned>(bytes.size())) != bytes.size()) return;
  text->resize(static_cast<size_t>(stored));
  orv_le::GetUtf16(reinterpret_cast<const uint8_t*>(bytes.data()), text->data(), text->size());
}

}  // namespace

H3DParams::H3DParams() = default;

void H3DParams::Write(CFile* file) const {
  uint8_t record[kRecordSize] = {};
  LayoutWriter writer{record};
  VisitRecord(writer, const_cast<H3DParams&>(*this));
  const uint64_t p = file->GetPosition();
  file->Write(record, sizeof record);
  // The entries are known only once the texts are written, so the first write of the record holds
  // the place and the second, after seeking back, fills them in.
  WriteText(file, record + kText1Entry, Text1, p);
  WriteText(file, record + kText2Entry, Text2, p);
  const uint64_t end = file->GetPosition();
  file->Seek(static_cast<int64_t>(p), CFile::begin);
  file->Write(record, sizeof record);
  file->Seek(static_cast<int64_t>(end), CFile::begin);
}

int H3DParams::Read(CFile* file, uint64_t) {
  const uint64_t p = file->GetPosition();
  uint8_t record[kRecordSize];
  if (file->Read(record, sizeof record) != sizeof record) return 0;
  LayoutReader reader{record};
  int32_t size = 0;
  reader.I32(0, size);
  // The size is checked before VisitRecord runs, so a record of another size leaves the members
  // unchanged.
  if (size != kRecordSize) return 0;
  VisitRecord(reader, *this);
  const uint64_t end = p + kRecordSize;
  ReadText(file, record + kText1Entry, &Text1, p);
  ReadText(file, record + kText2Entry, &Text2, p);
  // The position after the record and whatever texts follow it.
  uint64_t after = end;
  // ReadText may stop anywhere, so the end is worked out from the entries: the farthest text end,
  // or the record's own end when there are no texts.
  for (int at : {kText1Entry, kText2Entry}) {
    const int32_t length = orv_le::GetI32(record + at);
    const int64_t offset = orv_le::GetI64(record + at + 8);
    if (length > 0 && offset > 0) after = std::max<uint64_t>(after, p + static_cast<uint64_t>(offset + length));
  }
  file->Seek(static_cast<int64_t>(std::min<uint64_t>(after, file->GetLength())), CFile::begin);
  return 1;
}
