// The record pane's delayed save: the queues with their timers, the save
// itself and the pane's timer handler.
#include "foundation/qy_split_path.h"
#include "layers/orv_layer.h"
#include "project/orv_mgr.h"
#include "survey/db_list_host.h"
#include "survey/db_list_shell.h"
#include "survey/db_list_shell_progress.h"
#include "survey/register_state.h"

void DbListWnd::RegisterStateDeleter::operator()(RegisterState* state) const { delete state; }

void DbListWnd::InitRegisterState() {
  register_.reset(new RegisterState);
  register_->queues.SetDelayedUpdate(GetDelayedUpdate() != 0);
  register_->watchStartMs = register_->lastIntakeMs = host_.NowMs();
}

const std::set<int>& DbListWnd::GetEditedQueue() const { return register_->queues.Edited(); }
const std::set<int>& DbListWnd::GetAttachmentQueue() const { return register_->queues.Attachments(); }

void DbListWnd::QueueRecordSave(int record) {
  const bool start = register_->queues.QueueEdited(record);
  host_.KillTimer(delayed_save::kEditedTimer);
  if (start) host_.SetTimer(delayed_save::kEditedTimer, delayed_save::kDelayMs);
}

void DbListWnd::MarkRecordChanged(int record) {
  register_->queues.QueueAttachment(record);
  host_.KillTimer(delayed_save::kAttachmentTimer);
  host_.SetTimer(delayed_save::kAttachmentTimer, delayed_save::kDelayMs);
}

namespace {
// The status-bar text while a save runs, in dark blue.
constexpr char16_t kSavingText[] = u"更新データ保存中...";
constexpr uint32_t kSavingColour = 0x800000;
}  // namespace

void DbListWnd::ShowSaveFailure(const std::u16string& drive) {
  shell_.MessageBox(u"更新データの保存に失敗しました\r\n保存先ディスク(" + drive + u")などを確認してください",
                    pane_mb::kIconInformation);
}

void DbListWnd::SetSaveSliceMs(int sliceMs) { register_->image.SetSliceMs(sliceMs); }

void DbListWnd::SaveChangedData() {
  RegisterState& state = *register_;
  if (state.queues.Empty()) return;
  // An image on its way takes this change in: it starts over when anything
  // changed between its slices.
  if (state.image.Running()) return;
  OrvMgr* project = GetProject();
  OrvLayer* layer = GetSurveyLayer();
  // Without a project and survey layer nothing can be written; the records
  // stay queued for the next save.
  if (!project || !layer) return;
  DbListWaitCursor wait(host_);
  shell_.StatusProgress(0, kSavingText, kSavingColour);
  if (state.image.Start(project, layer))
    HandOverSaveImage();
  else
    host_.SetTimer(delayed_save::kImageSliceTimer, delayed_save::kImageSlicePeriodMs);
}

void DbListWnd::ContinueSaveImage() {
  RegisterState& state = *register_;
  host_.KillTimer(delayed_save::kImageSliceTimer);
  if (!state.image.Running()) return;
  bool done = false;
  {
    DbListWaitCursor wait(host_);
    done = state.image.Step();
  }
  if (done)
    HandOverSaveImage();
  else
    host_.SetTimer(delayed_save::kImageSliceTimer, delayed_save::kImageSlicePeriodMs);
}

