// The initial area of a KML or KMZ file: the document is read with the KML
// reader and imported as a temporary project (single layer pair, linked
// documents included) while no project is active; the area is that
// project's fit extent, in longitude and latitude.
#include <memory>
#include <string>
#include <vector>

#include "exchange/kml_read.h"
#include "foundation/qy_rect.h"
#include "foundation/qy_split_path.h"
#include "foundation/qy_unzip.h"
#include "project/orv_mgr.h"
#include "tools/new_project.h"
#include "tools/project_def.h"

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
  KmlReader reader;
  if (!reader.ReadFile(kmlPath, nullptr)) return 0;
  OrvMgr* active = OrvGetActiveProject();
  OrvSetActiveProject(nullptr);
  std::unique_ptr<OrvMgr> imported(reader.Import(nullptr, 7, 0));
  OrvSetActiveProject(active);
  QyRotRect extent;
  if (!imported || !imported->GetFitExtent(&extent)) return 0;
  area->x1 = extent.cx - extent.width / 2;
  area->x2 = extent.cx + extent.width / 2;
  area->y1 = extent.cy - extent.height / 2;
  area->y2 = extent.cy + extent.height / 2;
  return 1;
}
