#include "survey/capture_dialog_hooks.h"

namespace {

// One installed runner of a kind.
template <class Runner>
Runner& Installed() {
  static Runner runner;
  return runner;
}

template <class Runner>
Runner Install(Runner runner) {
  Runner previous = std::move(Installed<Runner>());
  Installed<Runner>() = std::move(runner);
  return previous;
}

}  // namespace

VideoCaptureRunner SetVideoCaptureRunner(VideoCaptureRunner runner) { return Install(std::move(runner)); }
const VideoCaptureRunner& GetVideoCaptureRunner() { return Installed<VideoCaptureRunner>(); }

VoiceMemoRunner SetVoiceMemoRunner(VoiceMemoRunner runner) { return Install(std::move(runner)); }
const VoiceMemoRunner& GetVoiceMemoRunner() { return Installed<VoiceMemoRunner>(); }

CameraKeySender SetCameraKeySender(CameraKeySender sender) { return Install(std::move(sender)); }
const CameraKeySender& GetCameraKeySender() { return Installed<CameraKeySender>(); }
