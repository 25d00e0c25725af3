// The JPGIS reader base's handlers of topology, time, records, exchange
// metadata, value pairs and coverages, grids, mesh codes, measures and
// code-list values.
#include <string_view>
#include <type_traits>

#include "exchange/fgd/fgd_text.h"
#include "exchange/fgd/jpgis_base_reader.h"

namespace {

// Compares the whole qualified name, so an element such as "jps:Record.attributes" must be asked
// for with its prefix.
bool JpGisName(const std::u16string& name, std::u16string_view what) { return FgdIs(name, what); }

// Compares what follows the first colon, or the whole name when it has none: "jps:JP_Grid.cell"
// and "JP_Grid.cell" both meet "JP_Grid.cell", whatever the prefix is.
bool JpGisLocalName(const std::u16string& name, std::u16string_view what) {
  const size_t colon = name.find(u':');
  return FgdIs(colon == std::u16string::npos ? std::u16string_view(name) : std::u16string_view(name).substr(colon + 1),
               what);
}

// A name with or without the "jps:" prefix.
bool JpGisEither(const std::u16string& name, std::u16string_view bare) {
  // "jps:toolName" has 12 characters, 8 + 4, so the bare part starts at 4. A different prefix
  // fails here, where JpGisLocalName would let it pass.
  return FgdIs(name, bare) || (name.size() == bare.size() + 4 && name.compare(0, 4, u"jps:") == 0 &&
                               FgdIs(std::u16string_view(name).substr(4), bare));
}

}  // namespace

// Walks from the current start tag to the end tag named own and calls onChild at the start tags
// between. No depth is counted, so onChild meets grandchildren as well as children. A callback
// without a result runs to the end tag; one with a result goes on above 0, ends the walk as a
// success at 0 and as -1 below 0. The walk also gives -1 when the document ends first. own is
// taken by value because the reader's current name changes on the way.
template <class OnChild>
int JpGisBaseReader::ReadChildren(std::u16string own, OnChild&& onChild) {
  // An empty element has no end tag, and waiting for one would run on into what follows it.
  if (IsEmptyElement()) return 1;
  for (;;) {
    const int r = NextElement();
    if (r == 2 && JpGisName(GetQualifiedName(), own)) return 1;
    if (r != 1 && r != 2) return -1;
    if (r != 1) continue;
    if constexpr (std::is_void_v<std::invoke_result_t<OnChild&>>) {
      onChild();
    } else if (const int go = onChild(); go <= 0) {
      // With 0 the reader is left where the callback stopped, not on the own end tag.
      return go < 0 ? -1 : 1;
    }
  }
}

// A missing attribute and an empty one both give an empty text. The reader must still be on the
// start tag, so callers ask for attributes before NodeText or ReadChildren moves it.
std::u16string JpGisBaseReader::Attribute(const char16_t* name) const {
  for (int i = 0; i < GetAttributeCount(); ++i)
    if (GetAttributeName(i) == name) return GetAttributeValue(i);
  return {};
}

// Steps from the start tag to the next node and takes it when it is text or CDATA. On false, for
// an empty element, a failed read or another node coming first, text is empty. Callers therefore
// pass a scratch string and assign it on true, so that a value read earlier is not wiped.
bool JpGisBaseReader::NodeText(std::u16string& text) {
  text.clear();
  if (IsEmptyElement() || Read() <= 0) return false;
  if (GetNodeType() != QyXmlReaderText && GetNodeType() != QyXmlReaderCData) return false;
  text = GetValue();
  return true;
}

// ---- Topology.

