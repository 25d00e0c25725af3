// The $ variables and functions over the object an attribute record of a
// layer describes, answered by the installed geometry service.
#include <cstdio>
#include <string>
#include <vector>

#include "attrdb/day_serial.h"
#include "attrdb/expr_builtin_args.h"
#include "attrdb/expr_evaluator.h"
#include "attrdb/expr_object_geometry.h"
#include "attrdb/expr_table.h"
#include "attrdb/orv_db.h"
#include "attrdb/orv_db_calc_table.h"
#include "foundation/qy_char16.h"

namespace {
// Answers $ variables and functions by asking one installed service about the object that the
// current record describes. Most entries first call LayerObject, which yields the layer and kind
// or refuses, and a refusal leaves the result at 0 or empty. Neighbour goes one step further: the
// service names a related table and record, and the field is then read from that table. TimeStamp
// and RowSerial can also answer from the table's own row states. The service pointer is shared by
// all evaluations, so it has to be installed before object values can be read.
OrvCalcGeometry* geometry_service = nullptr;
}  // namespace

// Returns the service that was installed before, so a caller can put it back afterwards. Only the
// pointer is kept and nothing here deletes it, so the object must live as long as it is installed.
// Passing null switches the service off, and LayerObject then refuses.
OrvCalcGeometry* OrvCalcSetGeometry(OrvCalcGeometry* geometry) {
  OrvCalcGeometry* previous = geometry_service;
  geometry_service = geometry;
  return previous;
}

