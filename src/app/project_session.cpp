/*
 * Opens, checks, saves and reopens the main dialog's project together with its slave project.
 * OpenProject prepares the new project in a local pointer and replaces the old one only after
 * every check has passed, so a failure leaves project_ and slave_ as they were. SaveProject goes
 * through sketch files, survey layers and project file in that order, because saving a layer apart
 * can mark the project as changed. ReopenProject joins the two, using the path of the project that
 * is open.
 */
#include "app/project_session.h"

#include "app/app_file_path.h"
#include "app/app_images.h"
#include "app/app_message_box.h"
#include "app/project_save_leftovers.h"
#include "app/project_sketch_files.h"
#include "app/velunor_app.h"
#include "app/velunor_dlg_progress.h"
#include "attrdb/orv_db.h"
#include "core/orv_error_codes.h"
#include "foundation/qy_file.h"
#include "foundation/qy_split_path.h"
#include "foundation/qy_trace.h"
#include "layers/orv_layer.h"
#include "layers/orv_layer_records.h"
#include "platform/plat_wformat.h"
#include "project/folder_tree.h"
#include "project/orv_mgr.h"
#include "render/symbology/render_params.h"
#include "render/symbology/symbol_record_copy.h"

namespace {

constexpr int kAllLevels = 9999;
constexpr int kPasswordTries = 3;
// The open's progress is the global one: a project fetched from a server
// may take long, and the cancel button stops it.
constexpr int kOpenFlags = VelunorDlgProgress::kConfirmCancel | VelunorDlgProgress::kGlobal | 1;
// Said when a server project's copy came from the cache unasked.
constexpr char16_t kCachedCopyNotice[] =
    u"サーバーに問い合わせずに、以前サーバーから取得して保存してあった写し（キャッシュ）を開きました。"
    u"\r\nサーバー上の最新の内容とは異なることがあります。";
constexpr int kLockMode = 1;
constexpr size_t kLayerTitleLimit = 4094;

// The table folder of a project gets the flag word 1 before the project is
// opened and before it is deleted.
void MarkTables(OrvMgr* project) {
  // A null project or one without a table folder is passed over, so CloseProjects can call this
  // without testing its pointers.
  if (project != nullptr)
    if (OrvFolder<OrvDb>* folder = project->GetDbFolder()) folder->SetFlagWord(1, kAllLevels);
}

// Deleting through the plain unique_ptr would skip the marking of the tables. Code that drops a
// project it has tried to open therefore releases the pointer into this functor.
struct ProjectDeleter {
  void operator()(OrvMgr* project) const {
    MarkTables(project);
    delete project;
  }
};

// A layer title made fit for a file name.
std::u16string FileSafeTitle(const std::u16string& title) {
  std::u16string out;
  for (char16_t c : title) {
    // Control characters, dots and path separators are dropped, not replaced: "A.1/2" becomes
    // "A12". The limit below counts the characters kept.
    if (c < 0x20 || c == 0x7F || c == u'.' || c == u'\\' || c == u'/') continue;
    if (out.size() >= kLayerTitleLimit) break;
    out.push_back(c);
  }
  return out;
}

bool StartsWithAt(const std::u16string& title) { return !title.empty() && title[0] == u'@'; }

// Brings a network layer into the survey layer's kind of coordinates
// (degrees or plane); 1 when it was converted.
int MatchSurveyCoordinates(OrvLayer* network, OrvLayer* survey) {
  // A missing layer, or two layers already of the same kind, gives 0, which tells the callers that
  // there is nothing to write back or mark. Otherwise the survey layer's block is the reference
  // for the conversion in either direction.
  if (network == nullptr || survey == nullptr || network->IsDegrees() == survey->IsDegrees()) return 0;
  return survey->IsDegrees() ? network->ConvertToDegrees(survey->GetBlock())
                             : network->ConvertDegreesToPlane(survey->GetBlock());
}

}  // namespace

