// The record pane's delayed save: the queues with their timers, the save
// itself and the pane's timer handler.
#include "foundation/qy_split_path.h"
#include "survey/db_list_host.h"
#include "survey/db_list_shell.h"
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

void DbListWnd::SaveChangedData() {
  if (register_->queues.Empty()) return;
  OrvMgr* project = GetProject();
  OrvLayer* layer = GetSurveyLayer();
  // Without a project and survey layer nothing can be written; the records
  // stay queued for the next save.
  if (!project || !layer) return;
  const SurveyLayerWrite outcome = WriteSurveyLayer(project, layer, nullptr);
  if (outcome.written) {
    register_->queues.Clear();
  } else {
    shell_.MessageBox(u"更新データの保存に失敗しました\r\n保存先ディスク(" + outcome.drive + u")などを確認してください",
                      pane_mb::kIconInformation);
  }
}

void DbListWnd::OnTimer(unsigned id) {
  switch (id) {
    case delayed_save::kEditedTimer:
    case delayed_save::kAttachmentTimer:
      host_.KillTimer(id);
      SaveChangedData();
      break;
    case photo_intake::kCameraWatchTimer:
      OnCameraWatchTick();
      break;
    case photo_intake::kClipboardWatchTimer:
      OnClipboardWatchTick();
      break;
    default:
      break;
  }
}
