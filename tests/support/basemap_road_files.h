// Road centre-line documents of the basic map for the road-network job: a
// few centre lines per file whose ends meet across files, of given road
// classes, and a zip archive of entries written by python3's zipfile.
#pragma once
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "basemap_gml_writer.h"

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
