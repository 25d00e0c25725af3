/*
 * Converts GridSettings to and from a fixed byte record: single-byte fields at the offsets in
 * kBytes, then two runs of three doubles. Both directions walk the same table, so a field added
 * there is read and written alike.
 */
#include "render/paint/grid_settings.h"

#include <cstring>

namespace {

double GetDouble(const uint8_t* b) {
  uint64_t bits = 0;
  // Byte 7 goes in first and byte 0 last, which reads the value as little-endian on any host.
  for (int i = 7; i >= 0; --i) bits = (bits << 8) | b[i];
  double value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

void PutDouble(uint8_t* b, double value) {
  uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  for (int i = 0; i < 8; ++i) b[i] = static_cast<uint8_t>(bits >> (8 * i));
}

// The byte fields in record order, with their offsets.
struct ByteField {
  int offset;
  uint8_t GridSettings::*member;
};
constexpr ByteField kBytes[] = {
    {0, &GridSettings::Grid},       {1, &GridSettings::GridCross},   {2, &GridSettings::GridCoord},
    {3, &GridSettings::GridAuto},   {4, &GridSettings::GridType},    {5, &GridSettings::ResolvedType},
    {8, &GridSettings::Option1},    {9, &GridSettings::Option2},     {10, &GridSettings::SmallText},
    {11, &GridSettings::LabelCorner}, {12, &GridSettings::EdgeLabelMode},
};
// Three doubles from 16 end at 40 and three more at 64, so both conversions need 64 bytes; ToBytes
// leaves bytes 6, 7 and 13 to 15 as they were.
constexpr int kSpaceAt = 16, kUsedAt = 40;

}  // namespace

GridSettings GridSettings::FromBytes(const uint8_t* bytes) {
  GridSettings s;
  for (const ByteField& f : kBytes) s.*f.member = bytes[f.offset];
  for (int i = 0; i < 3; ++i) {
    s.GridSpace[i] = GetDouble(bytes + kSpaceAt + 8 * i);
    s.UsedSpace[i] = GetDouble(bytes + kUsedAt + 8 * i);
  }
  return s;
}

void GridSettings::ToBytes(uint8_t* bytes) const {
  for (const ByteField& f : kBytes) bytes[f.offset] = this->*f.member;
  for (int i = 0; i < 3; ++i) {
    PutDouble(bytes + kSpaceAt + 8 * i, GridSpace[i]);
    PutDouble(bytes + kUsedAt + 8 * i, UsedSpace[i]);
  }
}
