// The record pane's photo intake: taking a photo for the current record, the
// immediate intake of recent camera files, the camera-folder watch (timer
// 900), the clipboard watch (timer 901) and the camera commands.
#include <algorithm>
#include <chrono>
#include <thread>

#include "attrdb/orv_db.h"
#include "foundation/qy_clipboard.h"
#include "foundation/qy_file.h"
#include "foundation/qy_folder.h"
#include "foundation/qy_path.h"
#include "foundation/qy_split_path.h"
#include "layers/orv_layer.h"
#include "platform/plat_desktop_programs.h"
#include "platform/plat_fs.h"
#include "platform/plat_utf8.h"
#include "project/orv_mgr.h"
#include "survey/db_list_controls.h"
#include "survey/db_list_host.h"
#include "survey/db_list_shell.h"
#include "survey/record_edit_commands.h"
#include "survey/record_folders.h"
#include "survey/register_state.h"
#include "survey/capture_dialog_hooks.h"

namespace {

constexpr int kPointKind = 4;
constexpr int kMaxNameCounter = 9999;

std::u16string Number(int64_t value) { return plat::FromUtf8(std::to_string(value)); }

// The first free name of a picture: the stem plus ".png", else the stem
// with "-2", "-3", ... ; empty when 999 are taken.
std::u16string FreePictureName(const std::u16string& stem) {
  std::u16string name = stem + u".png";
  for (int n = 2; QyFileExists(name); ++n) {
    if (n > 999) return {};
    name = stem + u"-" + Number(n) + u".png";
  }
  return name;
}

void PauseBetweenMoves() { std::this_thread::sleep_for(std::chrono::milliseconds(photo_intake::kMovePauseMs)); }

}  // namespace

void DbListWnd::SaveMapSnapshot() {
  OrvLayer* layer = GetSurveyLayer();
  const std::u16string uid = GetCurrentUid();
  if (layer == nullptr || uid.empty()) return;
  host_.BeginWaitCursor();
  const std::u16string folder = MakeRecordFolder(layer, uid, GetCurrentRecord(), -1);
  if (!folder.empty()) {
    // A picture that cannot be made leaves no file; the strip is shown again
    // all the same.
    shell_.SaveMapPicture(folder + u"/" + uid + u"-" + CameraTimeStamp(host_.NowMs()) + u".png");
    host_.ShowRecordFolder(folder);
  }
  host_.EndWaitCursor();
}

int DbListWnd::OnCopyPic(const std::vector<std::u16string>& args) {
  OrvLayer* layer = GetSurveyLayer();
  const int current = GetCurrentRecord();
  const std::u16string uid = GetCurrentUid();
  if (layer == nullptr || current <= 0 || !IsLiveSurveyPoint(layer, current) || uid.empty()) return -1;
  OrvDb* table = layer->GetKindDb(kPointKind);
  const std::u16string folder = MakeRecordFolder(layer, uid, current, -1);
  if (table == nullptr || folder.empty()) return 1;
  host_.BeginWaitCursor();
  const std::u16string* workbook = args.empty() || args.front().empty() ? nullptr : &args.front();
  // Two pictures within one second keep both: the second takes the next
  // free number.
  const std::u16string path = FreePictureName(folder + u"/" + MakeSafeUidFolderName(uid) + u"-" +
                                                   CameraTimeStamp(host_.NowMs()));
  if (!path.empty() && shell_.SaveInfoSheetPicture(*this, table, workbook, path)) host_.ShowRecordFolder(folder);
  host_.EndWaitCursor();
  return 1;
}

void DbListWnd::SetPhotoMovePause(PhotoMovePause pause) { register_->movePause = pause; }

std::u16string DbListWnd::GetPhotoButtonTip() const { return u"写真を撮る " + register_->photoTag; }

bool DbListWnd::IsCameraWatchRunning() const { return register_->watchTimer; }

