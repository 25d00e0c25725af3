#include "app/project_delayed_save.h"

#include <filesystem>
#include <utility>

#include "app/project_session.h"
#include "app/project_sketch_files.h"
#include "core/orv_error_codes.h"
#include "core/orv_split_save.h"
#include "foundation/qy_trace.h"
#include "layers/orv_layer.h"
#include "platform/plat_fs.h"
#include "project/orv_mgr.h"
#include "shapes/zq_shape.h"
#include "survey/background_file_writer.h"

namespace {

bool AnySketchModified(const OrvMgr& project) {
  for (int i = 0; i < kSketchLayers; ++i)
    if (ZQShape* sketch = ZQGetProjectShape(project, i); sketch != nullptr && sketch->IsModified()) return true;
  return false;
}

// The size of the file there now: the image will be about as large.
size_t SizeNow(const std::u16string& path) {
  std::error_code ignored;
  const uintmax_t size = std::filesystem::file_size(plat::ToOsPath(path), ignored);
  return size == static_cast<uintmax_t>(-1) ? 0 : static_cast<size_t>(size);
}

// The layers the project file holds inside it, by id.
std::vector<int> LayersInside(OrvMgr& project) {
  std::vector<int> ids;
  for (int i = 0; i < project.GetLayerCount(); ++i)
    if (OrvLayer* layer = project.GetLayerAt(i); layer != nullptr && layer->GetPathName().empty())
      ids.push_back(layer->GetObjectId());
  return ids;
}

}  // namespace

ProjectDelayedSave::ProjectDelayedSave(ProjectSession& session)
    : session_(session), writer_(std::make_unique<BackgroundFileWriter>()), seenCounter_(OrvGetChangeCounter()) {}

ProjectDelayedSave::~ProjectDelayedSave() = default;

bool ProjectDelayedSave::Due() const {
  OrvMgr* project = session_.GetProject();
  // A project of a server is written by its own save, at the points the user chooses.
  if (project == nullptr || project->GetPathName().empty() || project->IsNetworkProject()) return false;
  return session_.IsProjectModifiedApartFromLayerFiles() || AnySketchModified(*project);
}

void ProjectDelayedSave::Poll(int64_t nowMs) {
  const uint64_t counter = OrvGetChangeCounter();
  const bool marked = session_.HasOwnModifiedMark();
  if (counter != seenCounter_ || (marked && !sessionMarkSeen_)) {
    if (firstChangeMs_ < 0) firstChangeMs_ = nowMs;
    lastChangeMs_ = nowMs;
    seenCounter_ = counter;
  }
  sessionMarkSeen_ = marked;
  Collect();
  if (firstChangeMs_ < 0) return;
  if (nowMs - lastChangeMs_ < kDelayMs && nowMs - firstChangeMs_ < kLongestWaitMs) return;
  firstChangeMs_ = -1;
  if (Due()) SaveNow();
  // What the save itself marked (the copies its sketch images are made
  // from) is no change of the user's.
  seenCounter_ = OrvGetChangeCounter();
  sessionMarkSeen_ = session_.HasOwnModifiedMark();
}

bool ProjectDelayedSave::SaveNow() {
  OrvMgr* project = session_.GetProject();
  if (project == nullptr || project->GetPathName().empty() || project->IsNetworkProject()) return true;
  const std::u16string path = project->GetPathName();
  bool made = true;
  // The sketches go beside a project that has no password, as at exit.
  const bool sketchFiles = project->GetPassword().empty();
  const bool sketchesChanged = AnySketchModified(*project);
  if (sketchFiles && !SaveSketches(*project, path)) made = false;
  // The project file holds the sketches too (a protected project only there).
  if (sketchesChanged || session_.IsProjectModifiedApartFromLayerFiles())
    if (!SaveProjectFile(*project, path)) made = false;
  return made;
}

bool ProjectDelayedSave::SaveSketches(OrvMgr& project, const std::u16string& projectPath) {
  bool made = true;
  const bool asKmz = SketchSideFilesAsKmz();
  for (const SketchSideFile& due : SketchSideFilesDue(project, projectPath)) {
    const std::u16string& path = due.path;
    OrvFileImage image;
    if (!MakeSketchKmlImage(*due.sketch, &image)) {
      failure_ = path;
      made = false;
      continue;
    }
    // The project file still holds this change: the sketch stays marked
    // for it until the project's image is made.
    if (asKmz) {
      // The archive is made here; it is seldom asked for.
      WaitForWrites(delayed_save::kCloseWaitMs);
      if (!WriteSketchKml(image, path, true)) {
        failure_ = path;
        made = false;
      }
      continue;
    }
    HandOver(std::move(image), {project.GetObjectId(), due.sketch->GetObjectId(), path, {}});
  }
  return made;
}

