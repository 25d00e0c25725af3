// Source layers for the TIN builder's tests: a plane layer (zone IX,
// JGD2011) titled 測点, optionally holding point objects.
#pragma once
#include <memory>
#include <vector>

#include "../../support/plane_blocks.h"
#include "layers/orv_layer.h"

inline std::unique_ptr<OrvLayer> PlaneLayer() {
  auto layer = std::make_unique<OrvLayer>();
  layer->SetBlock(TestPlaneBlock(-1000, -1000, 1000, 1000));
  layer->Recompute();
  layer->SetTitle(u"測点");
  return layer;
}

inline std::unique_ptr<OrvLayer> PointLayer(const std::vector<_FPOINT>& points) {
  auto layer = PlaneLayer();
  for (const _FPOINT& p : points) layer->AddPoint(1, &p, -999);
  return layer;
}