int JpGisBaseReader::ReadTopology(std::u16string* id, std::u16string* geometry,
                                  std::map<std::u16string, std::u16string>& byId,
                                  std::map<std::u16string, std::u16string>& byGeometry) {
  // The id is read before the walk moves the reader. Without one there is no key, and nothing is
  // stored.
  const std::u16string key = Attribute(u"id");
  if (key.empty()) return -1;
  std::u16string reference;
  // A document that ends inside keeps what was read.
  ReadChildren(GetQualifiedName(), [&] {
    // A geometry and a complex reference share one slot; the later of them holds.
    if (JpGisLocalName(GetQualifiedName(), u"TP_Primitive.geometry") ||
        JpGisLocalName(GetQualifiedName(), u"TP_Primitive.complex"))
      reference = Attribute(u"idref");
  });
  byId[key] = reference;
  // The reverse table keeps one id per reference: of two edges naming the same geometry, the later
  // replaces the earlier. An element without a reference is filed under the empty text.
  byGeometry[reference] = key;
  if (id) *id = key;
  if (geometry) *geometry = reference;
  return 1;
}

int JpGisBaseReader::ReadTpEdge(std::u16string* id, std::u16string* geometry) {
  return ReadTopology(id, geometry, edgeGeometry, edgeByGeometry);
}

int JpGisBaseReader::ReadTpNode(std::u16string* id, std::u16string* geometry) {
  return ReadTopology(id, geometry, nodeGeometry, nodeByGeometry);
}

// Unlike edges and nodes, a face without a geometry element is refused with -1 and stored nowhere.
int JpGisBaseReader::ReadTpFace(std::u16string* id, std::u16string* geometry) {
  JpGisFace face;
  face.id = Attribute(u"id");
  if (face.id.empty()) return -1;
  bool seen = false;
  // Boundaries are kept wherever they stand in the face, before its
  // geometry or after it.
  ReadChildren(GetQualifiedName(), [&] {
    const std::u16string name = GetQualifiedName();
    if (JpGisLocalName(name, u"TP_Primitive.geometry")) {
      face.geometry = Attribute(u"idref");
      // The element's presence counts, even when its idref is empty.
      seen = true;
    } else if (JpGisName(name, u"jps:TP_Face.boundary")) {
      face.boundary.push_back(Attribute(u"idref"));
    }
  });
  if (!seen) return -1;
  if (id) *id = face.id;
  if (geometry) *geometry = face.geometry;
  // The copy goes first, because the next line moves face away.
  facesByGeometry[face.geometry] = face;
  faces[face.id] = std::move(face);
  return 1;
}

// ---- Time.

int JpGisBaseReader::ReadTmInstant(std::u16string* id) {
  // The key is handed out before the walk, so *id is filled even when the document ends inside and
  // -1 is returned. The instant itself is then not stored, whereas the topology readers keep a
  // partial element.
  const std::u16string key = IdOr("@tmi%07d", kJpGisIdInstant);
  if (id) *id = key;
  JpGisInstant instant;
  const int read = ReadChildren(GetQualifiedName(), [&] {
    const std::u16string name = GetQualifiedName();
    std::u16string text;
    // The kind records which of the four elements gave the position, 0 being none of them. It is
    // set even when the element holds no text, and a later position replaces an earlier one.
    const int kind = JpGisLocalName(name, u"TM_CalDate.calDate") ? 1
                     : JpGisLocalName(name, u"date8601")         ? 2
                     : JpGisLocalName(name, u"time8601")         ? 3
                     : JpGisLocalName(name, u"datetime8601")     ? 4
                                                                 : 0;
    if (kind) {
      instant.positionKind = kind;
      if (NodeText(text)) instant.position = text;
    } else if (JpGisLocalName(name, u"TM_TemporalPosition.indeterminatePosition")) {
      if (NodeText(text)) instant.indeterminatePosition = text;
    } else if (JpGisLocalName(name, u"TM_CalDate.calendarEraName")) {
      if (NodeText(text)) instant.calendarEraName = text;
    } else if (JpGisLocalName(name, u"TM_DateAndTime.clkTime")) {
      if (NodeText(text)) instant.clockTime = text;
    }
  });
  if (read < 0) return -1;
  instants[key] = std::move(instant);
  return 1;
}

