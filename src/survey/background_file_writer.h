// One worker thread that writes file images the safe way
// (OrvWriteImageSafely), one after another in the order they were handed
// over, so that a newer image of a file is never overtaken by an older one.
// The thread that hands images over collects the outcomes itself
// (TakeResults); the worker touches nothing else.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/orv_split_save.h"

class BackgroundFileWriter {
 public:
  // target of a result: the index of the target written, or kNoTarget when
  // none took the image.
  static constexpr int kNoTarget = -1;
  struct Result {
    uint64_t ticket = 0;
    int target = kNoTarget;
    int code = 0;  // the last target's error code when none took it
  };

  BackgroundFileWriter();
  // Does not wait: a write still running finishes on its worker, which then
  // ends; queued images that have not started are dropped.
  ~BackgroundFileWriter();
  BackgroundFileWriter(const BackgroundFileWriter&) = delete;
  BackgroundFileWriter& operator=(const BackgroundFileWriter&) = delete;

  // Queues the image for the first of the targets (tried in order) that
  // takes it and answers its ticket (never 0). An image for the same targets
  // that waits and has not started is replaced by this one: its ticket goes
  // into replaced (else 0) and no result comes for it.
  uint64_t Write(std::vector<std::u16string> targets, OrvFileImage image, uint64_t* replaced);
  // The outcomes finished since the last call, in the order written.
  std::vector<Result> TakeResults();
  // True while an image waits or is being written.
  bool Busy() const;
  // Waits until nothing waits or is being written, at most the time given;
  // false when the time ran out.
  bool WaitIdle(int timeoutMs) const;

 private:
  struct Shared;
  // The worker's loop; it holds the shared state, so that it may outlive the writer.
  static void Run(std::shared_ptr<Shared> shared);
  std::shared_ptr<Shared> shared_;
};
