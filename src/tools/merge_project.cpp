#include "tools/merge_project.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>

#include "attrdb/orv_db.h"
#include "attrdb/orv_field_types.h"
#include "core/orv_error_codes.h"
#include "crs/coord_info.h"
#include "exchange/layer_extent.h"
#include "foundation/qy_folder.h"
#include "foundation/qy_folder_tree.h"
#include "foundation/qy_path.h"
#include "foundation/qy_profile_values.h"
#include "foundation/qy_split_path.h"
#include "layers/orv_layer.h"
#include "platform/plat_fs.h"
#include "platform/plat_wformat.h"
#include "project/folder_tree.h"
#include "project/orv_mgr.h"
#include "render/symbology/render_params.h"
#include "shapes/zq_shape.h"
#include "survey/record_folders.h"
#include "tools/initial_area.h"
#include "tools/project_def.h"
#include "tools/project_def_host.h"
#include "tools/project_def_template.h"

namespace {

constexpr int kMaxListedProjects = 1000;
constexpr int kAllLevels = 9999;
constexpr int kPasswordTries = 3;
constexpr uint32_t kAppendEverything = 0x30007FFF;
constexpr int kUidNumberField = 0;
constexpr int kUidBranchField = 1;
constexpr const char16_t* kUidDirField = u"UIDDir";

bool IsSurveyLayer(const OrvLayer& layer) { return layer.GetParamInt(u"@SurveyLayer", 0) > 0; }

int EpsgOf(const OrvLayer& layer) {
  int epsg = 0, ellipsoid = 0;
  CoordBlockEpsgCode(layer.GetBlock(), &epsg, &ellipsoid);
  return epsg;
}

void DestroyProject(OrvMgr* project) {
  if (!project) return;
  if (OrvFolder<OrvDb>* folder = project->GetDbFolder()) folder->SetFlagWord(1, kAllLevels);
  delete project;
}

std::vector<int32_t> ValidPoints(const OrvLayer& layer) {
  std::vector<int> numbers;
  layer.ListObjects(kOrvKindPoint, numbers);
  return {numbers.begin(), numbers.end()};
}

}  // namespace

std::u16string SurveyRecordFolder(const std::u16string& projectPath, const std::u16string& projectTitle,
                                  const std::u16string& layerTitle, const std::u16string& uidText) {
  // The UID names one folder inside the layer's folder, as the record pane
  // keeps it; a UID that is no folder name has no folder.
  const std::u16string uid = MakeSafeUidFolderName(uidText);
  if (uid.empty()) return {};
  return QySplitPath(projectPath).GetFolder() + MakeFolderNameSafe(projectTitle) + u"/" +
         MakeFolderNameSafe(layerTitle) + u"/" + uid + u"/";
}

CPrjMrgDlg::CPrjMrgDlg() {
  for (int n = 1; n <= kMaxListedProjects; ++n) {
    const std::u16string path = QyGetProfileString(kSection, plat::Format(u"File%02d", n).c_str(), u"");
    if (path.empty()) break;
    projectPaths.push_back(path);
  }
  outPath = QyGetProfileString(kSection, u"OutPath", u"");
  autoPrj = QyGetProfileInt(kSection, u"AutoPrj", 0);
}

void CPrjMrgDlg::SaveSettings() const {
  QyWriteProfileString(kSection, nullptr, nullptr);
  for (size_t i = 0; i < projectPaths.size(); ++i)
    QyWriteProfileString(kSection, plat::Format(u"File%02d", static_cast<int>(i) + 1).c_str(), projectPaths[i].c_str());
  QyWriteProfileString(kSection, u"OutPath", outPath.c_str());
  QyWriteProfileInt(kSection, u"AutoPrj", autoPrj);
}