int ProjectSessionHost::CountRecordFields(OrvLayer* layer) {
  // The record pane lists the fields of the survey points' table.
  if (layer == nullptr) return 0;
  OrvDb* table = layer->GetKindDb(kOrvKindPoint);
  return table != nullptr ? table->GetFieldCount() : 0;
}

ProjectSession::ProjectSession(ProjectSessionHost& host) : host_(host) {}

ProjectSession::~ProjectSession() { CloseProjects(); }

// The slave goes first, and each project is marked just before it is deleted. The panes are not
// detached here; OpenProject calls DetachProjects before it comes to this.
void ProjectSession::CloseProjects() {
  MarkTables(slave_.get());
  slave_.reset();
  MarkTables(project_.get());
  project_.reset();
}

bool ProjectSession::IsProjectModified() const {
  return modified_ || (project_ && project_->IsModified() != 0);
}

bool ProjectSession::IsProjectModifiedApartFromLayerFiles() const {
  return modified_ || (project_ && project_->IsModifiedApartFromLayerFiles() != 0);
}

// Only the name changes: D:\work\site.abc gives D:\work\site_slave.abc.
std::u16string ProjectSession::SlaveProjectPath(const std::u16string& projectPath) {
  const QySplitPath parts(projectPath);
  return parts.Drive() + parts.Folder() + parts.Name() + u"_slave" + parts.Ext();
}

// The project's name plays no part, so projects in the same folder share one road network file.
std::u16string ProjectSession::RoadNetworkPath(const std::u16string& projectPath) {
  const QySplitPath parts(projectPath);
  return parts.Drive() + parts.Folder() + u"@RNet.nav";
}

// For D:\work\site.abc and the title "A.1" the result is D:\work\site_A1.nav.
std::u16string ProjectSession::SeparateLayerPath(const std::u16string& projectPath, const std::u16string& layerTitle) {
  const QySplitPath parts(projectPath);
  return parts.Drive() + parts.Folder() + parts.Name() + u"_" + FileSafeTitle(layerTitle) + u".nav";
}

// Tries once without a password and asks for one only when the code calls for it, so OpenFile may
// run up to four times on the same object. A project is returned only when it is both opened and
// locked.
std::unique_ptr<OrvMgr> ProjectSession::OpenProjectFile(const std::u16string& path, std::u16string& error) {
  std::unique_ptr<OrvMgr> project(new OrvMgr(1));
  MarkTables(project.get());
  int code = 0;
  int opened = 0;
  {
    // The inner block destroys this progress before a password is asked.
    VelunorDlgProgress progress;
    progress.Begin(kOpenFlags);
    opened = project->OpenFile(path, &code, &progress);
  }
  if (!opened && code == kOrvErrorPassword) {
    host_.EndSplash();
    // Only a refused password leads to another question. Any other failure ends the loop and gets
    // the general message further down.
    for (int attempt = 0; attempt < kPasswordTries && !opened && code == kOrvErrorPassword; ++attempt) {
      std::u16string password;
      if (!host_.AskPassword(path, password)) {
        error.clear();
        ProjectDeleter()(project.release());
        return nullptr;
      }
      project->SetPassword(password.c_str(), 0);
      VelunorDlgProgress progress;
      progress.Begin(kOpenFlags);
      // Cleared so that the code of the previous try cannot be taken for the result of this one.
      code = 0;
      opened = project->OpenFile(path, &code, &progress);
    }
    if (!opened && code == kOrvErrorPassword) {
      // Three wrong passwords: the user gave up.
      error.clear();
      ProjectDeleter()(project.release());
      return nullptr;
    }
  }
  if (!opened) {
    error = plat::Format(u"プロジェクトファイル(%s)を開くことができませんでした。", path.c_str());
    // A project kept on a server says why the server's copy did not come.
    if (const std::u16string& cause = project->GetNetworkFailure(); !cause.empty()) {
      error += u"\r\n" + cause;
      QyTrace(u"project: %s not opened: %s", path.c_str(), cause.c_str());
    }
  } else if (!project->LockFile(kLockMode)) {
    error = plat::Format(u"プロジェクトファイル(%s)をロックできません。\r\n 他で使用されている可能性があります。",
                         path.c_str());
    // A project that opened but could not be locked is dropped like one that did not open.
    opened = 0;
  }
  if (!opened) {
    host_.EndSplash();
    ProjectDeleter()(project.release());
    return nullptr;
  }
  return project;
}

