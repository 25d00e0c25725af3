/*
 * Sizes, places and paints small windows that each show one image. ShowImageFrame computes the
 * picture area from the image, the screen and the profile limit, and puts successive frames at
 * successive corners of the parent's window. The frame converts its image once, in the
 * constructor, and afterwards paints that copy stretched over the whole client area. Proportions
 * are therefore a matter of the window's size, which resizeEvent corrects for titled frames.
 */
#include "media/gui/image_show_frame.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QWindow>

#include <algorithm>

#include "foundation/qy_profile_values.h"
#include "graphics/qy_gdi_lib.h"
#include "raster/gui/orv_image_qt.h"
#include "raster/orv_image.h"

namespace {

constexpr char16_t kImageShowSection[] = u"ImageShowWnd";
constexpr int kDefaultPictureLimit = 370;
// The tuning parameter that, at 0, scales every picture smoothly.
constexpr int kSmoothScalingParam = 31;

// The corner of the main window the next frame goes to, round the four.
int& NextCorner() {
  static int corner = 0;
  return corner;
}

}  // namespace

QSize ImageFramePictureSize(int imageWidth, int imageHeight, int screenWidth, int screenHeight, int limit) {
  // Each side is first limited by itself, then the shorter image side is recomputed from the
  // longer one. With a limit of 370 on a 1920x1080 screen, a 4000x3000 image starts at 370x370 and
  // ends at 370x277, and a 300x600 one starts at 300x370 and ends at 185x370.
  int width = std::min({imageWidth, screenWidth / 2, limit});
  int height = std::min({imageHeight, screenHeight / 2, limit});
  // An empty image has no proportions, and going on could divide by zero.
  if (imageWidth <= 0 || imageHeight <= 0) return QSize(width, height);
  if (imageWidth < imageHeight) {
    width = static_cast<int>(static_cast<double>(imageWidth) / imageHeight * height);
  } else {
    height = static_cast<int>(static_cast<double>(imageHeight) / imageWidth * width);
  }
  return QSize(width, height);
}

QSize ImageFrameKeptSize(QSize area, double ratio) {
  // Written as !(ratio > 0) so that a NaN ratio is turned away too.
  if (area.width() <= 0 || area.height() <= 0 || !(ratio > 0)) return area;
  // At ratio 1.5 an area of 400x200 is too wide and becomes 300x200; one of 200x400 is too high
  // and becomes 200x133.
  if (static_cast<double>(area.width()) / area.height() > ratio) {
    area.setWidth(static_cast<int>(area.height() * ratio));
  } else {
    area.setHeight(static_cast<int>(area.width() / ratio));
  }
  return area;
}

CImageShowFrame::CImageShowFrame(std::unique_ptr<OrvImage> image, const std::u16string& title, QWidget* parent)
    : QWidget(parent, title.empty() ? Qt::Window | Qt::FramelessWindowHint
                                    : Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                          Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      image_(std::move(image)),
      titled_(!title.empty()) {
  setObjectName("ImageShowFrame");
  // Closing deletes the frame, so a pointer to it must not be used after that.
  setAttribute(Qt::WA_DeleteOnClose);
  // With an image, paintEvent covers every pixel itself, so Qt need not clear the background
  // first.
  setAttribute(Qt::WA_OpaquePaintEvent, image_ != nullptr);
  setCursor(Qt::OpenHandCursor);
  setWindowTitle(QString::fromStdU16String(title));
  if (parent != nullptr) setWindowIcon(parent->window()->windowIcon());
  if (image_ && image_->GetDib() != nullptr) picture_ = QImageFromOrvImage(*image_);
}

CImageShowFrame::~CImageShowFrame() = default;

bool CImageShowFrame::SmoothScaling() const {
  const QyGdiLib* gdi = QyGdiLib::Instance();
  // Without a QyGdiLib instance the parameter counts as 1, so smoothing then depends on the width
  // alone: a picture 1000 wide is smoothed in a 370-wide frame, not in a 1200-wide one.
  const int param = gdi != nullptr ? gdi->GetParam(kSmoothScalingParam) : 1;
  return param == 0 || width() < picture_.width();
}

void CImageShowFrame::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  if (picture_.isNull()) {
    painter.fillRect(rect(), palette().window());
    return;
  }
  painter.setRenderHint(QPainter::SmoothPixmapTransform, SmoothScaling());
  painter.drawImage(rect(), picture_);
  if (!titled_) {
    // The popup's one-pixel border.
    painter.setPen(Qt::black);
    // A one-pixel pen draws the right and bottom lines just outside the rectangle's size, so it is
    // made one smaller to keep them visible.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
  }
}

void CImageShowFrame::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // A titled frame keeps the image's proportions; a popup does not.
  if (!titled_ || picture_.isNull() || keeping_) return;
  const QSize kept = ImageFrameKeptSize(size(), static_cast<double>(picture_.width()) / picture_.height());
  if (kept == size()) return;
  // resize() can bring this handler up again before it returns. Without the flag, cutting to whole
  // pixels could shrink the window step by step: at 4:3, 370x277 would become 369x277, then
  // 369x276, and so on.
  keeping_ = true;
  resize(kept);
  keeping_ = false;
}

void CImageShowFrame::mousePressEvent(QMouseEvent* event) {
  // Other buttons keep the default handling of QWidget.
  if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
  // The window follows the picture, as it follows its caption.
  if (QWindow* window = windowHandle()) window->startSystemMove();
}

void CImageShowFrame::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) close();
}

CImageShowFrame* ShowImageFrame(std::unique_ptr<OrvImage> image, const std::u16string& title, const QRect* rect,
                                QWidget* parent) {
  if (!image) return nullptr;
  const int limit = QyGetProfileInt(kImageShowSection, u"Size", kDefaultPictureLimit);
  // The size is read here because the next statement moves the image into the frame.
  const int imageWidth = image->GetWidth(), imageHeight = image->GetHeight();
  auto* frame = new CImageShowFrame(std::move(image), title, parent);
  // The window manager adds the frame and the caption around the picture
  // area set here.
  if (rect != nullptr) {
    // A caller's rectangle is used as it is, without the size limit, and does not use up a corner.
    frame->setGeometry(*rect);
    return frame;
  }
  QScreen* screen = parent != nullptr && parent->screen() != nullptr ? parent->screen() : QGuiApplication::primaryScreen();
  const QRect screenArea = screen != nullptr ? screen->geometry() : QRect(0, 0, 1920, 1080);
  const QSize area = ImageFramePictureSize(imageWidth, imageHeight, screenArea.width(), screenArea.height(), limit);
  // Without a parent the corners are those of the screen.
  const QRect main = parent != nullptr ? parent->window()->geometry() : screenArea;
  QRect placed(QPoint(0, 0), area);
  switch (NextCorner()) {
    case 0: placed.moveTopRight(main.topRight()); break;
    case 1: placed.moveBottomRight(main.bottomRight()); break;
    case 2: placed.moveBottomLeft(main.bottomLeft()); break;
    default: placed.moveTopLeft(main.topLeft()); break;
  }
  // Wraps from 3 to 0, so the fifth placed frame is back at the top right.
  NextCorner() = (NextCorner() + 1) % 4;
  frame->setGeometry(placed);
  return frame;
}