namespace expr_fn {

namespace {

using V = OrvCalcGeometryValue;

// The layer and kind of the evaluated table; false for a table of no layer.
bool LayerObject(const OrvCalcContext& c, OrvBase** layer, int* kind) {
  // The null test on the table must come before the owner is asked for. Testing the service here
  // as well lets callers use geometry_service without a check of their own once this returns true.
  // On false the outputs are left unwritten, which is why callers initialise them.
  OrvDb* table = c.Table().GetCalcDb();
  if (table == nullptr || table->GetOwnerLayer() == nullptr || geometry_service == nullptr) return false;
  *layer = table->GetOwnerLayer();
  *kind = table->GetObjectKind();
  return true;
}

// The value is chosen at compile time, so each table entry gets its own function with the plain
// variable signature. The text parameter is unnamed because these variables leave it alone.
template <V What>
void Geometry(OrvCalcContext& c, double& n, std::u16string&) {
  OrvBase* layer = nullptr;
  int kind = 0;
  // Zeroed before the call because the outcome of Value is not looked at: without a layer or a
  // service the variable reads 0.
  n = 0;
  if (LayerObject(c, &layer, &kind)) geometry_service->Value(layer, kind, c.VariableRecord(), What, &n);
}

// The object's position code with 511 and 0 in its low fields; empty and 0
// where the object has no such point.
void PosCodeVariable(OrvCalcContext& c, double& n, std::u16string& text) {
  OrvBase* layer = nullptr;
  int kind = 0;
  double longitude = 0, latitude = 0;
  n = 0;
  text.clear();
  // The order matters: CodePoint is asked only after LayerObject has filled in layer and kind and
  // shown that a service exists. The early return leaves the 0 and the empty text set above.
  if (!LayerObject(c, &layer, &kind) || !geometry_service->CodePoint(layer, kind, c.VariableRecord(), &longitude, &latitude))
    return;
  // 511 sets all nine bits of the third field and 0 clears the last six.
  const uint64_t code = PositionCode(longitude, latitude, 511, 0);
  text = PositionCodeText(code);
  // Going through a signed integer makes the number negative when the top latitude bit is set, as
  // it is for southern latitudes. A double holds 53 significant bits, so near latitude 35 the
  // number moves in steps of 128; the text keeps all 64 bits.
  n = static_cast<double>(static_cast<int64_t>(code));
}

// The object's stamp; for a table of no layer that tracks rows, the time of
// the row's last change.
void TimeStamp(OrvCalcContext& c, double& n, std::u16string& text) {
  OrvDb* table = c.Table().GetCalcDb();
  // A table without a layer is settled here and never reaches the service. A null table falls
  // through to Geometry, where LayerObject refuses it and the value is 0.
  if (table != nullptr && table->GetOwnerLayer() == nullptr) {
    // Row states are asked for only when the table keeps them, and a record without one gives 0.
    const OrvDbRowState* row = table->HasRowStates() ? table->GetRowState(c.VariableRecord()) : nullptr;
    n = row != nullptr ? OrvDateFromTimeT(row->Time) : 0;
    return;
  }
  Geometry<V::kTimeStamp>(c, n, text);
}

// The row serial of the record's row state, in decimal; empty and 0 when the
// table tracks no rows.
void RowSerial(OrvCalcContext& c, double& n, std::u16string& text) {
  // The owner layer plays no part here, so a layer's table and a free table are treated the same
  // way.
  OrvDb* table = c.Table().GetCalcDb();
  const OrvDbRowState* row =
      table != nullptr && table->HasRowStates() ? table->GetRowState(c.VariableRecord()) : nullptr;
  n = row != nullptr ? static_cast<double>(row->Serial) : 0;
  // The digits come from the integer serial rather than from n, so the text does not depend on how
  // a double would be printed.
  text = row != nullptr ? qy_text::FromAscii(std::to_string(row->Serial)) : std::u16string();
}

// The flag is true for $PosCode and $DID, the two entries whose functions fill in a text; the
// others deliver a number alone. A new entry that writes text needs the flag set in the same way.
constexpr OrvCalcVariableEntry kVariables[] = {
    {u"$PosX", 0, false, Geometry<V::kPosX>},
    {u"$PosY", 0, false, Geometry<V::kPosY>},
    {u"$PosZ", 0, false, Geometry<V::kPosZ>},
    {u"$PosX2", 0, false, Geometry<V::kPosX2>},
    {u"$PosY2", 0, false, Geometry<V::kPosY2>},
    {u"$PosZ2", 0, false, Geometry<V::kPosZ2>},
    {u"$CPosX", 0, false, Geometry<V::kCPosX>},
    {u"$CPosY", 0, false, Geometry<V::kCPosY>},
    {u"$Length", 0, false, Geometry<V::kLength>},
    {u"$Dimension", 0, false, Geometry<V::kDimension>},
    {u"$DimensionU", 0, false, Geometry<V::kDimensionU>},
    {u"$DimensionA", 0, false, Geometry<V::kDimensionA>},
    {u"$DimensionS", 0, false, Geometry<V::kDimensionS>},
    {u"$TimeStamp", 0, false, TimeStamp},
    {u"$ConnectArc", 0, false, Geometry<V::kConnectArc>},
    {u"$ConnectArcIn", 0, false, Geometry<V::kConnectArcIn>},
    {u"$ConnectArcOut", 0, false, Geometry<V::kConnectArcOut>},
    {u"$UnionID", 0, false, Geometry<V::kUnionId>},
    {u"$UnionPilot", 0, false, Geometry<V::kUnionPilot>},
    {u"$DegCenterPos", 0, false, Geometry<V::kDegCenterPos>},
    {u"$DegCenterPos360", 0, false, Geometry<V::kDegCenterPos360>},
    {u"$DegCenterPos180", 0, false, Geometry<V::kDegCenterPos180>},
    {u"$DegCenterPosGamma", 0, false, Geometry<V::kDegCenterPosGamma>},
    {u"$NumOfPoints", 0, false, Geometry<V::kNumOfPoints>},
    {u"$PolArcID", 0, false, Geometry<V::kPolArcId>},
    {u"$PolChildsNum", 0, false, Geometry<V::kPolChildsNum>},
    {u"$PolLevel", 0, false, Geometry<V::kPolLevel>},
    {u"$PolParID", 0, false, Geometry<V::kPolParId>},
    {u"$Node1ID", 0, false, Geometry<V::kNode1Id>},
    {u"$Node2ID", 0, false, Geometry<V::kNode2Id>},
    {u"$Arc1ID", 0, false, Geometry<V::kArc1Id>},
    {u"$Arc2ID", 0, false, Geometry<V::kArc2Id>},
    {u"$RAttr", 0, false, Geometry<V::kRAttr>},
    {u"$LAttr", 0, false, Geometry<V::kLAttr>},
    {u"$Node1Connect", 0, false, Geometry<V::kNode1Connect>},
    {u"$Node2Connect", 0, false, Geometry<V::kNode2Connect>},
    {u"$DegNode1Pos", 0, false, Geometry<V::kDegNode1Pos>},
    {u"$DegNode1Pos180", 0, false, Geometry<V::kDegNode1Pos180>},
    {u"$DegNode1Pos360", 0, false, Geometry<V::kDegNode1Pos360>},
    {u"$DegNode2Pos", 0, false, Geometry<V::kDegNode2Pos>},
    {u"$DegNode2Pos180", 0, false, Geometry<V::kDegNode2Pos180>},
    {u"$DegNode2Pos360", 0, false, Geometry<V::kDegNode2Pos360>},
    {u"$IsSelectedVec", 0, false, Geometry<V::kIsSelectedVec>},
    {u"$IsErrorVec", 0, false, Geometry<V::kIsErrorVec>},
    {u"$IsForbiddenVec", 0, false, Geometry<V::kIsForbiddenVec>},
    {u"$SelVecNum", 0, false, Geometry<V::kSelVecNum>},
    {u"$Kei", 0, false, Geometry<V::kKei>},
    {u"$SplineType", 0, false, Geometry<V::kSplineType>},
    {u"$SplineType1", 0, false, Geometry<V::kSplineType1>},
    {u"$PosCode", 0, true, PosCodeVariable},
    {u"$DID", 0, true, RowSerial},
};

// Coordinate 0, 1 or 2 of an arc's vertex.
int ArcPos(OrvCalcContext& c) {
  if (c.Size() < 2) return 0;
  OrvBase* layer = nullptr;
  int kind = 0;
  double value = 0;
  // Kind 1 is the arc kind, so for other objects the service is not asked and value stays 0. The
  // two arguments are still replaced by a result, unlike the early return above.
  if (LayerObject(c, &layer, &kind) && kind == 1)
    geometry_service->ArcVertex(layer, c.VariableRecord(), Rounded(Num(c, 2, 0)), Rounded(Num(c, 2, 1)), &value);
  return Number(c, 2, value);
}

// A field of the neighbouring object's record, read as a {...} reference:
// its text and its number; empty and 0 without a valid neighbour.
int Neighbour(OrvCalcContext& c, int n, OrvCalcRelation relation, const std::u16string& fieldName, int mode) {
  // n is the number of arguments the calling function takes, 2 for NeighbourField and 3 for
  // NodeArc, and it is handed to Text at the end so that the right number is replaced.
  OrvBase* layer = nullptr;
  int kind = 0;
  OrvDb* table = nullptr;
  int related = 0;
  // Filled with zeros so that it reads as an empty text when nothing is fetched. Its size is also
  // the limit given to OrvCalcFetchLinked, so the two must stay equal.
  std::vector<char16_t> text(c.TextLength(), 0);
  double number = 0;
  if (LayerObject(c, &layer, &kind) &&
      geometry_service->Related(layer, kind, c.VariableRecord(), relation, &table, &related)) {
    // The name is looked up in the neighbour's table, not in the evaluated one, since the two can
    // have different fields. A negative index means there is no such field and leaves the result
    // empty and 0.
    const int field = table->FindField(fieldName.c_str());
    if (field >= 0)
      OrvCalcFetchLinked(table->GetCalcTable(), field, related, text.data(), c.TextLength(), &number, mode, 1, 0);
  }
  return Text(c, n, text.data(), number);
}

// The relation is fixed by the function's name in the table below; the arguments are the field
// name and the read mode.
template <OrvCalcRelation Relation>
int NeighbourField(OrvCalcContext& c) {
  if (c.Size() < 2) return 0;
  return Neighbour(c, 2, Relation, Txt(c, 2, 0), Rounded(Num(c, 2, 1)));
}

// A non-zero first argument picks the first incoming arc and 0 the first outgoing one. Field name
// and mode follow, one place later than in NeighbourField.
int NodeArc(OrvCalcContext& c) {
  if (c.Size() < 3) return 0;
  const OrvCalcRelation relation = Num(c, 3, 0) != 0 ? OrvCalcRelation::kFirstArcIn : OrvCalcRelation::kFirstArcOut;
  return Neighbour(c, 3, relation, Txt(c, 3, 1), Rounded(Num(c, 3, 2)));
}

// The direction of an arc's label along the segment the argument names
// (rounded; below 0 the segment of its label point), by the mode.
template <int Mode>
int LabelDirection(OrvCalcContext& c) {
  if (c.Size() < 1) return 0;
  OrvBase* layer = nullptr;
  int kind = 0;
  double degrees = 0;
  // Kept in a variable because the service takes the segment by address.
  const int32_t segment = Rounded(Num(c, 1, 0));
  if (LayerObject(c, &layer, &kind) && kind == 1)
    geometry_service->LabelDirection(layer, c.VariableRecord(), Mode, &segment, &degrees);
  return Number(c, 1, degrees);
}

// The three label functions differ only in Mode: 0 for the plain form, 1 for the 360 form and 2
// for the 180 form.
constexpr OrvCalcFunctionEntry kFunctions[] = {
    {u"ArcPos", 0, ArcPos},
    {u"RPolAttr", 0, NeighbourField<OrvCalcRelation::kRightPolygon>},
    {u"LPolAttr", 0, NeighbourField<OrvCalcRelation::kLeftPolygon>},
    {u"ArcNode1", 0, NeighbourField<OrvCalcRelation::kStartNode>},
    {u"ArcNode2", 0, NeighbourField<OrvCalcRelation::kEndNode>},
    {u"NodeArc", 0, NodeArc},
    {u"DegCenterPosEx", 0, LabelDirection<0>},
    {u"DegCenterPos360Ex", 0, LabelDirection<1>},
    {u"DegCenterPos180Ex", 0, LabelDirection<2>},
};

}  // namespace

// Both spans point at constant tables with static storage, so they stay valid for the whole run.
std::span<const OrvCalcVariableEntry> GeometryVariables() { return kVariables; }
std::span<const OrvCalcFunctionEntry> GeometryFunctions() { return kFunctions; }

}  // namespace expr_fn
