// The JPGIS reader base over a document with every geometry class it reads,
// anonymous and identified: generated ids of their own per kind, the axis
// order, interpolation codes, rings, complexes and a TIN.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "../support/replay_cases.h"
#include "../support/test_scratch.h"
#include "exchange/fgd/jpgis_base_reader.h"
#include "fgd_gml_writer.h"
#include "jpgis_base_target.h"
#include "platform/plat_utf8.h"

namespace jpgis_test {

// The order of elements matters here: the axis order changes when RS_CRS is read, so everything
// above it is latitude first and only p-after is read the other way round. The ids c2, c3 and e1
// are referred to but defined nowhere, which shows that the tables keep references as plain ids
// and do not resolve them.
const char* kDocument = R"(<?xml version="1.0" encoding="UTF-8"?>
<Dataset xmlns:jps="http://www.gsi.go.jp/GIS/jpgis/standardSchemas">
<jps:GM_Point><jps:GM_Point.position><jps:DirectPosition><DirectPosition.coordinate>35.5 139.25 10</DirectPosition.coordinate></jps:DirectPosition></jps:GM_Point.position></jps:GM_Point>
<jps:GM_Point id="p-one"><jps:GM_Point.position><DirectPosition.coordinate>35.5</DirectPosition.coordinate></jps:GM_Point.position></jps:GM_Point>
<jps:GM_Curve id="c1"><jps:GM_Object.CRS idref="crs1"/><jps:GM_Curve.segment><jps:GM_ArcString><jps:GM_CurveSegment.controlPoints><jps:GM_PointArray>
<jps:GM_PointArray.column><jps:GM_Position.direct><DirectPosition.coordinate>35.1 139.1</DirectPosition.coordinate></jps:GM_Position.direct></jps:GM_PointArray.column>
<jps:GM_PointArray.column><jps:GM_Position.indirect><jps:GM_PointRef.point idref="p-one"/></jps:GM_Position.indirect></jps:GM_PointArray.column>
<jps:GM_PointArray.column><jps:GM_Position.direct><DirectPosition.coordinate>35.2</DirectPosition.coordinate></jps:GM_Position.direct></jps:GM_PointArray.column>
</jps:GM_PointArray></jps:GM_CurveSegment.controlPoints></jps:GM_ArcString></jps:GM_Curve.segment></jps:GM_Curve>
<jps:GM_OrientableCurve id="oc1"><jps:GM_OrientablePrimitive.primitive idref="c1"/></jps:GM_OrientableCurve>
<jps:GM_Surface><jps:GM_Surface.patch><jps:GM_Polygon><jps:GM_Polygon.boundary><jps:GM_SurfaceBoundary>
<jps:GM_SurfaceBoundary.exterior><jps:GM_Ring><jps:GM_CompositeCurve.generator idref="c1"/><jps:GM_CompositeCurve.generator idref="c2"/></jps:GM_Ring></jps:GM_SurfaceBoundary.exterior>
<jps:GM_SurfaceBoundary.interior><jps:GM_Ring id="r-hole"><jps:GM_CompositeCurve.generator idref="c3"/></jps:GM_Ring></jps:GM_SurfaceBoundary.interior>
</jps:GM_SurfaceBoundary></jps:GM_Polygon.boundary></jps:GM_Polygon></jps:GM_Surface.patch></jps:GM_Surface>
<jps:GM_CompositeCurve><jps:GM_CompositeCurve.generator idref="c1"/></jps:GM_CompositeCurve>
<jps:GM_Complex><jps:GM_Complex.element idref="p-one"/><jps:GM_Complex.element/></jps:GM_Complex>
<jps:TP_Complex><jps:TP_Complex.element idref="e1"/></jps:TP_Complex>
<jps:GM_Tin id="t1"><jps:GM_Triangle id="tri"><jps:GM_Triangle.corners><jps:GM_PointRef.point idref="p-one"/><DirectPosition.coordinate>35 139</DirectPosition.coordinate></jps:GM_Triangle.corners></jps:GM_Triangle>
<jps:GM_Tin.stopLines></jps:GM_Tin.stopLines><jps:GM_Tin.maxLength><jps:Length>100</jps:Length></jps:GM_Tin.maxLength></jps:GM_Tin>
<jps:RS_CRS id="crs1"><jps:RS_Identifier.code>JGD2011 / (L, B)</jps:RS_Identifier.code></jps:RS_CRS>
<jps:GM_Point id="p-after"><DirectPosition.coordinate>139.5 35.75</DirectPosition.coordinate></jps:GM_Point>
</Dataset>
)";

}  // namespace jpgis_test

