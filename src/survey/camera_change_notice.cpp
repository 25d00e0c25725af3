#include "survey/camera_change_notice.h"

#include <QFileSystemWatcher>

CameraChangeNotice::CameraChangeNotice() = default;
CameraChangeNotice::~CameraChangeNotice() = default;

bool CameraChangeNotice::Open(const std::u16string& folder) {
  watcher_ = std::make_unique<QFileSystemWatcher>();
  if (!watcher_->addPath(QString::fromStdU16String(folder))) {
    watcher_.reset();
    return false;
  }
  QObject::connect(watcher_.get(), &QFileSystemWatcher::directoryChanged, [this] { signalled_ = true; });
  signalled_ = false;
  return true;
}

bool CameraChangeNotice::Rearm() {
  signalled_ = false;
  return watcher_ && !watcher_->directories().isEmpty();
}
