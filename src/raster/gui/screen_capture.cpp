/*
 * Grabs each monitor, pastes the pictures onto one canvas in physical pixels, and turns the wanted
 * rectangle into a packed DIB. Geometry from Qt is logical and is scaled first, while the caller's
 * rectangle and the pointer position are physical already. CaptureScreenImage runs the steps in a
 * fixed order: monitors, then button marks and cursor, then the strip, so later layers cover
 * earlier ones.
 */
#include "raster/gui/screen_capture.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QWidget>

#include <cmath>
#include <memory>

#include "platform/plat_x_pointer.h"
#include "raster/gui/orv_image_qt.h"
#include "raster/orv_image.h"

namespace {

constexpr uint32_t kMarkRed = 0xFF4040, kMarkGreen = 0x40FF40;
// The largest capture taken, in pixels a side.
constexpr int kMaxCaptureSide = 32767;

// The extra 1 makes the exclusive box symmetric about the centre pixel: x = 100 with radius 16
// gives 84 to 117, which is 33 pixels wide.
CaptureCircle CircleAround(int x, int y, int radius, uint32_t rgb) {
  return {x - radius, y - radius, x + radius + 1, y + radius + 1, rgb};
}

// Can still be null when the application has no screen at all, so callers check the result.
QScreen* ScreenOf(QWidget* window) {
  QScreen* screen = window ? window->screen() : nullptr;
  return screen ? screen : QGuiApplication::primaryScreen();
}

// The wait cursor while it is shown, ended on every path.
class WaitCursor {
 public:
  ~WaitCursor() { End(); }
  void Show() {
    if (shown_) return;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    shown_ = true;
  }
  // Qt keeps override cursors on a stack. The flag pairs each restore with one set, so a second
  // End, or the destructor after End, cannot pop a cursor set elsewhere.
  void End() {
    if (!shown_) return;
    QGuiApplication::restoreOverrideCursor();
    shown_ = false;
  }

 private:
  bool shown_ = false;
};

}  // namespace

// Only the first held button counts, left before middle before right. Shift adds a circle for the
// left button alone, control for left and right. Sizes are whole-number divisions: 96 dpi gives a
// pen of 3 and radii 16, 8 and 4; 144 dpi gives a pen of 4 (from 4.5) and radii 24, 12 and 6.
CaptureMarks CaptureButtonMarks(int x, int y, int dpi, bool left, bool middle, bool right, bool shift, bool control) {
  CaptureMarks marks;
  marks.penWidth = dpi * 3 / 96;
  const int large = dpi * 16 / 96, medium = dpi * 8 / 96, small = dpi * 4 / 96;
  if (left) {
    marks.circles.push_back(CircleAround(x, y, large, kMarkRed));
    if (shift) marks.circles.push_back(CircleAround(x, y, medium, kMarkRed));
    if (control) marks.circles.push_back(CircleAround(x, y, small, kMarkRed));
  } else if (middle) {
    marks.circles.push_back(CircleAround(x, y, large, kMarkRed));
    marks.circles.push_back(CircleAround(x, y, small, kMarkRed));
  } else if (right) {
    marks.circles.push_back(CircleAround(x, y, large, kMarkGreen));
    if (control) marks.circles.push_back(CircleAround(x, y, small, kMarkRed));
  }
  return marks;
}

void ScaleRectToPhysical(int32_t rect[4], double ratio) {
  // Written as a negation so that a NaN ratio also leaves the rectangle unchanged.
  if (!(ratio > 0) || ratio == 1.0) return;
  // Halves round away from zero: at ratio 1.5, 101 becomes 152 and -101 becomes -152.
  for (int i = 0; i < 4; ++i) rect[i] = static_cast<int32_t>(std::lround(rect[i] * ratio));
}

void LogicalToPhysicalRect(QWidget* window, int32_t rect[4]) {
  if (!rect) return;
  QScreen* screen = ScreenOf(window);
  ScaleRectToPhysical(rect, screen ? screen->devicePixelRatio() : 1.0);
}

int CaptureScreenDpi(QWidget* window) {
  QScreen* screen = ScreenOf(window);
  if (!screen) return 96;
  // Logical dots per inch ignore the scaling, so 96 at ratio 1.5 gives 144, matching a canvas in
  // physical pixels.
  return static_cast<int>(std::lround(screen->logicalDotsPerInchX() * screen->devicePixelRatio()));
}

void DrawCaptureCursor(QImage& canvas, const plat::PointerShot& shot, int x, int y, int dpi, int mode) {
  QPainter painter(&canvas);
  painter.setRenderHint(QPainter::Antialiasing, false);
  if (mode >= 2) {
    const CaptureMarks marks = CaptureButtonMarks(x, y, dpi, shot.left, shot.middle, shot.right, shot.shift, shot.control);
    painter.setBrush(Qt::NoBrush);
    for (const CaptureCircle& circle : marks.circles) {
      QPen pen{QColor::fromRgb(circle.rgb)};
      pen.setWidth(marks.penWidth);
      painter.setPen(pen);
      // The outline runs through the box's pixel centres.
      painter.drawEllipse(QRectF(circle.left + 0.5, circle.top + 0.5, circle.right - circle.left - 1,
                                 circle.bottom - circle.top - 1));
    }
  }
  // The QImage below wraps the pixel buffer without copying it, so the buffer must hold exactly
  // width times height pixels.
  if (shot.width > 0 && shot.height > 0 &&
      shot.argb.size() == static_cast<size_t>(shot.width) * static_cast<size_t>(shot.height)) {
    const QImage icon(reinterpret_cast<const uchar*>(shot.argb.data()), shot.width, shot.height,
                      shot.width * 4, QImage::Format_ARGB32_Premultiplied);
    painter.drawImage(QPoint(x - shot.hotX, y - shot.hotY), icon);
  }
}

