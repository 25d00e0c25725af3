// The feature readers of the fundamental geospatial data by geometry kind,
// and the attribute callbacks of the feature types: the identity and common
// attributes, every other child through the type's attribute table, and the
// geometry through the parsers.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "attrdb/orv_db.h"
#include "crs/plane_converter.h"
#include "crs/plane_zone_table.h"
#include "exchange/fgd/fgd_feature_types.h"
#include "exchange/fgd/fgd_import.h"
#include "exchange/fgd/fgd_spool.h"
#include "foundation/qy_angle_format.h"
#include "layers/orv_layer.h"
#include "exchange/fgd/fgd_xml_reader.h"
#include "exchange/fgd/fgd_text.h"
#include "platform/plat_utf8.h"

namespace {

// Replaces the vertices of an arc with a new x, y, z list that the arc then owns. The new list is
// complete before the old one is freed, so a failed allocation leaves the arc as it was. Valid is
// not touched; setting it is up to the caller.
bool FgdStoreVertices(OrvLayer* layer, int arc, const FgdRing& points) {
  OrvArcRecord* record = layer->GetArc(arc, 1);
  if (!record || points.empty()) return false;
  auto* list = static_cast<double*>(std::malloc(points.size() * 3 * sizeof(double)));
  if (!list) return false;
  for (size_t i = 0; i < points.size(); ++i) {
    list[3 * i] = points[i].x;
    list[3 * i + 1] = points[i].y;
    list[3 * i + 2] = points[i].z;
  }
  if (record->AP) layer->FreeVertexBuffer(record->AP);
  record->AP = list;
  record->PointCount = static_cast<int32_t>(points.size());
  return true;
}

}  // namespace

// Returns the code of the text, 0 for a text the list does not have and -1 when the reader fails;
// callers store the result as it is. An unknown title creates an empty list, so each text gives 0.
int FGDImport::ReadCode(const std::u16string& mapTitle) {
  std::u16string text;
  if (!ReadStreamText(text)) return -1;
  const FgdCodeMap& map = codeMaps[mapTitle];
  auto found = map.find(text);
  return found == map.end() ? 0 : found->second;
}

// Works only on vertices already stored; before the geometry is read there is no list and nothing
// happens.
void FGDImport::ElevateArc(OrvLayer* layer, int arc, double z) {
  OrvArcRecord* record = layer->GetArc(arc, 1);
  if (!record || !record->AP) return;
  for (int i = 0; i < record->PointCount; ++i) record->AP[3 * i + 2] = z;
}

void FGDImport::StoreCommon(OrvDb* db, int record, int value, bool tin) {
  std::u16string text;
  if (extendedMode) {
    const std::u16string name = xmlReader->GetQualifiedName();
    // These four columns hold dates, stored as numbers such as 20140731; the other columns take
    // the element's text.
    if (value == 7 || value == 8 || value == 9 || value == 16) {
      db->SetCellInt(value, record, ParseDate(name));
    } else if ((value >= 2 && value <= 6) || (value >= 10 && value <= 15) || value == 17) {
      // An empty text leaves the cell alone, except for a TIN polygon, where it is stored as well.
      if (ReadStreamText(text) && (tin || !text.empty())) db->SetCellParsed(value, record, text.c_str(), 0);
    }
    if (checkMode && value == 16) WriteCheckLog(u"\"最終更新日時\"のタグがある", db, record);
    if (checkMode && value == 17) WriteCheckLog(u"\"最終更新ユーザーID\"のタグがある", db, record);
    return;
  }
  switch (value) {
    case 1:
      // Without GML encoding column 1 is left alone here, because FgdReadIdentity has already put
      // the uuid attribute there.
      if (gmlEncoding && ReadStreamText(text)) db->SetCellParsed(1, record, text.c_str(), 0);
      // The column just before the type's own ones records whether the feature came after the
      // start of the update section.
      db->SetCellInt(FirstOwnColumn() - 1, record, updateSectionStarted);
      break;
    case 2:
    case 3:
    case 4: db->SetCellInt(value, record, ParseDate(xmlReader->GetQualifiedName())); break;
    case 5:
      if (ReadStreamText(text)) {
        db->SetCellParsed(5, record, text.c_str(), 0);
        dataLevels.insert(FgdLeadingInt(text));
      }
      break;
    case 6:
    case 7:
      if (ReadStreamText(text)) db->SetCellParsed(value, record, text.c_str(), 0);
      break;
    default: break;
  }
}

