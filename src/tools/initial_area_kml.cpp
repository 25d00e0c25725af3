// The initial area of a KML or KMZ file: the bounds of every coordinate the
// document's geometries give ("lon,lat[,height]" tuples of its
// <coordinates> elements, namespace prefixes allowed).
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "foundation/qy_open_mem_file.h"
#include "platform/plat_file.h"
#include "foundation/qy_split_path.h"
#include "foundation/qy_unzip.h"
#include "tools/new_project.h"
#include "tools/project_def.h"

namespace {

std::string ReadAll(const std::u16string& path) {
  std::unique_ptr<CFile> file(QyOpenMemFile(path));
  if (!file) return {};
  std::string bytes(static_cast<size_t>(file->GetLength()), '\0');
  file->SeekToBegin();
  bytes.resize(file->Read(bytes.data(), static_cast<unsigned>(bytes.size())));
  return bytes;
}

// Extends the area by the tuples of one coordinates text; the count of
// tuples taken.
int TakeTuples(const std::string& text, LonLatRect& area, int count) {
  const char* p = text.c_str();
  while (*p) {
    while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n') ++p;
    if (!*p) break;
    char* end = nullptr;
    const double lon = std::strtod(p, &end);
    if (end == p || *end != ',') {
      while (*p && *p != ' ' && *p != '\t' && *p != '\r' && *p != '\n') ++p;
      continue;
    }
    p = end + 1;
    const double lat = std::strtod(p, &end);
    if (end == p) continue;
    p = end;
    while (*p && *p != ' ' && *p != '\t' && *p != '\r' && *p != '\n') ++p;  // a height
    if (count++ == 0) {
      area = {lon, lat, lon, lat};
    } else {
      area.x1 = std::min(area.x1, lon);
      area.x2 = std::max(area.x2, lon);
      area.y1 = std::min(area.y1, lat);
      area.y2 = std::max(area.y2, lat);
    }
  }
  return count;
}

int ScanCoordinates(const std::string& document, LonLatRect* area) {
  int count = 0;
  size_t at = 0;
  static const std::string kTag = "coordinates>";
  while ((at = document.find(kTag, at)) != std::string::npos) {
    const size_t open = document.rfind('<', at);
    at += kTag.size();
    // An opening tag: "<coordinates>" or "<prefix:coordinates>".
    if (open == std::string::npos || document[open + 1] == '/') continue;
    const std::string name = document.substr(open + 1, at - open - 2);
    if (name != "coordinates" && !name.ends_with(":coordinates")) continue;
    const size_t close = document.find("</", at);
    if (close == std::string::npos) break;
    count = TakeTuples(document.substr(at, close - at), *area, count);
    at = close;
  }
  return count;
}

}  // namespace

int ReadKmlArea(const std::u16string& path, LonLatRect* area) {
  std::u16string kmlPath = path;
  QyUnzip unzip(1);  // deletes what it extracted when it goes
  if (project_def::SameText(QySplitPath(path).Ext(), u".kmz")) {
    kmlPath.clear();
    std::vector<std::u16string> names;
    if (unzip.Open(path) <= 0) return 0;
    unzip.GetEntryNames(names);
    for (const std::u16string& name : names) {
      std::u16string extracted;
      if (unzip.ExtractToTemp(name, extracted) && project_def::SameText(QySplitPath(extracted).Ext(), u".kml"))
        kmlPath = extracted;
    }
    if (kmlPath.empty()) return 0;
  }
  const std::string document = ReadAll(kmlPath);
  return !document.empty() && ScanCoordinates(document, area) > 0 ? 1 : 0;
}