OrvMgr* CPrjMrgDlg::ReadProject(const std::u16string& path, ProjectToolHost& host,
                                std::set<std::u16string>& passwords) {
  auto project = std::make_unique<OrvMgr>(1);
  int code = 0;
  if (project->OpenFile(path, &code, nullptr)) return project.release();
  if (code != kOrvErrorPassword) return nullptr;
  for (const std::u16string& known : passwords) {
    project->SetPassword(known.c_str(), 0);
    if (project->OpenFile(path, &code, nullptr)) return project.release();
  }
  for (int attempt = 0; attempt < kPasswordTries; ++attempt) {
    std::u16string typed;
    if (!host.AskPassword(path, &typed)) continue;
    project->SetPassword(typed.c_str(), 0);
    if (project->OpenFile(path, &code, nullptr)) {
      passwords.insert(typed);
      return project.release();
    }
    if (code != kOrvErrorPassword) break;
  }
  return nullptr;
}

bool CPrjMrgDlg::ShowStep(ProjectToolHost& host, long long done, long long total) {
  if (!host.Progress(done, total)) return false;
  if (host.AskYesNo(u"処理を中止しますか？")) return true;
  host.ClearCancel();
  return false;
}

void CPrjMrgDlg::MakeImagePathsAbsolute(OrvMgr& project, const std::u16string& path) {
  for (int i = 0; i < project.GetLayerCount(); ++i) {
    if (OrvLayer* layer = project.GetLayerAt(i)) {
      std::u16string& image = layer->GetLayerBkImage().ImagePath;
      image = QyMakeAbsolutePath(image, path);
    }
  }
}

void CPrjMrgDlg::PrepareSourceProject(OrvMgr& project, const std::u16string& path) {
  for (int i = project.GetLayerCount() - 1; i >= 0; --i) {
    OrvLayer* layer = project.GetLayerAt(i);
    if (layer && layer->GetTitle().starts_with(u"@")) project.RemoveLayer(static_cast<uint32_t>(i), 1, 1);
  }
  for (int i = 0; i < project.GetLayerCount(); ++i) {
    OrvLayer* layer = project.GetLayerAt(i);
    OrvDb* points = layer && IsSurveyLayer(*layer) ? layer->GetKindDb(kOrvKindPoint) : nullptr;
    if (!points) continue;
    const int uid = points->FindField(kSurveyUidField);
    int dir = points->FindField(kUidDirField);
    if (dir < 0) {
      points->AddFieldNamed(kOrvFieldString, kUidDirField, 0, 0);
      dir = points->FindField(kUidDirField);
    }
    for (const int32_t record : ValidPoints(*layer)) {
      const std::u16string folder =
          uid < 0 ? std::u16string()
                  : SurveyRecordFolder(path, project.GetTitle(), layer->GetTitle(), points->CellText(uid, record));
      // Whatever stands at the record folder's place is taken: one that is no
      // readable folder (a link to nowhere, a file) fails its copy and is
      // reported, instead of the record's attachments vanishing unnoticed.
      // (The entry itself, without the trailing separator that would follow a link.)
      std::error_code ignored;
      std::string entry = plat::ToOsPath(folder);
      while (entry.size() > 1 && entry.back() == '/') entry.pop_back();
      const bool present = !folder.empty() &&
                           std::filesystem::symlink_status(entry, ignored).type() != std::filesystem::file_type::not_found;
      points->SetCellParsed(dir, record, uid >= 0 && present ? folder.c_str() : u"", 0);
    }
  }
}

void CPrjMrgDlg::PrepareMemoSketch(OrvMgr& project, const std::u16string& path) {
  // The memo file beside the project is the authority over the sketch the
  // project stores: without it the first sketch stays empty.
  ZQShape* sketch = ZQGetProjectShape(project, 0);
  if (sketch) {
    sketch->DeleteAll();
  } else {
    sketch = new ZQShape();
    sketch->SetTitle(u"メモ作図情報");
    project.AddZQShape(sketch);
  }
  std::u16string drive, folder, name, ext;
  QySplitPathParts(path, &drive, &folder, &name, &ext);
  sketch->ReadKmlFile(drive + folder + name + u"_shp.kml");
  sketch->SetStatus(1);
  RenderParams* icons = project.FindRenderParamsInFolders(u"@Velunor");
  sketch->SetIconStore(icons ? icons->GetObjectId() : 0);
}

