// Where the video capture dialog takes its pictures from: the capture
// devices, their formats and the latest frame of a running stream. The
// program's source is the system's cameras through Qt Multimedia; tests hand
// in a source of their own.
#pragma once
#include <QImage>

#include <memory>
#include <string>
#include <vector>

#include "media/video_capture.h"

class VideoFrameSource {
 public:
  virtual ~VideoFrameSource() = default;
  // The capture devices in the system's order.
  virtual std::vector<std::u16string> DeviceNames() = 0;
  // The formats the device offers.
  virtual std::vector<VideoFormat> Formats(int device) = 0;
  // Starts the stream of the device in the format; false when it cannot.
  virtual bool Start(int device, const VideoFormat& format) = 0;
  virtual void Stop() = 0;
  virtual bool IsRunning() const = 0;
  // The latest frame; a null image before the first.
  virtual QImage LatestFrame() = 0;
};

// The system's cameras.
std::unique_ptr<VideoFrameSource> MakeCameraFrameSource();
