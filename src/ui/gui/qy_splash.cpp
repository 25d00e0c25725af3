#include "ui/gui/qy_splash.h"

#include <QBitmap>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <QScreen>
#include <QTimerEvent>

#include <algorithm>

#include "foundation/qy_path.h"
#include "foundation/qy_resources.h"

namespace {

const char16_t* const kExtensions[] = {u".bmp", u".jpg", u".jpeg", u".pcx", u".tga", u".png", u".gif", u".nai"};
constexpr int kCornerEllipse = 8;

std::u16string ExtensionOf(const std::u16string& name) {
  const size_t dot = name.find_last_of(u'.');
  const size_t slash = name.find_last_of(u"/\\");
  if (dot == std::u16string::npos || (slash != std::u16string::npos && dot < slash)) return {};
  return name.substr(dot);
}

std::u16string StemOf(const std::u16string& path) {
  const size_t slash = path.find_last_of(u"/\\");
  std::u16string name = slash == std::u16string::npos ? path : path.substr(slash + 1);
  const size_t dot = name.find_last_of(u'.');
  return dot == std::u16string::npos ? name : name.substr(0, dot);
}

std::u16string Lower(std::u16string text) {
  for (char16_t& c : text)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  return text;
}

}  // namespace

QySplash::QySplash() : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
  setAttribute(Qt::WA_DeleteOnClose);
  setAttribute(Qt::WA_OpaquePaintEvent);
}

QySplash::~QySplash() = default;

QImage QySplash::LoadPicture(const std::u16string& path) {
  QImage image(QString::fromStdU16String(path));
  return image.isNull() ? QImage() : image.convertToFormat(QImage::Format_ARGB32);
}

void QySplash::FindPicture(const std::u16string& imageName) {
  std::u16string tried;
  if (!imageName.empty()) {
    tried = imageName;
    picture_ = LoadPicture(imageName);
  } else {
    for (const char16_t* extension : kExtensions) {
      tried = QyGetModulePath(nullptr, extension, 0);
      picture_ = LoadPicture(tried);
      if (!picture_.isNull()) break;
    }
  }
  if (picture_.isNull() && !imageName.empty()) {
    // The program's own resource of that name, typed by its extension.
    const std::u16string extension = Lower(ExtensionOf(imageName));
    if (extension == u".png" || extension == u".jpg") {
      const std::u16string type = extension.substr(1);
      std::u16string upper = type;
      for (char16_t& c : upper) c = static_cast<char16_t>(c - u'a' + u'A');
      size_t size = 0;
      const uint8_t* bytes = QyResources::LockResourceData(imageName, type, &size);
      if (bytes == nullptr) bytes = QyResources::LockResourceData(imageName, upper, &size);
      if (bytes != nullptr) {
        picture_.loadFromData(bytes, static_cast<int>(size), extension == u".png" ? "PNG" : "JPEG");
        if (!picture_.isNull()) picture_ = picture_.convertToFormat(QImage::Format_ARGB32);
      }
    }
  }
  if (picture_.isNull()) return;
  picturePath_ = tried;
  const std::u16string stem = StemOf(tried);
  for (const char16_t* extension : kExtensions) {
    const QImage mask = LoadPicture(QyGetModulePath((stem + u"Mask").c_str(), extension, 0));
    if (!mask.isNull()) {
      mask_ = mask;
      break;
    }
  }
}

int QySplash::ShowSplash(int displayMs, const std::u16string& imageName, const std::u16string& caption, int tag) {
  FindPicture(imageName);
  displayMs_ = displayMs;
  if (!caption.empty()) setWindowTitle(QString::fromStdU16String(caption));
  QRect box;
  if (!picture_.isNull()) {
    const QRect screen = QGuiApplication::primaryScreen() != nullptr
                             ? QGuiApplication::primaryScreen()->geometry()
                             : QRect(0, 0, picture_.width(), picture_.height());
    box = QRect(screen.width() / 2 - picture_.width() / 2, screen.height() / 2 - picture_.height() / 2,
                picture_.width(), picture_.height());
  }
  setGeometry(box);
  if (!box.isEmpty()) {
    QPainterPath rounded;
    rounded.addRoundedRect(QRectF(0, 0, box.width(), box.height()), kCornerEllipse / 2.0, kCornerEllipse / 2.0);
    QRegion shape(rounded.toFillPolygon().toPolygon());
    if (!mask_.isNull())
      shape &= QRegion(QBitmap::fromImage(mask_.scaled(box.size()).createHeuristicMask()));
    setMask(shape);
  }
  tag_ = tag;
  show();
  return 1;
}

int QySplash::TimerPeriod(int timer) const { return timer >= 1 && timer <= 2 && timerIds_[timer] ? periods_[timer] : 0; }

void QySplash::StartTimer(int timer, int period) {
  StopTimer(timer);
  timerIds_[timer] = startTimer(period);
  periods_[timer] = period;
}

void QySplash::StopTimer(int timer) {
  if (timerIds_[timer] != 0) killTimer(timerIds_[timer]);
  timerIds_[timer] = 0;
  periods_[timer] = 0;
}

void QySplash::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  opacity_ = 100;
  setWindowOpacity(1.0);
  StartTimer(kShowTimer, kFirstTick);
  raise();
}

void QySplash::OnTimer(int timer) {
  StopTimer(timer);
  if (timer == kShowTimer) {
    opacity_ = std::min(100, opacity_ + kFadeStep);
    setWindowOpacity(opacity_ / 100.0);
    if (opacity_ < 100) {
      StartTimer(kShowTimer, kFadeTick);
      return;
    }
    if (displayMs_ != 0) StartTimer(kFadeTimer, displayMs_);
  } else if (timer == kFadeTimer) {
    if (opacity_ > 0) {
      opacity_ = std::max(0, opacity_ - kFadeStep);
      setWindowOpacity(opacity_ / 100.0);
      StartTimer(kFadeTimer, kFadeTick);
      return;
    }
    close();
  }
}

void QySplash::timerEvent(QTimerEvent* event) {
  for (int timer : {kFadeTimer, kShowTimer})
    if (timerIds_[timer] == event->timerId()) {
      OnTimer(timer);
      return;
    }
  QWidget::timerEvent(event);
}

void QySplash::keyPressEvent(QKeyEvent* event) {
  StartFadeOut();
  QWidget::keyPressEvent(event);
}

void QySplash::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) StartFadeOut();
  QWidget::mousePressEvent(event);
}

void QySplash::paintEvent(QPaintEvent*) {
  if (picture_.isNull()) return;
  QPainter painter(this);
  painter.drawImage(rect(), picture_);
}
