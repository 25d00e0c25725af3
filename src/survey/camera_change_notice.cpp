#include "survey/camera_change_notice.h"

#include <QDir>
#include <QFileSystemWatcher>

namespace {

void AddSubfolders(QFileSystemWatcher& watcher, const QString& folder, int depth) {
  if (depth <= 0) return;
  for (const QString& name : QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    const QString sub = folder + QLatin1Char('/') + name;
    watcher.addPath(sub);
    AddSubfolders(watcher, sub, depth - 1);
  }
}

}  // namespace

CameraChangeNotice::CameraChangeNotice() = default;
CameraChangeNotice::~CameraChangeNotice() = default;

bool CameraChangeNotice::Open(const std::u16string& folder, int depth) {
  watcher_ = std::make_unique<QFileSystemWatcher>();
  const QString top = QString::fromStdU16String(folder);
  if (!watcher_->addPath(top)) {
    watcher_.reset();
    return false;
  }
  AddSubfolders(*watcher_, top, depth);
  QObject::connect(watcher_.get(), &QFileSystemWatcher::directoryChanged, [this] { signalled_ = true; });
  signalled_ = false;
  return true;
}

bool CameraChangeNotice::Rearm() {
  signalled_ = false;
  return watcher_ && !watcher_->directories().isEmpty();
}
