// The record pane's delayed save: the numbers of changed records collect in
// two queues (edited records and attachment changes), each with its own
// one-second timer, and the whole survey layer is written to its own file
// once the timer of a queue fires.
#pragma once
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "core/orv_split_save.h"

class OrvLayer;
class OrvMgr;
class QyProgress;

namespace delayed_save {
// Pane timer ids and their period.
constexpr unsigned kEditedTimer = 1;
constexpr unsigned kAttachmentTimer = 2;
constexpr int kDelayMs = 1000;
// The pane timer that collects the outcomes of background writes, and its period.
constexpr unsigned kWriteDoneTimer = 3;
constexpr int kWriteDonePollMs = 50;
// The pane timer that runs the next slice of a layer's image, and its period.
constexpr unsigned kImageSliceTimer = 4;
constexpr int kImageSlicePeriodMs = 1;
// How long closing the pane or the project waits for a running write.
constexpr int kCloseWaitMs = 30000;
}  // namespace delayed_save

// The two queues and the setting that holds edited records back.
class DelayedSaveQueues {
 public:
  explicit DelayedSaveQueues(bool delayedUpdate = false) : delayedUpdate_(delayedUpdate) {}

  // Inserts the record into the edited-record queue; true when the timer of
  // that queue is to be started (not while the delayed-update setting is on).
  bool QueueEdited(int record);
  // Inserts the record into the attachment-change queue, whose timer always runs.
  void QueueAttachment(int record);
  bool Empty() const { return edited_.empty() && attachments_.empty(); }
  void Clear();
  // Takes out the records that a finished save wrote.
  void Remove(const std::set<int>& edited, const std::set<int>& attachments);

  bool DelayedUpdate() const { return delayedUpdate_; }
  void SetDelayedUpdate(bool on) { delayedUpdate_ = on; }
  const std::set<int>& Edited() const { return edited_; }
  const std::set<int>& Attachments() const { return attachments_; }

 private:
  bool delayedUpdate_;
  std::set<int> edited_;
  std::set<int> attachments_;
};

// The layer file beside the project for a survey layer kept inside it:
// drive, folder and name of the project file, "_", the layer title made safe
// for a file name, and ".nav".
std::u16string ProjectSideLayerPath(const std::u16string& projectPath, const std::u16string& layerTitle);

// What WriteSurveyLayer did.
struct SurveyLayerWrite {
  bool written = false;        // the layer file was written
  bool projectSaved = false;   // the project was written again (the layer's path changed)
  std::u16string drive;        // drive (or folder) of the project path, for the failure message
};

// Writes the survey layer: to its own path when it has one, else (or when
// that fails) to the file beside the project, which becomes its path. The
// layer is written in the project's protected form when the project has a
// password. Whenever the layer's path changed, the project is saved again to
// its own path so that it refers to the new file, shown by the progress.
SurveyLayerWrite WriteSurveyLayer(OrvMgr* project, OrvLayer* layer, QyProgress* progress);

// The survey layer's save split for the background writer: its file image,
// made on the user-interface thread, and the files to try in order (its own
// path, then the file beside the project).
struct SurveyLayerImage {
  bool split = false;  // false: this layer must be saved whole by WriteSurveyLayer
  std::vector<std::u16string> targets;
  OrvFileImage bytes;  // empty when the image could not be made
  std::u16string drive;        // as in SurveyLayerWrite
};

// Makes the image as WriteSurveyLayer would write it. Not split when a file
// lock, a zipped or an XML layer file asks for the whole save; a target held
// by another process is left out, as the whole save would fail there.
SurveyLayerImage MakeSurveyLayerImage(OrvMgr* project, OrvLayer* layer, QyProgress* progress);

// After the image reached the target: the layer takes the target as its path
// and, when that path changed, the project is saved again, as WriteSurveyLayer
// does (written is true), shown by the progress.
SurveyLayerWrite CompleteSurveyLayerWrite(OrvMgr* project, OrvLayer* layer, const std::u16string& target,
                                          QyProgress* progress);