// Finds the element's place in the survey record table and writes to base plus that place: with
// base 30, entry 33 goes to column 63. The name map is built on first use and kept; unknown names
// are passed over.
void FGDImport::ReadSurveyRecordField(const std::u16string& name, OrvDb* db, int record, int base) {
  if (surveyRecordNames_.empty())
    for (int i = 0; i < 41; ++i) surveyRecordNames_.emplace(kFgdSurveyRecordFields[i].name, i);
  auto found = surveyRecordNames_.find(name);
  if (found == surveyRecordNames_.end()) return;
  const int index = found->second;
  const int column = base + index;
  // These three entries are dates and are tested first, so a code list would not be consulted for
  // them.
  if (index == 33 || index == 35 || index == 37) {
    db->SetCellInt(column, record, ParseDate(name));
  } else if (const char16_t* list = kFgdSurveyRecordFields[index].codeList) {
    db->SetCellInt(column, record, ReadCode(list));
  } else {
    std::u16string text;
    if (ReadStreamText(text)) db->SetCellParsed(column, record, text.c_str(), 0);
  }
}

// Puts the X, Y and distance residuals into three neighbouring columns from base on. Other
// children are skipped; the loop ends at the parent's end tag with 1, or with -1 when the reader
// fails.
int FGDImport::ReadResiduals(const std::u16string& name, OrvDb* db, int record, int base) {
  if (xmlReader->IsEmptyElement()) return 1;
  for (;;) {
    const int r = xmlReader->NextElement();
    if (r == 2 && FgdIs(xmlReader->GetQualifiedName(), name)) return 1;
    if (r != 1 && r != 2) return -1;
    if (r != 1) continue;
    const std::u16string child = xmlReader->GetQualifiedName();
    const int offset = child == u"残差X" ? 0 : child == u"残差Y" ? 1 : child == u"残差Dist" ? 2 : -1;
    std::u16string text;
    if (offset >= 0 && ReadStreamText(text)) db->SetCellParsed(base + offset, record, text.c_str(), 0);
  }
}

