// The ENTITIES section and the stored groups of inserted blocks, read into
// one entity record per entity, with the variable-length data of
// LWPOLYLINE, SPLINE, LEADER and HATCH collected as the groups arrive.
#include <algorithm>

#include "exchange/cad/dxf_curves.h"
#include "exchange/cad/dxf_import.h"
#include "exchange/cad/dxf_text.h"

namespace {

// These limits count char16_t units, not bytes. Both kRemarkMax and kExtendedMax apply to the same
// remark field: the first bounds comments, the second bounds extended-data strings.
constexpr size_t kTextMax = 1023, kNameMax = 255, kImageHandleMax = 127, kRemarkMax = 4095, kExtendedMax = 4094;

struct KindName {
  const char16_t* name;
  int32_t kind;
};
// KindOf scans this table from the top. Several names may share one code, as the three dimension
// names do, so a kind does not lead back to a single name. A name not listed here gives kDxfNone,
// and its entity is counted as skipped instead of built.
const KindName kKinds[] = {{u"LINE", kDxfLine},     {u"POINT", kDxfPoint},       {u"CIRCLE", kDxfCircle},
                           {u"ARC", kDxfArc},       {u"SOLID", kDxfSolid},       {u"TEXT", kDxfText},
                           {u"POLYLINE", kDxfPolyline}, {u"VERTEX", kDxfVertex}, {u"SEQEND", kDxfSeqend},
                           {u"INSERT", kDxfInsert}, {u"ATTRIB", kDxfAttrib},     {u"TRACE", kDxfTrace},
                           {u"ELLIPSE", kDxfEllipse}, {u"MTEXT", kDxfMText},     {u"ATTDEF", kDxfAttdef},
                           {u"3DFACE", kDxf3DFace}, {u"HATCH", kDxfHatch},       {u"SPLINE", kDxfSpline},
                           {u"LWPOLYLINE", kDxfLwPolyline}, {u"LEADER", kDxfLeader}, {u"IMAGE", kDxfImage},
                           {u"DIMENSION", kDxfDimension}, {u"ARC_DIMENSION", kDxfDimension},
                           {u"LARGE_RADIAL_DIMENSION", kDxfDimension}, {u"MLINE", kDxfMLine}};

// Names that end a body or a section rather than name an entity, and the
// views of a layout, which hold nothing to draw.
bool CountsAsEntity(const std::u16string& name) {
  for (const char16_t* other : {u"ENDBLK", u"EOF", u"SECTION", u"ENDSEC", u"VIEWPORT"})
    if (DxfEqualNoCase(other, name)) return false;
  // An empty name is not counted, so a 0 group without a value adds nothing to the list of skipped
  // entities.
  return !name.empty();
}

int32_t KindOf(const std::u16string& name) {
  for (const KindName& k : kKinds)
    if (DxfEqualNoCase(k.name, name)) return k.kind;
  return kDxfNone;
}

// Appends first and cuts afterwards, so the start of the joined text survives and the end is lost.
// With max 1023, a text of 1000 units and a value of 50 leave the first 23 units of the value.
void Append(std::u16string& to, const std::u16string& value, size_t max) {
  to += value;
  if (to.size() > max) to.resize(max);
}

}  // namespace

// The texts keep their room and only the clip vertices the last entity could
// have touched (those counted and the one after) are cleared; every other
// member goes back to its value in a fresh record.
void _DXFENTITY::Reset() {
  // The size check stops the build when a new member changes the record's size, because a member
  // missing from the list below would carry its value into the next entity. Update the number
  // together with that list.
  static_assert(sizeof(_DXFENTITY) == 2040, "a member added to _DXFENTITY is cleared here too");
  const _DXFENTITY& fresh = Fresh();
  // Group 14 writes x at clipVertices[clipCount] and only group 24 raises the count, so a lone x
  // can sit one past the counted vertices. A count of 4 clears 5 entries; a full count of 64 is
  // held to the array's 64.
  const int touched = std::min(std::max(clipCount, 0) + 1, 64);
  std::fill(clipVertices, clipVertices + touched, _FPOINT{});
  // Clearing the strings instead of assigning fresh ones lets their buffers be reused for the next
  // entity.
  for (std::u16string* field : {&handle, &layerName, &name, &styleName, &text, &imageDefHandle, &remark}) field->clear();
  kind = fresh.kind;
  presence = fresh.presence;
  color = fresh.color;
  lineType = fresh.lineType;
  value40 = fresh.value40;
  angle50 = fresh.angle50;
  angle51 = fresh.angle51;
  elevation = fresh.elevation;
  lineWeight = fresh.lineWeight;
  std::copy(fresh.points, fresh.points + 4, points);
  extrusion = fresh.extrusion;
  value41 = fresh.value41;
  value42 = fresh.value42;
  value43 = fresh.value43;
  value44 = fresh.value44;
  value45 = fresh.value45;
  closed = fresh.closed;
  fitFlag = fresh.fitFlag;
  textHAlign = fresh.textHAlign;
  textVAlign = fresh.textVAlign;
  flags70 = fresh.flags70;
  value71 = fresh.value71;
  value72 = fresh.value72;
  value73 = fresh.value73;
  value74 = fresh.value74;
  value75 = fresh.value75;
  attribsFollow = fresh.attribsFollow;
  clipCount = fresh.clipCount;
  meshM = fresh.meshM;
  meshN = fresh.meshN;
  polyfaceMarker = fresh.polyfaceMarker;
}