PackedDib* CaptureScreenImage(QWidget* window, const int32_t* rect, int flags, int stripHeight, uint32_t stripColour) {
  const int mode = flags & kCaptureCursorMask;
  WaitCursor wait;
  // With a cursor mode set, the wait cursor is held back so that it is not the shape read from the
  // X server.
  if (mode == 0) wait.Show();

  const QList<QScreen*> screens = QGuiApplication::screens();
  // Only an X server lets a program read the screen (not Wayland, not the
  // offscreen platform).
  if (screens.isEmpty() || QGuiApplication::platformName() != "xcb") return nullptr;
  // Each monitor's picture and its place on the desktop in physical pixels:
  // the corner scaled, the size as the grab gives it (a logical size scaled
  // back may be a pixel off).
  struct Monitor {
    QImage picture;
    QPoint at;
  };
  std::vector<Monitor> monitors;
  QRect desktop;
  for (QScreen* screen : screens) {
    const QRect logical = screen->geometry();
    int32_t corner[4] = {logical.left(), logical.top(), logical.left(), logical.top()};
    LogicalToPhysicalRect(nullptr, corner);
    QImage picture = screen->grabWindow(0).toImage();
    // With its own ratio kept, a picture from a scaled screen would be drawn at its smaller
    // logical size. At 1.0 each grabbed pixel fills one canvas pixel.
    picture.setDevicePixelRatio(1.0);
    const QPoint at(corner[0], corner[1]);
    // A monitor whose grab failed still extends the desktop, by its scaled logical size; its area
    // stays white.
    desktop |= QRect(at, picture.isNull() ? logical.size() * screen->devicePixelRatio() : picture.size());
    monitors.push_back({std::move(picture), at});
  }
  int32_t capture[4];
  if (rect) {
    for (int i = 0; i < 4; ++i) capture[i] = rect[i];
  } else {
    capture[0] = desktop.left();
    capture[1] = desktop.top();
    // Left plus width gives the exclusive edge; QRect::right() would be one pixel less.
    capture[2] = desktop.left() + desktop.width();
    capture[3] = desktop.top() + desktop.height();
  }
  // The subtraction is done in 64 bits, since a caller's far-apart corners could overflow 32.
  const int64_t width = int64_t{capture[2]} - capture[0], height = int64_t{capture[3]} - capture[1];
  const int strip = (flags & kCaptureStrip) && stripHeight > 0 ? stripHeight : 0;
  if (width <= 0 || height <= 0 || width > kMaxCaptureSide || height + strip > kMaxCaptureSide) return nullptr;
  const int dpi = CaptureScreenDpi(window);

  QImage canvas(static_cast<int>(width), static_cast<int>(height + strip), QImage::Format_RGB32);
  if (canvas.isNull()) return nullptr;
  // White shows wherever the rectangle reaches beyond the monitors.
  canvas.fill(Qt::white);
  {
    // The block ends this painter before the next one opens, as a QImage takes one active painter
    // at a time.
    QPainter painter(&canvas);
    // Painted in reverse, so where monitors overlap the first in Qt's list, the primary one, ends
    // on top.
    for (auto it = monitors.crbegin(); it != monitors.crend(); ++it)
      if (!it->picture.isNull()) painter.drawImage(it->at - QPoint(capture[0], capture[1]), it->picture);
  }

  if (mode != 0) {
    wait.End();
    plat::PointerShot pointer;
    const bool read = plat::ReadXPointer(&pointer);
    if (mode == 1) wait.Show();
    // X gives the position in physical pixels already.
    if (read && pointer.width > 0)
      DrawCaptureCursor(canvas, pointer, pointer.x - capture[0], pointer.y - capture[1], dpi, mode);
  }
  // Filled after the cursor, so a pointer near the bottom edge does not hang into the strip.
  if (strip > 0) {
    QPainter painter(&canvas);
    painter.fillRect(0, static_cast<int>(height), static_cast<int>(width), strip,
                     QColor(stripColour & 0xFF, (stripColour >> 8) & 0xFF, (stripColour >> 16) & 0xFF));
  }

  std::unique_ptr<OrvImage> image{OrvImageFromQImage(canvas, dpi)};
  return image ? image->DetachDib() : nullptr;
}

// With a strip height of 0, the strip flag has no effect here.
PackedDib* CaptureScreen(QWidget* window, const int32_t* rect, int flags) {
  return CaptureScreenImage(window, rect, flags, 0, 0);
}