void CPrjMrgDlg::MergeInto(OrvMgr& a, OrvMgr& b) {
  for (int i = b.GetLayerCount() - 1; i >= 0; --i) {
    OrvLayer* layer = b.GetLayerAt(i);
    if (!layer) continue;
    OrvLayer* same = a.FindLayer(layer->GetTitle().c_str());
    if (same && EpsgOf(*same) == EpsgOf(*layer)) {
      same->AppendLayer(layer, kAppendEverything, nullptr);
      continue;
    }
    b.RemoveLayer(static_cast<uint32_t>(i), 1, 0);
    a.AddLayer(layer);
  }
  for (int i = b.GetDbCount() - 1; i >= 0; --i) {
    OrvDb* table = b.GetDbAt(i);
    if (!table || a.FindDb(table->GetTitle().c_str())) continue;
    b.RemoveDb(static_cast<uint32_t>(i), 1);
    a.AddDb(table);
  }
  for (int i = b.GetRenderParamsCount() - 1; i >= 0; --i) {
    RenderParams* params = b.GetRenderParamsAt(i);
    if (!params || a.FindRenderParams(params->GetTitle().c_str())) continue;
    b.RemoveRenderParams(static_cast<uint32_t>(i), 1, 0);
    a.AddRenderParams(params);
  }
  // B's last sketch collects the live elements of the others (last to
  // first); A's first sketch takes them, or A gets a copy of the collector.
  ZQShape* collector = nullptr;
  for (int i = b.GetZQShapeCount() - 1; i >= 0; --i) {
    ZQShape* sketch = ZQGetProjectShape(b, i);
    if (!sketch) continue;
    if (!collector)
      collector = sketch;
    else
      collector->AppendLiveCopies(*sketch);
  }
  if (collector) {
    if (ZQShape* first = ZQGetProjectShape(a, 0))
      first->AppendLiveCopies(*collector);
    else
      a.AddZQShape(collector->Duplicate());
  }
  MergeBackgroundImages(a, b);
}

void CPrjMrgDlg::RenumberSurveyRecords(OrvMgr& merged, const std::u16string& outputPath, std::u16string& log) {
  for (int i = 0; i < merged.GetLayerCount(); ++i) {
    OrvLayer* layer = merged.GetLayerAt(i);
    OrvDb* points = layer && IsSurveyLayer(*layer) ? layer->GetKindDb(kOrvKindPoint) : nullptr;
    if (!points || points->GetFieldCount() < 2) continue;
    const std::vector<int32_t> records = ValidPoints(*layer);
    std::map<int64_t, std::vector<int32_t>> groups;
    for (const int32_t record : records) groups[points->GetCellInt64(kUidNumberField, record, 0)].push_back(record);
    const int uid = points->FindField(kSurveyUidField);
    for (auto& [number, group] : groups) {
      if (group.size() == 1) {
        points->SetCellInt(kUidBranchField, group[0], 0);
      } else {
        int top = 0;
        for (const int32_t record : group) top = std::max(top, points->GetCellInt(kUidBranchField, record, 0));
        std::set<int> kept;
        for (const int32_t record : group) {
          const int branch = points->GetCellInt(kUidBranchField, record, 0);
          if (branch > 0 && kept.insert(branch).second) continue;
          points->SetCellInt(kUidBranchField, record, ++top);
        }
      }
      // The UID text follows the number and its branch, so that each
      // record keeps a folder of its own.
      if (uid >= 0)
        for (const int32_t record : group)
          points->SetCellParsed(uid, record,
                                SurveyUidText(number, points->GetCellInt(kUidBranchField, record, 0)).c_str(), 0);
    }
    const int dir = points->FindField(kUidDirField);
    if (dir < 0) continue;
    for (const int32_t record : records) {
      const std::u16string source = points->CellText(dir, record);
      if (source.empty() || uid < 0) continue;
      const std::u16string target =
          SurveyRecordFolder(outputPath, merged.GetTitle(), layer->GetTitle(), points->CellText(uid, record));
      if (!QyCopyFolder(source, target, nullptr, nullptr, kAllLevels))
        log += plat::Format(u"%s >> %s コピーできません\r\n", source.c_str(), target.c_str());
    }
    points->RemoveField(dir, 0);
  }
}