// Layers without fields are collected before the answer is given, so that one message names them
// all. The stored layer index is applied only when all of them have passed.
bool ProjectSession::CheckSurveyLayers(OrvMgr* project, const std::u16string& path, std::u16string& error) {
  CVelunorApp& app = GetVelunorApp();
  OrvLayer* survey = app.GetSurveyLayer(project);
  if (survey == nullptr) {
    error = plat::Format(u"プロジェクト(%s)にSurveyレイヤーがありませんでした", path.c_str());
    return false;
  }
  std::vector<int> ids;
  app.CollectSurveyLayers(project, ids);
  std::vector<OrvLayer*> layers;
  for (int id : ids)
    if (OrvLayer* layer = OrvFindLayerById(id)) layers.push_back(layer);
  // If the ids lead to no layer, the survey layer found above is checked instead, so the field
  // test never passes merely because the list was empty.
  if (layers.empty()) layers.push_back(survey);
  std::u16string lines;
  for (OrvLayer* layer : layers)
    if (host_.CountRecordFields(layer) <= 0) lines += layer->GetTitle() + u": 有効な属性フィールドがありません\r\n";
  if (!lines.empty()) {
    error = plat::Format(u"プロジェクト(%s)\r\n%s", path.c_str(), lines.c_str());
    return false;
  }
  app.SetSurveyLayerIndex(project, project->GetParamInt(u"@SurveyLayerIndex", 0));
  // Asked again because the index just set may choose a different layer from the one found at the
  // start.
  if (OrvLayer* current = app.GetSurveyLayer(project))
    project->SetCurrentLayer(static_cast<uint32_t>(current->GetObjectId()), 0);
  return true;
}

// The network is optional. A missing file is ignored and an unreadable one only traced; neither
// stops the project from opening.
void ProjectSession::LoadRoadNetwork(OrvMgr* project, const std::u16string& path) {
  const std::u16string networkPath = RoadNetworkPath(path);
  if (!QyFileExists(networkPath)) return;
  auto network = std::make_unique<OrvLayer>();
  int code = 0;
  if (!network->OpenFile(networkPath, &code, nullptr)) {
    QyTrace(u"project: road network %s not read (%d %s)", networkPath.c_str(), code, OrvErrorText(code).c_str());
    return;
  }
  network->SetTitle(kNetworkTitle);
  // Layers already bearing the title go first, so that the file's network replaces them. The break
  // is needed because FindLayer would return a layer that could not be removed again and again.
  while (OrvLayer* old = project->FindLayer(kNetworkTitle)) {
    if (!project->RemoveLayer(static_cast<uint32_t>(old->GetObjectId()), 0, 1)) break;
  }
  // The unique_ptr gives the layer up here, as the project holds it from now on; `added` is kept
  // for the conversion below.
  OrvLayer* added = network.release();
  project->AddLayer(added);
  // A converted network is written back to its file, so that the next open finds it in the survey
  // layer's kind and need not convert it again.
  if (MatchSurveyCoordinates(added, GetVelunorApp().GetSurveyLayer(project))) {
    code = 0;
    if (!added->SaveFileSafely(networkPath, nullptr, 0, &code, nullptr))
      QyTrace(u"project: converted road network %s not written (%d %s)", networkPath.c_str(), code,
              OrvErrorText(code).c_str());
  }
}