// The first begin or end met makes the table entry. A period with neither leaves the table as it
// was, though *id is set and 1 returned all the same.
int JpGisBaseReader::ReadTmPeriod(std::u16string* id) {
  const std::u16string key = IdOr("@tmd%07d", kJpGisIdPeriod);
  if (id) *id = key;
  // Reading stops at the end of the period, or where the document ends.
  ReadChildren(GetQualifiedName(), [&] {
    if (JpGisName(GetQualifiedName(), u"jps:TM_Period.begin")) {
      periods[key].first = Attribute(u"idref");
    } else if (JpGisName(GetQualifiedName(), u"jps:TM_Period.end")) {
      periods[key].second = Attribute(u"idref");
      // Zero ends the walk on this start tag, not on the period's end tag, so a begin standing
      // after the end is not taken.
      return 0;
    }
    return 1;
  });
  return 1;
}

// Shared by temporal nodes and edges: names[0], names[1] and names[2] fill first, second and third
// of the triple, so the order of the caller's array decides what each place means. A fresh triple
// replaces an entry of the same key, with empty texts for links not met.
int JpGisBaseReader::ReadLinks(std::u16string* id, const char* format, int kind, const char16_t* const names[3],
                               std::map<std::u16string, JpGisTriple>& table) {
  const std::u16string key = IdOr(format, kind);
  if (id) *id = key;
  JpGisTriple links;
  ReadChildren(GetQualifiedName(), [&] {
    if (JpGisName(GetQualifiedName(), names[0])) links.first = Attribute(u"idref");
    else if (JpGisName(GetQualifiedName(), names[1])) links.second = Attribute(u"idref");
    else if (JpGisName(GetQualifiedName(), names[2])) links.third = Attribute(u"idref");
  });
  table[key] = links;
  return 1;
}

int JpGisBaseReader::ReadTmNode(std::u16string* id) {
  static const char16_t* const names[3] = {u"jps:TM_Node.nextEdge", u"jps:TM_Node.previousEdge", u"jps:TM_Node.geometry"};
  return ReadLinks(id, "@tmn%07d", kJpGisIdTemporalNode, names, temporalNodes);
}

int JpGisBaseReader::ReadTmEdge(std::u16string* id) {
  static const char16_t* const names[3] = {u"jps:TM_Edge.start", u"jps:TM_Edge.end", u"jps:TM_Edge.geometry"};
  return ReadLinks(id, "@tme%07d", kJpGisIdTemporalEdge, names, temporalEdges);
}

// ---- Records.

int JpGisBaseReader::ReadRecord(JpGisRecord& record) {
  // Not reaching the record's end comes back as 0 here, not -1. The pairs read before that stay in
  // record, to whose attributes they are appended.
  record.id = IdOr("@rec%07d", kJpGisIdRecord);
  return ReadChildren(GetQualifiedName(), [&] {
    const std::u16string name = GetQualifiedName();
    if (JpGisName(name, u"jps:Record.recordType")) {
      record.recordType = Attribute(u"idref");
    } else if (JpGisName(name, u"jps:Record.attributes") && !IsEmptyElement()) {
      std::pair<std::u16string, std::u16string> pair;
      // The inner walk uses up everything to the end tag of this element, so the outer one goes on
      // behind it. One such element gives one pair.
      const int read = ReadChildren(name, [&] {
        std::u16string text;
        if (JpGisName(GetQualifiedName(), u"AttributeName")) {
          if (NodeText(text)) pair.first = text;
        } else if (JpGisName(GetQualifiedName(), u"Any")) {
          // A reference wins over text: an Any with idref "r1" gives "r1" without its text being
          // looked at.
          const std::u16string ref = Attribute(u"idref");
          if (!ref.empty()) pair.second = ref;
          else if (NodeText(text)) pair.second = text;
        }
      });
      if (read < 0) return -1;
      record.attributes.push_back(std::move(pair));
    }
    return 1;
  }) > 0 ? 1 : 0;
}