// One default-constructed record, built on first use and never changed, so the initialisers in the
// struct stay the only place where the "absent" values are written.
const _DXFENTITY& _DXFENTITY::Fresh() {
  static const _DXFENTITY fresh;
  return fresh;
}

// A 0 group closes the entity being read, which goes to ReadEntity, and opens the next; every
// other group first fills the record and then, for some kinds, moves finished values into member
// lists. A presence bit means "read and not yet consumed" for those kinds, so clearing it is what
// lets the next vertex or knot be recognised. The record, pending comment and saved flags are
// local to one call, but the lists are members shared with the builders. The insert is handed on
// to ReadEntity untouched.
void DxfImport::ReadEntities(const _DXFINSERT* insert) {
  _DXFENTITY record;
  std::u16string pendingComment;
  bool hasPendingComment = false;
  int savedClosed = 0, savedFit = 0;
  std::u16string value, next;
  for (;;) {
    const int code = ReadGroup(value);
    if (cancelled || endOfFile || code < 0) {
      // The last entity has no 0 group after it when the input ends, so it is built here. A hatch
      // is left out because its paths are built one by one at their group 97.
      if (record.kind != kDxfNone && record.kind != kDxfHatch) ReadEntity(record, insert);
      return;
    }
    if (code == 0) {
      if (record.kind == kDxfPolyline || record.kind == kDxfVertex) {
        // ReadEntity takes a record it may change, so it gets a copy. The original must keep the
        // polyline's layer, colour and other values for the vertices and the SEQEND that follow.
        _DXFENTITY copy = record;
        ReadEntity(copy, insert);
        // The values stay but their bits go, so a coordinate or bulge left over from the previous
        // vertex does not count as given for the next one.
        record.presence = 0;
      } else if (record.kind == kDxfHatch) {
        record.presence = 0;
      } else if (record.kind != kDxfNone) {
        ReadEntity(record, insert);
        record.Reset();
        record.color = -1;
        record.lineWeight = -1.0;
      }
      if (DxfEqualNoCase(value, u"ENDSEC")) return;
      const int32_t kind = KindOf(value);
      if (kind == kDxfNone && CountsAsEntity(value)) CountSkipped(value);
      // SEQEND skips the reset and takes over the record as it stands. The flags come from the
      // last group 70 read outside a VERTEX, or are 0 when the POLYLINE had none. A pending
      // comment is not used up here and waits for the next entity.
      if (kind == kDxfSeqend) {
        record.kind = kDxfSeqend;
        record.closed = savedClosed;
        record.fitFlag = savedFit;
        continue;
      }
      if (kind == kDxfPolyline) savedClosed = savedFit = 0;
      // A VERTEX inherits what its POLYLINE set; any other kind starts from a cleared record.
      if (kind != kDxfVertex) record.Reset();
      record.kind = kind;
      // These kinds gather values of varying number in lists that other entities also push to, so
      // leftovers must go before the first group of the new entity arrives.
      if (kind == kDxfSpline || kind == kDxfLwPolyline || kind == kDxfLeader || kind == kDxfHatch) {
        vertices.clear();
        values40.clear();
        values50.clear();
        values51.clear();
        bulges.clear();
        lwBulges.clear();
        savedClosed = savedFit = 0;
      }
      if (kind == kDxfMLine) mlineVertices.clear();
      if (hasPendingComment) {
        Append(record.remark, pendingComment, kRemarkMax);
        hasPendingComment = false;
      }
      continue;
    }
    const int32_t kind = record.kind;
    switch (code) {
      case 1: case 3:
        // A long text comes in pieces, joined in the order read: 3 "AB", 3 "CD", 1 "E" give
        // "ABCDE". The first piece replaces the old text instead of extending it, since clearing
        // presence alone leaves the string in place.
        if (!(record.presence & kDxfHasText)) {
          record.text = value.substr(0, kTextMax);
          record.presence |= kDxfHasText;
        } else {
          Append(record.text, value, kTextMax);
        }
        break;
      case 2:
        // For an ATTDEF, group 2 joins the text and leaves name unset, so the text holds its
        // groups 1, 2 and 3 in file order.
        if (kind == kDxfAttdef) {
          if (!(record.presence & kDxfHasText)) {
            record.text = value.substr(0, kTextMax);
            record.presence |= kDxfHasText;
          } else {
            Append(record.text, value, kTextMax);
          }
        } else {
          record.name = value.substr(0, kNameMax);
          record.presence |= kDxfHasName;
        }
        break;
      case 5:
        // A vertex's own handle is ignored so that the polyline's handle is still in the record
        // when the SEQEND is built.
        if (kind != kDxfVertex) record.handle = value.substr(0, kNameMax);
        break;
      case 6:
        record.lineType = FindLineType(value);
        record.presence |= kDxfHas6;
        break;
      case 7:
        record.styleName = value.substr(0, kNameMax);
        record.presence |= kDxfHas7;
        break;
      case 8:
        if (kind != kDxfVertex && kind != kDxfSeqend) {
          record.layerName = value.substr(0, kNameMax);
          record.presence |= kDxfHas8;
        }
        break;
      case 10: case 11: case 12: case 13:
        // The tens digit picks the axis and the units digit the point. Code 21 is y of point 1,
        // which sets presence bit 3 * 1 + 1 = 4.
        record.points[code - 10].x = DxfToDouble(value);
        record.presence |= DxfBitX(code - 10);
        break;
      case 20: case 21: case 22: case 23:
        record.points[code - 20].y = DxfToDouble(value);
        record.presence |= DxfBitY(code - 20);
        break;
      case 30: case 31: case 32: case 33:
        record.points[code - 30].z = DxfToDouble(value);
        record.presence |= DxfBitZ(code - 30);
        break;
      case 14:
        if (record.clipCount < 64) record.clipVertices[record.clipCount].x = DxfToDouble(value);
        break;
      case 24:
        // Only y advances the count, so x must come before y for each clip vertex. Vertices beyond
        // the 64th are dropped.
        if (record.clipCount < 64) record.clipVertices[record.clipCount++].y = DxfToDouble(value);
        break;
      case 38: record.elevation = DxfToDouble(value); break;
      case 40:
        record.value40 = DxfToDouble(value);
        record.presence |= kDxfHas40;
        // value40 holds the latest number while values40 keeps every one since the list was last
        // cleared; groups 50 and 51 work the same way.
        values40.push_back(record.value40);
        break;
      case 41: record.value41 = DxfToDouble(value); record.presence |= kDxfHas41; break;
      case 42: record.value42 = DxfToDouble(value); record.presence |= kDxfHas42; break;
      case 43: record.value43 = DxfToDouble(value); record.presence |= kDxfHas43; break;
      case 44: record.value44 = DxfToDouble(value); break;
      case 45: record.value45 = DxfToDouble(value); break;
      case 50:
        record.angle50 = DxfToDouble(value);
        record.presence |= kDxfHas50;
        values50.push_back(record.angle50);
        break;
      case 51:
        record.angle51 = DxfToDouble(value);
        record.presence |= kDxfHas51;
        values51.push_back(record.angle51);
        break;
      case 62: record.color = DxfToInt(value); break;
      case 66: record.attribsFollow = DxfToInt(value); break;
      case 70: {
        const int v = DxfToInt(value);
        if (kind != kDxfVertex) {
          // Bit 1 is closed and bit 4 is curve-fit, so 5 sets both. They are also saved for the
          // SEQEND. A vertex's flags have other meanings and must not overwrite them.
          record.closed = (v & 1) ? 1 : 0;
          record.fitFlag = (v & 4) ? 1 : 0;
          savedClosed = record.closed;
          savedFit = record.fitFlag;
        } else if ((v & 128) && !(v & 64) && record.points[1].x == 0 && record.points[1].y == 0) {
          // A vertex with 128 but not 64 is a face of a polyface mesh, listing vertex numbers
          // instead of a place; 192 has both bits and is an ordinary mesh position. The mark tells
          // the builder which it has.
          record.presence &= ~(DxfBitX(1) | DxfBitY(1) | DxfBitZ(1));
          record.presence |= kDxfHasFaceMark;
        }
        record.flags70 = v;
        break;
      }
      case 71:
        record.value71 = DxfToInt(value);
        record.presence |= kDxfHas71;
        // The mesh sizes get fields of their own because face vertices use groups 71 to 74 again
        // and overwrite value71 and value72.
        if (kind == kDxfPolyline) record.meshM = record.value71;
        break;
      case 72:
        record.value72 = record.textHAlign = DxfToInt(value);
        if (kind == kDxfPolyline) record.meshN = record.value72;
        if (kind == kDxfHatch) {
          // In an edge path each 72 starts a new edge, and the groups after it fill the last
          // entry. In a polyline path 72 is the bulge flag and opens a single entry. values40
          // restarts so that it holds this edge's numbers alone, such as the knots of a spline
          // edge.
          hatchEdges.emplace_back();
          hatchEdges.back().edgeType = record.value72;
          values40.clear();
        }
        break;
      case 73:
        record.value73 = record.textVAlign = DxfToInt(value);
        if (kind == kDxfHatch && !hatchEdges.empty()) hatchEdges.back().counterClockwise = record.value73;
        break;
      case 74: record.value74 = DxfToInt(value); break;
      case 75: record.value75 = DxfToInt(value); break;
      case 92:  // a boundary path begins
      case 97:  // the boundary path is complete: built as a copy of the record
        if (kind == kDxfHatch) {
          if (code == 97) {
            // The copy leaves the hatch's layer, colour and pattern values intact for its further
            // paths.
            _DXFENTITY copy = record;
            ReadEntity(copy, insert);
          }
          // At 92 this also discards the elevation point of the hatch header, whose groups 10 and
          // 20 were collected as if they were a vertex.
          vertices.clear();
          hatchEdges.clear();
          lwBulges.clear();
          values40.clear();
          values50.clear();
          values51.clear();
        }
        break;
      case 100:
        if (DxfEqualNoCase(value, u"AcDbPolyFaceMesh")) record.polyfaceMarker = 2;
        break;
      case 210: record.extrusion.x = DxfToDouble(value); break;
      case 220: record.extrusion.y = DxfToDouble(value); break;
      case 230: record.extrusion.z = DxfToDouble(value); break;
      case 340: record.imageDefHandle = value.substr(0, kImageHandleMax); break;
      // The group is in hundredths of a millimetre, so 25 becomes 0.25. A stored -1 becomes -0.01
      // and stays distinct from the -1.0 that means no group 370 was read.
      case 370: record.lineWeight = DxfToDouble(value) / 100; break;
      case 999: {
        // Looks one group ahead, because a comment right before a 0 group belongs to the entity
        // about to start, and any other to the current one. The group is put back for the main
        // loop, including the -1 that ends a block; at the end of the file the flag alone stops
        // the loop.
        const int nextCode = ReadGroup(next);
        if (nextCode >= 0 || !(cancelled || endOfFile)) UnreadGroup(nextCode, next);
        if (nextCode == 0) {
          // Held outside the record, which is reset before the next entity takes the comment. A
          // comment inside an entity is added whole or not at all: the joined remark may reach
          // 4095 units.
          pendingComment = value;
          hasPendingComment = true;
        } else if (record.remark.size() + value.size() < kRemarkMax + 1) {
          record.remark += value;
        }
        break;
      }
      case 1000:
        if (!value.empty() && record.remark.size() < kExtendedMax) {
          record.remark += u" ";
          Append(record.remark, value, kExtendedMax);
        }
        break;
      default:
        break;
    }
    // Per-kind accumulation.
    if (kind == kDxfMLine) {
      // Each vertex (11, 21, 31) is followed by its segment direction (12,
      // 22, 32), its miter direction (13, 23, 33) and, per element, a count
      // (74) of parameters (41) whose first is the element's distance along
      // the miter, and a count (75) of fill parameters (42).
      const double number = DxfToDouble(value);
      if (code == 11) {
        mlineVertices.emplace_back();
        mlineVertices.back().location.x = number;
      } else if (!mlineVertices.empty()) {
        DxfMLineVertex& vertex = mlineVertices.back();
        if (code == 21) vertex.location.y = number;
        else if (code == 31) vertex.location.z = number;
        else if (code == 13) vertex.miter.x = number;
        else if (code == 23) vertex.miter.y = number;
        else if (code == 33) vertex.miter.z = number;
        else if (code == 74) {
          // An element without parameters lies on the vertex. (A style has
          // at most 16 elements: one more is kept to tell that there were.)
          if (vertex.elementOpen && vertex.offsets.size() <= 16) vertex.offsets.push_back(0);
          vertex.elementOpen = true;
        } else if (code == 41 && vertex.elementOpen) {
          // Only the first 41 after a count is an offset; closing the element makes later ones
          // pass by. The groups 74=2, 41=0.5, 41=0, 74=0, 74=1, 41=-0.5 give the offsets 0.5, 0,
          // -0.5.
          if (vertex.offsets.size() <= 16) vertex.offsets.push_back(number);
          vertex.elementOpen = false;
        }
      }
    } else if (kind == kDxfLwPolyline) {
      if ((record.presence & kDxfHas42) && !vertices.empty()) {
        // A bulge follows its vertex, so it is stored with the index of the last one: a 42 of 1
        // after the third vertex gives (1, 2). Vertices without a bulge have no entry.
        lwBulges.emplace_back(record.value42, static_cast<int>(vertices.size()) - 1);
        record.presence &= ~kDxfHas42;
      }
      if (record.HasPoint(0)) {
        // The vertex is complete once both x and y are in, and clearing the bits readies the test
        // for the next pair. Its z, if given, arrives one group later and is patched in below; a
        // vertex without one carries the last z read.
        vertices.push_back(record.points[0]);
        record.presence &= ~(DxfBitX(0) | DxfBitY(0));
      }
      if (record.presence & DxfBitZ(0)) {
        if (!vertices.empty()) vertices.back().z = record.points[0].z;
        record.presence &= ~DxfBitZ(0);
      }
      // The vertices stay in the object coordinate system: the builder
      // carries them and their bulges into the world together.
    } else if (kind == kDxfHatch) {
      if (!hatchEdges.empty()) {
        _DXFHATCHEDGE& edge = hatchEdges.back();
        // The edge must take the point before the shared vertex list does, since the step after
        // this block clears the bits of point 0. A line edge ends up with its start and end, an
        // arc edge with its centre.
        if (record.HasPoint(0)) edge.edgePoints.push_back(record.points[0]);
        if (record.HasPoint(1)) {
          edge.edgePoints.push_back(record.points[1]);
          record.presence &= ~(DxfBitX(1) | DxfBitY(1));
        }
        if (record.presence & kDxfHas40) {
          edge.radius = record.value40;
          record.presence &= ~kDxfHas40;
        }
        // The angles are taken as a pair, so a start angle waits in the record until its end angle
        // has been read.
        if (record.Has(kDxfHas50 | kDxfHas51)) {
          edge.startAngle = record.angle50;
          edge.endAngle = record.angle51;
          record.presence &= ~(kDxfHas50 | kDxfHas51);
        }
      }
      if (record.HasPoint(0)) {
        vertices.push_back(record.points[0]);
        record.presence &= ~(DxfBitX(0) | DxfBitY(0));
      }
      // A polyline path's bulge follows its vertex (in an edge path group 42
      // is a spline edge's weight).
      if ((record.presence & kDxfHas42) && hatchEdges.size() <= 1 && !vertices.empty()) {
        lwBulges.emplace_back(record.value42, static_cast<int>(vertices.size()) - 1);
        record.presence &= ~kDxfHas42;
      }
    } else if (kind == kDxfLeader) {
      if (record.HasPoint(0)) {
        // Inserting at the front reverses the leader: points read as A, B, C are stored as C, B,
        // A.
        vertices.insert(vertices.begin(), record.points[0]);
        record.presence &= ~(DxfBitX(0) | DxfBitY(0));
      }
    } else if (kind == kDxfSpline) {
      if (record.HasPoint(0)) {
        // Control points and fit points are kept apart: groups 10 to 30 go to controlPoints,
        // groups 11 to 31 to vertices. As with a light-weight polyline, z follows after the point
        // has been stored.
        controlPoints.push_back(record.points[0]);
        record.presence &= ~(DxfBitX(0) | DxfBitY(0));
      }
      if (record.presence & DxfBitZ(0)) {
        if (!controlPoints.empty()) controlPoints.back().z = record.points[0].z;
        record.presence &= ~DxfBitZ(0);
      }
      if (record.HasPoint(1)) {
        vertices.push_back(record.points[1]);
        record.presence &= ~(DxfBitX(1) | DxfBitY(1));
      }
      if (record.presence & DxfBitZ(1)) {
        if (!vertices.empty()) vertices.back().z = record.points[1].z;
        record.presence &= ~DxfBitZ(1);
      }
      if (record.presence & kDxfHas40) {
        // Each knot and weight is moved out as soon as it is read, so the lists keep file order
        // and repeated knots are all retained.
        knots.push_back(record.value40);
        record.presence &= ~kDxfHas40;
      }
      if (record.presence & kDxfHas41) {
        weights.push_back(record.value41);
        record.presence &= ~kDxfHas41;
      }
    }
  }
}
