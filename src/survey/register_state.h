// The record pane's state of the delayed save and of photo intake (the
// register section of DbListWnd), shared by the files that implement it.
#pragma once
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "survey/background_file_writer.h"
#include "survey/camera_change_notice.h"
#include "survey/db_list_wnd.h"
#include "survey/delayed_save.h"
#include "survey/photo_intake.h"
#include "survey/sliced_layer_image.h"

// Message box flags and answers as DbListShell::MessageBox takes them.
namespace pane_mb {
constexpr unsigned kYesNo = 0x4;
constexpr unsigned kIconQuestion = 0x20;
constexpr unsigned kIconInformation = 0x40;
constexpr unsigned kDefButton2 = 0x100;
constexpr int kIdYes = 6;
}  // namespace pane_mb

// A survey layer image handed to the background writer: what it holds.
struct PendingLayerWrite {
  int projectId = 0;
  int layerId = 0;
  std::vector<std::u16string> targets;  // the files tried, in order
  std::set<int> edited;       // the queues when the image was made
  std::set<int> attachments;
  std::u16string drive;       // for the failure message
};

struct DbListWnd::RegisterState {
  DelayedSaveQueues queues;
  BackgroundFileWriter writer;
  SlicedLayerImage image;  // the image on its way to the writer
  std::map<uint64_t, PendingLayerWrite> pendingWrites;  // by ticket

  // The camera-folder watch (timer 900).
  int64_t watchStartMs = 0;   // files older than this are never taken in by the watch
  int64_t lastIntakeMs = 0;   // lower bound of the next immediate intake
  CameraFileMap knownFiles;   // camera files present when the watch started
  std::u16string cameraFolder;
  std::u16string photoTag;    // SetCameraFHD's word in the names of watched photos
  std::u16string watchedUid;  // empty: no watch
  std::unique_ptr<CameraChangeNotice> notice;
  bool watchTimer = false;    // timer 900 is set
  int watchTicks = 0;
  int tickLimit = 0;
  int settleCount = 0;
  bool quietWait = false;     // timer 902 runs the wait for quiet before a scan
  int targetField = -1;       // field that a photo taken for a field goes into
  int targetRecord = -1;

  // The clipboard watch (timer 901).
  std::u16string clipboardUid;
  int clipboardRecord = 0;
  int clipboardTicks = 0;
  int clipboardLimit = 0;

  PhotoMovePause movePause = nullptr;
};
