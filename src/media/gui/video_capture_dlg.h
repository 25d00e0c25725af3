// CVideoCaptureDxDlg: the camera dialog of the record pane. It shows the
// live picture of one capture device, lets the user pick the device and the
// resolution, and its shutter writes the frame last shown as a JPEG still
// (with the capture time and a fresh GPS fix in its EXIF) and closes.
//
// Results of DoModal: 0 after a resolution was picked (the opener runs a new
// dialog, which starts at that size), -1 without a capture device, IDCANCEL
// otherwise. StillTaken() is 1 once the still was written.
#pragma once
#include <QImage>
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

#include "media/video_capture.h"
#include "ui/gui/qy_dialog_base.h"

class CVideoCaptureDxDlg;
class QMenu;
class QTimer;
class VideoFrameSource;

// The live view (child 3752): the frame image, drawn centred and never
// enlarged, with white margins.
class DxVideoWnd : public QWidget {
 public:
  DxVideoWnd(CVideoCaptureDxDlg& dialog, QWidget* parent);
  QImage& Frame() { return frame_; }
  void SetFirstPaint(bool first) { firstPaint_ = first; }
  // The rectangle the frame was last drawn into.
  QRect DrawnRect() const { return drawn_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  CVideoCaptureDxDlg& dialog_;
  QImage frame_;
  bool firstPaint_ = true;
  QRect drawn_;
};

class CVideoCaptureDxDlg : public QyDialogBase {
 public:
  static constexpr unsigned kTemplateId = 1010;
  enum ControlId { kFrame = 3751, kLiveView = 3752, kShutter = 3303, kResolution = 3304, kDevice = 3305 };
  static constexpr unsigned kLiveViewTimer = 100;
  static constexpr int kFirstMenuId = 10000;

  // The source stays the caller's. Reads DevName.
  CVideoCaptureDxDlg(QWidget* parent, VideoFrameSource& source);
  ~CVideoCaptureDxDlg() override;

  void SetTargetPath(const std::u16string& path) { targetPath_ = path; }
  int StillTaken() const { return stillTaken_; }
  // Where the shutter takes the GPS fix from (false: no fix).
  using FixSource = std::function<bool(video_capture::StillFix*)>;
  void SetFixSource(FixSource source) { fixSource_ = std::move(source); }
  // The time of the still (milliseconds since 1970, UTC); tests replace it.
  void SetClock(std::function<int64_t()> clock) { clock_ = std::move(clock); }
  // What plays the shutter's sound file without waiting (false: it did not
  // play, and the dialog beeps); tests replace it.
  using SoundPlayer = std::function<bool(const std::u16string& path)>;
  void SetSoundPlayer(SoundPlayer player) { soundPlayer_ = std::move(player); }

  const std::u16string& FailureText() const { return failureText_; }
  const std::u16string& CurrentDevice() const { return currentDevice_; }
  const std::vector<std::u16string>& Devices() const { return devices_; }
  bool IsRunning() const { return running_; }
  // The format the running capture uses.
  const VideoFormat& CurrentFormat() const { return format_; }
  int LiveViewPeriodMs() const { return periodMs_; }
  DxVideoWnd* LiveView() const { return view_; }
  // The result the dialog ended with during its set-up, or 1 when it runs.
  int InitResult() const { return initResult_; }

  // Starts the capture of the current device near the size (sub-mode 1
  // asks for MJPG frames); 1 when it runs, 0 with the failure text set.
  int StartCapture(int width, int height, int subMode);
  void StopCapture();
  // Timer 100: the latest frame into the frame image and a repaint.
  void OnLiveViewTick();
  // The shutter (3303).
  void OnCapture();
  // The device menu's and the resolution menu's entries; the resolution
  // entry matching the frame image is checked. Null when the menu does not
  // open. The caller owns the menu; item data: the command id.
  QMenu* BuildDeviceMenu();
  QMenu* BuildResolutionMenu();
  void OnDeviceChosen(int index);
  void OnResolutionChosen(int index);
  // Places the live view: the client width, the client height less the
  // buttons' row and a margin.
  void LayoutVideo();

 protected:
  bool OnInitDialog() override;
  bool OnCommand(int commandId) override;
  void OnSize(plat::UINT type, int cx, int cy) override;
  void OnDestroy() override;

 private:
  void EndDuringSetUp(int result);
  void PopUp(QMenu* menu, int buttonId, bool byTopEdge);

  VideoFrameSource& source_;
  int stillTaken_ = 0;
  std::u16string targetPath_;
  std::u16string failureText_;
  std::vector<std::u16string> devices_;
  std::u16string currentDevice_;
  int deviceIndex_ = -1;
  VideoFormat format_;
  bool running_ = false;
  int periodMs_ = 0;
  int initResult_ = 1;
  DxVideoWnd* view_ = nullptr;
  QTimer* timer_ = nullptr;
  FixSource fixSource_;
  std::function<int64_t()> clock_;
  SoundPlayer soundPlayer_;
};