// Two failures are told apart: -1 for a type without an id, 0 for a document that ends before the
// type does.
int JpGisBaseReader::ReadRecordType(JpGisRecordType& type) {
  type.id = Attribute(u"id");
  if (type.id.empty()) return -1;
  return ReadChildren(u"jps:RecordType", [&] {
    const std::u16string name = GetQualifiedName();
    std::u16string text;
    if (JpGisName(name, u"jps:RecordType.typeName")) {
      if (NodeText(text)) type.typeName = text;
    } else if (JpGisName(name, u"jps:RecordType.attributeTypes") && !IsEmptyElement()) {
      std::pair<std::u16string, std::u16string> pair;
      const int read = ReadChildren(name, [&] {
        if (JpGisName(GetQualifiedName(), u"AttributeName") && NodeText(text)) pair.first = text;
        else if (JpGisName(GetQualifiedName(), u"TypeName") && NodeText(text)) pair.second = text;
      });
      if (read < 0) return -1;
      type.attributeTypes.push_back(std::move(pair));
    }
    return 1;
  }) > 0 ? 1 : 0;
}

// ---- Exchange metadata.

int JpGisBaseReader::ReadExchangeMetadata() {
  // The walk is written out here because ReadChildren does not report inner end tags, and those
  // close the current section. citation or list points at the section being filled and is null
  // outside one.
  const std::u16string own = GetQualifiedName();
  if (IsEmptyElement()) return 1;
  JpGisTriple* citation = nullptr;
  JpGisCodeList* list = nullptr;
  std::u16string citationEnd, listEnd;
  for (;;) {
    const int r = NextElement();
    if (r == 2) {
      const std::u16string name = GetQualifiedName();
      if (JpGisName(name, own)) return 1;
      // The end name was kept as the start tag spelt it, with or without the prefix, so a plain
      // comparison finds it.
      if (citation && JpGisName(name, citationEnd)) citation = nullptr;
      if (list && JpGisName(name, listEnd)) list = nullptr;
      continue;
    }
    // The document ended inside; what was already stored in the members stays.
    if (r != 1) return 0;
    const std::u16string name = GetQualifiedName();
    std::u16string text;
    if (JpGisEither(name, u"datasetCitation")) citation = &datasetCitation, citationEnd = name;
    else if (JpGisEither(name, u"metadataCitation")) citation = &metadataCitation, citationEnd = name;
    else if (JpGisEither(name, u"applicationSchemaCitation")) citation = &applicationSchemaCitation, citationEnd = name;
    else if (JpGisEither(name, u"encodingRuleCitation")) citation = &encodingRuleCitation, citationEnd = name;
    else if (JpGisEither(name, u"toolName")) {
      if (NodeText(text)) toolName = text;
    } else if (JpGisEither(name, u"toolVersion")) {
      if (NodeText(text)) toolVersion = text;
    } else if (JpGisEither(name, u"codeLists")) {
      codeLists.emplace_back();
      // A pointer into a growing vector holds until the next emplace_back, after which it is set
      // anew at once.
      list = &codeLists.back();
      listEnd = name;
    } else if (citation) {
      // An open citation is asked before an open code list. Its triple is title, date and date
      // type.
      if (JpGisName(name, u"jps:CI_Citation.title") && NodeText(text)) citation->first = text;
      else if (JpGisName(name, u"CI_Date.date") && NodeText(text)) citation->second = text;
      else if (JpGisName(name, u"CI_Date.dateType") && NodeText(text)) citation->third = text;
    } else if (list) {
      if (JpGisName(name, u"name") && NodeText(text)) list->name = text;
      else if (JpGisName(name, u"source") && NodeText(text)) list->source = text;
      else if (JpGisName(name, u"extracted") && NodeText(text)) list->extracted = text;
      else if (JpGisName(name, u"format") && NodeText(text)) list->format = text;
    }
  }
}

