// The binary project writer: the open project as one project image (common
// block header, project header with its section directory, then the
// sections) at the file's position. Members whose classes are not modelled
// are written back from their carried images.
#include <cstring>
#include <memory>
#include <vector>

#include "attrdb/orv_db.h"
#include "core/orv_3d_bookmark.h"
#include "core/orv_bookmark.h"
#include "core/gl_link_base.h"
#include "core/orv_block_header.h"
#include "core/orv_block_io.h"
#include "core/orv_error_codes.h"
#include "core/orv_key_pair.h"
#include "foundation/qy_mem_file.h"
#include "foundation/qy_path.h"
#include "foundation/qy_progress.h"
#include "foundation/qy_trace.h"
#include "foundation/qy_split_path.h"
#include "layers/orv_disp_mode.h"
#include "layers/orv_layer.h"
#include "net/net_connect_params.h"
#include "platform/plat_exception.h"
#include "platform/plat_file.h"
#include "platform/plat_fs.h"
#include "project/folder_tree.h"
#include "project/orv_carried_member.h"
#include "raster/mesh/orv_hmesh_mgr.h"
#include "project/orv_mesh_record.h"
#include "project/orv_mgr.h"
#include "project/orv_print_info_member.h"
#include "project/orv_project_wai.h"
#include "project/orv_map_service_member.h"
#include "project/orv_project_waline.h"
#include "project/orv_screen_overlay_section.h"
#include "project/orv_sketch_codec.h"
#include "project/orv_wclp.h"
#include "project/orv_web_tile_member.h"
#include "project/project_file_layout.h"
#include "raster/orv_image.h"
#include "raster/orv_picture.h"
#include "raster/tin/orv_tin.h"
#include "raster/tin/tin_colormap.h"
#include "render/symbology/render_params.h"

namespace {

int g_areaMapNesting = 0;

int64_t Position(CFile* file) { return static_cast<int64_t>(file->GetPosition()); }

struct Writer {
  OrvMgr* project;
  CFile* file;
  int64_t base;
  OrvProjectHeader header;
  int* code;
  QyProgress* progress;

  OrvSectionEntry& Entry(int section) { return header.sections[section]; }
  void Begin(int section) {
    Entry(section) = OrvSectionEntry();
    OrvBeginSection(file, base, &Entry(section));
  }
  void End(int section, int32_t count) { OrvEndSection(file, base, &Entry(section), count); }

  std::u16string RelativeForm(const std::u16string& path) const {
    if (!project->GetRelativePathWord() || path.empty()) return path;
    const std::u16string own = project->GetPathName();
    if (own.empty()) return path;
    return QyMakeRelativePath(own, false, path, false);
  }

  int Fail(int error) {
    if (code) *code = error;
    return 0;
  }