// Goes through the type's attribute table in order, and the first entry that matches the name
// consumes the element. Returns true when the element was taken, false when no entry wants it.
// What is written depends on the mode, since an entry has one element name for plain and one for
// extended data.
bool FGDImport::ReadChildElement(const FgdFeatureDef& def, OrvDb* db, int record, const std::u16string& name) {
  const int own = FirstOwnColumn();
  OrvLayer* layer = layers[def.slot];
  for (const FgdAttr& attr : def.attrs) {
    if (attr.how == kFgdAttrGcp) {
      if (extendedMode) continue;
      auto found = gcpElementMap.find(name);
      // In plain mode this entry decides alone: a name outside the control-point map ends the
      // search, and entries after it are not tried.
      if (found == gcpElementMap.end()) return false;
      // The map value packs two things: the low byte is the column, the top four of its sixteen
      // bits the treatment. 0x2005 means column 5, read as seconds of arc.
      const int column = found->second & 0xFF;
      const int how = found->second & 0xF000;
      std::u16string text;
      if (how == 0x1000) {
        db->SetCellInt(column, record, ReadCode(u"基準点種別"));
      } else if (ReadStreamText(text)) {
        if (how == 0x2000) {
          const double seconds = FgdNumber(text);
          // 126000 seconds divided by 3600 are 35 degrees, which are then stored as formatted
          // text. The value -9999 is kept as it was read.
          if (seconds != -9999) text = QyFormatDmsStr(seconds / 3600, 4);
        } else if (how == 0x8000) {
          // A height also goes into the point itself, so that geometry and attribute agree; the
          // cell is still written below.
          if (OrvPointRecord* point = layer->GetPoint(record, 1)) point->P[2] = FgdNumber(text);
        }
        db->SetCellParsed(column, record, text.c_str(), 0);
      }
      return true;
    }
    const char16_t* element = extendedMode ? attr.extended : attr.plain;
    if (attr.how == kFgdAttrSurveyRecord && extendedMode) {
      // The children of the survey record arrive as later elements.
      if (element && FgdIs(name, element)) return true;
      continue;
    }
    // An entry without a name for the current mode can never match.
    if (!element || !FgdIs(name, element)) continue;
    // Field numbers in the table count from the type's first own column, so the common columns can
    // differ between the modes.
    const int column = own + attr.field;
    std::u16string text;
    switch (attr.how) {
      case kFgdAttrCode: db->SetCellInt(column, record, ReadCode(attr.codeMap)); break;
      case kFgdAttrBoundaryCode: db->SetCellInt(column, record, ReadCode(kFgdBoundaryLookup)); break;
      case kFgdAttrDate: db->SetCellInt(column, record, ParseDate(name)); break;
      case kFgdAttrResiduals: ReadResiduals(name, db, record, column); break;
      case kFgdAttrElevationText:
      case kFgdAttrElevationNumber: {
        if (!ReadStreamText(text)) break;
        const double z = FgdNumber(text);
        // Only plain mode stores the parsed number; otherwise the text goes to the cell, which
        // keeps the digits as given for the check below.
        if (attr.how == kFgdAttrElevationNumber && !extendedMode) db->SetCellDouble(column, record, z);
        else db->SetCellParsed(column, record, text.c_str(), 0);
        if (def.geometry == kFgdPointGeometry) {
          if (OrvPointRecord* point = layer->GetPoint(record, 1)) point->P[2] = z;
        } else {
          ElevateArc(layer, record, z);
          // A line split into several arcs must get the height on all of them, not just on the one
          // that carries the record.
          for (int arc : extraArcs_) ElevateArc(layer, arc, z);
        }
        if (extendedMode && checkMode) {
          const size_t dot = text.find(u'.');
          // Counts the digits behind the point: "12.345" has its point at 2 and length 6, so 6 - 2
          // - 1 = 3 is reported, while "12.34" gives 2 and passes.
          if (dot != std::u16string::npos && text.size() - dot - 1 > 2) {
            if (def.geometry == kFgdPointGeometry)
              WriteCheckLog(u"標高値の小数点以下が3桁以上(" + text + u")", db, record);
            else
              WriteCheckLog(u"標高値の小数点以下が3桁以上）", db, record);
          }
          if (def.geometry == kFgdPointGeometry) {
            char16_t level[256] = {};
            // Compares the level already stored in the record, so the level element has to come
            // before the elevation.
            db->GetCellText(2, record, level, 255, 1);
            if (std::u16string_view(level) != u"KJ99")
              WriteCheckLog(u"出典地図情報レベルがKJ99でない(" + std::u16string(level) + u")", db, record);
          }
        }
        break;
      }
      default:
        if (ReadStreamText(text)) db->SetCellParsed(column, record, text.c_str(), 0);
        break;
    }
    return true;
  }
  // Extended-mode control points and survey points: what is not their own
  // goes to the survey record.
  if (extendedMode)
    for (const FgdAttr& attr : def.attrs)
      if (attr.how == kFgdAttrSurveyRecord) {
        // The element counts as taken even when the survey record has no such field.
        ReadSurveyRecordField(name, db, record, own + attr.field);
        return true;
      }
  return false;
}

int FGDImport::ReadFeature(const FgdFeatureDef& def) {
  OrvLayer* layer = SetUpFeatureLayer(def.slot);
  switch (def.geometry) {
    case kFgdPointGeometry: return ReadPointFeature(layer, def);
    case kFgdCurveGeometry: return ReadCurveFeature(layer, def);
    case kFgdSurfaceGeometry: return ReadSurfaceFeature(layer, def, 1);
    case kFgdTinGeometry: return ReadTinPolygonFeature(layer);
  }
  return 0;
}

namespace {

// Must run while the reader is still on the feature's start tag, because the attributes are gone
// once it moves to a child. GML data has one identifier, for column 0; other data has id for
// column 0 and uuid for column 1.
void FgdReadIdentity(FgdXmlReader& reader, OrvDb* db, int record, bool gml) {
  for (int i = 0; i < reader.GetAttributeCount(); ++i) {
    const std::u16string& name = reader.GetAttributeName(i);
    const char16_t* value = reader.GetAttributeValue(i).c_str();
    if (gml) {
      if (name == u"gml:id") db->SetCellParsed(0, record, value, 0);
    } else if (name == u"id") {
      db->SetCellParsed(0, record, value, 0);
    } else if (name == u"uuid") {
      db->SetCellParsed(1, record, value, 0);
    }
  }
}

}  // namespace