// ---- Value pairs and coverages.

int JpGisBaseReader::ReadValuePair(JpGisTriple& pair) {
  // The triple is the pair's id, its geometry reference and its value reference.
  pair.first = Attribute(u"id");
  return ReadChildren(GetQualifiedName(), [&] {
    if (JpGisName(GetQualifiedName(), u"jps:CV_GeometryValuePair.geometry")) pair.second = Attribute(u"idref");
    else if (JpGisName(GetQualifiedName(), u"jps:CV_GeometryValuePair.value")) pair.third = Attribute(u"idref");
  });
}

// Returns the bounds found as bits: west 1, east 2, south 4, north 8. A full box gives 1 + 2 + 4 +
// 8 = 15, one without its north bound 7. Bounds not met are left as they were in box. Gives 0 when
// the reader is not on a box or the box's end is not reached.
int JpGisBaseReader::ReadBoundingBox(JpGisBoundingBox& box) {
  if (GetQualifiedName() != u"jps:EX_CoordinateBoundingBox") return 0;
  int bits = 0;
  for (;;) {
    if (NextElement() != 1) break;
    const std::u16string name = GetQualifiedName();
    const int bit = name == u"jps:EX_CoordinateBoundingBox.westBoundCoordinate"    ? 1
                    : name == u"jps:EX_CoordinateBoundingBox.eastBoundCoordinate"  ? 2
                    : name == u"jps:EX_CoordinateBoundingBox.southBoundCoordinate" ? 4
                    : name == u"jps:EX_CoordinateBoundingBox.northBoundCoordinate" ? 8
                                                                                   : 0;
    std::u16string text;
    if (bit && NodeText(text)) {
      const double value = FgdNumber(text);
      (bit == 1 ? box.west : bit == 2 ? box.east : bit == 4 ? box.south : box.north) = value;
      bits |= bit;
    }
    // Moves on to the child's end tag; otherwise the next NextElement would report that tag and
    // the loop would end after one bound.
    if (GetNodeType() != QyXmlReaderEndElement && SkipToEnd() != 2) return 0;
  }
  if (GetNodeType() == QyXmlReaderEndElement && GetQualifiedName() == u"jps:EX_CoordinateBoundingBox") return bits;
  return SkipToEndNamed(u"jps:EX_CoordinateBoundingBox", 0) == 1 ? bits : 0;
}

// A box lacking a bound is dropped without failing the walk, and one extent may add several boxes.
int JpGisBaseReader::ReadDomainExtent(JpGisCoverage& coverage) {
  return ReadChildren(GetQualifiedName(), [&] {
    if (GetQualifiedName() != u"jps:EX_CoordinateBoundingBox") return;
    JpGisBoundingBox box;
    if (ReadBoundingBox(box) == 15) coverage.domainExtent.push_back(box);
  });
}

