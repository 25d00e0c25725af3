#include "layers/orv_layer_records.h"

#include <cstring>

#include "core/orv_field_io.h"
#include "foundation/qy_file.h"

namespace {

// A time of 0 or below means now; TM keeps the low 32 bits.
int32_t StampTime(int64_t time) {
  const int64_t value = time > 0 ? time : QyGetCurrentTime();
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(value)));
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

namespace {

// Each record's stored fields, once for both directions.

template <class IO, class Record>
void HeadFields(IO& io, Record& r) {
  io.U8(0, r.Valid);
  io.Zeros(1, 3);
  io.U32(4, r.Flag);
  io.I32(8, r.TM);
}

template <class IO, class Record>
void NodeFields(IO& io, Record& r) {
  HeadFields(io, r);
  io.I32(12, r.ArcCount);
  io.F64s(16, r.P, 3);
}

template <class IO, class Record>
void ArcFields(IO& io, Record& r) {
  HeadFields(io, r);
  io.I32(12, r.N1);
  io.I32(16, r.N2);
  io.I32(20, r.RA);
  io.I32(24, r.LA);
  io.I32(28, r.PointCount);
  io.F64s(32, r.Bounds, 4);
  io.F64s(64, r.CP, 3);
}

template <class IO, class Record>
void PolygonFields(IO& io, Record& r) {
  HeadFields(io, r);
  io.I32(12, r.PAR);
  io.I32(16, r.BoundaryCount);
  io.I32(20, r.ChildCount);
  io.F64s(24, r.Bounds, 4);
  io.F64s(56, r.CP, 3);
}

template <class IO, class Record>
void PointFields(IO& io, Record& r) {
  HeadFields(io, r);
  io.F64s(12, r.P, 3);
}

template <class IO, class Record>
void NormalPointFields(IO& io, Record& r) {
  HeadFields(io, r);
  io.U8(1, r.CoordType);
  io.F64s(12, r.P, 3);
  io.F64s(36, r.R, 3);
  io.F64(60, r.W);
  io.Zeros(68, 8);
}

template <class IO, class Record>
void UnionFields(IO& io, Record& r) {
  HeadFields(io, r);
  io.I32(12, r.Pilot);
  io.Zeros(16, 12);
  io.I32(28, r.MemberCount);
}

template <class IO, class Record>
void GridCellFields(IO& io, Record& r) {
  io.I32(0, r.Column);
  io.I32(4, r.Row);
}

}  // namespace

void OrvNodeRecord::StoreTo(uint8_t* bytes) const { OrvFieldStore io(bytes); NodeFields(io, *this); }
void OrvNodeRecord::LoadFrom(const uint8_t* bytes) { OrvFieldLoad io(bytes); NodeFields(io, *this); }

void OrvArcRecord::StoreTo(uint8_t* bytes) const { OrvFieldStore io(bytes); ArcFields(io, *this); }
void OrvArcRecord::LoadFrom(const uint8_t* bytes) { OrvFieldLoad io(bytes); ArcFields(io, *this); }

void OrvPolygonRecord::StoreTo(uint8_t* bytes) const { OrvFieldStore io(bytes); PolygonFields(io, *this); }
void OrvPolygonRecord::LoadFrom(const uint8_t* bytes) { OrvFieldLoad io(bytes); PolygonFields(io, *this); }

void OrvPointRecord::StoreTo(uint8_t* bytes) const { OrvFieldStore io(bytes); PointFields(io, *this); }
void OrvPointRecord::LoadFrom(const uint8_t* bytes) { OrvFieldLoad io(bytes); PointFields(io, *this); }

void OrvNormalPointRecord::StoreTo(uint8_t* bytes) const { OrvFieldStore io(bytes); NormalPointFields(io, *this); }
void OrvNormalPointRecord::LoadFrom(const uint8_t* bytes) { OrvFieldLoad io(bytes); NormalPointFields(io, *this); }

void OrvUnionRecord::StoreTo(uint8_t* bytes) const { OrvFieldStore io(bytes); UnionFields(io, *this); }
void OrvUnionRecord::LoadFrom(const uint8_t* bytes) { OrvFieldLoad io(bytes); UnionFields(io, *this); }

void OrvGridCellRecord::StoreTo(uint8_t* bytes) const { OrvFieldStore io(bytes); GridCellFields(io, *this); }
void OrvGridCellRecord::LoadFrom(const uint8_t* bytes) { OrvFieldLoad io(bytes); GridCellFields(io, *this); }

void OrvPolygonRecord::Stamp(int64_t time) { TM = StampTime(time); }

void OrvUnionRecord::Stamp(int64_t time) { TM = StampTime(time); }
