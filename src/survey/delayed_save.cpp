#include "survey/delayed_save.h"

#include "foundation/qy_split_path.h"
#include "layers/orv_layer.h"
#include "project/orv_mgr.h"
#include "survey/record_folders.h"

bool DelayedSaveQueues::QueueEdited(int record) {
  edited_.insert(record);
  return !delayedUpdate_;
}

void DelayedSaveQueues::QueueAttachment(int record) { attachments_.insert(record); }

void DelayedSaveQueues::Clear() {
  edited_.clear();
  attachments_.clear();
}

std::u16string ProjectSideLayerPath(const std::u16string& projectPath, const std::u16string& layerTitle) {
  const QySplitPath parts(projectPath);
  return parts.Drive() + parts.Folder() + parts.Name() + u"_" + MakeSafeFileName(layerTitle) + u".nav";
}

SurveyLayerWrite WriteSurveyLayer(OrvMgr* project, OrvLayer* layer, QyProgress* progress) {
  SurveyLayerWrite outcome;
  if (!project || !layer) return outcome;
  const std::u16string password = project->GetPassword();
  const int protectedForm = password.empty() ? 0 : 1;
  layer->SetPassword(password.c_str(), project->GetPasswordOptions());

  const std::u16string projectPath = project->GetPathName();
  // The failure message names the disk: the drive, or the folder of a path
  // without drive letter.
  const QySplitPath projectParts(projectPath);
  outcome.drive = projectParts.Drive().empty() ? projectParts.Folder() : projectParts.Drive();
  const std::u16string pathBefore = layer->GetPathName();
  int code = 0;
  if (!pathBefore.empty())
    outcome.written = layer->SaveFileSafely(pathBefore, nullptr, protectedForm, &code, progress) != 0;
  // Without a path of its own the layer lives inside the project; a project
  // without a file gives no folder to put the layer file in.
  if (!outcome.written && !projectPath.empty()) {
    code = 0;
    outcome.written =
        layer->SaveFileSafely(ProjectSideLayerPath(projectPath, layer->GetTitle()), nullptr, protectedForm, &code,
                              progress) != 0;
  }
  if (!outcome.written) return outcome;
  layer->ClearModified();
  if (layer->GetPathName() != pathBefore) {
    code = 0;
    outcome.projectSaved = project->SaveFile(projectPath, &code, progress) != 0;
    if (outcome.projectSaved) project->ClearModified();
  }
  return outcome;
}