// Walks the children of the feature the reader stands on: common attributes,
// the geometry (onGeometry) and the own attributes (onOwn after each). 1 at
// the feature's end, -1 when the reader fails first.
template <class OnGeometry, class OnOwn>
int FGDImport::WalkChildren(const FgdFeatureDef& def, OrvDb* db, int record, const char16_t* geometryName,
                            OnGeometry onGeometry, OnOwn onOwn) {
  // Kept to recognise the feature's own end tag. End tags of children also arrive here, as
  // ReadStreamText puts them back, and are skipped because their name differs.
  const std::u16string feature = xmlReader->GetQualifiedName();
  FgdReadIdentity(*xmlReader, db, record, gmlEncoding != 0);
  if (xmlReader->IsEmptyElement()) return 1;
  for (;;) {
    const int r = xmlReader->NextElement();
    if (r == 2) {
      if (FgdIs(xmlReader->GetQualifiedName(), feature)) return 1;
      continue;
    }
    if (r != 1) return -1;
    const std::u16string name = xmlReader->GetQualifiedName();
    // Common names are tried first, so a name in that map never reaches the geometry or the type's
    // table.
    if (auto common = elementKinds.find(name); common != elementKinds.end()) {
      StoreCommon(db, record, common->second, false);
    } else if (FgdIs(name, geometryName)) {
      // Only a negative result stops the walk. With 0, such as a line outside the clip rectangle,
      // the remaining children are still read, which leaves the reader at the feature's end.
      if (onGeometry() < 0) return -1;
    } else {
      ReadChildElement(def, db, record, name);
      onOwn();
    }
  }
}

// The point is added before anything is read, so that the attributes have a record to go to. It
// becomes valid only when its position is read with result 1.
int FGDImport::ReadPointFeature(OrvLayer* layer, const FgdFeatureDef& def) {
  if (!layer || !xmlReader) return 0;
  const int record = layer->AddPoint(0, nullptr, 0);
  if (record <= 0) return -1;
  OrvDb* db = layer->GetKindDb(kOrvKindPoint);
  auto geometry = [&] {
    _FPOINT position{};
    const int r = ReadPointGeometry(position);
    if (r == 1)
      if (OrvPointRecord* point = layer->GetPoint(record, 1)) {
        point->P[0] = position.x;
        point->P[1] = position.y;
        point->Valid = 1;
      }
    return r;
  };
  return WalkChildren(def, db, record, extendedMode ? u"地点" : u"pos", geometry, [] {});
}

// Null means the slot has no spool, or that its spool was not created; the readers then store into
// the layer directly.
FgdSpool* FGDImport::SpoolOf(FgdLayerSlot slot) const {
  switch (slot) {
    case kFgdCntr: return contourSpool.get();
    case kFgdBldA: return buildingSpool.get();
    case kFgdBldL: return buildingOutlineSpool.get();
    case kFgdRdEdg: return roadEdgeSpool.get();
    default: return nullptr;
  }
}