// Init, Open and Parse run in that order, and the tables are read from the reader's public members
// while it is still alive. The ASSERT lines guard sizes and keys that later lines index, so a
// missing entry ends the test instead of reading past the end.
TEST(JpGisBaseReader, TheGeometryTablesFill) {
  TestScratch scratch;
  fgd_test::WriteFile(scratch.Path("doc.xml"), jpgis_test::kDocument);
  JpGisBaseReader reader;
  reader.Init(0, nullptr);
  ASSERT_EQ(reader.Open(plat::FromUtf8(scratch.Path("doc.xml")), -1), 1);
  EXPECT_EQ(reader.Parse(), 1);
  // The anonymous point got a generated id; latitude first while swapAxes
  // is set, the height ignored; a one-number coordinate stores no point.
  ASSERT_EQ(reader.points.size(), 2u);
  // In code unit order '@' (0x40) comes before 'p' (0x70), so the first entry is the generated id
  // and p-after follows it.
  const auto anonymous = reader.points.begin();
  // Only the prefix and the length are checked, because the number goes on from whatever ids this
  // process has generated before.
  EXPECT_EQ(anonymous->first.rfind(u"@gpt", 0), 0u);
  EXPECT_EQ(anonymous->first.size(), 11u);  // "@gpt" and seven digits
  // The pair holds x, then y: "35.5 139.25 10" is stored as (139.25, 35.5).
  EXPECT_DOUBLE_EQ(anonymous->second.first, 139.25);
  EXPECT_DOUBLE_EQ(anonymous->second.second, 35.5);
  // The id is not stored with an empty position either, yet the curve, the complex and the
  // triangle still refer to it.
  EXPECT_EQ(reader.points.count(u"p-one"), 0u);
  // After the reference system naming L before B, x comes first.
  EXPECT_EQ(reader.swapAxes, 0);
  ASSERT_EQ(reader.points.count(u"p-after"), 1u);
  // Read as written: "139.5 35.75" gives x 139.5, where the earlier order would have given 35.75.
  EXPECT_DOUBLE_EQ(reader.points.at(u"p-after").first, 139.5);
  ASSERT_EQ(reader.crsCodes.count(u"crs1"), 1u);
  EXPECT_EQ(reader.crsCodes.at(u"crs1"), u"JGD2011 / (L, B)");
  // The arc string: interpolation 1 on its first position, an indirect
  // position by reference, a one-number coordinate left out.
  ASSERT_EQ(reader.curves.count(u"c1"), 1u);
  const auto& curve = reader.curves.at(u"c1");
  // Three columns give two positions: 35.1 139.1, then the reference to p-one; the lone 35.2 adds
  // no entry.
  ASSERT_EQ(curve.size(), 2u);
  EXPECT_EQ(curve[0].interpolation, 1);
  // The curve names crs1, but that system is defined further down, so the order in force at this
  // point applies: "35.1 139.1" gives x 139.1.
  EXPECT_DOUBLE_EQ(curve[0].x, 139.1);
  // The reference is kept although p-one has no entry in the points table, so a user of the curve
  // must expect ids that lead nowhere.
  EXPECT_EQ(curve[1].ref, u"p-one");
  ASSERT_EQ(reader.orientableCurves.count(u"oc1"), 1u);
  EXPECT_EQ(reader.orientableCurves.at(u"oc1"), u"c1");
  // The surface: the exterior ring first, then the hole.
  ASSERT_EQ(reader.surfaces.size(), 1u);
  const auto& rings = reader.surfaces.begin()->second;
  EXPECT_EQ(reader.surfaces.begin()->first.rfind(u"@surface", 0), 0u);
  ASSERT_EQ(rings.size(), 2u);
  // Generators keep their document order, which is the order the ring is joined in.
  EXPECT_EQ(rings[0].generators, (std::vector<std::u16string>{u"c1", u"c2"}));
  EXPECT_EQ(rings[1].id, u"r-hole");
  // An anonymous composite curve and an anonymous complex: each kind has
  // ids of its own, so both stay.
  EXPECT_EQ(reader.complexes.size(), 2u);
  // The GM_Complex has two element children, but the one without an idref adds no member, so one
  // remains, the same as in the composite curve stored beside it.
  for (const auto& [key, members] : reader.complexes) EXPECT_EQ(members.size(), 1u) << plat::ToUtf8(key);
  ASSERT_EQ(reader.topoComplexes.size(), 1u);
  EXPECT_EQ(reader.topoComplexes.begin()->first.substr(0, 2), u"@@");
  EXPECT_EQ(reader.topoComplexes.begin()->first.substr(reader.topoComplexes.begin()->first.size() - 2), u"06");
  ASSERT_EQ(reader.tins.count(u"t1"), 1u);
  const JpGisTin& tin = reader.tins.at(u"t1");
  EXPECT_EQ(tin.triangleId, u"tri");
  ASSERT_EQ(tin.corners.size(), 2u);
  // Corners mix both forms in one list, a reference to a point and a coordinate of its own, in
  // document order.
  EXPECT_EQ(tin.corners[0].ref, u"p-one");
  EXPECT_DOUBLE_EQ(tin.corners[1].x, 139);  // latitude first still
  // The length stays text as written and is not converted to a number.
  EXPECT_EQ(tin.maxLength, u"100");
}

