// The delayed save of everything the project keeps apart from its survey
// layers: the project file (traces, sticky notes, display switches, the
// initial view, every other member) and the sketch layers' side files. It
// goes as the record pane's delayed save of the survey layer does: a change
// (seen by the process-wide change counter or the session's own mark) is
// written about a second after the last one, the file images are made on the
// window thread and written by a background writer (a temporary name,
// synced, renamed over the old file), so that a kill at any moment leaves
// the old state or the new one on the disk. A project of a server is left
// to its own save.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/orv_split_save.h"
#include "survey/delayed_save.h"

class BackgroundFileWriter;
class OrvMgr;
class ProjectSession;

class ProjectDelayedSave {
 public:
  // The delay after the last change, the longest a change waits while new
  // changes keep coming, and the period of Poll that the window's timer keeps.
  static constexpr int kDelayMs = delayed_save::kDelayMs;
  static constexpr int kLongestWaitMs = 5000;
  static constexpr int kPollMs = 100;

  explicit ProjectDelayedSave(ProjectSession& session);
  // Does not wait: a write still running finishes on its own thread.
  ~ProjectDelayedSave();
  ProjectDelayedSave(const ProjectDelayedSave&) = delete;
  ProjectDelayedSave& operator=(const ProjectDelayedSave&) = delete;

  // The window's timer, every kPollMs: notices changes and, once the last is
  // kDelayMs old (or the first kLongestWaitMs), saves what is due; collects
  // the writes that finished. nowMs: a steady clock in milliseconds.
  void Poll(int64_t nowMs);
  // Whether anything the delayed save writes has changed since it was written.
  bool Due() const;
  // Makes the images of everything due and hands them to the writer at once;
  // false when one of them could not be made (the reason in LastFailure).
  bool SaveNow();
  // Waits for the writes handed over, at most the time given, and collects
  // them; true when every one is on the disk (none failed).
  bool WaitForWrites(int timeoutMs);
  // True while a write waits or runs.
  bool Busy() const;
  // The file of the last write that failed since the last call, or empty.
  std::u16string TakeFailure();
  // The project closes or another comes: the changes of the one before are
  // no longer this save's (the session's own save at exit or reopen takes
  // them); writes on their way are waited for.
  void Forget();
  // How many file images were handed to the writer so far (for tests).
  int ImagesHandedOver() const { return handedOver_; }

 private:
  // What an image handed to the writer holds, by ticket.
  struct Pending {
    int projectId = 0;
    int sketchId = 0;  // 0: the project file
    std::u16string path;
    std::vector<int> layersInside;  // the project file: the layers its image held inside
  };
  // Takes the finished writes; answers how many failed.
  int Collect();
  bool SaveSketches(OrvMgr& project, const std::u16string& projectPath);
  bool SaveProjectFile(OrvMgr& project, const std::u16string& path);
  void HandOver(OrvFileImage image, Pending pending);

  ProjectSession& session_;
  std::unique_ptr<BackgroundFileWriter> writer_;
  std::map<uint64_t, Pending> pending_;
  uint64_t seenCounter_ = 0;
  bool sessionMarkSeen_ = false;
  int64_t firstChangeMs_ = -1;  // -1: no change waits
  int64_t lastChangeMs_ = 0;
  std::u16string failure_;
  int handedOver_ = 0;
};