// Builds a line either in a new arc of the layer or, for a spooled type, in arc 0, which is
// written to the spool at the end and emptied again. The attributes go to the record of the same
// number, so WalkChildren works alike for both.
int FGDImport::ReadCurveFeature(OrvLayer* layer, const FgdFeatureDef& def) {
  if (!layer || !xmlReader) return 0;
  OrvDb* db = layer->GetKindDb(kOrvKindArc);
  FgdSpool* spool = SpoolOf(def.slot);
  int record = 0;
  if (spool) {
    // A spooled line is built in arc number 0 with its record 0.
    layer->ReserveArcs(1);
    if (OrvArcRecord* staging = layer->GetArc(0, 1)) {
      // Left-over vertices from an earlier line would otherwise be spooled with this one if its
      // own geometry is missing or clipped.
      if (staging->AP) layer->FreeVertexBuffer(staging->AP);
      staging->AP = nullptr;
      staging->PointCount = 0;
      staging->Valid = 0;
    }
    db->ClearRecord(0);
  } else {
    record = layer->AddArcBuffer(0, 0, 0, 0, 0);
    if (record <= 0) return -1;
  }
  extraArcs_.clear();
  auto geometry = [&] {
    std::vector<FgdRing> segments;
    const int r = ReadCurveGeometry(segments);
    // A line outside the clip rectangle (0) goes neither into the layer
    // nor to the spool.
    if (r <= 0 || segments.empty()) return r;
    if (!extendedMode) {
      // The plain mode keeps one arc of all segments one after another.
      ConcatSegments(segments);
      // The joined line is taken from the first segment; the arc turns valid only once its
      // vertices are stored.
      if (FgdStoreVertices(layer, record, segments[0]))
        if (OrvArcRecord* arc = layer->GetArc(record, 1)) arc->Valid = 1;
      return r;
    }
    // A spooled line is one arc of all its segments; a line in the layer
    // gets an extra arc for each further segment.
    if (spool) ConcatSegments(segments);
    FgdStoreVertices(layer, record, segments[0]);
    // Segments of 5, 1 and 8 points give the main arc 5 points and one extra arc with 8; the
    // single point makes no line and is dropped.
    for (size_t k = 1; !spool && k < segments.size(); ++k) {
      if (segments[k].size() <= 1) continue;
      const int extra = layer->AddArcBuffer(1, 0, 0, 0, 0);
      if (extra <= 0) continue;
      FgdStoreVertices(layer, extra, segments[k]);
      extraArcs_.push_back(extra);
    }
    if (OrvArcRecord* arc = layer->GetArc(record, 1)) {
      // Result 2 is a line of one point, which is logged and not marked valid. Result 3, several
      // segments, is only logged and the line stays valid.
      if (r == 2) {
        WriteCheckLog(u"1点のみの線", db, record);
      } else {
        arc->Valid = 1;
        if (r == 3) WriteCheckLog(u"複数セグメントで構成される線", db, record);
      }
    }
    return r;
  };
  auto copyRecord = [&] {
    if (!extendedMode) return;
    // Runs after each own attribute, so that the extra arcs share the attributes of the main
    // record. Until the geometry has been read the list is empty and nothing is copied.
    for (int extra : extraArcs_) db->CopyRecordWithin(extra, record, 0);
  };
  const int walk = WalkChildren(def, db, record, extendedMode ? u"場所" : u"loc", geometry, copyRecord);
  // ReadChildElement lifts these arcs too, so an entry left here would let the elevation of a
  // later feature change this line.
  extraArcs_.clear();
  if (spool) {
    if (OrvArcRecord* staging = layer->GetArc(0, 1)) {
      // A line without geometry, or one clipped away, has no vertices here and is not spooled.
      if (staging->AP && staging->PointCount > 0) {
        FgdRing points;
        for (int i = 0; i < staging->PointCount; ++i)
          points.emplace_back(staging->AP[3 * i], staging->AP[3 * i + 1], staging->AP[3 * i + 2]);
        spool->Append(db, 0, points.data(), static_cast<int>(points.size()), 0);
      }
      // Arc 0 and its record serve the next spooled line, so both are emptied after each one.
      if (staging->AP) layer->FreeVertexBuffer(staging->AP);
      staging->AP = nullptr;
      staging->PointCount = 0;
    }
    db->ClearRecord(0);
  }
  return walk;
}