int DbListWnd::ScanCameraFolder(const std::u16string& folder, std::map<std::u16string, int64_t>& files, int64_t bound,
                                int depth) {
  const int maxDepth = shell_.GetProfileInt(u"App", u"CameraMaxRecur", 0);
  return ::ScanCameraFolder(folder, files, bound, depth, maxDepth);
}

bool DbListWnd::TakeInCameraFile(const std::u16string& path, int64_t /*writeTimeMs*/,
                                 const std::u16string& destination, bool watch) {
  RegisterState& state = *register_;
  const PhotoMovePause pause = state.movePause ? state.movePause : &PauseBetweenMoves;
  if (!MoveCameraFile(path, destination, photo_intake::kMoveTries, pause)) {
    // The file stays in the camera folder and the next scan tries it again;
    // nothing is recorded for it.
    shell_.ShowPopupNotice(u"写真 " + path + u" を記録フォルダーへ移動できませんでした。", pane_mb::kIconInformation, 7);
    return false;
  }
  if (!IsJpegExtension(QySplitPath(path).Ext())) return true;
  // The immediate intake stores the picture upright; the watch keeps it as
  // the camera wrote it.
  ApplyPhotoSideValues(destination, host_.NowMs(), !watch);

  OrvLayer* layer = GetSurveyLayer();
  OrvDb* table = layer ? layer->GetKindDb(kPointKind) : nullptr;
  if (!table) return true;
  if (state.targetField >= 0) {
    // The watch stores the path relative to the project file.
    std::u16string value = destination;
    if (watch) {
      OrvMgr* project = GetProject();
      const std::u16string projectPath = project ? project->GetPathName() : std::u16string();
      if (!projectPath.empty()) value = QyMakeRelativePath(projectPath, false, destination, false);
    }
    table->SetCellParsed(state.targetField, state.targetRecord, value.c_str(), 0);
    if (state.targetRecord > 0) QueueRecordSave(state.targetRecord);
    if (watch) SetEditFlag(1);
  } else {
    OnPhotoTaken(table, GetCurrentRecord(), destination);
  }
  return true;
}

int DbListWnd::IntakeRecentCameraFiles(const std::u16string& uid, int record, const std::u16string& folder,
                                       int lookBackSeconds, int targetField, int targetRecord) {
  RegisterState& state = *register_;
  state.targetField = targetField;
  state.targetRecord = targetRecord;
  const int64_t now = host_.NowMs();
  const int64_t bound = std::max(now - static_cast<int64_t>(lookBackSeconds) * 1000, state.lastIntakeMs);
  state.lastIntakeMs = now;
  CameraFileMap files;
  ScanCameraFolder(folder, files, bound, 0);
  const std::u16string target = MakeRecordFolder(GetSurveyLayer(), uid, record, targetField);
  const std::u16string name = MakeSafeUidFolderName(uid);
  if (target.empty() || name.empty()) return 0;
  int taken = 0;
  for (const auto& [path, written] : files) {
    const QySplitPath parts(path);
    if (IsCameraVideoExtension(parts.Ext()) && IsCameraFileBusy(path)) continue;
    const std::u16string destination =
        target + u"/" + name + u"-" + CameraTimeStamp(written) + u"-" + Number(taken + 1) + parts.Ext();
    if (TakeInCameraFile(path, written, destination, false)) ++taken;
  }
  if (taken == 0) return 0;
  host_.ShowRecordFolder(target);
  return 1;
}

