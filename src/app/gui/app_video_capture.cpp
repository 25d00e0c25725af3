#include "app/gui/app_video_capture.h"

#include "app/gui/velunor_dlg.h"
#include "media/gui/video_capture_dlg.h"
#include "media/gui/video_frame_source.h"
#include "survey/photo_intake.h"
#include "survey/video_capture_hook.h"

namespace {

bool StillFixOfPhotoServices(video_capture::StillFix* out) {
  PhotoServices* services = GetPhotoServices();
  PhotoGpsFix fix;
  if (!services || !services->GetGpsFix(&fix)) return false;
  out->longitude = fix.longitude;
  out->latitude = fix.latitude;
  out->altitude = fix.altitude;
  out->course = fix.direction;
  out->ageMs = fix.ageMs;
  return true;
}

int RunVideoCapture(const std::u16string& target, int* stillTaken) {
  std::unique_ptr<VideoFrameSource> cameras = MakeCameraFrameSource();
  CVideoCaptureDxDlg dialog(GetVelunorDlg(), *cameras);
  dialog.SetTargetPath(target);
  dialog.SetFixSource(&StillFixOfPhotoServices);
  const int result = dialog.DoModal();
  if (stillTaken) *stillTaken = dialog.StillTaken();
  return result;
}

}  // namespace

void InstallVideoCaptureRunner() { SetVideoCaptureRunner(&RunVideoCapture); }
