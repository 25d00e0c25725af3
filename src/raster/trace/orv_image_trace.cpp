// Two-colour images traced into layers of arcs, the arc network cleaned with
// the layer operations, and layers of pixel positions moved onto the map.
#include <cmath>
#include <memory>

#include "layers/orv_layer.h"
#include "layers/orv_layer_records.h"
#include "raster/orv_image.h"
#include "raster/trace/raster_tracer.h"

namespace {

constexpr int kModeMask = 0xF;
constexpr int kCleanAsOutlines = 0x1000;
constexpr int kKeepCrossings = 0x2000;  // no crossing step in the centre-line clean-up
constexpr uint32_t kNodeCrossingsAndOverlaps = 0x3;
constexpr uint32_t kCheckVertices = 0x1;
constexpr int kJoinAlways = 2;
constexpr uint32_t kArcFlagTraced = 4;
constexpr uint32_t kSnapToNodesAndArcs = 2;

// A length in paper millimetres on the layer's ground; without a system
// that gives one, the length as the tracer takes it (pixels).
double GroundLength(const OrvLayer& layer, double mm, double pixels) {
  double out = 0;
  return layer.PaperMmToLength(mm, &out, 1) ? out : pixels;
}

// The map position of a traced vertex (column, row counted from the
// bottom): the centre of the pixel it rounds to (half away from zero), so
// that a line traced along a column of pixels lies on their middle.
void ToMap(OrvImage& image, int height, double* position) {
  _FPOINT map;
  const _FPOINT pixel(static_cast<double>(std::lround(position[0])) + 0.5,
                      static_cast<double>(height - 1 - std::lround(position[1])) + 0.5, 0);
  if (!image.PixelToMap(pixel, &map)) return;
  position[0] = map.x;
  position[1] = map.y;
}

}  // namespace

int OrvImage::PixelLayerToMap(OrvLayer* layer) {
  if (layer == nullptr) return 0;
  layer->SetBlock(GetBlock());
  const int height = GetHeight();
  const int arcs = layer->GetCount(kOrvKindArc, 1);
  for (int a = 1; a <= arcs; ++a) {
    OrvArcRecord* arc = layer->GetArc(a, 0);
    if (arc == nullptr || arc->AP == nullptr) continue;
    for (int i = 0; i < arc->PointCount; ++i) ToMap(*this, height, arc->AP + 3 * i);
  }
  const int nodes = layer->GetCount(kOrvKindNode, 1);
  for (int n = 1; n <= nodes; ++n)
    if (OrvNodeRecord* node = layer->GetNode(n, 0)) ToMap(*this, height, node->P);
  layer->UpdateBounds();
  return 1;
}

OrvLayer* OrvImage::TraceToLayer(int flags, double simplifyMm, double minLengthMm, double snapMm, int shapeType,
                                 int junctionFactor, int cornerFactor, int toMap, QyProgress* progress) {
  if (GetBitCount() != 1) return nullptr;
  const int mode = flags & kModeMask;
  std::unique_ptr<OrvLayer> layer;
  {
    RasterTracer tracer;
    if (!tracer.Trace(*this, mode, simplifyMm, minLengthMm, progress)) return nullptr;
    layer.reset(tracer.TakeLayer());
  }
  // The clean-up of the arc network, with the vertex check after each step.
  const double simplifyGround = GroundLength(*layer, simplifyMm, 0.3 * simplifyMm);
  const auto check = [&] { layer->CheckArcs(kCheckVertices, nullptr, progress); };
  if (mode != 0 || (flags & kCleanAsOutlines)) {
    layer->ProcessAllArcShapes(shapeType, simplifyGround, 0.0, 0, 0, progress);
    layer->RemoveDuplicateArcs(0, 0, progress);
    check();
  } else {
    layer->CollapseShortArcClusters(GroundLength(*layer, minLengthMm, 0.3 * minLengthMm));
    check();
    layer->ProcessAllArcShapes(shapeType, simplifyGround, 0.0, 0, 0, progress);
    check();
    if (!(flags & kKeepCrossings)) {
      layer->CleanArcNetwork(kNodeCrossingsAndOverlaps, 0, nullptr, nullptr, nullptr, progress);
      check();
    }
    layer->SnapArcEndsDefault(kSnapToNodesAndArcs, GroundLength(*layer, snapMm, 0.3 * snapMm), 0, 0, progress);
    check();
    if (junctionFactor > 0) {
      if (shapeType == 2) layer->TidyJunctions(junctionFactor * simplifyGround, 0);
      layer->TidyJunctions(junctionFactor * simplifyGround, 1);
    }
    if (cornerFactor > 0) layer->SquareCorners(cornerFactor * simplifyGround);
    check();
    layer->JoinArcsAtAllNodes(kJoinAlways, 0);
    check();
    layer->SetFlagsOfKind(kOrvKindArc, kArcFlagTraced, 0);
  }
  if (toMap) PixelLayerToMap(layer.get());
  return layer.release();
}
