// DxfThinBatch: a batch of the reader's arcs waiting for their thinning.
// Their shapes are worked out on helper threads, while the reader goes on
// with the drawing, from the vertices each arc had when it was queued; the
// reader then puts them in place in the order the arcs were made.
#pragma once
#include <atomic>
#include <cstddef>
#include <thread>
#include <vector>

#include "foundation/qy_point.h"
#include "layers/orv_layer.h"

// One arc waiting for its thinning, with the curve definition stored with
// it (placed after the thinning, so that it takes the arc's new time stamp).
struct DxfPendingThin {
  OrvLayer* layer = nullptr;
  int arc = 0;
  double tolerance = 0;
  // The arc's vertex list when it was queued (x, y, z each): nothing changes
  // it until the shape is in place.
  const double* vertices = nullptr;
  int count = 0;
  bool hasCurve = false;
  int curveKind = 0, curveConvert = 0;
  std::vector<_FPOINT> curve;
};

class DxfThinBatch {
 public:
  explicit DxfThinBatch(std::vector<DxfPendingThin> arcs);
  // Waits for the helpers still at work.
  ~DxfThinBatch();
  DxfThinBatch(const DxfThinBatch&) = delete;
  DxfThinBatch& operator=(const DxfThinBatch&) = delete;

  // The helper threads a batch of `arcs` arcs is shared among besides the
  // calling thread, when the calling thread helps (works on with the batch)
  // or not (goes on reading).
  static unsigned HelpersFor(size_t arcs, bool callerHelps);
  // Thins one arc of the layer and puts its shape in place at once, as a
  // batch would: for a reader that has no processor to share a batch with.
  static void ThinAtOnce(OrvLayer* layer, int arc, double tolerance);
  size_t Size() const { return arcs_.size(); }
  // Starts up to `helpers` threads on the batch and returns; fewer when the
  // system gives fewer.
  void Start(unsigned helpers);
  // Works out what is left on the calling thread too and waits for the
  // helpers: every shape is then ready.
  void Finish();
  // After Finish, in order: the shapes into their arcs, each followed by the
  // curve definition stored with it (through place).
  template <class PlaceCurve>
  void Place(PlaceCurve placeCurve) {
    for (size_t i = 0; i < arcs_.size(); ++i) {
      DxfPendingThin& thin = arcs_[i];
      // A shape a helper could not work out for want of memory is worked
      // out here, where the failure is the reader's own.
      if (again_[i]) WorkOut(i);
      thin.layer->PlaceArcShape(thin.arc, shapes_[i]);
      if (thin.hasCurve) placeCurve(thin);
    }
  }

 private:
  void WorkOut(size_t i);
  void Share();

  std::vector<DxfPendingThin> arcs_;
  std::vector<OrvLayer::ArcShape> shapes_;
  std::vector<char> again_;
  std::atomic<size_t> next_{0};
  std::vector<std::thread> helpers_;
};