void DbListWnd::HandOverSaveImage() {
  RegisterState& state = *register_;
  OrvMgr* project = GetProject();
  OrvLayer* layer = GetSurveyLayer();
  const bool same = !state.image.Lost() && project == state.image.Project() && layer == state.image.Layer();
  SurveyLayerImage image = state.image.Take();
  if (!same || !project || !layer) {
    // The layer went away while its image was made: its records stay queued.
    if (state.pendingWrites.empty()) shell_.StatusProgress(0, u"", 0);
    return;
  }
  if (!image.split) {
    // A layer that only saves whole is saved here, after the writes before it.
    WaitForBackgroundSaves(delayed_save::kCloseWaitMs);
    shell_.StatusProgress(0, kSavingText, kSavingColour);
    DbListShellProgress progress(shell_);
    const SurveyLayerWrite outcome = WriteSurveyLayer(project, layer, &progress);
    if (outcome.written) state.queues.Clear();
    if (state.pendingWrites.empty()) shell_.StatusProgress(0, u"", 0);
    if (!outcome.written) ShowSaveFailure(outcome.drive);
    return;
  }
  if (image.bytes.Empty()) {
    if (state.pendingWrites.empty()) shell_.StatusProgress(0, u"", 0);
    ShowSaveFailure(image.drive);
    return;
  }
  // The image holds every change so far; a change made while it is written
  // marks the layer modified again.
  layer->ClearModified();
  PendingLayerWrite pending{project->GetObjectId(), layer->GetObjectId(), image.targets,
                            state.queues.Edited(), state.queues.Attachments(), image.drive};
  uint64_t replaced = 0;
  const uint64_t ticket = state.writer.Write(std::move(image.targets), std::move(image.bytes), &replaced);
  if (const auto older = state.pendingWrites.find(replaced); older != state.pendingWrites.end()) {
    // The newer image took the waiting one's place and holds its records too.
    pending.edited.insert(older->second.edited.begin(), older->second.edited.end());
    pending.attachments.insert(older->second.attachments.begin(), older->second.attachments.end());
    state.pendingWrites.erase(older);
  }
  state.pendingWrites[ticket] = std::move(pending);
  host_.SetTimer(delayed_save::kWriteDoneTimer, delayed_save::kWriteDonePollMs);
}

bool DbListWnd::CollectBackgroundSaves() {
  RegisterState& state = *register_;
  host_.KillTimer(delayed_save::kWriteDoneTimer);
  std::vector<std::u16string> failures;
  for (const BackgroundFileWriter::Result& result : state.writer.TakeResults()) {
    const auto found = state.pendingWrites.find(result.ticket);
    if (found == state.pendingWrites.end()) continue;
    const PendingLayerWrite pending = std::move(found->second);
    state.pendingWrites.erase(found);
    OrvMgr* project = OrvFindMgrById(pending.projectId);
    OrvLayer* layer = OrvFindLayerById(pending.layerId);
    if (result.target == BackgroundFileWriter::kNoTarget) {
      if (layer) layer->SetModified(1);
      failures.push_back(pending.drive);
      continue;
    }
    if (project && layer) {
      DbListShellProgress progress(shell_);
      CompleteSurveyLayerWrite(project, layer, pending.targets[static_cast<size_t>(result.target)], &progress);
    }
    state.queues.Remove(pending.edited, pending.attachments);
  }
  const bool done = state.pendingWrites.empty();
  if (!done)
    host_.SetTimer(delayed_save::kWriteDoneTimer, delayed_save::kWriteDonePollMs);
  else if (!state.image.Running())
    shell_.StatusProgress(0, u"", 0);
  // The messages come last: their boxes run the event loop, which may come
  // back here.
  for (const std::u16string& drive : failures) ShowSaveFailure(drive);
  return done;
}

bool DbListWnd::WaitForBackgroundSaves(int timeoutMs) {
  RegisterState& state = *register_;
  if (state.image.Running()) {
    // An image still being made is finished here and handed over first.
    host_.KillTimer(delayed_save::kImageSliceTimer);
    {
      DbListWaitCursor wait(host_);
      state.image.Finish();
    }
    HandOverSaveImage();
  }
  if (state.pendingWrites.empty()) return true;
  bool idle = false;
  {
    DbListWaitCursor wait(host_);
    idle = state.writer.WaitIdle(timeoutMs);
  }
  CollectBackgroundSaves();
  // A write that is still running is not known to be on the disk.
  if (!idle && !state.pendingWrites.empty()) ShowSaveFailure(state.pendingWrites.begin()->second.drive);
  return idle;
}

bool DbListWnd::SaveChangedDataAndWait(int timeoutMs) {
  SaveChangedData();
  return WaitForBackgroundSaves(timeoutMs);
}

void DbListWnd::OnTimer(unsigned id) {
  switch (id) {
    case delayed_save::kEditedTimer:
    case delayed_save::kAttachmentTimer:
      host_.KillTimer(id);
      SaveChangedData();
      break;
    case delayed_save::kWriteDoneTimer:
      CollectBackgroundSaves();
      break;
    case delayed_save::kImageSliceTimer:
      ContinueSaveImage();
      break;
    case photo_intake::kCameraWatchTimer:
      OnCameraWatchTick();
      break;
    case photo_intake::kCameraQuietTimer:
      OnCameraQuietWaitEnd();
      break;
    case photo_intake::kClipboardWatchTimer:
      OnClipboardWatchTick();
      break;
    default:
      break;
  }
}
