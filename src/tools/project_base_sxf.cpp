// An SXF drawing as the base of a new project: the reader with the options
// of the new-project tool, the first sheet's layers merged into the
// project's layers of the same title or added, and the SXF symbology with
// the drawing's own line types.
#include <exception>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "crs/coord_info.h"
#include "exchange/cad/saf_reader.h"
#include "exchange/cad/sxf_import.h"
#include "foundation/qy_codepage.h"
#include "foundation/qy_split_path.h"
#include "foundation/qy_temp_name.h"
#include "layers/orv_layer.h"
#include "project/orv_mgr.h"
#include "raster/orv_picture.h"
#include "render/symbology/render_params.h"
#include "tools/builtin_render_params.h"
#include "tools/new_project.h"
#include "tools/project_def_host.h"

namespace {

constexpr unsigned kUtf8CodePage = 65001;
constexpr double kBaseScale = 1000;
constexpr int kNoticeSeconds = 7;

// Layers with the title of a target layer are appended to it: geometry with
// the attributes matched by field name and missing fields added.
constexpr uint32_t kMergeFlags = 0x1 | 0x4 | 0x8 | 0xF0 | 0xF00;

void MoveLayers(OrvMgr* source, OrvMgr* target) {
  std::vector<OrvLayer*> layers;
  for (int i = 0; i < source->GetLayerCount(); ++i) layers.push_back(source->GetLayerAt(i));
  for (OrvLayer* layer : layers) {
    const uint32_t id = static_cast<uint32_t>(layer->GetObjectId());
    if (OrvLayer* same = target->FindLayerInFolders(layer->GetTitle().c_str())) {
      same->AppendLayer(layer, kMergeFlags, nullptr);
      source->RemoveLayer(id, 0, 1);
    } else {
      source->RemoveLayer(id, 0, 0);
      target->AddLayer(layer);
    }
  }
}

// The symbology sets go with the layers: the one the reader made carries the
// drawing's user-defined line types, which a fresh copy of the built-in set
// would lose.
void MoveRenderParams(OrvMgr* source, OrvMgr* target) {
  std::vector<RenderParams*> sets;
  for (int i = 0; i < source->GetRenderParamsCount(); ++i) sets.push_back(source->GetRenderParamsAt(i));
  for (RenderParams* set : sets) {
    source->RemoveRenderParams(static_cast<uint32_t>(set->GetObjectId()), 0, 0);
    target->AddRenderParams(set);
  }
}

// The pictures of the drawing's raster frames.
void MovePictures(OrvMgr* source, OrvMgr* target) {
  std::vector<OrvPicture*> pictures;
  for (int i = 0; i < source->GetPictureCount(); ++i) pictures.push_back(source->GetPicture(i));
  for (OrvPicture* picture : pictures) {
    source->RemovePicture(static_cast<uint32_t>(picture->GetObjectId()), 0);
    target->AddPicture(picture);
  }
}

// The attribute file beside the drawing ("<name>.saf") applied to its
// project. A file that could not be read to its end is applied as far as it
// was read, and the user is told; a missing file is no failure.
void ApplyAttributeFile(OrvMgr* project, const std::u16string& path, std::u16string* message) {
  const QySplitPath parts(path);
  const std::u16string saf = parts.Drive() + parts.Folder() + parts.Name() + u".saf";
  SafReader reader;
  const int read = reader.Read(saf, nullptr);
  if (read == kSafNotRead) return;
  reader.ApplyToProject(project);
  if (read == kSafIncomplete && message)
    *message = u"SafReader: " + saf + u"　属性ファイルを最後まで読めませんでした。属性の一部が入っていません (" +
               reader.ErrorText() + u")";
}

// A drawing the library could not read to its end comes in as far as it
// was read; the user is told, with the first of the library's errors.
void TellDrawingErrors(const std::u16string& path, const std::vector<std::u16string>& errors,
                       std::u16string* message) {
  if (errors.empty() || message == nullptr) return;
  std::u16string told = u"SxfImport: " + path + u"　図面に読めない記述がありました。読めた所までを取り込みました (" +
                        errors.front();
  if (errors.size() > 1) told += u" ほか " + QyMultiByteToWideStr(std::to_string(errors.size() - 1), kUtf8CodePage) + u" 件";
  told += u")";
  *message = message->empty() ? told : told + u"\n" + *message;
}

// Whether a built project holds anything: an object on one of its layers
// or a picture.
bool HoldsData(OrvMgr* project) {
  if (project->GetPictureCount() > 0) return true;
  for (int i = 0; i < project->GetLayerCount(); ++i) {
    OrvLayer* layer = project->GetLayerAt(i);
    for (int kind : {kOrvKindArc, kOrvKindPoint, kOrvKindPolygon})
      if (layer != nullptr && layer->GetCount(kind, 0) > 0) return true;
  }
  return false;
}

}  // namespace