// Gathers the attributes in record 0 and the rings in local lists; what becomes of them is decided
// after the walk: they are checked, spooled or added to the layer. Record 0 is cleared on the way
// in and on each way out after that, so no attribute carries over to the next surface.
int FGDImport::ReadSurfaceFeature(OrvLayer* layer, const FgdFeatureDef& def, int keepHoles) {
  if (!layer || !xmlReader) return 0;
  OrvDb* db = layer->GetKindDb(kOrvKindPolygon);
  const int record = 0;
  db->ClearRecord(0);
  FgdRing exterior;
  std::vector<FgdRing> holes;
  int geometryResult = 0;
  auto geometry = [&] {
    // A second geometry element replaces the rings of the first instead of adding to them.
    exterior.clear();
    holes.clear();
    geometryResult = ReadSurfaceGeometry(exterior, holes);
    return geometryResult;
  };
  const int walk = WalkChildren(def, db, record, extendedMode ? u"範囲" : u"area", geometry, [] {});
  if (walk < 0) {
    db->ClearRecord(0);
    return -1;
  }
  if (checkMode && extendedMode) {
    if (geometryResult == 2) WriteCheckLog(u"複数セグメントで構成されたリング", db, 0);
    if (geometryResult == 3) WriteCheckLog(u"複数パッチ（ポリゴン）で構成されたサーフェイス", db, 0);
  }
  if (checkMode) {
    auto check = [&](const FgdRing& ring, double minimum, const char16_t* suffix) {
      const std::u16string tail(suffix);
      // With fewer than three points neither closure nor area means anything, so the ring gets
      // this one message. Other rings can be reported for both.
      if (ring.size() <= 2) {
        WriteCheckLog(u"3点未満の面" + tail, db, 0);
        return;
      }
      // A ring counts as closed only when its first and last points are exactly equal in x and y.
      if (!(ring.front().x == ring.back().x && ring.front().y == ring.back().y))
        WriteCheckLog(u"始終点不一致の面" + tail, db, 0);
      const double area = RingArea(ring);
      if (area <= 0) {
        WriteCheckLog(u"面積ゼロの面" + tail, db, 0);
      } else if (area < minimum) {
        // Only the exterior has an empty suffix, and its message includes the area with two
        // decimals, so 3.456 is written as 3.46.
        if (tail.empty()) {
          char text[64];
          std::snprintf(text, sizeof text, "%.2f", area);
          WriteCheckLog(u"微小面積(" + plat::FromUtf8(text) + u")の面", db, 0);
        } else {
          WriteCheckLog(u"微小面積の面" + tail, db, 0);
        }
      }
    };
    check(exterior, minExteriorArea, u"");
    for (const FgdRing& hole : holes) check(hole, minInteriorArea, u"（内周）");
    // Check mode only writes the log; the surface goes neither into the layer nor to a spool.
    db->ClearRecord(0);
    return 1;
  }
  int result = 0;
  if (FgdSpool* spool = SpoolOf(def.slot); spool && exterior.size() >= 3) {
    // The exterior is written with the record and the number of holes, and the holes follow
    // without a record. Two holes make three entries, the first with the count 2, so the order and
    // the count must stay in step.
    spool->Append(db, 0, exterior.data(), static_cast<int>(exterior.size()), keepHoles ? static_cast<int>(holes.size()) : 0);
    if (keepHoles)
      for (const FgdRing& hole : holes) spool->Append(nullptr, -1, hole.data(), static_cast<int>(hole.size()), 0);
    result = 1;
  } else if (exterior.size() >= 3) {
    // Without a spool each ring becomes an arc and a polygon of that one arc. The exterior comes
    // first because a hole needs its polygon number as parent.
    const int outerArc = layer->AddArc(exterior.data(), static_cast<int>(exterior.size()), 0, 0);
    if (outerArc > 0) {
      const int32_t ring = outerArc;
      const int outer = layer->AddPolygon(&ring, 1, 0, 0, 0);
      if (outer > 0 && keepHoles) {
        for (const FgdRing& hole : holes) {
          if (hole.size() <= 1) continue;
          const int arc = layer->AddArc(hole.data(), static_cast<int>(hole.size()), 0, 0);
          // A hole that cannot be added is left out alone; the result depends only on the
          // exterior.
          if (arc <= 0) continue;
          const int32_t holeRing = arc;
          const int polygon = layer->AddPolygon(&holeRing, 1, 0, outer, 0);
          if (polygon > 0) layer->SetRecordFlags(kOrvKindPolygon, polygon, 0, kOrvFlagHole);
        }
      }
      result = outer > 0 ? 1 : 0;
    }
  }
  db->ClearRecord(0);
  return result;
}