int DbListWnd::StartCameraWatch(const std::u16string& uid, const std::u16string& folder) {
  RegisterState& state = *register_;
  host_.KillTimer(photo_intake::kCameraWatchTimer);
  host_.KillTimer(photo_intake::kCameraQuietTimer);
  state.quietWait = false;
  state.notice.reset();
  state.watchStartMs = host_.NowMs();
  state.cameraFolder = folder;
  ScanCameraFolder(folder, state.knownFiles, state.watchStartMs, 0);
  state.watchedUid = uid;
  if (shell_.GetProfileInt(u"App", u"CameraWatchMode", 1) != 0) {
    state.notice = std::make_unique<CameraChangeNotice>();
    if (!state.notice->Open(folder, shell_.GetProfileInt(u"App", u"CameraMaxRecur", 0))) state.notice.reset();
  }
  const int period = state.notice ? photo_intake::kPeriodWithNotice : photo_intake::kPeriodPolling;
  state.watchTicks = 0;
  state.tickLimit = shell_.GetProfileInt(u"App", u"CameraTimerEnd", 180) * 1000 / period;
  state.settleCount = 0;
  host_.SetTimer(photo_intake::kCameraWatchTimer, static_cast<unsigned>(period));
  state.watchTimer = true;
  return 1;
}

void DbListWnd::EndCameraWatch() {
  RegisterState& state = *register_;
  state.watchedUid.clear();
  host_.KillTimer(photo_intake::kCameraWatchTimer);
  state.watchTimer = false;
  host_.KillTimer(photo_intake::kCameraQuietTimer);
  state.quietWait = false;
  state.notice.reset();
}

void DbListWnd::OnCameraWatchTick() {
  RegisterState& state = *register_;
  // The ticks rest while the wait for quiet runs.
  if (state.quietWait) return;
  if (state.watchedUid.empty() || !plat::EqualIgnoreCase(GetCurrentUid(), state.watchedUid)) return EndCameraWatch();
  if (++state.watchTicks > state.tickLimit) return EndCameraWatch();
  // With a change notice the scan waits for a change, then for one quiet
  // period after it, so that photos arriving together are taken in together.
  if (state.settleCount <= 0 && state.notice && !state.notice->Signalled()) return;
  if (state.notice && !state.notice->Rearm()) state.notice.reset();
  state.watchTicks = 0;
  if (++state.settleCount <= 1) return;
  state.settleCount = 0;
  if (!state.notice) return TakeInWatchedFiles();
  // The notices arrive through the event loop: the wait runs on a timer of
  // its own, and the scan follows when nothing changed within it.
  state.quietWait = true;
  host_.SetTimer(photo_intake::kCameraQuietTimer, photo_intake::kQuietWaitMs);
}

void DbListWnd::OnCameraQuietWaitEnd() {
  RegisterState& state = *register_;
  host_.KillTimer(photo_intake::kCameraQuietTimer);
  if (!state.quietWait) return;
  state.quietWait = false;
  // The files go to the watched record only.
  if (state.watchedUid.empty() || !plat::EqualIgnoreCase(GetCurrentUid(), state.watchedUid)) return EndCameraWatch();
  if (state.notice && state.notice->Signalled()) return;
  TakeInWatchedFiles();
}

void DbListWnd::TakeInWatchedFiles() {
  RegisterState& state = *register_;
  CameraFileMap files;
  ScanCameraFolder(state.cameraFolder, files, state.watchStartMs, 0);
  const bool noDateTime = GetCameraNoDateTime() != 0;
  const std::u16string tag = state.photoTag.empty() ? std::u16string() : u"-" + state.photoTag;
  const std::u16string uid = GetCurrentUid();
  const std::u16string name = MakeSafeUidFolderName(uid);
  bool busy = false;
  int taken = 0;
  std::u16string target;
  for (const auto& [path, written] : files) {
    if (state.knownFiles.count(path)) continue;
    const QySplitPath parts(path);
    if (IsCameraVideoExtension(parts.Ext()) && IsCameraFileBusy(path)) {
      busy = true;
      ++state.settleCount;
      continue;
    }
    target = MakeRecordFolder(GetSurveyLayer(), uid, GetCurrentRecord(), state.targetField);
    if (target.empty() || name.empty()) break;
    const std::u16string ext = plat::EqualIgnoreCase(parts.Ext(), u".jpeg") ? std::u16string(u".jpg") : parts.Ext();
    std::u16string destination;
    if (noDateTime) {
      for (int counter = taken + 1; counter <= kMaxNameCounter; ++counter) {
        destination = target + u"/" + name + tag + u"-" + Number(counter) + ext;
        if (!QyFileExists(destination)) break;
      }
    } else {
      destination = target + u"/" + name + tag + u"-" + CameraTimeStamp(written) + u"-" + Number(taken + 1) + ext;
    }
    if (TakeInCameraFile(path, written, destination, true)) ++taken;
  }
  if (taken > 0) host_.ShowRecordFolder(target);
  if (busy) return;
  if (state.notice) {
    if (!state.notice->Rearm()) {
      state.notice.reset();
      host_.KillTimer(photo_intake::kCameraWatchTimer);
      state.watchTimer = false;
    }
  } else if (taken > 0) {
    // Polling ends with the first intake.
    host_.KillTimer(photo_intake::kCameraWatchTimer);
    state.watchTimer = false;
  }
}