int ImportSxfDrawing(OrvMgr* target, const std::u16string& path, int zone, std::u16string* message) {
  auto reader = std::make_unique<SxfImport>();
  reader->SetTolerances(1e-6, 1e-6);
  reader->SetLayerPerSxfLayer(1);
  reader->SetTextAspectFromFont(0);
  reader->SetWhiteToBlack(1);
  reader->SetPolygonMode(1);
  reader->SetKeepElementLayers(0);
  // A drawing in a plane rectangular zone keeps its plane coordinates,
  // placed by its partial figures; otherwise it is taken in paper units.
  const int useZone = zone > 0 ? 1 : 0;
  reader->SetUsePlacements(useZone);
  reader->SetCoordinateSettings(kBaseScale, 1e-5, useZone, 0.0, 0.0, useZone ? zone : 0);
  reader->SetUnitMode(0);
  reader->SetThinTolerance(0.0);
  reader->SetMarkerSize(1.0);
  reader->SetRasterMode(1);
  reader->SetErrorPassDefault(1);

  const std::u16string errorList = QyMakeUniquePath(u"ORV", u"");
  const std::string errorListFile = QyWideToMultiByteStr(errorList, kUtf8CodePage);
  std::ofstream(errorListFile, std::ios::binary).close();
  // An exception out of the reading (memory running out) counts as a failed
  // read; the error list is deleted all the same.
  int read = 0;
  try {
    read = reader->Read(path, errorList, nullptr);
  } catch (const std::exception&) {
    read = 0;
  }
  std::error_code ignored;
  std::filesystem::remove(errorListFile, ignored);
  if (!read) {
    if (message) *message = u"SxfImport: " + path + u" 失敗しました";
    return 0;
  }
  std::unique_ptr<OrvMgr> project(reader->BuildProject(0));
  const std::vector<std::u16string> drawingErrors = reader->libraryErrors;
  reader.reset();
  // A sheet that nothing could be placed on is no success either: the user
  // hears that the drawing gave nothing, and the library's first word why.
  if (!project || !HoldsData(project.get())) {
    if (message) {
      *message = u"SxfImport: " + path + u"　有効なデータがありませんでした";
      if (!drawingErrors.empty()) *message += u" (" + drawingErrors.front() + u")";
    }
    return 0;
  }
  ApplyAttributeFile(project.get(), path, message);
  TellDrawingErrors(path, drawingErrors, message);
  MoveLayers(project.get(), target);
  MovePictures(project.get(), target);
  MoveRenderParams(project.get(), target);
  // The built-in set, when the reader's project brought none.
  if (!target->FindRenderParamsInFolders(u"SXF"))
    if (RenderParams* set = LoadBuiltInRenderParams(u"SXF_RENDER", u"RenderParams")) target->AddRenderParams(set);
  return 1;
}

int CNewPrjDlg::ImportSxf(OrvMgr& project, const std::u16string& path, CoordInfo& base, QyDRect& extent,
                          ProjectToolHost& host) {
  // The drawing is read at 1:1000, in the zone or on paper; the common
  // block keeps that scale, which its texts were sized for.
  base.Block().PaperScaleDenomi = kBaseScale;
  if (kei > 0) {
    // The datum stays JGD2011.
    base.SetCoordType(kCoordPlane);
    base.Block().RectKei = kei;
    base.Block().RectScaleDenomi = kBaseScale;
  }
  base.Recompute();
  std::u16string message;
  if (!ImportSxfDrawing(&project, path, kei, &message)) {
    host.Notice(message, kNoticeSeconds);
    return 0;
  }
  if (!message.empty()) host.Notice(message, kNoticeSeconds);
  return ProjectExtent(project, extent);
}
