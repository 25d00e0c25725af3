// Points moved through a layer registration (see orv_layer_register.h): a
// layer of their own, registered with the pairs, read back.
#include <utility>
#include <vector>

#include "crs/coord_info.h"
#include "layers/orv_layer.h"
#include "layers/orv_layer_register.h"
#include "layers/orv_registration_fit.h"

namespace {

// Registration without paper conversion: the targets are used as given.
constexpr uint32_t kTargetsAsGiven = 0x1000;

}  // namespace

// The caller's points are replaced only at the very end, so every return of 0 leaves them as they
// were.
int OrvRegisterPoints(int method, const std::vector<_FPOINT>& sources, const std::vector<_FPOINT>& targets,
                      std::vector<_FPOINT>& points) {
  if (sources.size() != targets.size() || sources.empty()) return 0;
  CoordBlock block = CoordInfo().GetBlock();
  // A plane block also keeps RegisterBilinear from converting the targets, as it has no flag for
  // that. The layer and the target share this block, so only the fitted move changes the
  // positions.
  block.Type = kCoordPlane;
  OrvLayer layer;
  layer.SetCoordBlock(block);
  layer.Recompute();
  std::vector<int> numbers;
  numbers.reserve(points.size());
  // AddPoint's return values are kept because the moved points are read back by these numbers.
  for (const _FPOINT& p : points) numbers.push_back(layer.AddPoint(1, &p, 0));
  CArray<_BPOS> pairs;
  for (size_t i = 0; i < sources.size(); ++i) {
    _BPOS pair{};
    pair.Valid = 1;
    pair.P[0] = sources[i].x, pair.P[1] = sources[i].y, pair.P[2] = sources[i].z;
    pair.R[0] = targets[i].x, pair.R[1] = targets[i].y, pair.R[2] = targets[i].z;
    // Equal weights let no pair count for more than another.
    pair.W = 1;
    pairs.Add(pair);
  }
  // An unknown method leaves this at 0 and ends in failure below.
  int done = 0;
  if (method == kOrvRegisterHelmert) done = layer.RegisterHelmert(pairs, block, kTargetsAsGiven, nullptr, nullptr);
  else if (method == kOrvRegisterAffine) done = layer.RegisterAffine(pairs, block, kTargetsAsGiven, nullptr, nullptr);
  else if (method == kOrvRegisterBilinear) done = layer.RegisterBilinear(pairs, block, nullptr);
  if (!done) return 0;
  // Starting from a copy keeps each point's z, since only x and y are read back.
  std::vector<_FPOINT> read = points;
  for (size_t i = 0; i < read.size(); ++i) {
    const OrvPointRecord* moved = layer.GetPoint(numbers[i], 0);
    if (moved == nullptr) return 0;
    read[i].x = moved->P[0], read[i].y = moved->P[1];
  }
  points = std::move(read);
  return 1;
}
