// The batches of arcs waiting for their thinning: shapes worked out on
// helper threads, put in place in order on the reader's own.
#include "exchange/cad/dxf_thin_batch.h"

#include <algorithm>
#include <new>
#include <system_error>
#include <utility>

#include "exchange/cad/dxf_import.h"
#include "platform/plat_machine_info.h"

namespace {

// The corridor thinning with the sector one after it, no smoothing.
constexpr int kThinShape = 2;
// The most threads a batch is shared among, the fewest arcs worth a thread
// of their own, and the arcs a thread takes at a time.
constexpr unsigned kMostThreads = 8;
constexpr size_t kArcsPerThread = 256;
constexpr size_t kArcsATake = 32;

}  // namespace

DxfThinBatch::DxfThinBatch(std::vector<DxfPendingThin> arcs)
    : arcs_(std::move(arcs)), shapes_(arcs_.size()), again_(arcs_.size(), 0) {}

DxfThinBatch::~DxfThinBatch() {
  // Nothing is left to take: the helpers end after the arcs they hold.
  next_.store(arcs_.size());
  for (std::thread& helper : helpers_) helper.join();
}

unsigned DxfThinBatch::HelpersFor(size_t arcs, bool callerHelps) {
  const size_t worth = (arcs + kArcsPerThread - 1) / kArcsPerThread;
  const size_t processors = plat::UsableProcessors();
  // A caller that reads on keeps a processor of its own.
  const size_t threads = std::min<size_t>({callerHelps ? processors : processors - 1, kMostThreads, worth});
  return static_cast<unsigned>(callerHelps && threads > 0 ? threads - 1 : threads);
}

void DxfThinBatch::ThinAtOnce(OrvLayer* layer, int arc, double tolerance) {
  const OrvArcRecord* record = layer->GetArc(arc, 0);
  if (record == nullptr) return;
  OrvLayer::ArcShape shape;
  layer->WorkOutShape(record->AP, record->PointCount, kThinShape, tolerance, 0.0, 0, shape);
  layer->PlaceArcShape(arc, shape);
}

void DxfThinBatch::WorkOut(size_t i) {
  const DxfPendingThin& thin = arcs_[i];
  thin.layer->WorkOutShape(thin.vertices, thin.count, kThinShape, thin.tolerance, 0.0, 0, shapes_[i]);
}

void DxfThinBatch::Share() {
  const size_t count = arcs_.size();
  for (size_t from; (from = next_.fetch_add(kArcsATake)) < count;) {
    for (size_t i = from; i < std::min(from + kArcsATake, count); ++i) {
      try {
        WorkOut(i);
      } catch (const std::bad_alloc&) {
        again_[i] = 1;
      }
    }
  }
}

void DxfThinBatch::Start(unsigned helpers) {
  // Room for every helper before the first starts: a vector that grew while
  // threads run could throw and drop joinable threads, which ends the program.
  helpers_.reserve(helpers);
  for (unsigned t = 0; t < helpers; ++t) {
    try {
      helpers_.emplace_back([this] { Share(); });
    } catch (const std::system_error&) {
      break;  // the threads there are share the batch
    }
  }
}

void DxfThinBatch::Finish() {
  Share();
  for (std::thread& helper : helpers_) helper.join();
  helpers_.clear();
}

void DxfImport::HandOnThinning() {
  // The batch before goes in place first, in the order the arcs were made.
  PlaceThinning();
  const unsigned helpers = DxfThinBatch::HelpersFor(pendingThins_.size(), false);
  if (helpers == 0) {
    FinishThinning();
    return;
  }
  thinning_ = std::make_unique<DxfThinBatch>(std::exchange(pendingThins_, {}));
  pendingThins_.reserve(kThinBatch);
  thinning_->Start(helpers);
}

void DxfImport::PlaceThinning() {
  if (!thinning_) return;
  // The helpers are done with a batch or nearly so by the time the next one
  // is full; this thread takes what they have not begun.
  thinning_->Finish();
  PlaceBatch(*thinning_);
  thinning_.reset();
}

void DxfImport::FinishThinning() {
  PlaceThinning();
  if (pendingThins_.empty()) return;
  DxfThinBatch batch(std::exchange(pendingThins_, {}));
  batch.Start(DxfThinBatch::HelpersFor(batch.Size(), true));
  batch.Finish();
  PlaceBatch(batch);
}

void DxfImport::PlaceBatch(DxfThinBatch& batch) {
  batch.Place([this](DxfPendingThin& thin) {
    PlaceCurveDefinition(thin.layer, thin.arc, std::move(thin.curve), thin.curveKind, thin.curveConvert);
  });
}

void DxfImport::DropThinning() {
  pendingThins_.clear();
  thinning_.reset();
}
