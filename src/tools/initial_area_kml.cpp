// The initial area of a KML or KMZ file: the document is read with the KML
// reader and imported as a temporary project (single layer pair, linked
// documents included) while no project is active; the area is the bounding
// rectangle of that project's shown objects, in longitude and latitude.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "exchange/exchange_formats.h"
#include "exchange/kml_read.h"
#include "foundation/qy_rect.h"
#include "foundation/qy_unzip.h"
#include "layers/orv_layer.h"
#include "project/orv_mgr.h"
#include "tools/new_project.h"
#include "tools/project_def.h"

int ReadKmlArea(const std::u16string& path, LonLatRect* area, std::u16string* messages) {
  std::u16string kmlPath = path;
  QyUnzip unzip(1);  // deletes what it extracted when it goes
  if (ExchangeIs(path, ExchangeFormatId::kKmz)) {
    kmlPath.clear();
    std::vector<std::u16string> names;
    if (unzip.Open(path) <= 0) return 0;
    unzip.GetEntryNames(names);
    const int entry = QyKmzDocumentEntry(names);
    if (entry < 0 || !unzip.ExtractToTemp(names[static_cast<size_t>(entry)], kmlPath)) return 0;
  }
  KmlReader reader;
  const int read = reader.ReadFile(kmlPath, nullptr);
  if (messages)
    for (char16_t c : reader.messages) {
      if (c == u'\n') *messages += u'\r';
      *messages += c;
    }
  if (!read) return 0;
  OrvMgr* active = OrvGetActiveProject();
  OrvSetActiveProject(nullptr);
  std::unique_ptr<OrvMgr> imported(reader.Import(nullptr, 7, 0));
  OrvSetActiveProject(active);
  if (!imported) return 0;
  // The bounds of the document's objects themselves: the layers' own
  // extents are widened to whole minutes of arc, which would move the
  // project's view up to a minute away from the area the user drew.
  QyDRect bounds{};
  int counted = 0;
  for (int i = 0; i < imported->GetLayerCount(); ++i)
    if (const OrvLayer* layer = imported->GetLayerAt(i); layer && layer->GetStatus() != 0)
      counted = layer->GetBoundingRect(0, 0, counted, bounds);
  if (counted <= 0) return 0;
  area->x1 = std::min(bounds.x1, bounds.x2);
  area->x2 = std::max(bounds.x1, bounds.x2);
  area->y1 = std::min(bounds.y1, bounds.y2);
  area->y2 = std::max(bounds.y1, bounds.y2);
  return 1;
}
