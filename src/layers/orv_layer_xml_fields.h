// The record elements of a layer's XML form, described once: for each
// record kind the element name, how its start tag ends, and its fields in
// the order they are written. The writer and the reader of the form both
// walk these descriptions with a visitor of their own, so that a field is
// written and read under one name and in one value form.
//
// A visitor answers:
//   Flag(word)                      Flag="%08X"
//   Time(tm)                        TM="yyyy/mm/dd hh:mm:ss" (local time)
//   Int(name, value)                name="%d"
//   Byte(name, value)               name="%d", 8 bits
//   Point(name, xyz, rule)          name="x,y,z" in view units
//   Doubles(name, values, count)    name="a,b,c" as stored, compact text
//   AttrList(name, list, count)     name="a,b,c" (numbers joined by commas)
//   Vertices(name, xyz, count)      child element of triples, ten a line
//   TextList(name, list, count)     child element of a number list
#pragma once
#include <cstdint>

#include "layers/orv_layer.h"
#include "layers/orv_layer_records.h"

namespace orv_layer_xml {

// How a point field travels. Positions are always written and converted.
// An arc's label anchor is written only when its presence value (the third)
// is not 0, after one blank more, and is converted back only when present.
// A polygon's label point is always written and converted back only when its
// third value reads above 0.
enum class PointRule { kPosition, kArcAnchor, kPolygonLabel };

// How a record's start tag ends.
struct ElementForm {
  const char16_t* name;
  const char16_t* tagEnd;  // after the last attribute
  bool hasChildren;        // a closing tag follows the children
};

inline constexpr ElementForm kNodeForm = {u"Node", u"/>", false};
inline constexpr ElementForm kArcForm = {u"Arc", u">", true};
inline constexpr ElementForm kPolygonForm = {u"Pol", u">", true};
inline constexpr ElementForm kPointForm = {u"Pnt", u"/>", false};
inline constexpr ElementForm kNormalPointForm = {u"NrmPnt", u" />", false};
inline constexpr ElementForm kUnionForm = {u"Union", u">", true};

template <class V>
void VisitNode(V& v, OrvNodeRecord& r) {
  v.Flag(r.Flag);
  v.Time(r.TM);
  v.Point(u"P", r.P, PointRule::kPosition);
  v.AttrList(u"A", r.Arcs, r.ArcCount);
}

template <class V>
void VisitArc(V& v, OrvArcRecord& r) {
  v.Flag(r.Flag);
  v.Time(r.TM);
  v.Int(u"N1", r.N1);
  v.Int(u"N2", r.N2);
  v.Int(u"RA", r.RA);
  v.Int(u"LA", r.LA);
  v.Point(u"CP", r.CP, PointRule::kArcAnchor);
  v.Vertices(u"AP", r.AP, r.PointCount);
}

// Polygon 0, the universe, carries its lists only.
template <class V>
void VisitPolygon(V& v, OrvPolygonRecord& r, bool universe) {
  if (!universe) {
    v.Flag(r.Flag);
    v.Time(r.TM);
    v.Int(u"PAR", r.PAR);
    v.Point(u"CP", r.CP, PointRule::kPolygonLabel);
  }
  v.TextList(u"PBA", r.PBA, r.BoundaryCount);
  v.TextList(u"PCH", r.PCH, r.ChildCount);
}

template <class V>
void VisitPoint(V& v, OrvPointRecord& r) {
  v.Flag(r.Flag);
  v.Time(r.TM);
  v.Point(u"P", r.P, PointRule::kPosition);
}

template <class V>
void VisitNormalPoint(V& v, OrvNormalPointRecord& r) {
  v.Flag(r.Flag);
  v.Time(r.TM);
  v.Point(u"P", r.P, PointRule::kPosition);
  v.Doubles(u"R", r.R, 3);
  v.Doubles(u"W", &r.W, 1);
  v.Byte(u"CoordType", r.CoordType);
}

// The members travel in <UnionMember> children, which the writer and the
// reader handle with the member kind.
template <class V>
void VisitUnion(V& v, OrvUnionRecord& r) {
  v.Flag(r.Flag);
  v.Time(r.TM);
  v.Int(u"Pilot", r.Pilot);
}

// The member kinds of the union arrays in slot order, with their type words.
struct UnionKindName {
  int memberKind;
  const char16_t* type;
};
inline constexpr UnionKindName kUnionKinds[] = {
    {kOrvKindNode, u"NODE"}, {kOrvKindArc, u"ARC"}, {kOrvKindPolygon, u"POL"}, {kOrvKindPoint, u"PNT"}};

// The layer's polygon display flags in the order of the <Flags> element.
struct LayerFlagField {
  const char16_t* name;
  int32_t OrvLayer::*member;
};
inline constexpr LayerFlagField kLayerFlags[] = {
    {u"PolType", &OrvLayer::m_polType},         {u"PolCPosType", &OrvLayer::m_polCPosType},
    {u"PolFillLevel", &OrvLayer::m_polFillLevel}, {u"NoTextAlign", &OrvLayer::m_noTextAlign},
    {u"NoAttrInq", &OrvLayer::m_noAttrInq},     {u"TextInScreen", &OrvLayer::m_textInScreen},
    {u"NoQDisp", &OrvLayer::m_noQDisp},         {u"NoQDispBk", &OrvLayer::m_noQDispBk}};

// The render texts of the kinds, in the order they are written.
struct KindElement {
  int kind;
  const char16_t* element;
};
inline constexpr KindElement kRenderTexts[] = {
    {kOrvKindArc, u"ArcRender"}, {kOrvKindNode, u"NodeRender"}, {kOrvKindPolygon, u"PolRender"},
    {kOrvKindPoint, u"PntRender"}};

// The attribute-table wrappers, by kind, in the order they are written.
inline constexpr KindElement kTableWrappers[] = {
    {kOrvKindArc, u"ArcDb"}, {kOrvKindNode, u"NodeDb"}, {kOrvKindPolygon, u"PolDb"}, {kOrvKindPoint, u"PntDb"}};

// IDs the reader takes: up to this many beyond the highest number in use
// of the kind, and never above the ceiling, so that a file cannot make the
// layer reserve room for records it does not hold.
inline constexpr int kMaxIdGap = 1 << 20;
inline constexpr int kMaxRecordId = 1 << 25;

}  // namespace orv_layer_xml
