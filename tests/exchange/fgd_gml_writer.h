// Writes small files of the GSI fundamental geospatial data for the
// importer's tests: the published GML form (FGD_GMLSchema, GML 3.2) and the
// JPGIS form, with the common attributes, the geometry and the feature's own
// elements. Positions are given as (latitude, longitude) pairs, as the
// files hold them.
#pragma once
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace fgd_test {

// With kNone the feature is written without any geometry element.
enum class Geo { kPoint, kLine, kArea, kNone };
using Pos = std::pair<double, double>;  // north, east
using Ring = std::vector<Pos>;

// Texts go into the file unescaped, so a value may hold nested elements, but a literal & or < has
// to be passed as an entity. The id must be unique within a document, because the ids of the inner
// elements are built from it.
struct Feature {
  std::string element;
  std::string id;
  Geo geometry = Geo::kPoint;
  // Points: the first position of the first ring; lines: each ring is one
  // segment (posList); areas: the exterior, then the holes.
  std::vector<Ring> rings;
  std::vector<std::pair<std::string, std::string>> attrs;  // after the geometry
  std::vector<std::pair<std::string, std::string>> before;  // before the geometry
  std::string level = "2500";
  // When empty, the srsName attribute is left out altogether.
  std::string srsName = "fguuid:jgd2011.bl";
  std::string date = "2008-03-31";
};

// Fifteen significant digits bring a decimal of up to that length back unchanged, without showing
// binary residue: 35.1 stays "35.1".
inline std::string Number(double v) {
  std::ostringstream out;
  out.precision(15);
  out << v;
  return out.str();
}

// The separator stands between positions, while a space always parts the two numbers of one. With
// the default, (35.5, 139.75) and (35.6, 139.8) become "35.5 139.75 35.6 139.8".
inline std::string PosList(const Ring& ring, const char* separator = " ") {
  std::string text;
  for (const Pos& p : ring) {
    if (!text.empty()) text += separator;
    text += Number(p.first) + " " + Number(p.second);
  }
  return text;
}

inline std::string GmlGeometry(const Feature& f) {
  const std::string srs = f.srsName.empty() ? "" : " srsName=\"" + f.srsName + "\"";
  std::string out;
  // Needs at least one ring with one position. As kPoint is the default geometry, a feature
  // without positions has to be set to kNone.
  if (f.geometry == Geo::kPoint) {
    out = "<pos><gml:Point gml:id=\"" + f.id + "-g\"" + srs + "><gml:pos>" + Number(f.rings[0][0].first) + " " +
          Number(f.rings[0][0].second) + "</gml:pos></gml:Point></pos>\n";
  } else if (f.geometry == Geo::kLine) {
    out = "<loc><gml:Curve gml:id=\"" + f.id + "-g\"" + srs + "><gml:segments>";
    // All rings become segments of a single curve. Positions are written as given, so a point
    // where two segments join must appear in both.
    for (const Ring& segment : f.rings)
      out += "<gml:LineStringSegment><gml:posList>" + PosList(segment) + "</gml:posList></gml:LineStringSegment>";
    out += "</gml:segments></gml:Curve></loc>\n";
  } else if (f.geometry == Geo::kArea) {
    out = "<area><gml:Surface gml:id=\"" + f.id + "-g\"" + srs + "><gml:patches><gml:PolygonPatch>";
    // The order of the rings decides their role: index 0 is the exterior, the later ones are
    // holes. Nothing closes a ring, so the caller repeats the first position at its end. The
    // suffixes -r0, -r1 keep the curve ids apart from the surface's -g.
    for (size_t r = 0; r < f.rings.size(); ++r) {
      const char* side = r == 0 ? "exterior" : "interior";
      out += std::string("<gml:") + side + "><gml:Ring><gml:curveMember><gml:Curve gml:id=\"" + f.id + "-r" +
             std::to_string(r) + "\"><gml:segments><gml:LineStringSegment><gml:posList>" + PosList(f.rings[r]) +
             "</gml:posList></gml:LineStringSegment></gml:segments></gml:Curve></gml:curveMember></gml:Ring></gml:" +
             side + ">";
    }
    out += "</gml:PolygonPatch></gml:patches></gml:Surface></area>\n";
  }
  return out;
}

// Keeps the order of elements fixed: common attributes, then "before", the geometry and "attrs".
// The one date serves both as the start of the life span and as devDate.
inline std::string GmlFeature(const Feature& f) {
  std::string out = "<" + f.element + " gml:id=\"" + f.id + "\">\n";
  out += "<fid>fgoid:10-" + f.id + "</fid>\n";
  out += "<lfSpanFr gml:id=\"" + f.id + "-1\"><gml:timePosition>" + f.date + "</gml:timePosition></lfSpanFr>\n";
  out += "<devDate gml:id=\"" + f.id + "-2\"><gml:timePosition>" + f.date + "</gml:timePosition></devDate>\n";
  out += "<orgGILvl>" + f.level + "</orgGILvl>\n<vis>表示</vis>\n";
  for (const auto& [name, value] : f.before) out += "<" + name + ">" + value + "</" + name + ">\n";
  out += GmlGeometry(f);
  for (const auto& [name, value] : f.attrs) out += "<" + name + ">" + value + "</" + name + ">\n";
  return out + "</" + f.element + ">\n";
}

// The extra text goes in raw ahead of the features, which lets a test place elements that Feature
// cannot express. An empty list still gives a complete document.
inline std::string GmlDocument(const std::vector<Feature>& features, const std::string& extra = "") {
  std::string out =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<Dataset xsi:schemaLocation=\"http://fgd.gsi.go.jp/spec/2008/FGD_GMLSchema FGD_GMLSchema.xsd\" "
      "xmlns:gml=\"http://www.opengis.net/gml/3.2\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
      "xmlns:xlink=\"http://www.w3.org/1999/xlink\" xmlns=\"http://fgd.gsi.go.jp/spec/2008/FGD_GMLSchema\" "
      "gml:id=\"Dataset1\">\n"
      "<gml:description>基盤地図情報メタデータ ID=fmdid:15-3101</gml:description>\n"
      "<gml:name>基盤地図情報ダウンロードデータ（GML版）</gml:name>\n";
  out += extra;
  for (const Feature& f : features) out += GmlFeature(f);
  return out + "</Dataset>\n";
}

// The JPGIS form: "jps:" geometry of lines made of line strings of
// coordinates, each coordinate in its column.
inline std::string JpgisLine(const std::vector<Ring>& segments, const char* geometryName = "loc") {
  // The explicit std::string is needed because two character pointers cannot be joined with +.
  std::string out = std::string("<") + geometryName + "><jps:GM_Curve><jps:CRS uuidref=\"fguuid:jgd2011.bl\"/>";
  for (const Ring& segment : segments) {
    out += "<jps:GM_LineString>";
    for (const Pos& p : segment)
      out += "<jps:column><jps:coordinate>" + Number(p.first) + " " + Number(p.second) + "</jps:coordinate></jps:column>";
    out += "</jps:GM_LineString>";
  }
  return out + "</jps:GM_Curve></" + geometryName + ">";
}

// The body is inserted as it is, and must use the jps prefix declared here for its geometry.
inline std::string JpgisDocument(const std::string& body) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Dataset xmlns:jps=\"http://www.gsi.go.jp/GIS/jpgis/standardSchemas\">\n" +
         body + "</Dataset>\n";
}

// Binary mode keeps line ends and UTF-8 bytes exactly as composed on every platform. An existing
// file is replaced, and the stream is flushed and closed on return, so the file can be read
// straight after the call.
inline void WriteFile(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

}  // namespace fgd_test