bool ProjectSession::PrepareSurveyParams(OrvMgr* project, const std::u16string& path, std::u16string& error) {
  RenderParams* params = project->FindRenderParams(u"Survey");
  if (params == nullptr) {
    error = plat::Format(u"プロジェクト(%s)描画パラメーターにSurveyレイヤー対応のものがありませんでした", path.c_str());
    return false;
  }
  // The survey points of class codes 0, 1 and 2 show the three state images.
  const char16_t* images[] = {u"red.png", u"green.png", u"blue.png"};
  // The class code is also the index into the image names, so code 1 gets green.png. A missing
  // pattern or image is skipped and does not make the project unusable.
  for (int code = 0; code < 3; ++code) {
    PntPat* pattern = params->FindPntPat(code, 1, nullptr);
    if (pattern == nullptr) continue;
    if (PackedDib* dib = LoadAppDib(images[code], 0)) AttachPatternData(pattern, reinterpret_cast<uint8_t*>(dib));
  }
  // A network stored inside the project follows the survey layer's kind of
  // coordinates too.
  if (OrvLayer* network = project->FindLayerInFolders(kNetworkTitle); network != nullptr)
    if (MatchSurveyCoordinates(network, GetVelunorApp().GetSurveyLayer(project))) {
      // The conversion changed data that the project itself holds, so both marks are set to have
      // the next save write it.
      network->SetModified(1);
      project->SetModified(1);
    }
  return true;
}

int ProjectSession::OpenProject(const std::u16string& path, std::u16string& error) {
  error.clear();
  std::u16string resolved;
  ResolveAppFilePath(path, resolved);
  std::unique_ptr<OrvMgr> project = OpenProjectFile(resolved, error);
  if (!project) return 0;
  // A save that was cut short (the program killed while it wrote) left its
  // temporary files beside the project.
  for (const std::u16string& leftover : RemoveSaveLeftovers(*project, resolved))
    QyTrace(u"project: %s removed, left by an unfinished save", leftover.c_str());
  bool usable = CheckSurveyLayers(project.get(), resolved, error);
  // The steps inside match other layers to the survey layer, so they wait until that layer is
  // known to exist and to have fields.
  if (usable) {
    // The sketch files beside the project are the authority over the
    // sketches stored inside it.
    LoadSketchSideFiles(*project, resolved);
    LoadRoadNetwork(project.get(), resolved);
    usable = PrepareSurveyParams(project.get(), resolved, error);
  }
  if (!usable) {
    host_.EndSplash();
    ProjectDeleter()(project.release());
    return 0;
  }
  // From here the new project replaces the old one. The panes must let go before CloseProjects
  // deletes what they show, and they are attached only after the slave has been tried, so that
  // they receive both projects in one call.
  host_.BeginAttach();
  host_.DetachProjects();
  CloseProjects();
  project_ = std::move(project);
  // The mark belonged to the project just closed and would make the new one look changed.
  modified_ = false;
  project_->RefreshObjects(1);
  // Needs project_ to be set already, since the slave may have to be opened with its password. The
  // answer is not used, because a project can do without a slave.
  OpenSlaveProject(resolved);
  host_.AttachProject(project_.get(), slave_.get());
  host_.SetProjectTitle(project_->GetTitle());
  QyTrace(u"project: %s opened", resolved.c_str());
  std::u16string warning = UnloadedMembersWarning(project_->GetUnloadedMembers(), OrvBrokenLinkMode);
  if (project_->IsFromNetworkCache()) {
    QyTrace(u"project: %s opened from the cached copy", resolved.c_str());
    warning = kCachedCopyNotice + (warning.empty() ? u"" : u"\r\n\r\n" + warning);
  }
  const std::u16string damaged = DamagedMembersWarning(project_->GetDamagedMembers());
  if (!warning.empty() && !damaged.empty()) warning += u"\r\n\r\n";
  warning += damaged;
  if (!warning.empty()) {
    QyTrace(u"project: %d members did not load, %d were damaged",
            static_cast<int>(project_->GetUnloadedMembers().size()),
            static_cast<int>(project_->GetDamagedMembers().size()));
    VelunorMessageBox(warning, mb::kOk | mb::kIconExclamation);
  }
  return 1;
}

