#include "layers/orv_layer_records.h"

#include <cstring>

#include "core/orv_le.h"
#include "foundation/qy_file.h"

using namespace orv_le;

namespace {

// Valid byte, three zero bytes, Flag and TM.
void StoreHead(uint8_t* bytes, uint8_t valid, uint32_t flag, int32_t tm) {
  bytes[0] = valid;
  bytes[1] = bytes[2] = bytes[3] = 0;
  PutU32(bytes + 4, flag);
  PutI32(bytes + 8, tm);
}

void PutDoubles(uint8_t* bytes, const double* values, int count) {
  for (int i = 0; i < count; ++i) PutF64(bytes + 8 * i, values[i]);
}

// A time of 0 or below means now; TM keeps the low 32 bits.
int32_t StampTime(int64_t time) {
  const int64_t value = time > 0 ? time : QyGetCurrentTime();
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(value)));
}

void GetDoubles(const uint8_t* bytes, double* values, int count) {
  for (int i = 0; i < count; ++i) values[i] = GetF64(bytes + 8 * i);
}

}  // namespace

int OrvLayerKindSlot(int kind) {
  switch (kind) {
    case kOrvKindArc: return 1;
    case kOrvKindNode: return 0;
    case kOrvKindPolygon: return 2;
    case kOrvKindPoint: return 3;
    case kOrvKindGridCell: return 4;
    default: return -1;
  }
}

int OrvLayerKindFromIndex(int index) {
  static constexpr int kKinds[5] = {kOrvKindNode, kOrvKindArc, kOrvKindPolygon, kOrvKindPoint,
                                    kOrvKindGridCell};
  return index >= 0 && index < 5 ? kKinds[index] : -1;
}

void OrvNodeRecord::StoreTo(uint8_t* bytes) const {
  StoreHead(bytes, Valid, Flag, TM);
  PutI32(bytes + 12, ArcCount);
  PutDoubles(bytes + 16, P, 3);
}

void OrvNodeRecord::LoadFrom(const uint8_t* bytes) {
  Valid = bytes[0];
  Flag = GetU32(bytes + 4);
  TM = GetI32(bytes + 8);
  ArcCount = GetI32(bytes + 12);
  GetDoubles(bytes + 16, P, 3);
}

void OrvArcRecord::StoreTo(uint8_t* bytes) const {
  StoreHead(bytes, Valid, Flag, TM);
  PutI32(bytes + 12, N1);
  PutI32(bytes + 16, N2);
  PutI32(bytes + 20, RA);
  PutI32(bytes + 24, LA);
  PutI32(bytes + 28, PointCount);
  PutDoubles(bytes + 32, Bounds, 4);
  PutDoubles(bytes + 64, CP, 3);
}

void OrvArcRecord::LoadFrom(const uint8_t* bytes) {
  Valid = bytes[0];
  Flag = GetU32(bytes + 4);
  TM = GetI32(bytes + 8);
  N1 = GetI32(bytes + 12);
  N2 = GetI32(bytes + 16);
  RA = GetI32(bytes + 20);
  LA = GetI32(bytes + 24);
  PointCount = GetI32(bytes + 28);
  GetDoubles(bytes + 32, Bounds, 4);
  GetDoubles(bytes + 64, CP, 3);
}

void OrvPolygonRecord::StoreTo(uint8_t* bytes) const {
  StoreHead(bytes, Valid, Flag, TM);
  PutI32(bytes + 12, PAR);
  PutI32(bytes + 16, BoundaryCount);
  PutI32(bytes + 20, ChildCount);
  PutDoubles(bytes + 24, Bounds, 4);
  PutDoubles(bytes + 56, CP, 3);
}

void OrvPolygonRecord::LoadFrom(const uint8_t* bytes) {
  Valid = bytes[0];
  Flag = GetU32(bytes + 4);
  TM = GetI32(bytes + 8);
  PAR = GetI32(bytes + 12);
  BoundaryCount = GetI32(bytes + 16);
  ChildCount = GetI32(bytes + 20);
  GetDoubles(bytes + 24, Bounds, 4);
  GetDoubles(bytes + 56, CP, 3);
}

void OrvPointRecord::StoreTo(uint8_t* bytes) const {
  StoreHead(bytes, Valid, Flag, TM);
  PutDoubles(bytes + 12, P, 3);
}

void OrvPointRecord::LoadFrom(const uint8_t* bytes) {
  Valid = bytes[0];
  Flag = GetU32(bytes + 4);
  TM = GetI32(bytes + 8);
  GetDoubles(bytes + 12, P, 3);
}

void OrvNormalPointRecord::StoreTo(uint8_t* bytes) const {
  StoreHead(bytes, Valid, Flag, TM);
  bytes[1] = CoordType;
  PutDoubles(bytes + 12, P, 3);
  PutDoubles(bytes + 36, R, 3);
  PutF64(bytes + 60, W);
  std::memset(bytes + 68, 0, 8);
}

void OrvNormalPointRecord::LoadFrom(const uint8_t* bytes) {
  Valid = bytes[0];
  CoordType = bytes[1];
  Flag = GetU32(bytes + 4);
  TM = GetI32(bytes + 8);
  GetDoubles(bytes + 12, P, 3);
  GetDoubles(bytes + 36, R, 3);
  W = GetF64(bytes + 60);
}

void OrvUnionRecord::StoreTo(uint8_t* bytes) const {
  StoreHead(bytes, Valid, Flag, TM);
  PutI32(bytes + 12, Pilot);
  std::memset(bytes + 16, 0, 12);
  PutI32(bytes + 28, MemberCount);
}

void OrvUnionRecord::LoadFrom(const uint8_t* bytes) {
  Valid = bytes[0];
  Flag = GetU32(bytes + 4);
  TM = GetI32(bytes + 8);
  Pilot = GetI32(bytes + 12);
  MemberCount = GetI32(bytes + 28);
}

void OrvGridCellRecord::StoreTo(uint8_t* bytes) const {
  PutI32(bytes, Column);
  PutI32(bytes + 4, Row);
}

void OrvGridCellRecord::LoadFrom(const uint8_t* bytes) {
  Column = GetI32(bytes);
  Row = GetI32(bytes + 4);
}

void OrvPolygonRecord::Stamp(int64_t time) { TM = StampTime(time); }

void OrvUnionRecord::Stamp(int64_t time) { TM = StampTime(time); }