bool ProjectDelayedSave::SaveProjectFile(OrvMgr& project, const std::u16string& path) {
  OrvFileImage image;
  int code = 0;
  const int made = project.MakeSaveImage(path, &image, &code, SizeNow(path));
  if (made < 0) {
    // A form that is written whole (XML, zipped): after the writes before it.
    WaitForWrites(delayed_save::kCloseWaitMs);
    code = 0;
    if (session_.SaveProject(nullptr, 1, ProjectSession::kSkipSurveyLayers) != 1) {
      failure_ = session_.LastSaveError();
      return false;
    }
    return true;
  }
  if (made == 0) {
    QyTrace(u"project: delayed save of %s not made (%d %s)", path.c_str(), code, OrvErrorText(code).c_str());
    failure_ = path;
    return false;
  }
  // The image holds every change so far; one made while it is written
  // marks the project again. The sketches' changes are in it too.
  project.ClearModifiedApartFromLayerFiles();
  session_.SetProjectModified(false);
  for (int i = 0; i < kSketchLayers; ++i)
    if (ZQShape* sketch = ZQGetProjectShape(project, i)) sketch->ClearModified();
  HandOver(std::move(image), {project.GetObjectId(), 0, path, LayersInside(project)});
  return true;
}

void ProjectDelayedSave::HandOver(OrvFileImage image, Pending pending) {
  // A newer image of the file takes the place of one still waiting.
  uint64_t replaced = 0;
  const uint64_t ticket = writer_->Write({pending.path}, std::move(image), &replaced);
  pending_.erase(replaced);
  pending_[ticket] = std::move(pending);
  ++handedOver_;
}

int ProjectDelayedSave::Collect() {
  bool again = false;
  int failed = 0;
  for (const BackgroundFileWriter::Result& result : writer_->TakeResults()) {
    const auto found = pending_.find(result.ticket);
    if (found == pending_.end()) continue;
    const Pending pending = std::move(found->second);
    pending_.erase(found);
    OrvMgr* project = session_.GetProject();
    const bool same = project != nullptr && project->GetObjectId() == pending.projectId;
    if (result.target == BackgroundFileWriter::kNoTarget) {
      QyTrace(u"project: delayed save of %s failed (%d %s)", pending.path.c_str(), result.code,
              OrvErrorText(result.code).c_str());
      failure_ = pending.path;
      ++failed;
      // The change waits for the next save.
      if (!same) continue;
      if (pending.sketchId == 0)
        project->SetModified(1);
      else if (OrvBase* sketch = project->GetZQShape(static_cast<uint32_t>(pending.sketchId), 0))
        sketch->SetModified(1);
      continue;
    }
    if (!same) continue;
    if (pending.sketchId != 0) {
      RemoveStaleSketchKmz(pending.path);
      continue;
    }
    OrvCompleteSplitSave(*project, pending.path);
    // A layer the image held inside that has moved to a file of its own
    // since (the survey layer's first save wrote the project then): the
    // project is written again at once, referring to that file.
    for (int id : pending.layersInside)
      if (OrvLayer* layer = OrvFindLayerById(id); layer != nullptr && !layer->GetPathName().empty()) again = true;
  }
  if (again) {
    if (OrvMgr* project = session_.GetProject()) {
      project->SetModified(1);
      SaveProjectFile(*project, project->GetPathName());
    }
  }
  return failed;
}

bool ProjectDelayedSave::WaitForWrites(int timeoutMs) {
  bool idle = writer_->WaitIdle(timeoutMs);
  int failed = Collect();
  // A write started by Collect itself is waited for too.
  while (idle && writer_->Busy()) {
    idle = writer_->WaitIdle(timeoutMs);
    failed += Collect();
  }
  return idle && pending_.empty() && failed == 0;
}

bool ProjectDelayedSave::Busy() const { return writer_->Busy(); }

std::u16string ProjectDelayedSave::TakeFailure() { return std::exchange(failure_, {}); }

void ProjectDelayedSave::Forget() {
  WaitForWrites(delayed_save::kCloseWaitMs);
  pending_.clear();
  firstChangeMs_ = -1;
  seenCounter_ = OrvGetChangeCounter();
  sessionMarkSeen_ = session_.HasOwnModifiedMark();
}