namespace {

// The first ten names, a line each, and how many more there are.
std::u16string ListedMembers(const std::vector<std::u16string>& names) {
  // With 12 names, ten are listed and the last line says that 2 more follow.
  constexpr size_t kListed = 10;
  std::u16string text;
  for (size_t i = 0; i < names.size() && i < kListed; ++i) text += u"  " + names[i] + u"\r\n";
  if (names.size() > kListed) text += plat::Format(u"  ほか %d 件\r\n", static_cast<int>(names.size() - kListed));
  return text;
}

}  // namespace

std::u16string ProjectSession::UnloadedMembersWarning(const std::vector<std::u16string>& paths, int brokenLinkMode) {
  if (paths.empty()) return {};
  std::u16string text = u"プロジェクトの次のファイルを読み込めませんでした。\r\n" + ListedMembers(paths);
  text += brokenLinkMode > 0 ? u"これらは内容のない読み取り専用の項目として開かれています。"
                             : u"これらはプロジェクトから外れています。このまま保存すると、プロジェクトに戻りません。";
  return text;
}

std::u16string ProjectSession::DamagedMembersWarning(const std::vector<std::u16string>& members) {
  if (members.empty()) return {};
  std::u16string text = u"プロジェクトファイルの次の項目は壊れているため読み込めませんでした。\r\n" + ListedMembers(members);
  text += u"これらはプロジェクトから外れています。このまま保存すると、プロジェクトに戻りません。";
  return text;
}

int ProjectSession::OpenSlaveProject(const std::u16string& projectPath) {
  const std::u16string path = SlaveProjectPath(projectPath);
  if (!QyFileExists(path)) return 0;
  std::unique_ptr<OrvMgr> slave(new OrvMgr(1));
  MarkTables(slave.get());
  int opened = 0;
  {
    VelunorDlgProgress progress;
    progress.Begin(kOpenFlags);
    int code = 0;
    opened = slave->OpenFile(path, &code, &progress);
    // The user is not asked about the slave: a single second try is made with the main project's
    // password, and if that fails the slave is left out.
    if (!opened && code == kOrvErrorPassword && project_) {
      slave->SetPassword(project_->GetPassword().c_str(), 0);
      code = 0;
      opened = slave->OpenFile(path, &code, &progress);
    }
  }
  QyTrace(u"スレーブプロジェクト(%s)読み込み%s", path.c_str(), opened ? u"OK" : u"NG");
  if (!opened) {
    ProjectDeleter()(slave.release());
    return 0;
  }
  slave->RefreshObjects(1);
  // OpenProject has already emptied slave_ through CloseProjects, so this serves calls made on
  // their own. The assignment below deletes the old slave, which is why the panes are detached and
  // its tables marked first.
  if (slave_) {
    host_.DetachProjects();
    MarkTables(slave_.get());
  }
  slave_ = std::move(slave);
  return 1;
}

// Only changed layers with @SurveyLayer above 0 are written. Each goes to its own file first, and
// to a file named after the target when it has no path or that write fails.
void ProjectSession::SaveSurveyLayersApart(const std::u16string& target, bool hasPassword) {
  const std::u16string password = project_->GetPassword();
  const int options = project_->GetPasswordOptions();
  for (int i = 0; i < project_->GetLayerCount(); ++i) {
    OrvLayer* layer = project_->GetLayerAt(i);
    if (layer == nullptr || !layer->IsModified() || layer->GetParamInt(u"@SurveyLayer", 0) <= 0) continue;
    // A title beginning with "@" keeps a layer out, unless its @DSurveyLayer is above 0.
    if (layer->GetParamInt(u"@DSurveyLayer", 0) <= 0 && StartsWithAt(layer->GetTitle())) continue;
    layer->SetPassword(password.c_str(), options);
    const int protectedForm = hasPassword ? 1 : 0;
    const std::u16string own = layer->GetPathName();
    int code = 0;
    if (!own.empty() && layer->SaveFileSafely(own, nullptr, protectedForm, &code, nullptr)) continue;
    const std::u16string apart = SeparateLayerPath(target, layer->GetTitle());
    code = 0;
    if (layer->SaveFileSafely(apart, nullptr, protectedForm, &code, nullptr)) {
      // The new file becomes the layer's own, so the next save tries it first.
      layer->SetPathName(apart.c_str());
    } else {
      QyTrace(u"project: survey layer %s not saved (%d %s)", apart.c_str(), code, OrvErrorText(code).c_str());
    }
    layer->SetModified(1);
    // Reached only when the layer was not written to its own file. SaveProject tests
    // IsProjectModified after this call, so the mark makes it write the project file too, unless
    // its flags leave that out.
    project_->SetModified(1);
  }
}

