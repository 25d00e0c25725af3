// CImageShowFrame: a small top-level window showing one image scaled to its
// picture area. A titled frame keeps the image's proportions while it is
// resized; the picture drags the window; a double click closes it.
// ShowImageFrame sizes, places and makes such a frame (hidden: the caller
// shows it).
#pragma once
#include <QImage>
#include <QRect>
#include <QWidget>

#include <memory>
#include <string>

class OrvImage;

// The picture area of a frame placed without a rectangle: the image's size
// limited to half the screen and to `limit` on each side, its proportions
// kept by shrinking the other side (cut to whole pixels).
QSize ImageFramePictureSize(int imageWidth, int imageHeight, int screenWidth, int screenHeight, int limit);
// The picture area kept in the ratio width / height: the side that is too
// large shrinks.
QSize ImageFrameKeptSize(QSize area, double ratio);

class CImageShowFrame : public QWidget {
 public:
  // Takes the image over; an empty title makes a borderless popup frame.
  CImageShowFrame(std::unique_ptr<OrvImage> image, const std::u16string& title, QWidget* parent);
  ~CImageShowFrame() override;

  const OrvImage* Image() const { return image_.get(); }
  bool IsTitled() const { return titled_; }
  // Smooth scaling (the tuning parameter 31 at 0, or a reduced picture),
  // else fast.
  bool SmoothScaling() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  std::unique_ptr<OrvImage> image_;
  QImage picture_;
  bool titled_ = false;
  bool keeping_ = false;
};

// The frame for the image (taken over; null answers null): in the rectangle
// when one is given, else sized from `ImageShowWnd`/`Size` and placed at the
// next corner of the main window (top right, bottom right, bottom left, top
// left, round again).
CImageShowFrame* ShowImageFrame(std::unique_ptr<OrvImage> image, const std::u16string& title, const QRect* rect,
                                QWidget* parent);
