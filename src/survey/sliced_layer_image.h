// The survey layer's file image made in slices, so that a large layer never
// holds the window thread for long: the image is made on a helper thread
// while the window thread waits, and the helper hands control back at the
// save's progress points once a slice's time is up. The two threads never run
// at once, so the layer is only read while its own thread stands still.
// Between slices the window thread goes on with its events; a change of any
// object in between (or the layer or project gone) makes the image start
// over, so that it always shows the layer at one moment.
#pragma once
#include <memory>

#include "survey/delayed_save.h"

class SlicedLayerImage {
 public:
  // sliceMs: the time a slice runs before it gives way at the next progress
  // point; 0 gives way at every one, a negative time makes the image whole.
  explicit SlicedLayerImage(int sliceMs = kSliceMs);
  // An unfinished image is abandoned (its helper stops at its next progress
  // point and ends).
  ~SlicedLayerImage();
  SlicedLayerImage(const SlicedLayerImage&) = delete;
  SlicedLayerImage& operator=(const SlicedLayerImage&) = delete;

  static constexpr int kSliceMs = 3;
  // After this many fresh starts the image is made in one piece.
  static constexpr int kMaxRestarts = 3;

  void SetSliceMs(int sliceMs) { sliceMs_ = sliceMs; }
  int SliceMs() const { return sliceMs_; }
  // Starts the image of the layer and runs its first slice; true when it is
  // done already. An unfinished image is abandoned first.
  bool Start(OrvMgr* project, OrvLayer* layer);
  // The next slice (the image starts over when something changed since the
  // last); true when the image is done.
  bool Step();
  // Runs the remaining slices at once; true when there was an image.
  bool Finish();
  bool Running() const;
  // The finished image (MakeSurveyLayerImage's answer); Running is false after.
  SurveyLayerImage Take();
  // The project and layer of the image begun last.
  OrvMgr* Project() const { return project_; }
  OrvLayer* Layer() const { return layer_; }
  // True when the layer or its project went away before the image was done:
  // the finished image is then empty.
  bool Lost() const { return lost_; }
  // How often the current image started over.
  int Restarts() const { return restarts_; }

 // The hand-over state shared with the helper thread.
  struct Job;

 private:
  bool Launch(int sliceMs);
  bool Resume();
  void Abandon();
  bool Unchanged() const;
  // The layer or project is gone: the helper is left standing, never to read it again.
  bool Gone() const;
  void Park();

  int sliceMs_;
  std::shared_ptr<Job> job_;
  OrvMgr* project_ = nullptr;
  OrvLayer* layer_ = nullptr;
  int projectId_ = 0;
  int layerId_ = 0;
  uint64_t counterAtPause_ = 0;
  int restarts_ = 0;
  bool done_ = false;
  bool lost_ = false;
  SurveyLayerImage image_;
};