void DbListWnd::TakePhoto(int field, int record) {
  RegisterState& state = *register_;
  OrvLayer* layer = GetSurveyLayer();
  const std::u16string uid = GetCurrentUid();
  if (!layer || uid.empty()) {
    shell_.MessageBox(u"対象とするポイントデータがありません", pane_mb::kIconInformation);
    return;
  }
  const int current = GetCurrentRecord();
  if (MakeRecordFolder(layer, uid, current, field).empty()) return;
  state.targetField = field;
  state.targetRecord = record;

  const int mode = shell_.GetProfileInt(u"App", u"CameraMode", 0);
  if (mode != 0 && mode != 1) {
    TakePhotoWithCaptureDialog(uid, current, field, record);
    return;
  }
  const std::u16string program = shell_.GetProfileString(u"App", u"CameraApp", u"");
  const int noProgram = shell_.GetProfileInt(u"App", u"CameraAppN", 0);
  const std::u16string cameraFolder = shell_.GetProfileString(u"App", u"CameraFolder", u"");
  if (mode == 1 && !cameraFolder.empty()) {
    if (noProgram == 0 && !program.empty()) {
      if (!StartCameraProgram(program)) {
        shell_.MessageBox(u"指定のカメラアプリ " + program + u" を起動できませんでした。", pane_mb::kIconInformation);
        return;
      }
      StartCameraWatch(uid, cameraFolder);
    } else {
      IntakeRecentCameraFiles(uid, current, cameraFolder, shell_.GetProfileInt(u"App", u"CameraWaitSec", 60), field,
                              record);
    }
    return;
  }
  // The desktop's camera program stands in for the system's camera
  // application: the pane watches the folder it saves its stills into (the
  // camera-roll setting when the desktop has none) and starts it.
  const plat::DesktopCamera camera = plat::FindDesktopCamera();
  const std::u16string roll = camera.rollFolder.empty()
                                  ? shell_.GetProfileString(u"App", u"CameraFolder8", DefaultCameraRollFolder())
                                  : camera.rollFolder;
  // The folder the notice below names exists: the user is told to save there.
  if (!QyPathExists(roll)) QyCreateFolderTree(roll);
  StartCameraWatch(uid, QyToLongPath(roll));
  if (camera.program.empty() || !StartCameraProgram(camera.program)) {
    shell_.ShowPopupNotice(CameraNotStartedNotice(roll), pane_mb::kIconInformation, 5);
    QySetClipboardText(u"カメラ");
    // A desktop has no start menu that a key reliably opens: keys go to the
    // window with the focus only when the user set a string for them.
    const std::u16string keys = shell_.GetProfileString(u"App", u"CameraInvoke", u"");
    const CameraKeySender& send = GetCameraKeySender();
    if (!keys.empty() && send) send(keys);
  }
}

