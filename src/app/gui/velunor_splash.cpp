#include "app/gui/velunor_splash.h"

#include <QApplication>
#include <QLabel>
#include <QScreen>
#include <memory>

namespace {
std::unique_ptr<QLabel> g_splash;
}  // namespace

void ShowStartupWindow(const std::u16string& title, const std::u16string& version) {
  g_splash = std::make_unique<QLabel>();
  g_splash->setWindowFlags(Qt::SplashScreen | Qt::FramelessWindowHint);
  g_splash->setWindowTitle(QString::fromStdU16String(title));
  g_splash->setAlignment(Qt::AlignCenter);
  g_splash->setText(QString("<div style='font-size:28pt; font-weight:bold'>Velunor</div><div>%1</div>")
                        .arg(QString::fromStdU16String(version)));
  g_splash->setStyleSheet("background-color: #1f4e79; color: white; border: 1px solid #0c2a45;");
  g_splash->resize(360, 180);
  if (QScreen* screen = QGuiApplication::primaryScreen())
    g_splash->move(screen->availableGeometry().center() - QPoint(180, 90));
  g_splash->show();
  PumpStartupMessages();
}

void EndSplash() { g_splash.reset(); }

void PumpStartupMessages() { QCoreApplication::processEvents(); }