  int WriteLayers();
  int WriteTables();
  int WriteRenderParams(int section, const std::vector<RenderParams*>& sets, bool withPaths);
  // One rendering-parameter set or display mode as an item: kind 1 inline
  // (always so when inlineOnly), else kind 2 with the path, the member saved
  // to its file first when modified. Failures are logged under the kind's
  // name; an inline one fails the write when failInline.
  int WriteMemberItem(OrvItemListWriter& items, int i, OrvBase* member, bool inlineOnly, const char16_t* kind,
                      bool failInline);
  template <class T>
  void WriteFolderTree(int section, OrvFolder<T>* folder) {
    Begin(section);
    folder->SaveTree(file);
    folder->SaveObjects(file);
    End(section, 2);
    folder->SetModified(0, 0, kOrvFolderAllLevels);
  }
  void WriteCarried(int section);
  int WritePictures();
  int WritePrintInfos();
  int WriteMeshItem(OrvHMeshMgr* manager);
  int WriteFirstHMeshMgr();
  int WriteHMeshMgrs();
  void WriteMeshTree();
  void WriteClouds();
  int WriteTinItem(OrvTin* tin, bool first);
  int WriteTins(uint32_t mask);
  int WriteSketches();
  int WriteWebDrawings();
  int WriteCodedItems(int section, const OrvSketchCodec& codec, int count, OrvBase* (*get)(OrvMgr*, int));
  int WriteDrawingMember(int section, const OrvSketchCodec& codec, OrvBase* object);
  void WriteScreenOverlays();
  void WriteMapServices(int section);
  void WriteShadowTables();
  void WriteSysEnv();
  void WriteNetConnect(const NetConnectParams& params) {
    Begin(kOrvSectionNetConnect);
    params.WriteBlock(file);
    End(kOrvSectionNetConnect, 1);
  }
  int WriteDispModes(bool linked);
  void WriteAreaMap();
  void WriteBackgroundProjects();
  // An object section: the object's binary form, or without the object
  // the carried section, if any.
  void WriteObjectSection(int section, OrvBase* object) {
    if (object == nullptr) {
      WriteCarried(section);
      return;
    }
    Begin(section);
    object->SaveBinary(file, nullptr, nullptr);
    End(section, 1);
  }
};

// Sections 29 and 30: a record per background project in tree order, then
// the folder tree; neither without background projects or folders.
void Writer::WriteBackgroundProjects() {
  OrvFolder<OrvMgr>* folder = project->GetBackgroundFolder();
  std::vector<OrvMgr*> backgrounds;
  folder->CollectItems(backgrounds);
  if (backgrounds.empty() && folder->CountSubfolders(0) == 0) return;
  const int32_t count = static_cast<int32_t>(backgrounds.size());
  Begin(29);
  OrvItemListWriter items(file, base, count);
  for (int32_t i = 0; i < count; ++i) {
    items.BeginItem(i, 1);
    project->WriteBackgroundProject(file, backgrounds[static_cast<size_t>(i)]);
    items.EndItem(i);
  }
  items.Finish();
  End(29, count);
  WriteFolderTree(30, folder);
}

int Writer::WriteLayers() {
  std::vector<OrvLayer*> layers;
  project->GetLayerFolder()->CollectItems(layers);
  const int count = static_cast<int>(layers.size());
  OrvLayerSectionHead head;
  head.currentLayer = -1;
  head.layerCount = count;
  const uint32_t currentId = project->ValidateCurrentLayer();
  for (int i = 0; i < count; ++i)
    if (static_cast<uint32_t>(layers[i]->GetObjectId()) == currentId) head.currentLayer = i;
  Begin(1);
  OrvWriteFixedRecord(file, head);
  OrvItemListWriter items(file, base, count);
  for (int i = 0; i < count; ++i) {
    OrvLayer* layer = layers[static_cast<size_t>(i)];
    if (progress) progress->SetProgress(i, count);
    items.BeginItem(i, 1);
    OrvLayerRecord record;
    record.status = layer->GetStatus();
    record.accessFlags = layer->GetAccessFlags();
    const std::u16string path = layer->GetPathName();
    if (!path.empty()) {
      const std::u16string stored = RelativeForm(path);
      record.lockMode = layer->GetLockMode(1);
      record.pathLength = static_cast<int32_t>(stored.size());
      OrvWriteFixedRecord(file, record);
      OrvWriteCountedString(file, &stored, 0);
    } else {
      OrvWriteFixedRecord(file, record);
      int error = 0;
      if (!layer->SaveBinary(file, &error, progress)) {
        QyTrace(u"OrvMgr::_Write(OrvLayer) [%d] %s %u\n", i, layer->GetTitle().c_str(), error);
        return Fail(error ? error : kOrvErrorWriteException);
      }
    }
    items.EndItem(i);
  }
  items.Finish();
  End(1, 1);
  return 1;
}

int Writer::WriteTables() {
  std::vector<OrvDb*> tables;
  project->GetDbFolder()->CollectItems(tables);
  const int count = static_cast<int>(tables.size());
  Begin(8);
  OrvItemListWriter items(file, base, count);
  for (int i = 0; i < count; ++i) {
    OrvDb* table = tables[static_cast<size_t>(i)];
    if (progress) progress->SetProgress(i, count);
    items.BeginItem(i, 1);
    std::vector<uint8_t> viewInfo;
    if (QyMemFile* blob = table->GetNamedBlob(u"ViewInfo")) {
      const uint64_t at = blob->GetPosition();
      viewInfo.resize(static_cast<size_t>(blob->GetLength()));
      blob->SeekToBegin();
      if (!viewInfo.empty()) blob->Read(viewInfo.data(), static_cast<unsigned>(viewInfo.size()));
      blob->Seek(static_cast<int64_t>(at), CFile::begin);
    }
    OrvTableRecord record;
    record.status = table->GetStatus();
    record.viewInfoLength = static_cast<int32_t>(viewInfo.size());
    record.accessFlags = table->GetAccessFlags();
    std::u16string path = table->GetPathName();
    if (!path.empty()) {
      const QySplitPath parts(path);
      if (!plat::EqualIgnoreCase(parts.Ext(), u".ndv") && !plat::EqualIgnoreCase(parts.Ext(), u".ndvzz"))
        path.clear();
    }
    std::u16string stored;
    if (!path.empty()) {
      stored = RelativeForm(path);
      record.pathLength = static_cast<int32_t>(stored.size());
      record.lockMode = table->GetLockMode(1);
    }
    OrvWriteFixedRecord(file, record);
    if (!viewInfo.empty()) file->Write(viewInfo.data(), static_cast<unsigned>(viewInfo.size()));
    if (!path.empty()) {
      OrvWriteCountedString(file, &stored, 0);
    } else {
      int error = 0;
      if (!table->SaveBinary(file, &error, progress)) {
        QyTrace(u"OrvMgr::_Write(OrvDb) [%d] %s %u\n", i, table->GetTitle().c_str(), error);
        return Fail(error ? error : kOrvErrorWriteException);
      }
    }
    items.EndItem(i);
  }
  items.Finish();
  End(8, count);
  return 1;
}

int Writer::WriteMemberItem(OrvItemListWriter& items, int i, OrvBase* member, bool inlineOnly, const char16_t* kind,
                            bool failInline) {
  const std::u16string path = inlineOnly ? std::u16string() : member->GetPathName();
  items.BeginItem(i, path.empty() ? 1 : 2);
  if (path.empty()) {
    int error = 0;
    if (!member->SaveBinary(file, &error, nullptr) && failInline) {
      QyTrace(u"OrvMgr::_Write(%s) [%d] %s %u\n", kind, i, member->GetTitle().c_str(), error);
      return Fail(error ? error : kOrvErrorWriteException);
    }
  } else {
    if (member->IsModified()) {
      int error = 0;
      if (!member->SaveFile(path, &error, nullptr))
        QyTrace(u"OrvMgr::Save(%s) [%d] %s %s failed[%d]\n", kind, i, member->GetTitle().c_str(), path.c_str(),
                error);
    }
    const std::u16string stored = RelativeForm(path);
    OrvWriteCountedString(file, &stored, 0);
  }
  items.EndItem(i);
  return 1;
}

int Writer::WriteRenderParams(int section, const std::vector<RenderParams*>& sets, bool withPaths) {
  const int count = static_cast<int>(sets.size());
  Begin(section);
  OrvItemListWriter items(file, base, count);
  for (int i = 0; i < count; ++i)
    if (!WriteMemberItem(items, i, sets[static_cast<size_t>(i)], !withPaths, u"RenderParams", section == 3)) return 0;
  items.Finish();
  End(section, count);
  return 1;
}

// Section 16: every picture's block inline, in tree order.
int Writer::WritePictures() {
  std::vector<OrvPicture*> pictures;
  project->GetPictureFolder()->CollectItems(pictures);
  const int count = static_cast<int>(pictures.size());
  Begin(16);
  OrvItemListWriter items(file, base, count);
  const std::u16string own = project->GetPathName();
  for (int i = 0; i < count; ++i) {
    OrvPicture* picture = pictures[static_cast<size_t>(i)];
    // A picture's stored path follows the project's relative-path option.
    if (!picture->GetPathName().empty() && !own.empty()) {
      if (project->GetRelativePathWord()) picture->MakePathRelative(own);
      else {
        const QySplitPath parts(own);
        picture->MakePathAbsolute(parts.Drive() + parts.Folder());
      }
    }
    items.BeginItem(i, 2);
    int error = 0;
    if (!picture->SaveBinary(file, &error, nullptr)) {
      QyTrace(u"OrvMgr::_Write(OrvPicture) [%d] %s %d\n", i, picture->GetTitle().c_str(), error);
      return Fail(error ? error : kOrvErrorWriteException);
    }
    items.EndItem(i);
  }
  items.Finish();
  End(16, count);
  return 1;
}

// Sections 22 and 23: the current print setting first, then the folder's
// settings in tree order, each inline (kind 1), and the folder tree; without
// a current setting (no print-setting maker) the carried sections.
int Writer::WritePrintInfos() {
  OrvPrintInfoMember* current = project->GetPrintInfo();
  if (current == nullptr) {
    WriteCarried(kOrvSectionPrintInfo);
    WriteCarried(kOrvSectionPrintInfoFolders);
    return 1;
  }
  std::vector<OrvPrintInfoMember*> settings{current};
  project->GetPrintInfoFolder()->CollectItems(settings);
  const int count = static_cast<int>(settings.size());
  Begin(kOrvSectionPrintInfo);
  OrvItemListWriter items(file, base, count);
  for (int i = 0; i < count; ++i) {
    items.BeginItem(i, 1);
    int error = 0;
    if (!settings[static_cast<size_t>(i)]->SaveBinary(file, &error, nullptr))
      return Fail(error ? error : kOrvErrorWriteException);
    items.EndItem(i);
  }
  items.Finish();
  End(kOrvSectionPrintInfo, count);
  WriteFolderTree(kOrvSectionPrintInfoFolders, project->GetPrintInfoFolder());
  current->ClearModified();
  return 1;
}

// Section 50: every elevation layer's block inline, in the project's order.
// One mesh manager: its record, then the relative path of its file (a
// modified manager is saved there) or the manager inline.
int Writer::WriteMeshItem(OrvHMeshMgr* manager) {
  OrvMeshRecord record;
  const std::u16string path = manager->GetPathName();
  OrvFillMeshRecord(*manager, !path.empty(), &record);
  if (!path.empty()) {
    const std::u16string stored = RelativeForm(path);
    record.pathLength = static_cast<int32_t>(stored.size());
    OrvWriteFixedRecord(file, record);
    OrvWriteCountedString(file, &stored, 0);
    if (manager->IsModified()) manager->SaveFile(path, nullptr, nullptr);
    return 1;
  }
  OrvWriteFixedRecord(file, record);
  int error = 0;
  if (!manager->SaveBinary(file, &error, nullptr)) return Fail(error ? error : kOrvErrorWriteException);
  return 1;
}

// The first manager in section 15, the others as the items of section 50.
int Writer::WriteFirstHMeshMgr() {
  Begin(kOrvSectionMesh);
  if (!WriteMeshItem(project->GetHMeshMgr(0))) return 0;
  End(kOrvSectionMesh, 1);
  return 1;
}

int Writer::WriteHMeshMgrs() {
  const int count = project->GetHMeshMgrCount() - 1;
  Begin(kOrvSectionMeshList);
  OrvItemListWriter items(file, base, count);
  for (int i = 0; i < count; ++i) {
    items.BeginItem(i, 1);
    if (!WriteMeshItem(project->GetHMeshMgr(i + 1))) return 0;
    items.EndItem(i);
  }
  items.Finish();
  End(kOrvSectionMeshList, count);
  return 1;
}

// Section 51: the mesh folder tree, written when it holds something or the
// project was read with one; a carried tree (its section 50 did not read)
// goes back as it was.
void Writer::WriteMeshTree() {
  if (!project->GetCarriedSection(kOrvSectionMeshFolders).empty()) {
    WriteCarried(kOrvSectionMeshFolders);
    return;
  }
  OrvFolder<OrvHMeshMgr>* folder = project->GetHMeshFolder();
  if (project->GetHMeshMgrCount() > 0 || folder->CountSubfolders(0) > 0 || project->IsMeshTreeStored())
    WriteFolderTree(kOrvSectionMeshFolders, folder);
}

// Sections 55 and 56: every point cloud of the folders as a record with the
// project's point-cloud words and the relative form of its index file's path
// (a cloud without a path leaves an empty item), then the folder tree,
// written when it holds something or the project was read with one.
void Writer::WriteClouds() {
  OrvFolder<OrvWClp>* folder = project->GetCloudFolder();
  std::vector<OrvWClp*> clouds;
  folder->CollectItems(clouds);
  const int count = static_cast<int>(clouds.size());
  if (count > 0) {
    Begin(kOrvSectionPointClouds);
    OrvItemListWriter items(file, base, count);
    for (int i = 0; i < count; ++i) {
      items.BeginItem(i, 1);
      const std::u16string path = clouds[static_cast<size_t>(i)]->GetPathName();
      if (!path.empty()) {
        const std::u16string stored = RelativeForm(path);
        OrvPointCloudRecord record;
        record.pathLength = static_cast<int32_t>(stored.size());
        for (int k = 0; k < 3; ++k) record.block[k] = project->CloudBlock()[k];
        OrvWriteFixedRecord(file, record);
        if (!stored.empty()) OrvWriteCountedString(file, &stored, 0);
      }
      items.EndItem(i);
    }
    items.Finish();
    End(kOrvSectionPointClouds, count);
  }
  if (count > 0 || folder->CountSubfolders(0) > 0 || project->IsCloudTreeStored())
    WriteFolderTree(kOrvSectionPointCloudFolders, folder);
}

// One TIN: its record with the project's TIN words, then the relative path
// of its file (a modified TIN is saved there) or the TIN inline. Only the
// first TIN's inline failure ends the writer.
int Writer::WriteTinItem(OrvTin* tin, bool first) {
  OrvTinRecord record;
  for (int i = 0; i < 3; ++i) record.block[i] = project->TinBlock()[i];
  const std::u16string path = tin->GetPathName();
  if (!path.empty()) {
    const std::u16string stored = RelativeForm(path);
    record.pathLength = static_cast<int32_t>(stored.size());
    OrvWriteFixedRecord(file, record);
    OrvWriteCountedString(file, &stored, 0);
    if (tin->IsModified()) tin->SaveFile(path, nullptr, first ? nullptr : progress);
    return 1;
  }
  OrvWriteFixedRecord(file, record);
  if (!first) {
    tin->SaveBinary(file, nullptr, progress);
    return 1;
  }
  int error = 0;
  if (!tin->SaveBinary(file, &error, nullptr)) {
    QyTrace(u"OrvMgr::_Write(Tin) %d\n", error);
    return Fail(error ? error : kOrvErrorWriteException);
  }
  return 1;
}

// Sections 17, 52 and 53: the first TIN of the TIN folders, the further ones
// as an item list, and the folder tree, which is written when it holds
// something or the project was read with one.
int Writer::WriteTins(uint32_t mask) {
  std::vector<OrvTin*> tins;
  project->GetTinFolder()->CollectItems(tins);
  const int count = static_cast<int>(tins.size());
  if ((mask & 0x2000) && count > 0) {
    Begin(kOrvSectionTin);
    if (!WriteTinItem(tins.front(), true)) return 0;
    End(kOrvSectionTin, 1);
  }
  if (!(mask & 0x800)) return 1;
  if (count > 1) {
    Begin(kOrvSectionTinList);
    OrvItemListWriter items(file, base, count - 1);
    for (int i = 1; i < count; ++i) {
      items.BeginItem(i - 1, 1);
      WriteTinItem(tins[static_cast<size_t>(i)], false);
      items.EndItem(i - 1);
    }
    items.Finish();
    End(kOrvSectionTinList, count - 1);
  }
  OrvFolder<OrvTin>* folder = project->GetTinFolder();
  if (count > 0 || folder->CountSubfolders(0) > 0 || project->IsTinTreeStored())
    WriteFolderTree(kOrvSectionTinFolders, folder);
  return 1;
}

// A carried section: its whole image, or its items behind an item table
// (an empty place of the table stays a zero entry).
void Writer::WriteCarried(int section) {
  const std::vector<OrvCarriedMember*> members = project->GetCarriedSection(section);
  if (members.empty()) return;
  Begin(section);
  if (!members.front()->IsItem()) {
    members.front()->SaveBinary(file, nullptr, nullptr);
    End(section, members.front()->GetCount());
    return;
  }
  const int count = static_cast<int>(members.size());
  OrvItemListWriter items(file, base, count);
  for (int i = 0; i < count; ++i) {
    OrvCarriedMember* member = members[static_cast<size_t>(i)];
    if (member->GetKind() <= 0 && member->GetBytes().empty()) continue;
    items.BeginItem(i, member->GetKind());
    member->SaveBinary(file, nullptr, nullptr);
    items.EndItem(i);
  }
  items.Finish();
  End(section, members.front()->GetCount());
}

// Section 7: the system environment record, or the carried one that did
// not read.
void Writer::WriteSysEnv() {
  if (!project->GetCarriedSection(7).empty()) {
    WriteCarried(7);
    return;
  }
  Begin(7);
  project->SysEnv().Write(file);
  End(7, 1);
}

// Section 46: every place of the project's overlay list.
void Writer::WriteScreenOverlays() {
  std::vector<OrvScreenOverlay*> overlays;
  if (project->GetScreenOverlays(&overlays) == 0) return;
  Begin(kOrvSectionScreenOverlay);
  OrvWriteScreenOverlaySection(file, base, overlays);
  End(kOrvSectionScreenOverlay, static_cast<int32_t>(overlays.size()));
}

// Sections 39 and 43: every service of the section's list, its item as
// read while it stays unmodified, else its client's XML text (kind 1);
// without services the carried section, if any.
void Writer::WriteMapServices(int section) {
  const int count = project->GetMapServiceCount(section);
  if (count == 0) {
    WriteCarried(section);
    return;
  }
  Begin(section);
  OrvItemListWriter items(file, base, count);
  for (int i = 0; i < count; ++i) {
    OrvMapServiceMember* service = project->GetMapService(section, i);
    const std::vector<uint8_t>& bytes = service->CurrentItem();
    if (service->GetStoredKind() <= 0 && bytes.empty()) continue;
    items.BeginItem(i, service->GetStoredKind());
    if (!bytes.empty()) file->Write(bytes.data(), static_cast<unsigned>(bytes.size()));
    items.EndItem(i);
  }
  items.Finish();
  End(section, count);
}

// Section 40: the path of every table of the shadow-table folders, as the
// project stores member paths (kind 1).
void Writer::WriteShadowTables() {
  std::vector<OrvDb*> tables;
  project->GetShadowDbFolder()->CollectItems(tables);
  if (tables.empty()) return;
  const int count = static_cast<int>(tables.size());
  Begin(kOrvSectionShadowDb);
  OrvItemListWriter items(file, base, count);
  for (int i = 0; i < count; ++i) {
    const std::u16string stored = RelativeForm(tables[static_cast<size_t>(i)]->GetPathName());
    items.BeginItem(i, 1);
    OrvWriteCountedString(file, &stored, 0);
    items.EndItem(i);
  }
  items.Finish();
  End(kOrvSectionShadowDb, count);
}

// An item-list section of objects of a higher module: every object as one
// item of kind 1, the codec's bytes; without objects or a codec the carried
// section (if any) is written back.
int Writer::WriteCodedItems(int section, const OrvSketchCodec& codec, int count, OrvBase* (*get)(OrvMgr*, int)) {
  if (count == 0 || !codec.write) {
    WriteCarried(section);
    return 1;
  }
  Begin(section);
  OrvItemListWriter items(file, base, count);
  for (int i = 0; i < count; ++i) {
    if (progress) progress->SetProgress(i, count);
    std::vector<uint8_t> bytes;
    if (!codec.write(get(project, i), &bytes)) return Fail(kOrvErrorWriteFailed);
    items.BeginItem(i, 1);
    if (!bytes.empty()) file->Write(bytes.data(), static_cast<unsigned>(bytes.size()));
    items.EndItem(i);
  }
  items.Finish();
  End(section, count);
  return 1;
}

// Section 47: every sketch, its GeoJSON text.
int Writer::WriteSketches() {
  return WriteCodedItems(47, OrvGetSketchCodec(), project->GetZQShapeCount(),
                         [](OrvMgr* p, int i) { return p->GetZQShape(static_cast<uint32_t>(i), 1); });
}

// Section 45: every web-map drawing layer, its KML document.
int Writer::WriteWebDrawings() {
  return WriteCodedItems(kOrvSectionCJShape, OrvGetWebDrawingCodec(), project->GetCJShapeCount(),
                         [](OrvMgr* p, int i) { return p->GetCJShape(i); });
}

// Sections 28 and 38: the project's quick shapes and drawing elements, by
// the path of their own file when they have one, else written back as they
// were read while unmodified, else by the codec; a carried section (one
// that was not read) is written back as it was.
int Writer::WriteDrawingMember(int section, const OrvSketchCodec& codec, OrvBase* object) {
  if (!object || !codec.write || !project->GetCarriedSection(section).empty()) {
    WriteCarried(section);
    return 1;
  }
  // Kept in a file of its own: the record with the path's length (at +4 in
  // both records), the path as the object gives it, and the object saved
  // there when modified.
  const std::u16string path = object->GetPathName();
  if (!path.empty()) {
    Begin(section);
    OrvQShapeRecord record;
    record.pathLength = static_cast<int32_t>(path.size());
    OrvWriteFixedRecord(file, record);
    OrvWriteCountedString(file, &path, 0);
    End(section, 1);
    if (object->IsModified()) object->SaveFile(path, nullptr, nullptr);
    return 1;
  }
  std::vector<uint8_t> bytes = project->GetDrawingMemberImage(section);
  if (object->IsModified() || bytes.empty()) {
    bytes.clear();
    if (!codec.write(object, &bytes)) return Fail(kOrvErrorWriteFailed);
    project->SetDrawingMemberImage(section, bytes);
  }
  if (bytes.empty()) return 1;
  Begin(section);
  file->Write(bytes.data(), static_cast<unsigned>(bytes.size()));
  End(section, 1);
  return 1;
}

// Section 5: the current display mode as item 0 (inline), then the modes of
// the display-mode folder (inline, or by path when they have a file of their
// own) and the carried ones. The server-linked form writes every mode inline
// and leaves the modes and their folder unmodified.
int Writer::WriteDispModes(bool linked) {
  if (project->IsDispModeCarried()) {
    WriteCarried(5);
    return 1;
  }
  const std::vector<OrvCarriedMember*> members = project->GetCarriedSection(5);
  const int modes = project->GetDisplayModeCount();
  const int count = 1 + modes + static_cast<int>(members.size());
  Begin(5);
  OrvItemListWriter items(file, base, count);
  if (!WriteMemberItem(items, 0, project->GetDispMode(), true, u"OrvDispMode", true)) return 0;
  for (int i = 1; i <= modes; ++i)
    if (!WriteMemberItem(items, i, project->GetDisplayModeAt(i - 1), linked, u"OrvDispMode", true)) return 0;
  for (int i = 1 + modes; i < count; ++i) {
    OrvCarriedMember* member = members[static_cast<size_t>(i - 1 - modes)];
    if (member->GetKind() <= 0 && member->GetBytes().empty()) continue;
    items.BeginItem(i, member->GetKind());
    member->SaveBinary(file, nullptr, nullptr);
    items.EndItem(i);
  }
  items.Finish();
  End(5, count);
  if (linked) {
    project->GetDispModeFolder()->SetModified(0, 0, kOrvFolderAllLevels);
    for (int i = 0; i < modes; ++i) project->GetDisplayModeAt(i)->SetModified(0);
    if (project->GetDispMode()) project->GetDispMode()->SetModified(0);
  }
  return 1;
}

void Writer::WriteAreaMap() {
  OrvMgr* areaMap = project->GetAreaMap();
  if (!areaMap || g_areaMapNesting >= 5) return;
  Begin(25);
  const std::u16string path = areaMap->GetPathName();
  OrvAreaMapRecord record;
  record.pathLength = static_cast<int32_t>(path.size());
  OrvWriteFixedRecord(file, record);
  if (!path.empty()) {
    OrvWriteCountedString(file, &path, 0);
  } else {
    ++g_areaMapNesting;
    areaMap->SaveBinary(file, nullptr, nullptr);
    --g_areaMapNesting;
  }
  End(25, 1);
}

}  // namespace