// Fills up to three points, so the caller's array needs room for them. Returns 1 when the patch
// ends with three, 0 when it has fewer and -1 when the reader fails. A fourth coordinate, such as
// the repeated first one of a closed ring, is ignored.
int FGDImport::ReadPatchTriangle(_FPOINT* points) {
  int have = 0;
  if (xmlReader->IsEmptyElement()) return 0;
  for (;;) {
    const int r = xmlReader->NextElement();
    if (r == 2 && FgdIs(xmlReader->GetQualifiedName(), u"jps:patch")) return have == 3 ? 1 : 0;
    if (r != 1 && r != 2) return -1;
    if (r == 1 && have < 3 && FgdIs(xmlReader->GetQualifiedName(), u"jps:coordinate")) {
      std::u16string text;
      if (!ReadStreamText(text)) return -1;
      // An overlong text is skipped and does not count as a corner.
      if (text.size() > 255) continue;
      double values[2] = {};
      int count = 0;
      size_t i = 0;
      while (i < text.size() && count < 2) {
        while (i < text.size() && (text[i] == u' ' || text[i] == u'\t' || text[i] == u'\r' || text[i] == u'\n')) ++i;
        const size_t start = i;
        while (i < text.size() && !(text[i] == u' ' || text[i] == u'\t' || text[i] == u'\r' || text[i] == u'\n')) ++i;
        // Blanks at the end of the text leave an empty piece, which must not count as a number.
        // Reading stops after two numbers, so a third is ignored.
        if (i > start) values[count++] = FgdNumber(text.substr(start, i - start));
      }
      // The second number becomes x and the first y: "35.5 139.7" gives the point (139.7, 35.5)
      // with height 0.
      if (count == 2) points[have++] = _FPOINT(values[1], values[0], 0.0);
    }
  }
}

// Has its own loop instead of WalkChildren, because a feature holds many patches and each complete
// one becomes an arc. The attributes go to record 0 of the arc table. In plain mode the children
// are only passed over up to the end tag.
int FGDImport::ReadTinPolygonFeature(OrvLayer* layer) {
  if (!layer || !xmlReader) return 0;
  OrvDb* db = layer->GetKindDb(kOrvKindArc);
  const std::u16string feature = xmlReader->GetQualifiedName();
  FgdReadIdentity(*xmlReader, db, 0, gmlEncoding != 0);
  if (xmlReader->IsEmptyElement()) return 1;
  for (;;) {
    const int r = xmlReader->NextElement();
    if (r == 2) {
      if (FgdIs(xmlReader->GetQualifiedName(), feature)) return 1;
      continue;
    }
    if (r != 1) return -1;
    const std::u16string name = xmlReader->GetQualifiedName();
    if (extendedMode) {
      if (auto common = elementKinds.find(name); common != elementKinds.end()) {
        StoreCommon(db, 0, common->second, true);
        continue;
      }
      if (FgdIs(name, u"jps:patch")) {
        _FPOINT corners[4];
        const int got = ReadPatchTriangle(corners);
        if (got < 0) return -1;
        if (got == 1) {
          // The first corner is repeated as the fourth point, so that the arc closes the triangle.
          corners[3] = corners[0];
          const int arc = layer->AddArcBuffer(1, 0, 0, 0, -999);
          if (arc > 0) FgdStoreVertices(layer, arc, FgdRing(corners, corners + 4));
        }
      }
    }
  }
}

// Area of a ring given in longitude and latitude, measured after projection to a plane. Gives 0
// for fewer than three points, when no zone fits the first point or when a point cannot be
// projected.
double FGDImport::RingArea(const FgdRing& ring) const {
  if (ring.size() < 3) return 0;
  // The zone of the first point is used for the whole ring, since plane coordinates from different
  // zones have different origins and could not be combined.
  const int zone = PlaneZoneForPoint(ring[0], nullptr, 0);
  if (zone <= 0) return 0;
  const PlaneZoneTable& table = GetPlaneZoneTable();
  std::vector<_FPOINT> plane(ring.size());
  for (size_t i = 0; i < ring.size(); ++i)
    if (!LonLatToPlaneZoneCore(table, zone, 1, ring[i], &plane[i])) return 0;
  double sum = 0;
  for (size_t i = 0; i < plane.size(); ++i) {
    const _FPOINT& a = plane[i];
    // The index wraps round to join the last point to the first. In a ring that already repeats
    // its first point this extra step adds 0, so open and closed rings give the same area.
    const _FPOINT& b = plane[(i + 1) % plane.size()];
    sum += a.x * b.y - b.x * a.y;
  }
  // The sum is twice the signed area, and the sign depends on the direction of the ring. A square
  // of side 10 sums to 200 or -200, and both give 100.
  return std::fabs(sum) / 2;
}
