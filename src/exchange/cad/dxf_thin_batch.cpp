// The batches of arcs waiting for their thinning: shapes worked out on
// several threads, put in place in order on the reader's own.
#include <algorithm>
#include <atomic>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

#include "exchange/cad/dxf_import.h"
#include "layers/orv_layer.h"

namespace {

// The corridor thinning with the sector one after it, no smoothing.
constexpr int kThinShape = 2;
// The most threads a batch is shared among, the fewest arcs worth a second
// one, and the arcs a thread takes at a time.
constexpr unsigned kMostThreads = 8;
constexpr size_t kArcsPerThread = 256;
constexpr size_t kArcsATake = 32;

}  // namespace

void DxfImport::FinishThinning() {
  if (pendingThins_.empty()) return;
  const size_t count = pendingThins_.size();
  std::vector<OrvLayer::ArcShape> shapes(count);
  // A shape a helper could not work out for want of memory is worked out
  // again below, where the failure is the reader's own.
  std::vector<char> again(count, 0);
  auto workOut = [&](size_t i) {
    const PendingThin& thin = pendingThins_[i];
    thin.layer->WorkOutArcShape(thin.arc, kThinShape, thin.tolerance, 0.0, 0, shapes[i]);
  };
  std::atomic<size_t> next{0};
  auto share = [&] {
    for (size_t from; (from = next.fetch_add(kArcsATake)) < count;) {
      for (size_t i = from; i < std::min(from + kArcsATake, count); ++i) {
        try {
          workOut(i);
        } catch (const std::bad_alloc&) {
          again[i] = 1;
        }
      }
    }
  };
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  const size_t wanted = std::min<size_t>({cores, kMostThreads, (count + kArcsPerThread - 1) / kArcsPerThread});
  std::vector<std::thread> helpers;
  // Room for every helper before the first starts: a vector that grew while
  // threads run could throw and drop joinable threads, which ends the program.
  helpers.reserve(wanted);
  for (size_t t = 1; t < wanted; ++t) {
    try {
      helpers.emplace_back(share);
    } catch (const std::system_error&) {
      break;  // the threads there are share the batch
    }
  }
  share();
  for (std::thread& helper : helpers) helper.join();
  // The layers change from here on, one arc at a time, in the order made.
  for (size_t i = 0; i < count; ++i) {
    PendingThin& thin = pendingThins_[i];
    if (again[i]) workOut(i);
    thin.layer->PlaceArcShape(thin.arc, shapes[i]);
    if (thin.hasCurve) PlaceCurveDefinition(thin.layer, thin.arc, thin.curve, thin.curveKind, thin.curveConvert);
  }
  pendingThins_.clear();
}