// Generated numbers count per kind for the whole process.
TEST(JpGisBaseReader, GeneratedIdsCountOnAcrossDocuments) {
  // Compared only with each other, since the starting number depends on what ran earlier in the
  // process.
  const int first = JpGisNextId(kJpGisIdPoint);
  EXPECT_EQ(JpGisNextId(kJpGisIdPoint), first + 1);
  const int complexes = JpGisNextId(kJpGisIdComplex);
  EXPECT_EQ(JpGisNextId(kJpGisIdCompositeCurve) > 0, true);
  // A composite curve id was taken in between, so a counter shared by the two kinds would give
  // complexes + 2 here.
  EXPECT_EQ(JpGisNextId(kJpGisIdComplex), complexes + 1);
}

// Cut documents end with a result, and the fuzzer's cases replay.
TEST(JpGisBaseReader, CutDocumentsEndWithoutFault) {
  EXPECT_GE(ReplayCases(std::filesystem::path(VELUNOR_TEST_DATA_DIR) / "jpgis_base_cases", exchange_test::RunJpGisBaseRead), 1);
  const std::string text = jpgis_test::kDocument;
  // Cuts at 0, 37, 74 and so on begin with an empty file and fall within tags, attributes and
  // numbers. Nothing is compared: the reader only has to return from each one.
  for (size_t cut = 0; cut < text.size(); cut += 37)
    exchange_test::RunJpGisBaseRead(reinterpret_cast<const uint8_t*>(text.data()), cut);
}

namespace jpgis_test {

// Child order is part of the test: the face has a boundary on each side of its geometry, the
// period gives its end before its begin, and the record has two names before its one value.
const char* kRecords = R"(<?xml version="1.0" encoding="UTF-8"?>
<Dataset xmlns:jps="http://www.gsi.go.jp/GIS/jpgis/standardSchemas">
<exchangeMetadata><datasetCitation><jps:CI_Citation.title>基盤地図</jps:CI_Citation.title><CI_Date.date>2020-01-01</CI_Date.date></datasetCitation>
<jps:toolName>ツール</jps:toolName><codeLists><name>道路種別</name><format>xml</format></codeLists></exchangeMetadata>
<jps:TP_Face id="f1"><jps:TP_Face.boundary idref="e1"/><TP_Primitive.geometry idref="s1"/><jps:TP_Face.boundary idref="e2"/></jps:TP_Face>
<jps:TP_Edge id="e1"><TP_Primitive.geometry idref="c1"/><TP_Primitive.complex idref="x1"/></jps:TP_Edge>
<jps:TP_Node id="n1"><TP_Primitive.geometry idref="p1"/></jps:TP_Node>
<jps:TM_Instant><jps:TM_Instant.position><date8601>2020-04-01</date8601></jps:TM_Instant.position></jps:TM_Instant>
<jps:TM_Period id="per"><jps:TM_Period.end idref="i2"/><jps:TM_Period.begin idref="i1"/></jps:TM_Period>
<jps:TM_Edge id="te"><jps:TM_Edge.start idref="a"/><jps:TM_Edge.end idref="b"/></jps:TM_Edge>
<jps:RecordType id="rt"><jps:RecordType.typeName>道路</jps:RecordType.typeName><jps:RecordType.attributeTypes><AttributeName>幅</AttributeName><TypeName>Real</TypeName></jps:RecordType.attributeTypes></jps:RecordType>
<jps:Record id="r1"><jps:Record.recordType idref="rt"/><jps:Record.attributes><AttributeName>一</AttributeName><AttributeName>二</AttributeName><Any>3.5</Any></jps:Record.attributes></jps:Record>
<jps:CV_PointValuePair id="v1"><jps:CV_GeometryValuePair.geometry idref="p1"/><jps:CV_GeometryValuePair.value idref="r1"/></jps:CV_PointValuePair>
</Dataset>
)";

}  // namespace jpgis_test

