// The object records of a vector layer: nodes, arcs, polygons, points,
// normal points, unions and grid cells, and the two maps between object kinds
// and the per-kind slots of the layer's tables.
//
// Each record keeps the fields of its stored part (whose byte image StoreTo
// and LoadFrom give, little-endian at fixed offsets) and, for the kinds that
// own lists, a pointer to each list. Lists are plain allocations handled
// through the layer's buffer operations, because after a block-file load they
// may lie inside the layer's one shared vertex block.
#pragma once
#include <cstdint>

// Object kind codes.
enum OrvLayerKind : int {
  kOrvKindArc = 1,
  kOrvKindNode = 2,
  kOrvKindPolygon = 3,
  kOrvKindPoint = 4,
  kOrvKindGridCell = 5,
  kOrvKindNormalPoint = 8,
  kOrvKindColorMap = 11,
  kOrvKindArcUnion = 21,
  kOrvKindNodeUnion = 22,
  kOrvKindPolygonUnion = 23,
  kOrvKindPointUnion = 24,
};

// Slot of a kind: node 0, arc 1, polygon 2, point 3, grid cell 4; else -1.
int OrvLayerKindSlot(int kind);
// Kind of a slot: 0 node, 1 arc, 2 polygon, 3 point, 4 grid cell; else -1.
int OrvLayerKindFromIndex(int index);

// Flag values shared by the records.
constexpr uint32_t kOrvFlagSelected = 1;
constexpr uint32_t kOrvFlagError = 4;
constexpr uint32_t kOrvFlagHole = 8;
constexpr uint32_t kOrvFlagForbidden = 16;

struct OrvNodeRecord {
  static constexpr int kStoredSize = 40;
  uint8_t Valid;
  uint32_t Flag;
  int32_t TM;
  int32_t ArcCount;
  double P[3];
  int32_t* Arcs;  // +n arcs starting here, -n arcs ending here

  void StoreTo(uint8_t* bytes) const;
  void LoadFrom(const uint8_t* bytes);  // the list pointer is left alone
};

struct OrvArcRecord {
  static constexpr int kStoredSize = 88;
  uint8_t Valid;
  uint32_t Flag;
  int32_t TM;
  int32_t N1;
  int32_t N2;
  int32_t RA;
  int32_t LA;
  int32_t PointCount;
  double Bounds[4];  // min x, min y, max x, max y
  double CP[3];
  double* AP;  // PointCount vertices of x, y, z

  void StoreTo(uint8_t* bytes) const;
  void LoadFrom(const uint8_t* bytes);
};

struct OrvPolygonRecord {
  static constexpr int kStoredSize = 80;
  uint8_t Valid;
  uint32_t Flag;
  int32_t TM;
  int32_t PAR;
  int32_t BoundaryCount;
  int32_t ChildCount;
  double Bounds[4];
  double CP[3];
  int32_t* PBA;  // signed boundary arcs in order
  int32_t* PCH;  // polygons inside this one

  void StoreTo(uint8_t* bytes) const;
  void LoadFrom(const uint8_t* bytes);
  // Sets TM; a time of 0 or below means now.
  void Stamp(int64_t time);
};

struct OrvPointRecord {
  static constexpr int kStoredSize = 36;
  uint8_t Valid;
  uint32_t Flag;
  int32_t TM;
  double P[3];

  void StoreTo(uint8_t* bytes) const;
  void LoadFrom(const uint8_t* bytes);
};

struct OrvNormalPointRecord {
  static constexpr int kStoredSize = 76;
  uint8_t Valid;
  uint8_t CoordType;
  uint32_t Flag;
  int32_t TM;
  double P[3];
  double R[3];
  double W;

  void StoreTo(uint8_t* bytes) const;
  void LoadFrom(const uint8_t* bytes);
};

struct OrvUnionRecord {
  static constexpr int kStoredSize = 32;
  uint8_t Valid;
  uint32_t Flag;
  int32_t TM;
  int32_t Pilot;  // position from 1 of the leading member, 0 none
  int32_t MemberCount;
  int32_t* Members;

  void StoreTo(uint8_t* bytes) const;
  void LoadFrom(const uint8_t* bytes);
  // Sets TM; a time of 0 or below means now.
  void Stamp(int64_t time);
};

struct OrvGridCellRecord {
  static constexpr int kStoredSize = 8;
  int32_t Column;  // negative: deleted
  int32_t Row;

  void StoreTo(uint8_t* bytes) const;
  void LoadFrom(const uint8_t* bytes);
};

// A reference to one object of a layer, as the layers pass it: the object
// kind (the low byte counts), the layer's object id and the object number.
struct OrvObjectRef {
  int32_t Kind;
  int32_t LayerId;
  int32_t Number;
  int32_t Reserved;
};

// The display fields of one attribute table, as field indexes (-1 absent).
struct OrvDispFieldMap {
  static constexpr int kMaxTextAttrib = 32;
  int32_t Font;       // FontFace (11)
  int32_t TextSize;   // 13
  int32_t Rotation;   // 16
  int32_t Mask;       // 14
  int32_t TextAlign;  // 15
  int32_t Color;      // 12
  int32_t Circle[8];  // 17
  int32_t ArcArrow;   // 18
  int32_t TextBox;    // 22
  int32_t Chart;      // 26
  int32_t ScaleCtrl;  // 24
  int32_t TextAttribCount;
  int32_t TextAttrib[kMaxTextAttrib];   // 25
  int32_t TextAttribBCount;
  int32_t TextAttribB[kMaxTextAttrib];  // 27
};
