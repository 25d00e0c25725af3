// Road centre-line documents of the basic map for the road-network job: a
// few centre lines per file whose ends meet across files, of given road
// classes, and a zip archive of entries written by python3's zipfile.
#pragma once
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "attrdb/orv_db.h"
#include "basemap_gml_writer.h"
#include "layers/orv_layer.h"

struct RoadLine {
  const char* roadClass;  // the text of "rdCtg"
  GmlPosition from, to;
};

inline std::string RoadDocument(const std::string& element, const std::vector<RoadLine>& lines,
                                const std::string& idPrefix) {
  std::string body;
  int n = 0;
  for (const RoadLine& line : lines) {
    GmlFeature f;
    f.element = element;
    f.id = idPrefix + std::to_string(++n);
    f.attributes = {{"ftCode", "2701"}, {"type", "通常部"}, {"rdCtg", line.roadClass}, {"state", "通常部"},
                    {"name", "道"}, {"rnkWidth", "3m-5.5m未満"}, {"tollSect", "無料"}};
    f.rings = {{line.from, line.to}};
    body += GmlFeatureText("loc", f);
  }
  return GmlDocument(body);
}

// Writes the archive with entries (name, content) through python3; true when it worked.
inline bool WriteZip(const std::string& path, const std::vector<std::pair<std::string, std::string>>& entries,
                     const std::string& scratchFolder) {
  std::string script = "import zipfile\nz = zipfile.ZipFile(r'''" + path + "''', 'w')\n";
  int n = 0;
  for (const auto& [name, content] : entries) {
    const std::string source = scratchFolder + "/zip-entry-" + std::to_string(++n);
    if (!GmlWrite(source, content)) return false;
    script += "z.writestr(zipfile.ZipInfo(r'''" + name + "'''), open(r'''" + source + "''', 'rb').read())\n";
  }
  script += "z.close()\n";
  const std::string scriptPath = scratchFolder + "/make-zip.py";
  GmlWrite(scriptPath, script);
  return std::system(("python3 '" + scriptPath + "'").c_str()) == 0;
}

// What a road network holds: the road classes of its valid arcs, and
// whether each end position has one node of its own (so that lines that
// meet share it).
struct RoadNetworkSummary {
  std::multiset<int> classes;
  bool endsShareNodes = true;
};

inline RoadNetworkSummary SummariseRoadNetwork(OrvLayer& layer) {
  RoadNetworkSummary summary;
  OrvDb* table = layer.GetKindDb(kOrvKindArc);
  const int roadClass = table->FindField(u"道路分類");
  std::map<std::pair<double, double>, std::set<int>> nodes;
  for (int n = 1; n <= layer.GetCount(kOrvKindArc, 1); ++n) {
    const OrvArcRecord* arc = layer.GetArc(n, 0);
    if (!arc) continue;
    summary.classes.insert(table->GetCellInt(roadClass, n, 1));
    const int last = 3 * (arc->PointCount - 1);
    nodes[{arc->AP[0], arc->AP[1]}].insert(arc->N1);
    nodes[{arc->AP[last], arc->AP[last + 1]}].insert(arc->N2);
  }
  for (const auto& [at, ids] : nodes)
    summary.endsShareNodes = summary.endsShareNodes && ids.size() == 1 && *ids.begin() > 0;
  return summary;
}
