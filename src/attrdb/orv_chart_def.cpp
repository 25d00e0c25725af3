#include "attrdb/orv_chart_def.h"

#include <cstring>

#include "core/orv_block_io.h"
#include "core/orv_field_io.h"
#include "core/orv_le.h"
#include "platform/plat_file.h"

using namespace orv_le;

namespace {

bool ReadAt(CFile* file, uint64_t position, void* buffer, uint32_t count) {
  file->Seek(static_cast<int64_t>(position), CFile::begin);
  return count == 0 || file->Read(buffer, count) == count;
}

}  // namespace

int OrvChartDef::CheckDefinition() const {
  if (ChartType != 1 && ChartType != 2) return 0;
  if (FieldNames.empty() || Colors.size() != FieldNames.size()) return 0;
  return FieldIndices.size() == FieldNames.size() ? 2 : 1;
}

namespace {

// The fixed record's fields, once for both directions. The colour flag at
// 168 and the three list blocks follow from the lists themselves.
template <class IO, class Chart>
void ChartFields(IO& io, Chart& c) {
  io.I32(4, c.ChartType);
  io.F64(8, c.InitDouble);
  io.F64(16, c.LineScale);
  io.Nested(24, c.ScaleDispControl);
  io.I32(36, c.InitValue);
  io.F64(40, c.Size);
  io.F64(48, c.Ratio);
  io.I32(56, c.TextModeFlag);
  io.I32(60, c.TextValue);
  io.F64(64, c.TextSize);
  io.F64(128, c.PieAngle1);
  io.F64(136, c.PieAngle2);
  io.U8(144, c.BarOption1);
  io.U8(145, c.BarOption2);
  io.U8(146, c.BarOption3);
  io.U8(147, c.PieOption1);
  io.I32(148, c.BarOption4);
  io.F64(152, c.BarDimension1);
  io.F64(160, c.BarDimension2);
  io.U8(169, c.PieOption2);
  io.F64(176, c.PiePair2);
  io.F64(184, c.PiePair1);
}

}  // namespace

void OrvChartDef::Write(CFile* file) const {
  const uint64_t base = file->GetPosition();
  uint8_t r[kRecordSize] = {};
  PutI32(r, kRecordSize);
  OrvFieldStore io(r);
  ChartFields(io, *this);
  file->Write(r, kRecordSize);

  if (!FieldNames.empty()) {
    const uint64_t table = file->GetPosition();
    const int32_t count = static_cast<int32_t>(FieldNames.size());
    PutI32(r + 424, static_cast<int32_t>(table - base));
    PutI32(r + 428, count);
    std::vector<uint8_t> offsets(4 * FieldNames.size(), 0);
    file->Write(offsets.data(), static_cast<unsigned>(offsets.size()));
    for (size_t i = 0; i < FieldNames.size(); ++i) {
      PutI32(offsets.data() + 4 * i, static_cast<int32_t>(file->GetPosition() - table));
      OrvWriteCountedString(file, &FieldNames[i], 0);
    }
    const uint64_t end = file->GetPosition();
    file->Seek(static_cast<int64_t>(table), CFile::begin);
    file->Write(offsets.data(), static_cast<unsigned>(offsets.size()));
    file->Seek(static_cast<int64_t>(end), CFile::begin);
  }
  if (!FieldIndices.empty()) {
    PutI32(r + 432, static_cast<int32_t>(file->GetPosition() - base));
    PutI32(r + 436, static_cast<int32_t>(FieldIndices.size()));
    std::vector<uint8_t> bytes(4 * FieldIndices.size());
    for (size_t i = 0; i < FieldIndices.size(); ++i) PutI32(bytes.data() + 4 * i, FieldIndices[i]);
    file->Write(bytes.data(), static_cast<unsigned>(bytes.size()));
  }
  if (!Colors.empty()) {
    bool opaque = true;
    for (uint32_t c : Colors)
      if (c < 0xFF000000u) opaque = false;
    r[168] = opaque ? 0 : 1;
    PutI32(r + 440, static_cast<int32_t>(file->GetPosition() - base));
    PutI32(r + 444, static_cast<int32_t>(Colors.size()));
    std::vector<uint8_t> bytes(4 * Colors.size());
    for (size_t i = 0; i < Colors.size(); ++i)
      PutU32(bytes.data() + 4 * i, opaque ? (Colors[i] & 0xFFFFFFu) : Colors[i]);
    file->Write(bytes.data(), static_cast<unsigned>(bytes.size()));
  }
  const uint64_t end = file->GetPosition();
  file->Seek(static_cast<int64_t>(base), CFile::begin);
  file->Write(r, kRecordSize);
  file->Seek(static_cast<int64_t>(end), CFile::begin);
}

int OrvChartDef::Read(CFile* file, uint64_t length) {
  const uint64_t base = file->GetPosition();
  const uint64_t fileEnd = file->GetLength();
  // The blocks must lie within the record's length (or the file when the
  // length is not known); counts beyond that are refused before allocating.
  const uint64_t limit = length >= kRecordSize && base + length <= fileEnd ? base + length : fileEnd;
  uint8_t r[kRecordSize];
  if (!ReadAt(file, base, r, kRecordSize) || GetI32(r) != kRecordSize) return 0;
  OrvFieldLoad io(r);
  ChartFields(io, *this);
  const bool alpha = r[168] != 0;
  FieldNames.clear();
  FieldIndices.clear();
  Colors.clear();

  auto block = [&](int at, uint64_t* position, int32_t* count) {
    const int64_t offset = GetI32(r + at);
    *count = GetI32(r + at + 4);
    if (*count <= 0) {
      *count = 0;
      return true;
    }
    if (offset < 0) return false;
    *position = base + static_cast<uint64_t>(offset);
    return *position <= limit && (limit - *position) / 4 >= static_cast<uint64_t>(*count);
  };
  uint64_t position = 0;
  int32_t count = 0;
  if (!block(424, &position, &count)) return 0;
  if (count > 0) {
    std::vector<uint8_t> offsets(4 * static_cast<size_t>(count));
    if (!ReadAt(file, position, offsets.data(), static_cast<uint32_t>(offsets.size()))) return 0;
    FieldNames.resize(count);
    for (int32_t i = 0; i < count; ++i) {
      const int64_t at = GetI32(offsets.data() + 4 * i);
      if (at < 0 || position + at >= limit) continue;  // the name stays empty
      file->Seek(static_cast<int64_t>(position + at), CFile::begin);
      OrvReadCountedString(file, &FieldNames[i], 0);
    }
  }
  if (!block(432, &position, &count)) return 0;
  if (count > 0) {
    std::vector<uint8_t> bytes(4 * static_cast<size_t>(count));
    if (!ReadAt(file, position, bytes.data(), static_cast<uint32_t>(bytes.size()))) return 0;
    FieldIndices.resize(count);
    for (int32_t i = 0; i < count; ++i) FieldIndices[i] = GetI32(bytes.data() + 4 * i);
  }
  if (!block(440, &position, &count)) return 0;
  if (count > 0) {
    std::vector<uint8_t> bytes(4 * static_cast<size_t>(count));
    if (!ReadAt(file, position, bytes.data(), static_cast<uint32_t>(bytes.size()))) return 0;
    Colors.resize(count);
    for (int32_t i = 0; i < count; ++i) {
      Colors[i] = GetU32(bytes.data() + 4 * i);
      if (!alpha) Colors[i] |= 0xFF000000u;
    }
  }
  if (length >= kRecordSize && base + length <= fileEnd)
    file->Seek(static_cast<int64_t>(base + length), CFile::begin);
  return 1;
}