int OrvMgr::WriteProjectSections(CFile* file, int* code, QyProgress* progress, uint32_t mask) {
  return WriteSectionsOfLayout(file, code, progress, mask, false);
}

int OrvMgr::WriteLinkedProject(CFile* file, int* code, QyProgress* progress, uint32_t mask) {
  if (!m_netConnect) return 0;
  return WriteSectionsOfLayout(file, code, progress, mask & kOrvLinkedLocalSections, true);
}

// The full form, or the server-linked form: the connection parameters, the
// title and the locally kept sections that the mask selects.
int OrvMgr::WriteSectionsOfLayout(CFile* file, int* code, QyProgress* progress, uint32_t mask, bool linked) {
  if (!file) return 0;
  Writer w{this, file, Position(file), OrvProjectHeader(), code, nullptr};
  std::unique_ptr<QyProgress> sub;
  try {
    if (progress) {
      progress->SetText(m_title.c_str());
      sub.reset(progress->CreateSubProgress());
      if (sub) sub->Begin(17, 1, -1, -1, -1);
    }
    w.progress = sub.get();

    if (linked) {
      w.header.layoutWord = kOrvLayoutLinked;
    } else {
      w.header.serialWord = m_serialWord;
      w.header.layoutWord = kOrvLayoutFull;
      w.header.deferredLayers = static_cast<uint8_t>(m_deferredLayerWord);
      w.header.deferredTables = static_cast<uint8_t>(m_deferredTableWord);
      w.header.relativePaths = static_cast<uint8_t>(m_relativePathWord);
    }
    const uint64_t headerAt =
        OrvWriteProjectImageHead(file, m_markBytes, m_markWord, m_password.c_str(), w.header);
    if (!headerAt) return w.Fail(kOrvErrorWriteException);

    // The server-linked form leads with its connection parameters.
    if (linked) w.WriteNetConnect(*m_netConnect);
    OrvBlockWriteString(file, &w.Entry(0), &m_title, w.base, 0);

    if (mask & 0x1) {
      if (!w.WriteLayers()) return 0;
      w.WriteFolderTree(2, m_layerFolder);
    }
    if (mask & 0x4) {
      std::vector<RenderParams*> sets;
      m_renderFolder->CollectItems(sets);
      if (!w.WriteRenderParams(3, sets, true)) return 0;
      w.WriteFolderTree(4, m_renderFolder);
    }
    if ((mask & 0x8) && !w.WriteDispModes(linked)) return 0;
    if ((mask & 0x10) && m_systemPalette) {
      w.Begin(6);
      m_systemPalette->SaveBinary(file, nullptr, nullptr);
      w.End(6, 1);
    }
    if (mask & 0x20) w.WriteSysEnv();
    if (mask & 0x2) {
      if (!w.WriteTables()) return 0;
      w.WriteFolderTree(9, m_dbFolder);
    }
    if ((mask & 0x80) && !linked) w.WriteObjectSection(kOrvSectionIndexMap, m_indexMap);
    if (mask & 0x100) {
      w.Begin(12);
      OrvSaveProjectWai(GetWai(), file);
      w.End(12, 1);
    }
    if (mask & 0x200) {
      w.Begin(13);
      OrvSaveProjectWaLine(m_waLine, file);
      w.End(13, 1);
    }
    if (mask & 0x400) OrvBlockWriteString(file, &w.Entry(14), &m_memo, w.base, 0);
    if (mask & 0x800) {
      if (GetHMeshMgrCount() > 0) {
        if (!w.WriteFirstHMeshMgr()) return 0;
      } else {
        w.WriteCarried(kOrvSectionMesh);
      }
    }
    if (mask & 0x1000) {
      // Without pictures neither section is written.
      if (GetPictureCount() > 0 || m_pictureFolder->CountSubfolders(0) > 0) {
        if (!w.WritePictures()) return 0;
        w.WriteFolderTree(41, m_pictureFolder);
      }
    }
    // The TIN sections keep their places in the image: 17 here, 52 and 53
    // with the mesh sections below.
    if ((mask & 0x2000) && !w.WriteTins(mask & 0x2000)) return 0;
    if (mask & 0x10000) w.WriteObjectSection(kOrvSectionThumbnail, m_thumbnail);
    if ((mask & 0x4000) && !m_paletteWindowParams.empty())
      w.WriteRenderParams(19, m_paletteWindowParams, false);
    if ((mask & 0x20000) && !w.WritePrintInfos()) return 0;
    if (mask & 0x40000) {
      w.Begin(24);
      WriteScriptBlock(file);
      w.End(24, 1);
    }
    if (mask & 0x80000) w.WriteAreaMap();
    if (mask & 0x100000) {
      WriteIdBlobsBlock(file, &w.Entry(26), w.base);
      WriteNamedBlobsBlock(file, &w.Entry(27), w.base);
    }
    if ((mask & 0x400000) && !w.WriteDrawingMember(kOrvSectionQShape, OrvGetQuickShapeCodec(), GetQShape()))
      return 0;
    if (mask & 0x800000) w.WriteBackgroundProjects();
    if (m_netConnect && !linked) w.WriteNetConnect(*m_netConnect);
    if ((mask & 0x400) && !m_keyList.empty()) WriteParamsBlock(file, &w.Entry(33), w.base);
    if ((mask & 0x100000) && !linked) WriteNamedTextsBlock(file, &w.Entry(34), w.base);
    if ((mask & 0x400) && m_xmlObject) WriteXmlObjectBlock(file, &w.Entry(35), w.base);
    if (mask & 0x1000000) {
      m_bookmarks->WriteSection(file, &w.Entry(36), w.base);
      if (m_glLink && !linked) {
        w.Begin(kOrvSectionGLLinkBase);
        m_glLink->Write(file);
        w.End(kOrvSectionGLLinkBase, 1);
      }
    }
    if ((mask & 0x4000000) && !w.WriteDrawingMember(kOrvSectionEShape, OrvGetDrawingElementCodec(), GetEShape()))
      return 0;
    if (mask & 0x8000000) w.WriteMapServices(kOrvSectionWms);
    if (mask & 0x2) w.WriteShadowTables();
    if (!linked) WriteAccessBlock(file, &w.Entry(42), w.base);
    if (mask & 0x8000000) {
      w.WriteMapServices(kOrvSectionWmts);
      w.WriteObjectSection(kOrvSectionCJBK, GetWebTileBackground());
      if (!w.WriteWebDrawings()) return 0;
    }
    if ((mask & 0x100000) && !linked) w.WriteScreenOverlays();
    if (mask & 0x8000000) {
      if (!w.WriteSketches()) return 0;
      w.WriteObjectSection(kOrvSectionCJBK2, m_webTile2);
    }
    if (mask & 0x800) {
      if (GetHMeshMgrCount() > 1) {
        if (!w.WriteHMeshMgrs()) return 0;
      } else if (GetHMeshMgrCount() == 0) {
        w.WriteCarried(kOrvSectionMeshList);
      }
      w.WriteMeshTree();
      if (!w.WriteTins(0x800)) return 0;
      w.WriteClouds();
    }
    if (mask & 0x1000000) m_3dBookmarks->WriteSection(file, &w.Entry(kOrvSection3DBookMark), w.base);
    if ((mask & 0x800) && m_tinColormap) {
      w.Begin(kOrvSectionTinColormap);
      m_tinColormap->SaveBinary(file, nullptr, nullptr);
      w.End(kOrvSectionTinColormap, 1);
      m_tinColormap->SetModified(0);
    }

    const int64_t end = Position(file);
    file->Seek(static_cast<int64_t>(headerAt), CFile::begin);
    w.header.WriteTo(file);
    file->Seek(end, CFile::begin);
  } catch (const CException&) {
    return w.Fail(kOrvErrorWriteException);
  }
  OrvBase::SetModified(0);
  return 1;
}
