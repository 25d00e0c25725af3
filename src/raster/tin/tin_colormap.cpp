// The TIN colour map's 688-byte record: five values and a directory whose
// entry 2 locates the colour ramp's block written after the record.
#include "raster/tin/tin_colormap.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/orv_block_io.h"
#include "core/orv_error_codes.h"
#include "core/orv_le.h"
#include "core/orv_read_edge.h"
#include "platform/plat_exception.h"
#include "platform/plat_file.h"

namespace {

// Writes and reads the colour map as a fixed record followed by an optional ramp block, and
// computes the fallback colours. Saving and loading share one table of value offsets, so the two
// directions cannot drift apart. The directory entry holds the ramp's offset from the record's
// start, not from the file's, so the record can stand anywhere in a file.
constexpr int kDirectoryAt = 304;
constexpr int kRampEntry = 2;

// The five values at their offsets; one description for both directions.
template <class Io>
void VisitValues(Io io, TinColormap& map) {
  io(16, map.DisplayFlags);
  io(32, map.Opacity);
  io(36, map.TransparentSwitch);
  io(40, map.BlendMode);
  // The visitor takes signed values, so the colour passes through a local: saving stores the same
  // value back, loading brings in the new one.
  int32_t colour = static_cast<int32_t>(map.TransparentColour);
  io(44, colour);
  map.TransparentColour = static_cast<uint32_t>(colour);
}

}  // namespace

void TinColormap::SetRampBlock(const std::vector<uint8_t>& block) {
  if (block == m_ramp) return;
  m_ramp = block;
  SetModified(1);
}

// Heights outside the range take the end colours, and a flat TIN (highest not above lowest) takes
// the low one. Halfway, the channels are 191.5, 142 and 159.5, rounded to 192, 142 and 160:
// 0xA08EC0.
uint32_t TinColormap::DefaultRampColour(double z, double lowest, double highest) {
  const double t = highest > lowest ? std::clamp((z - lowest) / (highest - lowest), 0.0, 1.0) : 0.0;
  auto channel = [t](uint32_t low, uint32_t high, int shift) {
    const double a = (low >> shift) & 0xFF, b = (high >> shift) & 0xFF;
    return static_cast<uint32_t>(std::lround(a + (b - a) * t)) << shift;
  };
  return channel(kLowColour, kHighColour, 0) | channel(kLowColour, kHighColour, 8) | channel(kLowColour, kHighColour, 16);
}

int TinColormap::SaveBinary(CFile* file, int* code, QyProgress*) {
  return OrvWriteEdge(code, kOrvErrorWriteException, [&]() -> int {
    const uint64_t start = file->GetPosition();
    uint8_t record[kRecordSize] = {};
    orv_le::PutI32(record, kRecordSize);
    VisitValues([&](int at, int32_t& v) { orv_le::PutI32(record + at, v); }, *this);
    // The record is written first to hold its place and again once the ramp's extent is known. A
    // ramp of 1000 bytes gets offset 688 and length 1000; the last seek puts the file behind the
    // ramp for whatever is written next.
    file->Write(record, kRecordSize);
    if (!m_ramp.empty()) {
      OrvBlockEntry entry;
      entry.count = 1;
      entry.offset = static_cast<int64_t>(file->GetPosition() - start);
      file->Write(m_ramp.data(), static_cast<unsigned>(m_ramp.size()));
      entry.length = static_cast<int64_t>(file->GetPosition() - start) - entry.offset;
      entry.StoreTo(record + kDirectoryAt + kRampEntry * OrvBlockEntry::kSize);
      const uint64_t end = file->GetPosition();
      file->Seek(static_cast<int64_t>(start), CFile::begin);
      file->Write(record, kRecordSize);
      file->Seek(static_cast<int64_t>(end), CFile::begin);
    }
    SetModified(0);
    return 1;
  });
}

// The failure returns all come before the ramp or the values are changed, so a rejected record
// leaves the object as it was.
int TinColormap::LoadBinary(CFile* file, int* code, QyProgress*) {
  return OrvReadEdge(code, [&]() -> int {
    const uint64_t start = file->GetPosition();
    uint8_t record[kRecordSize];
    if (file->Read(record, kRecordSize) != kRecordSize) {
      OrvSetCode(code, kOrvErrorShortRead);
      return 0;
    }
    if (orv_le::GetI32(record) != kRecordSize) {
      OrvSetCode(code, kOrvErrorMalformed);
      return 0;
    }
    OrvBlockEntry entry;
    entry.LoadFrom(record + kDirectoryAt + kRampEntry * OrvBlockEntry::kSize);
    std::vector<uint8_t> ramp;
    if (entry.count > 0) {
      // The entry is checked against the file's length before the resize, so a damaged length
      // cannot ask for a huge buffer.
      if (!OrvIsEntryInside(entry, static_cast<int64_t>(start), file->GetLength()) || entry.length <= 0) {
        OrvSetCode(code, kOrvErrorMalformed);
        return 0;
      }
      ramp.resize(static_cast<size_t>(entry.length));
      file->Seek(static_cast<int64_t>(start) + entry.offset, CFile::begin);
      if (file->Read(ramp.data(), static_cast<unsigned>(ramp.size())) != ramp.size()) {
        OrvSetCode(code, kOrvErrorShortRead);
        return 0;
      }
      SetRampBlock(ramp);
    }
    VisitValues([&](int at, int32_t& v) { v = orv_le::GetI32(record + at); }, *this);
    return 1;
  });
}