// A part that fails does not stop the ones after it: when a sketch file cannot be written the
// project file is still tried, and the answer is 0 all the same.
int ProjectSession::SaveProject(const std::u16string* path, int force, int flags) {
  saveError_.clear();
  if (!project_) return 0;
  const std::u16string target = path != nullptr ? *path : project_->GetPathName();
  const bool hasPassword = !project_->GetPassword().empty();
  int result = 1;
  // The sketch layers go beside the project as KML, unless it is protected.
  if (!(flags & kSkipSketches) && !hasPassword && !WriteSketchSideFiles(*project_, target)) result = 0;
  host_.StoreGroupStates();
  if (!(flags & kSkipSurveyLayers)) SaveSurveyLayersApart(target, hasPassword);
  if (!(flags & kSkipProjectFile) && (IsProjectModified() || force)) {
    VelunorDlgProgress progress;
    progress.Begin(kOpenFlags);
    // A network layer that has its own file lives there, not in the project.
    for (int i = project_->GetLayerCount() - 1; i >= 0; --i) {
      // The loop counts down, so that removing a layer does not shift the ones still to be looked
      // at.
      OrvLayer* layer = project_->GetLayerAt(i);
      if (layer != nullptr && layer->GetTitle() == kNetworkTitle && !layer->GetPathName().empty())
        project_->RemoveLayer(static_cast<uint32_t>(layer->GetObjectId()), 0, 1);
    }
    int code = 0;
    // Only an answer of exactly 1 counts as written. Otherwise the session's own mark stays as it
    // was, so a change it stands for is still seen by a later save.
    if (project_->SaveFile(target, &code, &progress) == 1) {
      modified_ = false;
    } else {
      result = 0;
      saveError_ = plat::Format(u"%s (%d)", target.c_str(), code);
      QyTrace(u"project: %s not saved (%d %s)", target.c_str(), code, OrvErrorText(code).c_str());
    }
  }
  return result;
}

int ProjectSession::ReopenProject(int type) {
  if (!project_) return 0;
  if (type == kReopenSaveAll || type == kReopenSaveSurveyLayers) {
    // For the survey layers alone the flags are 1 | 4 = 5, which leaves out the sketches and the
    // project file.
    const int flags = type == kReopenSaveAll ? 0 : (kSkipSketches | kSkipProjectFile);
    if (!SaveProject(nullptr, 0, flags)) {
      const std::u16string text = plat::Format(
          u"プロジェクトを保存できませんでした\r\n%s\r\n\r\n保存せずに開き直しますか？", saveError_.c_str());
      if (VelunorMessageBox(text, mb::kYesNo | mb::kDefButton2 | mb::kIconExclamation) != mb::kIdYes) return 0;
    }
  }
  // OpenProject opens and locks the same file through a second object while this one still exists,
  // so the lock has to be given up first.
  project_->UnlockFile();
  const std::u16string path = project_->GetPathName();
  std::u16string error;
  const int opened = OpenProject(path, error);
  // After a failed open project_ is still the old project, which takes its lock back.
  if (!opened) project_->LockFile(kLockMode);
  return opened;
}
