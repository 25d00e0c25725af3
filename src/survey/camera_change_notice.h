// A change notice on the camera folder: it remembers that a file name in the
// folder changed since it was last re-armed. The watch polls it from the
// pane's timer; notices arrive through the event loop between ticks.
#pragma once
#include <memory>
#include <string>

class QFileSystemWatcher;

class CameraChangeNotice {
 public:
  CameraChangeNotice();
  ~CameraChangeNotice();
  CameraChangeNotice(const CameraChangeNotice&) = delete;
  CameraChangeNotice& operator=(const CameraChangeNotice&) = delete;

  // Starts watching the folder and its subfolders down to `depth` levels;
  // false when the folder cannot be watched.
  bool Open(const std::u16string& folder, int depth);
  // True when a change arrived since the notice was opened or re-armed.
  bool Signalled() const { return signalled_; }
  // Forgets the changes seen so far; false when the folder is no longer watched.
  bool Rearm();

 private:
  std::unique_ptr<QFileSystemWatcher> watcher_;
  bool signalled_ = false;
};
