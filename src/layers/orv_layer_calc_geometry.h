// The layers' answers to the expression library's questions about the
// object an attribute record describes.
#pragma once
#include "attrdb/expr_object_geometry.h"

class OrvLayerCalcGeometry : public OrvCalcGeometry {
 public:
  bool Value(OrvBase* layer, int kind, int record, OrvCalcGeometryValue what, double* value) override;
  bool ArcVertex(OrvBase* layer, int record, int coordinate, int vertex, double* value) override;
  bool Related(OrvBase* layer, int kind, int record, OrvCalcRelation relation, OrvDb** table, int* related) override;
  bool CodePoint(OrvBase* layer, int kind, int record, double* longitude, double* latitude) override;
  bool LabelDirection(OrvBase* layer, int record, int mode, const int32_t* segment, double* degrees) override;
};
