// The per-layer records of a display mode against the layers of a project:
// finding a record by layer name, taking the records from the layers and
// putting them back.
#include <string>

#include "layers/layer_disp_mode.h"
#include "layers/orv_disp_mode.h"
#include "layers/orv_layer.h"

namespace {

// Passed to RefreshStates for each layer that took its record in ApplyToLayers.
constexpr uint32_t kRefreshAllStates = 0x1000FFFF;

}  // namespace

// Decodes the titles once, then makes up to three full passes from strictest to loosest, so an
// exact title late in the list wins over a partial match early in it. Within a pass the lowest
// index wins.
int OrvDispMode::FindLayerDispMode(const std::u16string& name) const {
  if (name.empty()) return -1;
  std::vector<std::u16string> titles;
  for (int i = 0; i < GetLayerRecordCount(); ++i) {
    LayerDispMode record;
    // The result is ignored on purpose of indexing: every record adds one title, so a position in
    // titles is also the record's index.
    GetLayerDispMode(i, &record);
    titles.push_back(record.LayerTitle);
  }
  for (size_t i = 0; i < titles.size(); ++i)
    if (titles[i] == name) return static_cast<int>(i);
  // A name that starts with a backslash is a full path, so the two looser passes are skipped.
  if (name[0] == u'\\') return -1;
  for (size_t i = 0; i < titles.size(); ++i)
    if (!titles[i].empty() && titles[i].substr(1) == name) return static_cast<int>(i);
  // With the title "\Roads\Main", the pass above matches "Roads\Main" and this one matches "Main".
  for (size_t i = 0; i < titles.size(); ++i) {
    const size_t cut = titles[i].rfind(u'\\');
    if ((cut == std::u16string::npos ? titles[i] : titles[i].substr(cut + 1)) == name) return static_cast<int>(i);
  }
  return -1;
}

void OrvDispMode::TakeLayersFrom(OrvDispModeProject* project, int shownOnly) {
  ClearLayerDispModes();
  if (project == nullptr) return;
  const int count = project->GetLayerCount();
  for (int i = 0; i < count; ++i) {
    LayerDispMode record;
    OrvLayer* layer = project->GetLayerAt(i);
    if (layer != nullptr && (shownOnly == 0 || layer->GetStatus() != 0) && record.TakeFromLayer(layer))
      record.LayerTitle = project->GetLayerFullName(layer);
    // Appended even for a null, hidden or failed layer, which keeps record i paired with layer i.
    AppendLayerDispMode(record);
  }
}

int OrvDispMode::ApplyToLayers(OrvDispModeProject* project, int rebuild) {
  if (project == nullptr) return 0;
  int applied = 0;
  for (int i = 0; i < GetLayerRecordCount(); ++i) {
    LayerDispMode record;
    if (!GetLayerDispMode(i, &record)) continue;
    // A nonzero id is tried first; the name search runs only when it gives no layer.
    OrvLayer* layer = record.layerId != 0 ? project->GetLayerById(record.layerId) : nullptr;
    // By the full name, then by ever shorter tails of it.
    for (std::u16string name = record.LayerTitle; layer == nullptr && !name.empty();) {
      layer = project->FindLayer(name);
      // "\A\B" is tried as "\A\B", then "A\B", then "B"; a name without a backslash is the last
      // try.
      const size_t cut = name.find(u'\\');
      if (cut == std::u16string::npos) break;
      name = name.substr(cut + 1);
    }
    if (layer == nullptr || !record.ApplyToLayer(layer)) continue;
    layer->RefreshStates(kRefreshAllStates);
    ++applied;
  }
  if (rebuild) project->RebuildFlatLayerList();
  return applied;
}
