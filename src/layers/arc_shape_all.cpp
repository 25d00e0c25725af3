// Arc shape processing over every arc of a layer (or the marked ones).
#include "foundation/qy_progress.h"
#include "layers/orv_layer.h"

int OrvLayer::ProcessAllArcShapes(int type, double tolerance, double angle, int smoothing, uint32_t flags,
                                  QyProgress* progress) {
  const int count = GetCount(kOrvKindArc, 1);
  const unsigned mask = progress != nullptr ? progress->GetUpdateMask(static_cast<uint64_t>(count), 0) : 0;
  int changed = 0;
  for (int a = 1; a <= count; ++a) {
    if (progress != nullptr && (static_cast<unsigned>(a) & mask) == 1 && progress->SetProgress(a, count) != 0) break;
    const OrvArcRecord* arc = GetArc(a, 0);
    if (arc == nullptr || arc->Valid != 1 || ((flags & 1) && !(arc->Flag & 1))) continue;
    if (ProcessArcShape(a, type, tolerance, angle, smoothing)) ++changed;
  }
  return changed > 0 ? 1 : 0;
}