void DbListWnd::TakePhotoWithCaptureDialog(const std::u16string& uid, int current, int field, int record) {
  const VideoCaptureRunner& run = GetVideoCaptureRunner();
  const std::u16string folder = MakeRecordFolder(GetSurveyLayer(), uid, current, field);
  const std::u16string name = MakeSafeUidFolderName(uid);
  if (!run || folder.empty() || name.empty()) return;
  const std::u16string path = folder + u"/" + name + u"-" + CameraTimeStamp(host_.NowMs()) + u".jpg";
  int stillTaken = 0;
  // A new resolution ends the dialog with 0: it runs again at that size.
  while (run(path, &stillTaken) == 0 && stillTaken == 0) {
  }
  if (stillTaken != 1) return;
  // The photo is named by the time the dialog closed; a name in use keeps
  // the first one.
  std::u16string photo = folder + u"/" + name + u"-" + CameraTimeStamp(host_.NowMs()) + u".jpg";
  if (photo != path && (QyFileExists(photo) || !QyMoveFile(path, photo))) photo = path;
  OrvLayer* layer = GetSurveyLayer();
  OrvDb* table = layer ? layer->GetKindDb(kPointKind) : nullptr;
  if (table && field >= 0) {
    table->SetCellParsed(field, record, photo.c_str(), 0);
    if (record > 0) QueueRecordSave(record);
  } else if (table) {
    OnPhotoTaken(table, current, photo);
  }
  host_.ShowRecordFolder(folder);
}

void DbListWnd::OnPhotoTaken(OrvDb* table, int record, const std::u16string& path) {
  std::u16string board;
  MakeAutoBoardPhoto(table, record, path, board);
  // In the administrator mode the photo, and its board copy, carry the check
  // values against later changes.
  if (!shell_.IsAdmin()) return;
  StampPhotoCheckValues(path);
  if (!board.empty()) StampPhotoCheckValues(board);
}

bool DbListWnd::PasteInfoSheetOnPhoto(const std::u16string& photo, const std::u16string& workbook) {
  OrvLayer* layer = GetSurveyLayer();
  OrvDb* table = layer ? layer->GetKindDb(kPointKind) : nullptr;
  if (table == nullptr || GetCurrentRecord() <= 0) return false;
  return !shell_.PlaceBoardOnPhoto(*this, table, photo, workbook).empty();
}

int DbListWnd::MakeAutoBoardPhoto(OrvDb* table, int /*record*/, const std::u16string& photo, std::u16string& board) {
  board.clear();
  const int loaded = shell_.AutoBoardOnPhoto(*this, table, photo, &board);
  return loaded;
}

bool DbListWnd::IsAutoCameraBoardOn() const { return shell_.GetProfileInt(u"BoardPhotoDlg", u"Auto", 0) != 0; }

int DbListWnd::OnDoCamera(const std::vector<std::u16string>& /*args*/) {
  TakePhoto(-1, -1);
  return 1;
}

int DbListWnd::OnSetCameraFHD(const std::vector<std::u16string>& args) {
  RegisterState& state = *register_;
  state.photoTag.clear();
  bool take = false;
  for (const std::u16string& arg : args) {
    if (!arg.empty() && arg[0] == u'-') {
      if (plat::EqualIgnoreCase(arg, u"-do")) take = true;
    } else {
      state.photoTag = arg;
    }
  }
  host_.SetToolTip(kPhotoButton, GetPhotoButtonTip());
  if (take) TakePhoto(-1, -1);
  return 1;
}

int DbListWnd::OnAutoCameraBoard(const std::vector<std::u16string>& args) {
  int on = IsAutoCameraBoardOn() ? 0 : 1;
  for (const std::u16string& arg : args) {
    if (plat::EqualIgnoreCase(arg, u"on")) on = 1;
    if (plat::EqualIgnoreCase(arg, u"off")) on = 0;
  }
  shell_.WriteProfileInt(u"BoardPhotoDlg", u"Auto", on);
  return 1;
}
