#include "survey/delayed_save.h"

#include <filesystem>

#include "core/orv_error_codes.h"
#include "core/orv_split_save.h"
#include "foundation/qy_split_path.h"
#include "layers/orv_layer.h"
#include "platform/plat_fs.h"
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

void DelayedSaveQueues::Remove(const std::set<int>& edited, const std::set<int>& attachments) {
  for (int record : edited) edited_.erase(record);
  for (int record : attachments) attachments_.erase(record);
}

std::u16string ProjectSideLayerPath(const std::u16string& projectPath, const std::u16string& layerTitle) {
  const QySplitPath parts(projectPath);
  return parts.Drive() + parts.Folder() + parts.Name() + u"_" + MakeSafeFileName(layerTitle) + u".nav";
}

namespace {

// The project's password on the layer, and the protected form (flags bit 0)
// when there is one.
int TakeProjectPassword(OrvMgr* project, OrvLayer* layer) {
  const std::u16string password = project->GetPassword();
  layer->SetPassword(password.c_str(), project->GetPasswordOptions());
  return password.empty() ? 0 : 1;
}

// The failure message names the disk: the drive, or the folder of a path
// without drive letter.
std::u16string DriveOf(const std::u16string& projectPath) {
  const QySplitPath parts(projectPath);
  return parts.Drive().empty() ? parts.Folder() : parts.Drive();
}

// The files a save tries in order: the layer's own path, then (with a
// project file to put it beside) the file beside the project.
std::vector<std::u16string> SaveTargets(OrvMgr* project, OrvLayer* layer) {
  std::vector<std::u16string> targets;
  if (!layer->GetPathName().empty()) targets.push_back(layer->GetPathName());
  const std::u16string projectPath = project->GetPathName();
  if (!projectPath.empty()) targets.push_back(ProjectSideLayerPath(projectPath, layer->GetTitle()));
  return targets;
}

// The project refers to the layer's file: it is written again whenever the
// layer's path changed, with its progress shown (an Escape press asks before
// it cancels).
constexpr int kProjectSaveProgressFlags = 17;

bool SaveProjectIfLayerMoved(OrvMgr* project, OrvLayer* layer, const std::u16string& pathBefore,
                             QyProgress* progress) {
  if (layer->GetPathName() == pathBefore) return false;
  // The project's file refers to the layer's file without holding its data:
  // changes of the layer made after its image stay marked.
  const bool layerModified = layer->IsModified() != 0;
  int code = 0;
  if (progress) progress->Begin(kProjectSaveProgressFlags, 0, 0, 0, 0);
  const bool saved = project->SaveFile(project->GetPathName(), &code, progress) != 0;
  if (progress) progress->End();
  if (saved) project->ClearModified();
  if (layerModified) layer->SetModified(1);
  return saved;
}

// A layer file in the XML form, which OrvLayer writes by its own path.
bool IsXmlLayerFile(const std::u16string& path) { return plat::EqualIgnoreCase(QySplitPath(path).Ext(), u".navex"); }

}  // namespace

SurveyLayerWrite WriteSurveyLayer(OrvMgr* project, OrvLayer* layer, QyProgress* progress) {
  SurveyLayerWrite outcome;
  if (!project || !layer) return outcome;
  const int protectedForm = TakeProjectPassword(project, layer);
  outcome.drive = DriveOf(project->GetPathName());
  const std::u16string pathBefore = layer->GetPathName();
  for (const std::u16string& target : SaveTargets(project, layer)) {
    int code = 0;
    outcome.written = layer->SaveFileSafely(target, nullptr, protectedForm, &code, nullptr) != 0;
    if (outcome.written) break;
  }
  if (!outcome.written) return outcome;
  layer->ClearModified();
  outcome.projectSaved = SaveProjectIfLayerMoved(project, layer, pathBefore, progress);
  return outcome;
}

SurveyLayerImage MakeSurveyLayerImage(OrvMgr* project, OrvLayer* layer, QyProgress* progress) {
  SurveyLayerImage image;
  if (!project || !layer) return image;
  const int protectedForm = TakeProjectPassword(project, layer);
  image.drive = DriveOf(project->GetPathName());
  for (const std::u16string& target : SaveTargets(project, layer)) {
    int code = 0;
    if (IsXmlLayerFile(target)) return image;
    if (OrvCanSplitSave(*layer, target, &code)) {
      image.targets.push_back(target);
    } else if (code != kOrvErrorFileInUse) {
      return image;
    }
  }
  image.split = true;
  if (image.targets.empty()) return image;
  // The file there now tells how large the image will be.
  std::error_code ignored;
  const uintmax_t size = std::filesystem::file_size(plat::ToOsPath(image.targets.front()), ignored);
  int code = 0;
  OrvMakeFileImage(*layer, protectedForm, &image.bytes, &code, progress,
                   size == static_cast<uintmax_t>(-1) ? 0 : static_cast<size_t>(size));
  return image;
}

SurveyLayerWrite CompleteSurveyLayerWrite(OrvMgr* project, OrvLayer* layer, const std::u16string& target,
                                          QyProgress* progress) {
  SurveyLayerWrite outcome;
  outcome.written = true;
  outcome.drive = DriveOf(project->GetPathName());
  const std::u16string pathBefore = layer->GetPathName();
  OrvCompleteSplitSave(*layer, target);
  outcome.projectSaved = SaveProjectIfLayerMoved(project, layer, pathBefore, progress);
  return outcome;
}
