/*
 * Makes a survey layer's save image on a helper thread in short slices, with the window thread
 * blocked during each slice so that the two take strict turns. Start and Step each run one slice;
 * the save's progress calls are the points where the helper pauses. Before resuming, the change
 * counter and the object ids show whether the unfinished image still holds: a change starts it
 * over, a vanished project or layer ends it as lost with an empty image. Finish drops the time
 * limit, and Take hands the result out.
 */
#include "survey/sliced_layer_image.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>

#include "core/orv_base.h"
#include "foundation/qy_progress.h"
#include "layers/orv_layer.h"
#include "project/orv_mgr.h"

// The hand-over between the window thread and the helper: whoever's turn it
// is runs, the other waits.
struct SlicedLayerImage::Job {
  std::mutex mutex;
  std::condition_variable turn;
  bool helperTurn = false;
  bool abort = false;
  bool finished = false;
  // Negative means no time limit: the helper then runs to the end without a pause.
  int sliceMs = 0;
  std::chrono::steady_clock::time_point sliceStart;
  SurveyLayerImage image;
};

namespace {

// The save's progress points are where the helper gives way: once the
// slice's time is up it hands the turn back and waits for the next slice.
// An abandoned image stops the save there (the save is then cancelled).
class SliceProgress : public QyProgress {
 public:
  explicit SliceProgress(SlicedLayerImage::Job& job) : job_(job) {}
  int SetProgress(int64_t, int64_t) override {
    std::unique_lock<std::mutex> lock(job_.mutex);
    // A nonzero answer cancels the save. The flag is looked at again after the wait, since Abandon
    // also wakes the helper.
    if (job_.abort) return 1;
    if (job_.sliceMs < 0 ||
        std::chrono::steady_clock::now() - job_.sliceStart < std::chrono::milliseconds(job_.sliceMs))
      return 0;
    job_.helperTurn = false;
    job_.turn.notify_all();
    job_.turn.wait(lock, [&] { return job_.helperTurn; });
    return job_.abort ? 1 : 0;
  }

 private:
  SlicedLayerImage::Job& job_;
};

// The job is held by value so that it outlives a window thread that lets go of its own reference.
void MakeImage(std::shared_ptr<SlicedLayerImage::Job> job, OrvMgr* project, OrvLayer* layer) {
  {
    std::unique_lock<std::mutex> lock(job->mutex);
    job->turn.wait(lock, [&] { return job->helperTurn; });
    if (job->abort) {
      job->finished = true;
      job->helperTurn = false;
      job->turn.notify_all();
      return;
    }
  }
  SliceProgress progress(*job);
  // Made without the lock held, because SetProgress takes the same mutex from inside the save.
  SurveyLayerImage made = MakeSurveyLayerImage(project, layer, &progress);
  std::lock_guard<std::mutex> lock(job->mutex);
  job->image = std::move(made);
  job->finished = true;
  job->helperTurn = false;
  job->turn.notify_all();
}

}  // namespace

SlicedLayerImage::SlicedLayerImage(int sliceMs) : sliceMs_(sliceMs) {}

SlicedLayerImage::~SlicedLayerImage() {
  if (!job_) return;
  if (Gone())
    Park();
  else
    Abandon();
}

bool SlicedLayerImage::Running() const { return job_ != nullptr; }

bool SlicedLayerImage::Start(OrvMgr* project, OrvLayer* layer) {
  if (job_) {
    if (Gone())
      Park();
    else
      Abandon();
  }
  project_ = project;
  layer_ = layer;
  projectId_ = project ? project->GetObjectId() : 0;
  layerId_ = layer ? layer->GetObjectId() : 0;
  restarts_ = 0;
  done_ = false;
  lost_ = false;
  image_ = SurveyLayerImage();
  return Launch(sliceMs_);
}

bool SlicedLayerImage::Launch(int sliceMs) {
  job_ = std::make_shared<Job>();
  job_->sliceMs = sliceMs;
  std::thread(MakeImage, job_, project_, layer_).detach();
  return Resume();
}

bool SlicedLayerImage::Resume() {
  std::unique_lock<std::mutex> lock(job_->mutex);
  job_->sliceStart = std::chrono::steady_clock::now();
  job_->helperTurn = true;
  job_->turn.notify_all();
  job_->turn.wait(lock, [&] { return !job_->helperTurn; });
  if (!job_->finished) {
    // Compared at the next step: an equal counter means nothing changed while the window thread
    // had the turn.
    counterAtPause_ = OrvGetChangeCounter();
    return false;
  }
  image_ = std::move(job_->image);
  lock.unlock();
  job_.reset();
  done_ = true;
  return true;
}

bool SlicedLayerImage::Step() {
  if (!job_) return done_;
  if (Unchanged()) return Resume();
  if (Gone()) {
    Park();
    lost_ = true;
    done_ = true;
    image_ = SurveyLayerImage();
    return true;
  }
  // Something changed while the window thread had the turn: the image
  // starts over, in one piece once it started over too often.
  Abandon();
  ++restarts_;
  return Launch(restarts_ >= kMaxRestarts ? -1 : sliceMs_);
}

bool SlicedLayerImage::Finish() {
  if (!job_) return done_;
  if (Unchanged()) {
    {
      std::lock_guard<std::mutex> lock(job_->mutex);
      job_->sliceMs = -1;
    }
    return Resume();
  }
  if (Gone()) return Step();
  Abandon();
  ++restarts_;
  return Launch(-1);
}

SurveyLayerImage SlicedLayerImage::Take() {
  done_ = false;
  return std::exchange(image_, SurveyLayerImage());
}

void SlicedLayerImage::Abandon() {
  if (!job_) return;
  std::unique_lock<std::mutex> lock(job_->mutex);
  job_->abort = true;
  job_->helperTurn = true;
  job_->turn.notify_all();
  // Waits until the helper is done, so that it no longer touches the layer once this returns.
  job_->turn.wait(lock, [&] { return job_->finished; });
  lock.unlock();
  job_.reset();
}

// The helper stays blocked at its pause with its own reference; waking it would let the save run
// on over a layer or project that is gone.
void SlicedLayerImage::Park() { job_.reset(); }

// Id and address must both agree, so a new object at an old address is not taken for the one the
// save began with.
bool SlicedLayerImage::Gone() const {
  return OrvFindMgrById(projectId_) != project_ || OrvFindLayerById(layerId_) != layer_;
}

bool SlicedLayerImage::Unchanged() const { return !Gone() && OrvGetChangeCounter() == counterAtPause_; }
