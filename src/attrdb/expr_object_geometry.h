// What the $ variables and functions over geometry read of the object a
// layer's attribute record describes: positions, lengths, areas, topology,
// flags and directions. The layer module answers them, installed at
// start-up; without it every such value is 0.
#pragma once
#include <cstdint>

class OrvBase;
class OrvDb;

// The values, each for the object kinds its variable names.
enum class OrvCalcGeometryValue {
  kPosX, kPosY, kPosZ,        // point, node, polygon label point, arc's first vertex
  kPosX2, kPosY2, kPosZ2,     // arc: last vertex
  kCPosX, kCPosY,             // arc and polygon: label point
  kLength,                    // arc, polygon: its boundary
  kDimension, kDimensionU, kDimensionA, kDimensionS,  // polygon areas
  kTimeStamp,                 // day serial of the object's stamp
  kConnectArc, kConnectArcIn, kConnectArcOut,         // node
  kUnionId, kUnionPilot,      // the union that lists the object
  kDegCenterPos, kDegCenterPos360, kDegCenterPos180,  // arc label direction
  kDegCenterPosGamma,         // meridian convergence
  kNumOfPoints,
  kPolArcId, kPolChildsNum, kPolLevel, kPolParId,
  kNode1Id, kNode2Id, kArc1Id, kArc2Id, kRAttr, kLAttr, kNode1Connect, kNode2Connect,
  kDegNode1Pos, kDegNode1Pos180, kDegNode1Pos360, kDegNode2Pos, kDegNode2Pos180, kDegNode2Pos360,
  kIsSelectedVec, kIsErrorVec, kIsForbiddenVec, kSelVecNum,
  kKei,
  kSplineType, kSplineType1,  // arc: the kind of its curve definition (any; not older than the arc)
};

// The neighbours whose records RPolAttr, LPolAttr, ArcNode1, ArcNode2 and
// NodeArc read.
enum class OrvCalcRelation { kRightPolygon, kLeftPolygon, kStartNode, kEndNode, kFirstArcOut, kFirstArcIn };

class OrvCalcGeometry {
 public:
  virtual ~OrvCalcGeometry() = default;
  // The value for object `record` of `kind` (1 arc, 2 node, 3 polygon,
  // 4 point) of the layer; false (the value 0) when the kind does not fit or
  // the object is missing.
  virtual bool Value(OrvBase* layer, int kind, int record, OrvCalcGeometryValue what, double* value) = 0;
  // Coordinate 0 X, 1 Y or 2 Z of an arc's vertex (clamped to its vertices).
  virtual bool ArcVertex(OrvBase* layer, int record, int coordinate, int vertex, double* value) = 0;
  // The neighbouring object's table and record; false when there is none.
  virtual bool Related(OrvBase* layer, int kind, int record, OrvCalcRelation relation, OrvDb** table,
                       int* related) = 0;
  // The object's longitude and latitude for its position code; false for a
  // paper layer or an object without such a point.
  virtual bool CodePoint(OrvBase* layer, int kind, int record, double* longitude, double* latitude) = 0;
  // The direction in degrees of an arc's label by label direction mode 0, 1
  // or 2: along its 0-based segment `*segment` when given (below 0: the
  // segment its label point lies on), else as the drawing code's label
  // segments say. A direction the drawing code fixed for every arc wins.
  // false for a missing arc.
  virtual bool LabelDirection(OrvBase* layer, int record, int mode, const int32_t* segment, double* degrees) = 0;
};

// Installs the geometry service and answers the one installed before.
OrvCalcGeometry* OrvCalcSetGeometry(OrvCalcGeometry* geometry);
