// Small GSI basic-map GML documents in the published form: a Dataset of one
// feature class, each feature with its gml:id, record attributes, class
// attributes and a "loc", "area" or "pos" geometry of gml:Curve, gml:Surface
// (exterior and interior rings) or gml:Point with a srsName.
#pragma once
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

struct GmlPosition {
  double lat, lon, z = 0;
};

struct GmlFeature {
  std::string element;  // the class's GML element
  std::string id;
  std::vector<std::pair<std::string, std::string>> attributes;  // element → text, in order
  std::vector<std::vector<GmlPosition>> rings;  // line: one list; area: exterior then interiors; point: one position
  std::string srsName = "fguuid:jgd2011.bl";
  bool heights = false;  // three numbers per position
};

inline std::string GmlNumber(double v) {
  std::ostringstream out;
  out.precision(17);
  out << v;
  return out.str();
}

inline std::string GmlPositions(const std::vector<GmlPosition>& list, bool heights) {
  std::string text;
  for (const GmlPosition& p : list) {
    text += GmlNumber(p.lat) + " " + GmlNumber(p.lon);
    if (heights) text += " " + GmlNumber(p.z);
    text += "\n";
  }
  return text;
}

inline std::string GmlCurve(const std::string& id, const std::string& srs, const std::vector<GmlPosition>& list,
                            bool heights) {
  return "<gml:Curve gml:id=\"" + id + "\"" + (srs.empty() ? "" : " srsName=\"" + srs + "\"") +
         "><gml:segments><gml:LineStringSegment><gml:posList" + (heights ? " srsDimension=\"3\"" : "") + ">\n" +
         GmlPositions(list, heights) +
         "</gml:posList></gml:LineStringSegment></gml:segments></gml:Curve>";
}

inline std::string GmlGeometry(const std::string& kind, const GmlFeature& f) {
  if (kind == "loc") return "<loc>" + GmlCurve(f.id + "-g", f.srsName, f.rings.at(0), f.heights) + "</loc>\n";
  if (kind == "pos") {
    const GmlPosition& p = f.rings.at(0).at(0);
    return "<pos><gml:Point gml:id=\"" + f.id + "-g\" srsName=\"" + f.srsName + "\"><gml:pos>" + GmlNumber(p.lat) +
           " " + GmlNumber(p.lon) + (f.heights ? " " + GmlNumber(p.z) : "") + "</gml:pos></gml:Point></pos>\n";
  }
  std::string text = "<area><gml:Surface gml:id=\"" + f.id + "-g\" srsName=\"" + f.srsName +
                     "\"><gml:patches><gml:PolygonPatch>";
  for (size_t r = 0; r < f.rings.size(); ++r) {
    const char* side = r == 0 ? "exterior" : "interior";
    text += std::string("<gml:") + side + "><gml:Ring><gml:curveMember>" +
            GmlCurve(f.id + "-r" + std::to_string(r), "", f.rings[r], f.heights) + "</gml:curveMember></gml:Ring></gml:" +
            side + ">";
  }
  return text + "</gml:PolygonPatch></gml:patches></gml:Surface></area>\n";
}

// kind: "loc", "area" or "pos".
inline std::string GmlFeatureText(const std::string& kind, const GmlFeature& f) {
  std::string text = "<" + f.element + " gml:id=\"" + f.id + "\">\n<fid>fgoid:" + f.id + "</fid>\n";
  bool geometryWritten = false;
  for (const auto& [name, value] : f.attributes) {
    // The geometry stands after the record attributes, as in the published files.
    if (!geometryWritten && name == "type") {
      if (!f.rings.empty()) text += GmlGeometry(kind, f);
      geometryWritten = true;
    }
    if (name == "lfSpanFr" || name == "lfSpanTo" || name == "devDate")
      text += "<" + name + " gml:id=\"" + f.id + "-" + name + "\"><gml:timePosition>" + value +
              "</gml:timePosition></" + name + ">\n";
    else
      text += "<" + name + ">" + value + "</" + name + ">\n";
  }
  if (!geometryWritten && !f.rings.empty()) text += GmlGeometry(kind, f);
  return text + "</" + f.element + ">\n";
}

inline std::string GmlDocument(const std::string& body) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<Dataset xsi:schemaLocation=\"http://fgd.gsi.go.jp/spec/2008/FGD_GMLSchema FGD_GMLSchema.xsd\" "
         "xmlns:gml=\"http://www.opengis.net/gml/3.2\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
         "xmlns:xlink=\"http://www.w3.org/1999/xlink\" xmlns=\"http://fgd.gsi.go.jp/spec/2008/FGD_GMLSchema\" "
         "gml:id=\"Dataset1\">\n<description>基盤地図情報 試験データ</description>\n" +
         body + "</Dataset>\n";
}

inline bool GmlWrite(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
  return static_cast<bool>(out);
}
