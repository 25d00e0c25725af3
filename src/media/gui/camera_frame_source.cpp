// The system's cameras through Qt Multimedia: a capture session of the
// camera into a video sink, whose latest frame the dialog polls.
#include <QCamera>
#include <QCameraDevice>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QVideoFrame>
#include <QVideoSink>

#include "media/gui/video_frame_source.h"

namespace {

// Reduces Qt's pixel formats to the short subtype names that VideoFormat carries. The mapping is
// many to one: six 32-bit layouts all become RGB24, so a name cannot be turned back into a single
// Qt format.
std::u16string SubtypeOf(QVideoFrameFormat::PixelFormat format) {
  switch (format) {
    case QVideoFrameFormat::Format_Jpeg: return u"MJPG";
    case QVideoFrameFormat::Format_YUYV: return u"YUY2";
    case QVideoFrameFormat::Format_UYVY: return u"UYVY";
    case QVideoFrameFormat::Format_NV12: return u"NV12";
    case QVideoFrameFormat::Format_YUV420P: return u"I420";
    case QVideoFrameFormat::Format_XRGB8888:
    case QVideoFrameFormat::Format_ARGB8888:
    case QVideoFrameFormat::Format_BGRX8888:
    case QVideoFrameFormat::Format_BGRA8888:
    case QVideoFrameFormat::Format_RGBX8888:
    case QVideoFrameFormat::Format_XBGR8888: return u"RGB24";
    default: return u"OTHER";
  }
}

class CameraFrameSource : public VideoFrameSource {
 public:
  std::vector<std::u16string> DeviceNames() override {
    // Formats and Start index into this list. Before the first call it is empty, so each index is
    // out of range there.
    devices_ = QMediaDevices::videoInputs();
    std::vector<std::u16string> names;
    for (const QCameraDevice& device : devices_) names.push_back(device.description().toStdU16String());
    return names;
  }

  std::vector<VideoFormat> Formats(int device) override {
    std::vector<VideoFormat> formats;
    if (device < 0 || device >= devices_.size()) return formats;
    for (const QCameraFormat& f : devices_[device].videoFormats()) {
      // Frame rates become whole milliseconds per frame, so the highest rate gives the shortest
      // time: 30 fps gives 33, 15 fps gives 66. An unknown highest rate gives 0, an unknown lowest
      // rate repeats the fastest time.
      const int fastest = f.maxFrameRate() > 0 ? static_cast<int>(1000 / f.maxFrameRate()) : 0;
      const int slowest = f.minFrameRate() > 0 ? static_cast<int>(1000 / f.minFrameRate()) : fastest;
      formats.push_back({f.resolution().width(), f.resolution().height(), SubtypeOf(f.pixelFormat()), fastest,
                         slowest});
    }
    return formats;
  }

  bool Start(int device, const VideoFormat& format) override {
    Stop();
    if (device < 0 || device >= devices_.size()) return false;
    camera_ = std::make_unique<QCamera>(devices_[device]);
    for (const QCameraFormat& f : devices_[device].videoFormats()) {
      // Subtypes are compared by name, so the first Qt format of this size and name wins. Without
      // a match the camera keeps its default format.
      if (f.resolution() == QSize(format.width, format.height) && SubtypeOf(f.pixelFormat()) == format.subtype) {
        camera_->setCameraFormat(f);
        break;
      }
    }
    session_.setCamera(camera_.get());
    session_.setVideoSink(&sink_);
    // With the sink as context, the lambda runs in the thread the sink lives in.
    QObject::connect(&sink_, &QVideoSink::videoFrameChanged, &sink_,
                     [this](const QVideoFrame& frame) { latest_ = frame; });
    camera_->start();
    // A camera still starting up without an error counts as started; IsRunning tells whether it is
    // active.
    return camera_->isActive() || camera_->error() == QCamera::NoError;
  }

  void Stop() override {
    // Start connects anew each time, so the old connection must go first, or each frame would be
    // stored twice.
    QObject::disconnect(&sink_, nullptr, nullptr, nullptr);
    if (camera_) camera_->stop();
    // The session lets go of the camera before the camera is destroyed.
    session_.setCamera(nullptr);
    camera_.reset();
    latest_ = QVideoFrame();
  }

  bool IsRunning() const override { return camera_ && camera_->isActive(); }

  QImage LatestFrame() override { return latest_.isValid() ? latest_.toImage() : QImage(); }

  ~CameraFrameSource() override { Stop(); }

 private:
  QList<QCameraDevice> devices_;
  std::unique_ptr<QCamera> camera_;
  QMediaCaptureSession session_;
  QVideoSink sink_;
  QVideoFrame latest_;
};

}  // namespace

std::unique_ptr<VideoFrameSource> MakeCameraFrameSource() { return std::make_unique<CameraFrameSource>(); }
