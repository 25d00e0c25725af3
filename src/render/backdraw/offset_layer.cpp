#include "render/backdraw/offset_layer.h"

#include <vector>

#include "layers/orv_layer.h"
#include "layers/orv_layer_records.h"
#include "render/paint/paint_project.h"

bool OffsetLayerRun(PaintProject* project, const char16_t* title, _FPOINT* run) {
  OrvLayer* layer = project != nullptr ? project->FindLayer(title) : nullptr;
  if (layer == nullptr || layer->GetTitle() != title) return false;
  // Arc numbers run to the highest in use; deleted arcs are passed over.
  const int last = layer->GetCount(kOrvKindArc, 1);
  for (int n = 1; n <= last; ++n) {
    const OrvArcRecord* arc = layer->GetArc(n, 0);
    if (arc == nullptr || (arc->Flag & 1u) == 0) continue;
    std::vector<_FPOINT> vertices;
    if (!layer->GetArcVertices(n, vertices) || vertices.size() < 2) continue;
    *run = _FPOINT(vertices.back().x - vertices.front().x, vertices.back().y - vertices.front().y);
    return true;
  }
  return false;
}