int CPrjMrgDlg::OnOK(ProjectToolHost& host) {
  SaveSettings();
  if (projectPaths.empty()) {
    host.Inform(u"統合するプロジェクトファイルの指定がありません");
    return 0;
  }
  if (projectPaths.size() == 1) {
    host.Inform(u"統合するプロジェクトファイルの指定が１つしかありません");
    return 0;
  }
  if (outPath.empty()) {
    host.Inform(u"保存先プロジェクトファイルのパス指定がありません");
    return 0;
  }
  std::set<std::u16string> passwords;
  std::u16string log;
  OrvMgr* merged = nullptr;
  const long long total = static_cast<long long>(projectPaths.size());
  for (size_t i = 0; i < projectPaths.size(); ++i) {
    if (ShowStep(host, static_cast<long long>(i), total)) {
      // Cancelled: nothing is saved and no log is shown.
      DestroyProject(merged);
      return 0;
    }
    host.SetProgressText(u"プロジェクト " + projectPaths[i]);
    OrvMgr* project = ReadProject(projectPaths[i], host, passwords);
    if (!project) {
      log += plat::Format(u"%s 読み込み失敗\r\n", projectPaths[i].c_str());
      continue;
    }
    MakeImagePathsAbsolute(*project, projectPaths[i]);
    MakeWaiPathsAbsolute(*project, projectPaths[i]);
    PrepareMemoSketch(*project, projectPaths[i]);
    PrepareSourceProject(*project, projectPaths[i]);
    if (!merged) {
      merged = project;
      continue;
    }
    MergeInto(*merged, *project);
    DestroyProject(project);
  }
  if (merged) {
    const QySplitPath output(outPath);
    merged->SetTitle(output.Name().c_str());
    host.SetProgressText(u"Surveyレイヤーチェック...");
    RenumberSurveyRecords(*merged, outPath, log);
    host.SetProgressText(u"プロジェクト保存処理...");
    if (project_def::SameText(output.Ext(), u".orvs")) merged->SetPassword(password.c_str(), 0);
    QyDRect bounds;
    int count = 0;
    for (int i = 0; i < merged->GetLayerCount(); ++i) {
      OrvLayer* layer = merged->GetLayerAt(i);
      layer->SetPathName(u"");
      count = layer->GetBoundingRect(0, 0, count, bounds);
    }
    if (count > 0)
      for (int i = 0; i < merged->GetLayerCount(); ++i) SetLayerExtentAround(*merged->GetLayerAt(i), bounds);
    host.SetProgressText(u"プロジェクト保存処理(背景画像の統合)...");
    CollectBackgroundImages(*merged, outPath, log);
    host.SetProgressText(u"プロジェクト保存 " + outPath);
    int code = 0;
    if (merged->SaveFile(outPath, &code, nullptr)) {
      if (autoPrj) QyWriteProfileString(u"App", u"Project", outPath.c_str());
      log += plat::Format(u"%s に保存しました\r\n", outPath.c_str());
    } else {
      log += plat::Format(u"%s 保存に失敗しました\r\n", outPath.c_str());
    }
    host.SetProgressText(u"");
    DestroyProject(merged);
  }
  if (!log.empty()) host.Inform(log);
  return 1;
}
