#include "app/gui/app_video_capture.h"

#include <memory>

#include "app/gui/velunor_dlg.h"
#include "media/gui/sound_dlg.h"
#include "media/gui/system_audio_devices.h"
#include "media/gui/video_capture_dlg.h"
#include "platform/gui/plat_controls.h"
#include "media/gui/video_frame_source.h"
#include "media/qy_send_keys.h"
#include "platform/plat_keyboard_device.h"
#include "survey/photo_intake.h"
#include "survey/capture_dialog_hooks.h"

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

}  // namespace

int RunVideoCapture(const std::u16string& target, int* stillTaken) {
  std::unique_ptr<VideoFrameSource> cameras = MakeCameraFrameSource();
  CVideoCaptureDxDlg dialog(GetVelunorDlg(), *cameras);
  dialog.SetTargetPath(target);
  dialog.SetFixSource(&StillFixOfPhotoServices);
  const int result = dialog.DoModal();
  if (stillTaken) *stillTaken = dialog.StillTaken();
  return result;
}

bool RunVoiceMemo(const std::u16string& waveFile) {
  std::unique_ptr<plat::AudioDevices> devices = MakeSystemAudioDevices();
  CSoundDlg dialog(nullptr, *devices);
  dialog.SetWaveFile(waveFile);
  return dialog.DoModal() == plat::IDOK;
}

void SendCameraKeys(const std::u16string& keys) {
  static const std::unique_ptr<plat::KeyboardDevice> keyboard = plat::OpenXKeyboard();
  static QySendKeys sender(keyboard.get());
  sender.Reset();
  sender.SendKeys(keys, false);
}
