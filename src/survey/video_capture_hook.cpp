/*
 * Keeps one process-wide runner in a function-local static, which is created on first use, so
 * installing one early is fine.
 */
#include "survey/video_capture_hook.h"

namespace {
VideoCaptureRunner& Runner() {
  static VideoCaptureRunner runner;
  return runner;
}
}  // namespace

VideoCaptureRunner SetVideoCaptureRunner(VideoCaptureRunner runner) {
  VideoCaptureRunner previous = std::move(Runner());
  Runner() = std::move(runner);
  return previous;
}

const VideoCaptureRunner& GetVideoCaptureRunner() { return Runner(); }