// A coverage element comes by reference, into elements, or written out, into geometries and
// values. Those two grow together, so values[i] belongs to geometries[i].
int JpGisBaseReader::ReadCoverage(JpGisCoverage& coverage) {
  return ReadChildren(GetQualifiedName(), [&] {
    const std::u16string name = GetQualifiedName();
    if (JpGisName(name, u"jps:CV_DiscreteCoverage.element") || JpGisName(name, u"CV_ThiessenPolygonCoverage.element")) {
      const std::u16string ref = Attribute(u"idref");
      if (!ref.empty() || IsEmptyElement()) {
        if (!ref.empty()) coverage.elements.push_back(ref);
        return 1;
      }
      std::u16string geometry, value;
      const int read = ReadChildren(name, [&] {
        const std::u16string child = GetQualifiedName();
        if (JpGisName(child, u"jps:CV_GeometryValuePair.geometry")) geometry = Attribute(u"idref");
        else if (JpGisName(child, u"jps:CV_ThiessenValuePolygon.geometry")) {
          geometry = Attribute(u"idref");
          // One such geometry marks the whole coverage, even if its pair is dropped below.
          coverage.kind = 1;
        } else if (JpGisName(child, u"jps:CV_GeometryValuePair.value") ||
                   JpGisName(child, u"jps:CV_ThiessenValuePolygon.controlValue")) {
          value = Attribute(u"idref");
        }
      });
      if (read < 0) return -1;
      // Half a pair would shift one list against the other, so both parts must be there.
      if (!geometry.empty() && !value.empty()) {
        coverage.geometries.push_back(geometry);
        coverage.values.push_back(value);
      }
    } else if (JpGisName(name, u"jps:CV_Coverage.domainExtent")) {
      if (ReadDomainExtent(coverage) < 0) return -1;
    } else if (JpGisName(name, u"jps:CV_Coverage.rangeType")) {
      coverage.rangeType = Attribute(u"idref");
    } else if (JpGisName(name, u"jps:CV_Coverage.CRS")) {
      coverage.crs = Attribute(u"idref");
    }
    return 1;
  });
}

// Elements not met leave their members as the caller set them. The result is 1 when the end tag
// was reached and -1 when the document ended first.
int JpGisBaseReader::ReadJpGrid(JpGisGrid& grid) {
  return ReadChildren(GetQualifiedName(), [&] {
    const std::u16string name = GetQualifiedName();
    std::u16string text;
    if (JpGisLocalName(name, u"JP_Grid.dimension") && NodeText(text)) grid.dimension = FgdLeadingInt(text);
    else if (JpGisLocalName(name, u"JP_Grid.axisNames") && NodeText(text)) grid.axisNames = text;
    else if (JpGisLocalName(name, u"JP_Grid.rangeType")) grid.rangeType = Attribute(u"idref");
    else if (JpGisLocalName(name, u"JP_Grid.crs")) grid.crs = Attribute(u"idref");
    else if (JpGisLocalName(name, u"JP_Grid.cell")) grid.cell = Attribute(u"idref");
  });
}

int JpGisBaseReader::ReadJpMeshCode(JpGisMeshCode& code) {
  code.id = Attribute(u"id");
  return ReadChildren(GetQualifiedName(), [&] {
    std::u16string text;
    if (JpGisLocalName(GetQualifiedName(), u"JP_MeshCode.meshCode") && NodeText(text)) code.meshCode = FgdLeadingInt(text);
    else if (JpGisLocalName(GetQualifiedName(), u"JP_Cell.value")) code.cellValue = Attribute(u"idref");
  });
}

// Both results are emptied first, so a measure without a value or unit does not keep those of the
// one read before.
int JpGisBaseReader::ReadMeasure(std::u16string& value, std::u16string& unit) {
  value.clear();
  unit.clear();
  return ReadChildren(GetQualifiedName(), [&] {
    std::u16string text;
    if (JpGisLocalName(GetQualifiedName(), u"value") && NodeText(text)) value = text;
    else if (JpGisLocalName(GetQualifiedName(), u"uomName") && NodeText(text)) unit = text;
  });
}

// codes is flat, with code and label by turns: codes[2 * i] is a code and codes[2 * i + 1] its
// label.
int JpGisBaseReader::ReadCodeListValue(std::u16string& description, std::vector<std::u16string>& codes) {
  description.clear();
  codes.clear();
  return ReadChildren(GetQualifiedName(), [&] {
    std::u16string text;
    if (JpGisLocalName(GetQualifiedName(), u"description")) {
      if (NodeText(text)) description = text;
    } else if (JpGisLocalName(GetQualifiedName(), u"codelabel")) {
      // Both are pushed even when an attribute is missing, as an empty text, to keep the pairs in
      // step.
      codes.push_back(Attribute(u"code"));
      codes.push_back(Attribute(u"label"));
    }
  });
}