// Topology, time, records, metadata and value pairs; a face keeps the
// boundaries that stand before its geometry.
TEST(JpGisBaseReader, TopologyTimeAndRecordTablesFill) {
  TestScratch scratch;
  fgd_test::WriteFile(scratch.Path("records.xml"), jpgis_test::kRecords);
  JpGisBaseReader reader;
  reader.Init(0, nullptr);
  ASSERT_EQ(reader.Open(plat::FromUtf8(scratch.Path("records.xml")), -1), 1);
  EXPECT_EQ(reader.Parse(), 1);
  EXPECT_EQ(reader.datasetCitation.first, u"基盤地図");
  EXPECT_EQ(reader.datasetCitation.second, u"2020-01-01");
  EXPECT_EQ(reader.toolName, u"ツール");
  ASSERT_EQ(reader.codeLists.size(), 1u);
  EXPECT_EQ(reader.codeLists[0].format, u"xml");
  // at() throws when the id is missing, which gtest reports as a failure, so these lookups need no
  // count check first.
  const JpGisFace& face = reader.faces.at(u"f1");
  EXPECT_EQ(face.geometry, u"s1");
  // Both boundaries are kept in document order, e2 too, although it stands after the geometry
  // element.
  EXPECT_EQ(face.boundary, (std::vector<std::u16string>{u"e1", u"e2"}));
  EXPECT_EQ(reader.facesByGeometry.count(u"s1"), 1u);
  // The geometry and complex references share one slot, so x1 replaces c1.
  EXPECT_EQ(reader.edgeGeometry.at(u"e1"), u"x1");  // the one written last
  EXPECT_EQ(reader.edgeByGeometry.at(u"x1"), u"e1");
  EXPECT_EQ(reader.nodeGeometry.at(u"n1"), u"p1");
  // The instant has no id in the document, so it is reached through begin() instead of by key.
  ASSERT_EQ(reader.instants.size(), 1u);
  EXPECT_EQ(reader.instants.begin()->second.positionKind, 2);
  EXPECT_EQ(reader.instants.begin()->second.position, u"2020-04-01");
  // The begin element that follows the end is not stored, so i1 is lost and the first half stays
  // empty.
  EXPECT_EQ(reader.periods.at(u"per").first, u"");  // the end came first
  EXPECT_EQ(reader.periods.at(u"per").second, u"i2");
  EXPECT_EQ(reader.temporalEdges.at(u"te").second, u"b");
  // Record types are kept as an indexed list, while records are looked up by id.
  ASSERT_EQ(reader.recordTypes.size(), 1u);
  EXPECT_EQ(reader.recordTypes[0].attributeTypes.at(0), (std::pair<std::u16string, std::u16string>{u"幅", u"Real"}));
  const JpGisRecord& record = reader.records.at(u"r1");
  EXPECT_EQ(record.recordType, u"rt");
  // A pair is completed by its value: the second name replaces the first while none has come, so
  // 3.5 is stored under the second name alone.
  ASSERT_EQ(record.attributes.size(), 1u);
  EXPECT_EQ(record.attributes[0].first, u"二");
  EXPECT_EQ(record.attributes[0].second, u"3.5");
  EXPECT_EQ(reader.pointValuePairs.at(u"v1").third, u"r1");
}
