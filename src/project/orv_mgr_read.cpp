// The binary project reader: fills the project from a project image at the
// file's position. Layers, tables, rendering parameters, the system palette,
// the folder trees, the title, memo, script, parameter, memory-block and
// access blocks and the area map are read into their objects; every other
// section is kept as a carried image.
#include <cstring>
#include <algorithm>
#include <memory>
#include <vector>

#include "attrdb/orv_db.h"
#include "core/gl_link_base.h"
#include "core/orv_block_header.h"
#include "core/orv_3d_bookmark.h"
#include "core/orv_bookmark.h"
#include "core/orv_block_io.h"
#include "core/orv_error_codes.h"
#include "foundation/qy_numbered_name.h"
#include "foundation/qy_path.h"
#include "foundation/qy_progress.h"
#include "foundation/qy_resolve_path.h"
#include "foundation/qy_split_path.h"
#include "layers/orv_disp_mode.h"
#include "layers/orv_layer.h"
#include "foundation/qy_file.h"
#include "foundation/qy_mem_file.h"
#include "net/net_connect_params.h"
#include "net/qy_http_form.h"
#include "platform/plat_exception.h"
#include "platform/plat_file.h"
#include "project/folder_tree.h"
#include "project/orv_carried_member.h"
#include "project/orv_map_service_member.h"
#include "raster/mesh/orv_hmesh_mgr.h"
#include "project/orv_mesh_record.h"
#include "project/orv_mgr.h"
#include "project/orv_nesting_scope.h"
#include "project/orv_print_info_member.h"
#include "project/orv_project_reader.h"
#include "project/orv_project_wai.h"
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

int OrvBrokenLinkMode = 0;

namespace orv_project_read {

int g_areaMapReadNesting = 0;
int g_backgroundSectionNesting = 0;


bool ReadExactly(CFile* file, void* buffer, size_t count) {
  return file->Read(buffer, static_cast<unsigned>(count)) == count;
}


void Reader::Carry(int section) {
  if (!Present(section)) return;
  const OrvSectionEntry& entry = Entry(section);
  if (OrvGetProjectSectionInfo(section).form != OrvSectionForm::kItemList) {
    project->AddCarriedMember(OrvCarriedMember::ReadFrom(file, base, entry.offset, entry.length,
                                                         section, entry.count, false, -1));
    return;
  }
  for (const OrvSectionEntry& item : Items(section)) {
    OrvCarriedMember* member =
        (item.count <= 0 && item.length == 0)
            ? new OrvCarriedMember(section, entry.count, true, item.count, {})
            : OrvCarriedMember::ReadFrom(file, base, item.offset, item.length, section,
                                         entry.count, true, item.count);
    project->AddCarriedMember(member);
  }
}

// Section 5: item 0 is the current display mode, which loads into the
// project's own; items 1 and later are the display-mode folder's modes. An
// item 0 that does not load stays carried, and is written back in its place.
// The folder's modes load as modes when every one of them is stored inline
// and its stored form comes back from the mode byte for byte; otherwise they
// stay carried as a list of their own, so that the section is written back as
// it was read.
void Reader::ReadDispModes() {
  project->SetDispModeCarried(false);
  if (!Present(5)) return;
  const std::vector<OrvSectionEntry> items = Items(5);
  if (items.empty()) return;
  auto readItem = [&](const OrvSectionEntry& item, std::vector<uint8_t>* bytes) {
    if (item.length <= 0 || !OrvSeekToItem(file, item, base)) return false;
    bytes->resize(static_cast<size_t>(item.length));
    return file->Read(bytes->data(), static_cast<unsigned>(bytes->size())) == bytes->size();
  };
  std::vector<uint8_t> bytes;
  bool loaded = false;
  if (readItem(items.front(), &bytes)) {
    QyMemFile memory(bytes.data(), bytes.size(), 0, false);
    loaded = project->GetDispMode()->LoadBinary(&memory, nullptr, nullptr) != 0;
  }
  if (!loaded) {
    project->SetDispModeCarried(true);
    Carry(5);
    return;
  }
  std::vector<std::unique_ptr<OrvDispMode>> modes;
  bool modelled = true;
  for (size_t i = 1; i < items.size() && modelled; ++i) {
    if (items[i].count == 2) {
      // A mode kept in a file of its own: its path, opened as the other
      // members are; a mode whose file does not open is left out.
      if (!OrvSeekToItem(file, items[i], base)) continue;
      std::u16string stored;
      OrvReadCountedString(file, &stored, 0);
      auto mode = std::make_unique<OrvDispMode>();
      int error = 0;
      if (!OpenMember(mode.get(), stored, &error, nullptr)) continue;
      mode->ClearModified();
      modes.push_back(std::move(mode));
      continue;
    }
    modelled = items[i].count == 1 && readItem(items[i], &bytes);
    if (!modelled) break;
    auto mode = std::make_unique<OrvDispMode>();
    QyMemFile memory(bytes.data(), bytes.size(), 0, false);
    QyMemFile again;
    modelled = mode->LoadBinary(&memory, nullptr, nullptr) && mode->SaveBinary(&again, nullptr, nullptr) &&
               again.GetLength() == bytes.size();
    if (modelled) {
      // The block head records when it was written; the rest must match.
      QyMemFile head(bytes.data(), bytes.size(), 0, false);
      OrvBlockHeader block;
      int headCode = 0;
      block.ReadFrom(&head, &headCode);
      const size_t headLength = static_cast<size_t>(head.GetPosition());
      std::vector<uint8_t> written(bytes.size());
      again.Seek(0, CFile::begin);
      modelled = again.Read(written.data(), static_cast<unsigned>(written.size())) == written.size() &&
                 std::equal(written.begin() + static_cast<std::ptrdiff_t>(headLength), written.end(),
                            bytes.begin() + static_cast<std::ptrdiff_t>(headLength));
    }
    mode->ClearModified();
    modes.push_back(std::move(mode));
  }
  if (modelled) {
    // Reading them changes nothing to save.
    const int wasModified = project->OrvBase::IsModified();
    for (auto& mode : modes) project->AddDisplayMode(mode.release(), 0);
    project->OrvBase::SetModified(wasModified);
    project->GetDispModeFolder()->SetModified(0, 0, kOrvFolderAllLevels);
    return;
  }
  const int32_t count = static_cast<int32_t>(items.size()) - 1;
  for (size_t i = 1; i < items.size(); ++i) {
    const OrvSectionEntry& item = items[i];
    project->AddCarriedMember((item.count <= 0 && item.length == 0)
                                  ? new OrvCarriedMember(5, count, true, item.count, {})
                                  : OrvCarriedMember::ReadFrom(file, base, item.offset, item.length, 5, count,
                                                               true, item.count));
  }
}

// Section 36: the map bookmarks, appended to the project's list; their
// display modes load as display modes.
void Reader::ReadBookmarks() {
  if (!Present(36)) return;
  static const OrvBookMarkMakers makers{[]() -> OrvBase* { return new OrvDispMode(); },
                                         []() -> OrvBase* { return OrvMakePrintInfoMember(); }};
  project->GetBookmarkList()->ReadSection(file, Entry(36), base, &makers);
}

// Section 44: the web-tile background loads itself at the section's offset;
// without a modelled background the section is carried.
void Reader::ReadWebTileBackground() {
  OrvWebTileMember* background = project->GetWebTileBackground();
  if (background == nullptr) {
    Carry(44);
    return;
  }
  if (Present(44) && SeekTo(44)) {
    background->LoadBinary(file, nullptr, nullptr);
    background->ClearModified();
  }
}

// Section 7: the system environment record, read with the section's
// length; a record that does not read is carried and written back as it was.
void Reader::ReadSysEnv() {
  if (!Present(7)) return;
  if (SeekTo(7) && project->SysEnv().Read(file, static_cast<uint64_t>(Entry(7).length))) return;
  Carry(7);
}

// Section 46: the screen overlays, appended to the project's list.
void Reader::ReadScreenOverlays() {
  if (!Present(kOrvSectionScreenOverlay)) return;
  std::vector<OrvScreenOverlay*> overlays;
  project->GetScreenOverlays(&overlays);
  OrvReadScreenOverlaySection(file, Items(kOrvSectionScreenOverlay), base, &overlays);
  project->SetScreenOverlays(overlays);
}

// An item-list section whose items are objects of a higher module: each item
// read into a new object made by the installed codec and handed to add,
// which takes it (true) or not. With keepUnread an object whose item did not
// read is kept as it is; otherwise one such item leaves the whole section
// carried as it was stored, so that nothing the program cannot read is lost
// on the next save. Without a codec the section is carried.
void Reader::ReadCodedItems(int section, const OrvSketchCodec& codec, bool keepUnread,
                            bool (*add)(OrvMgr*, OrvBase*)) {
  if (!codec.make || !codec.read) {
    Carry(section);
    return;
  }
  if (!Present(section)) return;
  const std::vector<OrvSectionEntry> items = Items(section);
  const int count = static_cast<int>(items.size());
  std::vector<std::unique_ptr<OrvBase>> objects;
  for (int i = 0; i < count; ++i) {
    const OrvSectionEntry& item = items[static_cast<size_t>(i)];
    if (progress) progress->SetProgress(i, count);
    std::unique_ptr<OrvCarriedMember> stored(
        (item.count <= 0 && item.length == 0)
            ? nullptr
            : OrvCarriedMember::ReadFrom(file, base, item.offset, item.length, section, 0, true, item.count));
    if (!stored) continue;
    std::unique_ptr<OrvBase> object(codec.make());
    if (!object) continue;
    if (!codec.read(object.get(), item.count, stored->GetBytes()) && !keepUnread) {
      Carry(section);
      return;
    }
    objects.push_back(std::move(object));
  }
  for (std::unique_ptr<OrvBase>& object : objects) {
    OrvBase* taken = object.release();
    if (!add(project, taken)) {
      delete taken;
      continue;
    }
    taken->ClearModified();
  }
}

// Sections 39 and 43: each item is one WMS or WMTS client's XML text, read
// by a new service of the section's kind that joins the list whatever the
// read gives. Without a maker the section is carried.
void Reader::ReadMapServices(int section) {
  std::unique_ptr<OrvMapServiceMember> probe(OrvMakeMapServiceMember(section));
  if (!probe) {
    Carry(section);
    return;
  }
  if (!Present(section)) return;
  for (const OrvSectionEntry& item : Items(section)) {
    std::unique_ptr<OrvCarriedMember> stored(
        (item.count <= 0 && item.length == 0)
            ? nullptr
            : OrvCarriedMember::ReadFrom(file, base, item.offset, item.length, section, 0, true, item.count));
    std::unique_ptr<OrvMapServiceMember> service(probe ? probe.release() : OrvMakeMapServiceMember(section));
    std::vector<uint8_t> bytes = stored ? stored->GetBytes() : std::vector<uint8_t>();
    service->ReadItem(bytes);
    service->SetStoredItem(item.count, std::move(bytes));
    OrvMapServiceMember* taken = service.release();
    project->AddMapService(taken);
    taken->ClearModified();
  }
}

// Section 40: each item is the counted path of a shadow table's file,
// resolved as a member's path is; a table that opens joins the
// shadow-table folder, one that does not is dropped.
void Reader::ReadShadowTables() {
  if (!Present(kOrvSectionShadowDb)) return;
  OrvFolder<OrvDb>* folder = project->GetShadowDbFolder();
  for (const OrvSectionEntry& item : Items(kOrvSectionShadowDb)) {
    if ((item.offset == 0 && item.length == 0) || !OrvSeekToItem(file, item, base)) continue;
    std::u16string stored;
    if (!OrvReadCountedString(file, &stored, 0) || stored.empty()) continue;
    auto table = std::make_unique<OrvDb>();
    int error = 0;
    if (!table->OpenShadowFile(ResolvePath(stored).c_str(), &error)) continue;
    table->ClearModified();
    folder->AddItem(table.release());
  }
  folder->SetModified(0, 0, kOrvFolderAllLevels);
}

// Section 49: the second web-tile background, made when the project has
// none, loads itself at the section's offset. Without a maker, or when the
// stored background does not load, the section is carried, so that a save
// keeps it as it was.
void Reader::ReadSecondWebTileBackground() {
  if (!Present(kOrvSectionCJBK2)) return;
  OrvWebTileMember* background = project->GetSecondWebTileBackground();
  std::unique_ptr<OrvWebTileMember> made;
  if (!background) {
    made.reset(OrvMakeWebTileMember());
    background = made.get();
  }
  if (!background || !SeekTo(kOrvSectionCJBK2) || !background->LoadBinary(file, nullptr, nullptr)) {
    Carry(kOrvSectionCJBK2);
    return;
  }
  background->ClearModified();
  if (made) project->SetSecondWebTileBackground(made.release());
}

// Section 47: each item is one sketch's GeoJSON text.
void Reader::ReadSketches() {
  ReadCodedItems(47, OrvGetSketchCodec(), true, [](OrvMgr* p, OrvBase* o) { return p->AddZQShape(o) != 0; });
}

// Section 45: each item is one web-map drawing layer's KML document; only a
// layer that read is kept.
void Reader::ReadWebDrawings() {
  ReadCodedItems(kOrvSectionCJShape, OrvGetWebDrawingCodec(), false,
                 [](OrvMgr* p, OrvBase* o) { return p->AddCJShape(o) != 0; });
}

// Sections 28 and 38: the project's quick shapes and drawing elements. A
// record that names a file of their own (its path length at +4, in both
// records) opens the object from that file; one that does not open is a
// read-only placeholder with BrokenLinkMode above 0, else the section stays
// carried so that a save keeps the reference. Otherwise the section is read
// by the installed codec; a section it does not read stays carried.
void Reader::ReadDrawingMember(int section, const OrvSketchCodec& codec) {
  if (!codec.make || !codec.read) {
    Carry(section);
    return;
  }
  if (!Present(section)) return;
  const OrvSectionEntry& entry = Entry(section);
  OrvQShapeRecord record;
  if (SeekTo(section) && OrvReadFixedRecord(file, &record) && record.pathLength > 0) {
    std::u16string stored;
    std::unique_ptr<OrvBase> object(codec.make());
    if (!object || !OrvReadCountedString(file, &stored, 0) || stored.empty()) {
      Carry(section);
      return;
    }
    if (!OpenMember(object.get(), stored, nullptr, nullptr)) {
      if (OrvBrokenLinkMode <= 0) {
        Carry(section);
        return;
      }
      object->SetReadOnly(1);
    }
    object->ClearModified();
    project->SetDrawingMember(section, object.release(), {});
    return;
  }
  std::unique_ptr<OrvCarriedMember> stored(
      OrvCarriedMember::ReadFrom(file, base, entry.offset, entry.length, section, entry.count, false, -1));
  std::unique_ptr<OrvBase> object(stored ? codec.make() : nullptr);
  if (!object || !codec.read(object.get(), entry.count, stored->GetBytes())) {
    Carry(section);
    return;
  }
  project->SetDrawingMember(section, object.release(), stored->GetBytes());
}

int Reader::ReadLayers() {
  std::vector<OrvLayer*> queue;
  OrvLayerSectionHead head;
  std::vector<OrvSectionEntry> items;
  if (Present(1) && !OrvReadLayerList(file, Entry(1), base, &head, &items)) Damaged(kOrvErrorShortRead);
  for (const OrvSectionEntry& item : items)
    if (!OrvIsEntryInside(item, base, file->GetLength())) Damaged(kOrvErrorShortRead);
  if (damage) return 1;
  if (Present(1)) {
    const int count = static_cast<int>(items.size());
    for (int i = 0; i < count; ++i) {
      if (progress) progress->SetProgress(i, count);
      OrvLayerRecord record;
      // A damaged record keeps its position empty, as a layer that does not
      // load does, so that the folder tree places the layers after it.
      if (!OrvSeekToItem(file, items[i], base) || !OrvReadFixedRecord(file, &record)) {
        queue.push_back(nullptr);
        continue;
      }
      OrvLayer* layer = new OrvLayer();
      layer->SetPassword(project->GetPassword().c_str(), project->GetPasswordOptions());
      int error = 0;
      int loaded = 0;
      if (record.pathLength == 0) {
        loaded = layer->LoadBinary(file, &error, progress);
        if (loaded) layer->SetUntitled(1);
        else if (error != kOrvErrorCancelled) Damaged(error);
      } else {
        std::u16string stored;
        OrvReadCountedString(file, &stored, 0);
        stored = NumberedPath(stored);
        const std::u16string resolved = ResolvePath(stored);
        if (top) top->LapF(u"OrvMgr::_Read  Layer[%d] %s", i, resolved.c_str());
        if (project->GetDeferredLayerWord() && record.status == 0) {
          // A hidden layer: only its information now, the rest when first shown.
          loaded = layer->OpenZipped(resolved, 0, &error);
          if (loaded) {
            layer->SetPathName(stored.c_str());
            layer->SetLoadState(1);
          } else {
            layer->SetPathName(resolved.c_str());
            if (error != kOrvErrorCancelled) project->AddUnloadedMember(resolved);
          }
        } else {
          loaded = OpenResolved(layer, resolved, &error, progress, true);
        }
        if (!loaded && top) top->LapF(u"OrvMgr::_Read  Layer[%d] %s failed.", i, resolved.c_str());
        if (loaded) {
          layer->SetStatus(record.status);
          if (record.lockMode) {
            layer->LockFile(record.lockMode);
            layer->SetLockModeValue(record.lockMode);
          }
        } else if (OrvBrokenLinkMode > 0 && error != kOrvErrorCancelled) {
          layer->SetReadOnly(1);
          loaded = 1;
        }
      }
      if (!loaded) {
        delete layer;
        layer = nullptr;
        if (error == kOrvErrorCancelled) {
          for (OrvLayer* read : queue) delete read;
          if (code) *code = kOrvErrorCancelled;
          return 0;
        }
      }
      if (layer && layer->IsRegistered() && !layer->IsReadOnly()) {
        layer->SetStatus(record.status);
        layer->SetAccessFlags(255, record.accessFlags);
        if (top)
          top->LapF(u"OrvMgr::_Read  Layer(%d) [%s] %s OK", i, layer->GetTitle().c_str(),
                    layer->GetPathName().c_str());
      } else if (top) {
        top->LapF(u"OrvMgr::_Read  Layer(%d) 失敗  res:%d", i, error);
      }
      queue.push_back(layer);
    }
    for (OrvLayer* layer : queue)
      if (layer) layer->SetOwnerProject(project);
    ReadTree(2, project->GetLayerFolder(), queue);
    project->SetCurrentLayer(static_cast<uint32_t>(head.currentLayer), 1);
    project->RebuildLayerList();
    project->GetLayerFolder()->SetTitle(project->GetTitle().c_str());
  }
  project->GetLayerFolder()->SetModified(0, 0, kOrvFolderAllLevels);
  return 1;
}

int Reader::ReadTables() {
  if (!Present(8)) {
    project->GetDbFolder()->SetModified(0, 0, kOrvFolderAllLevels);
    return 1;
  }
  const std::u16string selected = project->GetParam(u"_@tmpdbsel@_", u"");
  const std::vector<OrvSectionEntry> items = Items(8);
  const int count = static_cast<int>(items.size());
  std::vector<OrvDb*> queue;
  for (size_t i = 0; i < items.size(); ++i) {
    if (progress) progress->SetProgress(static_cast<int64_t>(i), count);
    OrvTableRecord record;
    if (!OrvSeekToItem(file, items[i], base) || !OrvReadFixedRecord(file, &record)) continue;
    OrvDb* table = new OrvDb();
    table->SetPathName(project->GetOpenedFileName().c_str());
    table->SetPassword(project->GetPassword().c_str(), project->GetPasswordOptions());
    table->SetOwnerProject(project);
    if (!selected.empty()) table->SetParam(u"_@tmpdbsel@_", selected.c_str());
    std::vector<uint8_t> viewInfo;
    const int32_t viewLength = record.viewInfoLength;
    if (viewLength > 0 && static_cast<uint64_t>(viewLength) <= file->GetLength()) {
      viewInfo.resize(static_cast<size_t>(viewLength));
      if (!ReadExactly(file, viewInfo.data(), viewInfo.size())) viewInfo.clear();
    }
    int error = 0;
    int loaded = 0;
    if (record.pathLength == 0) {
      table->SetPathName(u"");
      loaded = table->LoadBinary(file, &error, progress);
      if (!loaded && error == kOrvErrorLinkedSource) {
        loaded = 1;
        if (OrvBrokenLinkMode > 0) table->SetReadOnly(2);
      }
      if (loaded) table->SetUntitled(1);
      else if (error != kOrvErrorCancelled && !(error == 0 && !selected.empty())) Damaged(error);
    } else {
      std::u16string stored;
      OrvReadCountedString(file, &stored, 0);
      stored = NumberedPath(stored);
      const std::u16string resolved = ResolvePath(stored);
      if (top) top->LapF(u"OrvMgr::_Read  Db[%d] %s", static_cast<int>(i), resolved.c_str());
      loaded = OpenResolved(table, resolved, &error, progress);
      if (!loaded && error == kOrvErrorLinkedSource) loaded = 1;
      if (loaded) {
        table->SetStatus(record.status);
        if (record.lockMode) {
          table->LockFile(record.lockMode);
          table->SetLockModeValue(record.lockMode);
        }
      } else if (OrvBrokenLinkMode > 0 && error != kOrvErrorCancelled) {
        table->SetReadOnly(1);
        loaded = 1;
      }
    }
    if (!loaded) {
      delete table;
      table = nullptr;
      if (error == kOrvErrorCancelled) {
        for (OrvDb* read : queue) delete read;
        if (code) *code = kOrvErrorCancelled;
        return 0;
      }
    }
    if (table && !selected.empty() && table->GetTitle() != selected) {
      delete table;
      table = nullptr;
    }
    if (table) {
      table->SetStatus(record.status);
      table->SetAccessFlags(255, record.accessFlags);
      if (!viewInfo.empty()) {
        QyMemFile* blob = new QyMemFile();
        blob->Write(viewInfo.data(), static_cast<unsigned>(viewInfo.size()));
        blob->SeekToBegin();
        table->SetNamedBlob(u"ViewInfo", blob);
      }
      if (top)
        top->LapF(u"OrvMgr::_Read  Db(%d) [%s] %s OK", static_cast<int>(i),
                  table->GetTitle().c_str(), table->GetPathName().c_str());
    } else if (top) {
      top->LapF(u"OrvMgr::_Read  Db(%d) 失敗  res:%d", static_cast<int>(i), error);
    }
    queue.push_back(table);
  }
  ReadTree(9, project->GetDbFolder(), queue);
  project->GetDbFolder()->SetModified(0, 0, kOrvFolderAllLevels);
  return 1;
}

void Reader::ReadRenderParams() {
  std::vector<RenderParams*> queue;
  if (Present(3)) {
    const std::vector<OrvSectionEntry> items = Items(3);
    for (size_t i = 0; i < items.size(); ++i) {
      const OrvSectionEntry& item = items[i];
      const OrvItemStorage storage = OrvGetItemStorage(3, static_cast<int>(i), item.count);
      if (storage == OrvItemStorage::kSkipped) {
        // An item of another kind is passed over; one of no kind that still
        // points somewhere, or one wiped whole, is a set lost.
        if (item.count == 0) Lost(kLostSymbolSet, static_cast<int>(i));
        continue;
      }
      RenderParams* params = new RenderParams();
      int loaded = 0;
      if (OrvSeekToItem(file, item, base)) {
        if (storage == OrvItemStorage::kInline) {
          int error = 0;
          loaded = params->LoadBinary(file, &error, nullptr);
          if (!loaded) Damaged(error);
        } else {
          std::u16string stored;
          OrvReadCountedString(file, &stored, 0);
          int error = 0;
          loaded = OpenMember(params, stored, &error, nullptr);
          if (!loaded && OrvBrokenLinkMode > 0) {
            params->SetReadOnly(1);
            loaded = 1;
          }
        }
      }
      if (!loaded) {
        delete params;
        continue;
      }
      params->SetOwnerProject(project);
      params->ClearModified();
      queue.push_back(params);
    }
  }
  ReadTree(4, project->GetRenderParamsFolder(), queue);
  project->GetRenderParamsFolder()->SetTitle(project->GetTitle().c_str());
  project->GetRenderParamsFolder()->SetModified(0, 0, kOrvFolderAllLevels);
}

// Section 16: each item is a picture's block, or (kind 1) the counted path
// of a picture file; section 41 places them in the picture folders. A
// picture that does not read inline is named and left out; one whose file
// does not open is kept with its path in a local project (so that saving
// keeps it) and dropped in a server project; the read goes on.
void Reader::ReadPictures() {
  std::vector<OrvPicture*> queue;
  if (Present(16)) {
    const std::vector<OrvSectionEntry> items = Items(16);
    for (size_t i = 0; i < items.size(); ++i) {
      const OrvSectionEntry& item = items[i];
      if (item.offset == 0 && item.length == 0) continue;
      const OrvItemStorage storage = OrvGetItemStorage(16, static_cast<int>(i), item.count);
      auto* picture = new OrvPicture();
      picture->SetOwnerProject(project);
      int loaded = 0;
      if (OrvSeekToItem(file, item, base)) {
        int error = 0;
        if (storage == OrvItemStorage::kPath) {
          std::u16string stored;
          OrvReadCountedString(file, &stored, 0);
          loaded = OpenMember(picture, stored, &error, nullptr);
          if (!loaded && !project->IsNetworkProject()) loaded = 1;
        } else {
          loaded = picture->ReadBinary(file, &error, nullptr, project->GetOpenedFileName());
          if (!loaded) Lost(kLostPicture, static_cast<int>(i));
        }
      }
      if (!loaded) {
        delete picture;
        continue;
      }
      picture->OrvBase::SetModified(0);
      queue.push_back(picture);
    }
  }
  ReadTree(41, project->GetPictureFolder(), queue);
  project->GetPictureFolder()->SetModified(0, 0, kOrvFolderAllLevels);
}

// Sections 22 and 23: item 0 is copied into the current print setting, the
// later items go to the print-setting folder by the tree of section 23.
// Without a print-setting maker both sections are carried.
void Reader::ReadPrintInfos() {
  OrvPrintInfoMember* current = project->GetPrintInfo();
  if (current == nullptr) {
    Carry(kOrvSectionPrintInfo);
    Carry(kOrvSectionPrintInfoFolders);
    return;
  }
  std::vector<OrvPrintInfoMember*> queue;
  if (Present(kOrvSectionPrintInfo)) {
    const std::vector<OrvSectionEntry> items = Items(kOrvSectionPrintInfo);
    for (size_t i = 0; i < items.size(); ++i) {
      const OrvSectionEntry& item = items[i];
      if (item.offset == 0 && item.length == 0) continue;
      std::unique_ptr<OrvPrintInfoMember> setting(OrvMakePrintInfoMember());
      if (!setting || !OrvSeekToItem(file, item, base) || !setting->LoadBinary(file, nullptr, nullptr)) continue;
      if (i == 0) {
        project->SetPrintInfo(setting.get());
        continue;
      }
      setting->SetOwnerProject(project);
      setting->OrvBase::SetModified(0);
      queue.push_back(setting.release());
    }
  }
  OrvFolder<OrvPrintInfoMember>* folder = project->GetPrintInfoFolder();
  ReadTree(kOrvSectionPrintInfoFolders, folder, queue);
  folder->SetTitle(project->GetTitle().c_str());
  folder->SetModified(0, 0, kOrvFolderAllLevels);
  current->ClearModified();
}

// Section 50: each elevation layer's block inline (or a path to its own
// file). One that does not read leaves the whole section carried as stored.
// One mesh manager at the file's position: its record, then its file's
// path or the manager inline (this program's earlier images, kind 0, hold
// the manager alone); null when it does not load.
std::unique_ptr<OrvHMeshMgr> Reader::ReadMeshItem(bool withRecord) {
  auto manager = std::make_unique<OrvHMeshMgr>();
  OrvMeshRecord record;
  if (withRecord && !OrvReadFixedRecord(file, &record)) return nullptr;
  int error = 0, loaded = 0;
  if (withRecord && record.pathLength > 0) {
    std::u16string stored;
    OrvReadCountedString(file, &stored, 0);
    loaded = OpenMember(manager.get(), stored, &error, progress);
    if (!loaded && OrvBrokenLinkMode > 0) {
      manager->SetReadOnly(1);
      loaded = 1;
    }
  } else {
    loaded = manager->LoadBinary(file, &error, progress);
  }
  if (!loaded) return nullptr;
  if (withRecord) OrvApplyMeshRecord(record, manager.get());
  manager->ClearModified();
  return manager;
}

// Section 15: the first mesh manager, queued for the mesh folder tree (or
// in place of a first manager the project already has); one that does not
// load leaves the section carried as stored.
void Reader::ReadFirstHMeshMgr(std::vector<OrvHMeshMgr*>& queue) {
  if (!Present(kOrvSectionMesh) || !SeekTo(kOrvSectionMesh)) return;
  std::unique_ptr<OrvHMeshMgr> manager = ReadMeshItem(true);
  if (!manager) {
    Carry(kOrvSectionMesh);
    return;
  }
  if (project->GetHMeshMgrCount() > 0) {
    project->SetHMeshMgr(manager.release());
    return;
  }
  manager->SetOwnerProject(project);
  queue.push_back(manager.release());
}

// Sections 50 and 51: the further mesh managers, then the mesh folder tree,
// which places every manager read (the first one first, as it was
// written). One that does not read leaves section 50 carried as stored,
// and its folder tree with it.
void Reader::ReadHMeshMgrs(std::vector<OrvHMeshMgr*>& queue) {
  OrvFolder<OrvHMeshMgr>* folder = project->GetHMeshFolder();
  bool carried = false;
  if (Present(kOrvSectionMeshList)) {
    const std::vector<OrvSectionEntry> items = Items(kOrvSectionMeshList);
    std::vector<std::unique_ptr<OrvHMeshMgr>> managers;
    for (const OrvSectionEntry& item : items) {
      if (item.offset == 0 && item.length == 0) continue;
      std::unique_ptr<OrvHMeshMgr> manager;
      if (OrvSeekToItem(file, item, base)) manager = ReadMeshItem(item.count != 0);
      if (!manager) {
        carried = true;
        break;
      }
      manager->SetOwnerProject(project);
      managers.push_back(std::move(manager));
    }
    if (carried)
      Carry(kOrvSectionMeshList);
    else
      for (auto& manager : managers) queue.push_back(manager.release());
  }
  if (carried) {
    for (OrvHMeshMgr* manager : queue) folder->AddItem(manager);
    queue.clear();
    Carry(kOrvSectionMeshFolders);
  } else {
    project->SetMeshTreeStored(Present(kOrvSectionMeshFolders));
    ReadTree(kOrvSectionMeshFolders, folder, queue);
  }
  folder->SetModified(0, 0, kOrvFolderAllLevels);
}

// A TIN record, the project's TIN words (taken from the first TIN's record
// only), then the counted path of the TIN's file or the TIN inline, at the
// file's position. Null when the record does not read or the TIN does not
// load; a TIN whose file does not open is kept as a read-only placeholder
// or dropped as the BrokenLinkMode setting says.
OrvTin* Reader::ReadTinItem(bool first) {
  OrvTinRecord record;
  if (!OrvReadFixedRecord(file, &record)) return nullptr;
  if (first)
    for (int i = 0; i < 3; ++i) project->TinBlock()[i] = record.block[i];
  auto* tin = new OrvTin();
  tin->SetOwnerProject(project);
  int error = 0;
  int loaded = 0;
  if (record.pathLength > 0) {
    std::u16string stored;
    OrvReadCountedString(file, &stored, 0);
    loaded = OpenMember(tin, stored, &error, progress);
    if (!loaded && OrvBrokenLinkMode > 0) {
      tin->SetReadOnly(1);
      loaded = 1;
    }
  } else {
    loaded = tin->LoadBinary(file, &error, progress);
    if (loaded) tin->SetUntitled(1);
  }
  if (!loaded) {
    delete tin;
    return nullptr;
  }
  tin->OrvBase::SetModified(0);
  return tin;
}

// Section 17: the first TIN.
void Reader::ReadFirstTin(std::vector<OrvTin*>& queue) {
  if (!Present(kOrvSectionTin) || !SeekTo(kOrvSectionTin)) return;
  if (OrvTin* tin = ReadTinItem(true)) queue.insert(queue.begin(), tin);
}

// Sections 52 and 53: the further TINs, then the TIN folder tree, which
// places every TIN read (the first one first, as it was written).
void Reader::ReadFurtherTins(std::vector<OrvTin*>& queue) {
  if (Present(kOrvSectionTinList))
    for (const OrvSectionEntry& item : Items(kOrvSectionTinList)) {
      if ((item.offset == 0 && item.length == 0) || !OrvSeekToItem(file, item, base)) continue;
      if (OrvTin* tin = ReadTinItem(false)) queue.push_back(tin);
    }
  project->SetTinTreeStored(Present(kOrvSectionTinFolders));
  ReadTree(kOrvSectionTinFolders, project->GetTinFolder(), queue);
  project->GetTinFolder()->SetModified(0, 0, kOrvFolderAllLevels);
}

// Sections 55 and 56: the point clouds, then the point-cloud folder tree,
// which places every cloud kept. Each record brings the project's
// point-cloud words. A cloud is kept in its own files only: a record
// without a path adds nothing, a server project loads none, and one whose
// index does not load is kept as a read-only placeholder or dropped as the
// BrokenLinkMode setting says.
void Reader::ReadClouds() {
  OrvFolder<OrvWClp>* folder = project->GetCloudFolder();
  std::vector<OrvWClp*> queue;
  const QueueScope<OrvWClp> left{queue};
  if (Present(kOrvSectionPointClouds))
    for (const OrvSectionEntry& item : Items(kOrvSectionPointClouds)) {
      if ((item.offset == 0 && item.length == 0) || !OrvSeekToItem(file, item, base)) continue;
      OrvPointCloudRecord record;
      if (!OrvReadFixedRecord(file, &record)) continue;
      for (int i = 0; i < 3; ++i) project->CloudBlock()[i] = record.block[i];
      if (record.pathLength <= 0) continue;
      std::u16string stored;
      if (!OrvReadCountedString(file, &stored, 0) || project->IsNetworkProject()) continue;
      auto cloud = std::make_unique<OrvWClp>();
      cloud->SetOwnerProject(project);
      const std::u16string resolved = ResolvePath(stored);
      if (cloud->LoadIndex(resolved, 0) == 1) {
        const std::u16string opened = OpenedFolder();
        if (!project->GetRelativePathWord() && !opened.empty()) cloud->MakePathAbsolute(opened);
      } else {
        cloud->SetPathName(resolved.c_str());
        project->AddUnloadedMember(resolved);
        if (OrvBrokenLinkMode <= 0) continue;
        cloud->SetReadOnly(1);
      }
      cloud->ClearModified();
      queue.push_back(cloud.release());
    }
  project->SetCloudTreeStored(Present(kOrvSectionPointCloudFolders));
  ReadTree(kOrvSectionPointCloudFolders, folder, queue);
  folder->SetModified(0, 0, kOrvFolderAllLevels);
}

// Section 58: the TIN colour map, created when absent.
void Reader::ReadTinColormap() {
  if (!Present(kOrvSectionTinColormap) || !SeekTo(kOrvSectionTinColormap)) return;
  TinColormap* colormap = project->GetTinColormap();
  if (!colormap) {
    colormap = new TinColormap();
    project->SetTinColormap(colormap);
  }
  colormap->LoadBinary(file, nullptr, nullptr);
  colormap->SetModified(0);
}

void Reader::ReadPaletteWindow() {
  if (!Present(19)) return;
  const std::vector<OrvSectionEntry> items = Items(19);
  for (size_t i = 0; i < items.size(); ++i) {
    RenderParams* params = new RenderParams();
    int error = 0;
    if (!OrvSeekToItem(file, items[i], base) || !params->LoadBinary(file, &error, nullptr)) {
      Lost(kLostPaletteWindowSet, static_cast<int>(i));
      delete params;
      continue;
    }
    params->SetOwnerProject(project);
    params->ClearModified();
    project->PaletteWindowParams().push_back(params);
  }
}

void Reader::ReadAreaMap() {
  OrvAreaMapRecord record;
  if (g_areaMapReadNesting >= kMaxAreaMapNesting) return;
  if (!Present(25) || !SeekTo(25) || !OrvReadFixedRecord(file, &record)) return;
  OrvNestingScope nesting(g_areaMapReadNesting);
  OrvMgr* areaMap = new OrvMgr(1);
  int loaded = 0;
  if (record.pathLength > 0) {
    std::u16string stored;
    OrvReadCountedString(file, &stored, 0);
    int error = 0;
    loaded = OpenMember(areaMap, stored, &error, nullptr);
  } else {
    int error = 0;
    loaded = areaMap->LoadBinary(file, &error, nullptr);
    if (!loaded) Lost(kLostAreaMap, 0);
  }
  if (!loaded) {
    delete areaMap;
    return;
  }
  project->SetAreaMap(areaMap);
}

// Sections 29 and 30: each record's background project, placed by the
// folder tree. A background project keeps the connection parameters its
// record brought; one that came through this project's server without
// parameters of its own gets a copy of this project's.
void Reader::ReadBackgroundProjects() {
  if (g_backgroundSectionNesting > 0 || !Present(29)) return;
  OrvNestingScope section(g_backgroundSectionNesting);
  std::vector<OrvMgr*> queue;
  for (const OrvSectionEntry& item : Items(29)) {
    if ((item.offset == 0 && item.length == 0) || !OrvSeekToItem(file, item, base)) continue;
    OrvMgr* background = project->ReadBackgroundProject(file);
    if (!background) continue;
    if (project->GetNetConnectParams() && !background->GetNetConnectParams())
      background->SetNetConnectParams(project->GetNetConnectParams()->Clone());
    background->SetOwnerProject(project);
    queue.push_back(background);
  }
  OrvFolder<OrvMgr>* folder = project->GetBackgroundFolder();
  ReadTree(30, folder, queue);
  folder->SetTitle(project->GetTitle().c_str());
  folder->SetModified(0, 0, kOrvFolderAllLevels);
}

// Sections 11 and 18: the index-map image and the thumbnail, each in place
// of the project's; an image that does not read leaves its section carried
// as stored, so that a save keeps it.
void Reader::ReadImageSection(int section) {
  if (!Present(section) || !SeekTo(section)) return;
  auto image = std::make_unique<OrvImage>();
  int error = 0;
  if (!image->LoadBinary(file, &error, nullptr)) {
    Carry(section);
    return;
  }
  image->ClearModified();
  if (section == kOrvSectionIndexMap)
    project->SetIndexMap(image.release());
  else
    project->SetThumbnail(image.release());
}

// Section 24: the project's script block at the file's position. A script
// kept in a file of its own resolves as a member's file does (beside the
// file the project was opened from, by its relative-path word); a server
// project's comes from the server under its stored name.
void Reader::ReadScript() {
  std::u16string storedName;
  if (project->IsNetworkProject()) {
    project->ReadScriptBlock(file, nullptr, &storedName, project->GetRelativePathWord(),
                             [&](const std::u16string& name) -> CFile* {
                               return project->OpenNetworkFile(&name, kQyHttpCompress, top);
                             });
  } else {
    project->ReadScriptBlock(file, project->GetOpenedFileName().c_str(), &storedName, project->GetRelativePathWord());
  }
}

// Section 31: new connection parameters in place of the project's.
void Reader::ReadNetConnect() {
  if (!Present(kOrvSectionNetConnect) || !SeekTo(kOrvSectionNetConnect)) return;
  auto params = std::make_unique<NetConnectParams>();
  if (!params->ReadBlock(file, static_cast<uint64_t>(Entry(kOrvSectionNetConnect).length))) {
    Lost(kLostNetConnect, 0);
    return;
  }
  project->SetNetConnectParams(params.release());
}

}  // namespace orv_project_read

using orv_project_read::QueueScope;
using orv_project_read::Reader;

int OrvMgr::ReadProjectSections(CFile* file, int* code, QyProgress* progress, uint32_t mask) {
  if (!file) return 0;
  m_unloadedMembers.clear();
  m_damagedMembers.clear();
  Reader r{this, file, static_cast<int64_t>(file->GetPosition()), OrvProjectHeader(), code, nullptr,
           mask, progress};
  std::unique_ptr<QyProgress> sub;
  try {
    OrvBlockHeader blockHeader;
    if (!OrvReadProjectImageHead(file, &blockHeader, &r.header, code)) {
      // Not a current project image: the version-6 reader may take it; when
      // it is none either, the current header's code stands.
      const int headCode = code ? *code : 0;
      file->Seek(r.base, CFile::begin);
      int olderCode = 0;
      const int result = ReadVersion6Sections(file, &olderCode, progress, mask);
      if (code) *code = !result && olderCode == kOrvErrorNotProject ? headCode : olderCode;
      return result;
    }
    OrvGetProjectMarks(blockHeader, m_markBytes, &m_markWord);
    // A section that ends beyond the file's end: the file was cut short.
    for (int section = 0; section < kOrvProjectSectionCount; ++section) {
      if (r.Present(section) && !OrvIsEntryInside(r.Entry(section), r.base, file->GetLength())) {
        if (code) *code = kOrvErrorShortRead;
        file->Seek(r.base, CFile::begin);
        return 0;
      }
    }
    if (progress) {
      sub.reset(progress->CreateSubProgress());
      if (sub) sub->Begin(0x11, 1, -1, -1, -1);
      progress->LapF(u"OrvMgr::_Read start");
    }
    r.progress = sub.get();
    m_deferredLayerWord = r.header.deferredLayers;
    m_deferredTableWord = r.header.deferredTables;
    m_relativePathWord = r.header.relativePaths;
    std::u16string title;
    if (OrvBlockReadString(file, &r.Entry(0), &title, r.base, 0)) OrvBase::SetTitle(title.c_str());
    if (progress && !m_title.empty()) progress->SetText(m_title.c_str());

    if ((mask & 0x1) && !r.ReadLayers()) return 0;
    if (r.damage) return r.Fail();
    if (mask & 0x4) r.ReadRenderParams();
    r.Lap(3);
    if (mask & 0x8) r.ReadDispModes();
    r.Lap(5);
    if ((mask & 0x10) && r.Present(6) && r.SeekTo(6)) {
      // The stored palette replaces the project's only when it holds a pen,
      // a brush and a point pattern; one that does not read is named.
      auto palette = std::make_unique<RenderParams>();
      int error = 0;
      if (!palette->LoadBinary(file, &error, nullptr)) {
        r.Lost(orv_project_read::kLostSystemPalette, 0);
      } else if (palette->GetArcPenCount() > 0 && palette->GetPolBrushCount() > 0 && palette->GetPntPatCount() > 0) {
        palette->ClearModified();
        SetSystemPalette(palette.release());
      }
    }
    r.Lap(6);
    if (mask & 0x20) r.ReadSysEnv();
    if ((mask & 0x2) && !r.ReadTables()) return 0;
    if (r.damage) return r.Fail();
    if (mask & 0x80) r.ReadImageSection(kOrvSectionIndexMap);
    r.Lap(11);
    if ((mask & 0x100) && r.Present(12) && r.SeekTo(12)) OrvLoadProjectWai(GetWai(), file);
    r.Lap(12);
    if ((mask & 0x200) && r.Present(13) && r.SeekTo(13)) OrvLoadProjectWaLine(m_waLine, file);
    r.Lap(13);
    if ((mask & 0x400) && r.Present(14)) OrvBlockReadString(file, &r.Entry(14), &m_memo, r.base, 0);
    r.Lap(14);
    std::vector<OrvHMeshMgr*> meshes;
    const QueueScope<OrvHMeshMgr> meshesLeft{meshes};
    if (mask & 0x800) r.ReadFirstHMeshMgr(meshes);
    r.Lap(15, r.TitleOrNg(meshes.empty() ? nullptr : meshes.front()));
    if (mask & 0x1000) r.ReadPictures();
    r.Lap(16, GetPictureCount() == r.Entry(16).count ? u"" : u"NG");
    std::vector<OrvTin*> tins;
    const QueueScope<OrvTin> tinsLeft{tins};
    if (mask & 0x2000) r.ReadFirstTin(tins);
    r.Lap(17, r.TitleOrNg(tins.empty() ? nullptr : tins.front()));
    if (mask & 0x10000) r.ReadImageSection(kOrvSectionThumbnail);
    r.Lap(18);
    if (mask & 0x4000) r.ReadPaletteWindow();
    r.Lap(19);
    if (r.Present(20)) {
      OrvPathPairs pairs;
      OrvReadStringPairs(file, r.Entry(20), r.base, &pairs);
      for (const auto& pair : pairs) {
        m_loadedPathPairs.push_back(pair.first);
        m_loadedPathPairs.push_back(pair.second);
      }
    }
    r.Lap(20);
    if (mask & 0x20000) r.ReadPrintInfos();
    r.Lap(22);
    if ((mask & 0x40000) && r.Present(24) && r.SeekTo(24)) r.ReadScript();
    r.Lap(24);
    if (mask & 0x80000) r.ReadAreaMap();
    r.Lap(25);
    if ((mask & 0x100000) && r.Present(26)) ReadIdBlobsBlock(file, &r.Entry(26), r.base);
    r.Lap(26);
    if ((mask & 0x100000) && r.Present(27)) ReadNamedBlobsBlock(file, &r.Entry(27), r.base);
    r.Lap(27);
    if (mask & 0x400000) r.ReadDrawingMember(kOrvSectionQShape, OrvGetQuickShapeCodec());
    r.Lap(28);
    if (mask & 0x800000) {
      r.ReadBackgroundProjects();
      r.Lap(29);
    }
    r.ReadNetConnect();
    r.Lap(31);
    if ((mask & 0x400) && r.Present(33)) ReadParamsBlock(file, &r.Entry(33), r.base);
    r.Lap(33);
    if ((mask & 0x100000) && r.Present(34)) ReadNamedTextsBlock(file, &r.Entry(34), r.base);
    r.Lap(34);
    if ((mask & 0x400) && r.Present(35)) ReadXmlObjectBlock(file, &r.Entry(35), r.base);
    r.Lap(35);
    if (mask & 0x1000000) r.ReadBookmarks();
    r.Lap(36);
    if ((mask & 0x2000000) && r.Present(kOrvSectionGLLinkBase) && r.SeekTo(kOrvSectionGLLinkBase)) {
      auto link = std::make_unique<GLLinkBase>();
      if (link->Read(file, static_cast<uint64_t>(r.Entry(kOrvSectionGLLinkBase).length))) SetGLLink(link.release());
    }
    r.Lap(37);
    if (mask & 0x4000000) r.ReadDrawingMember(kOrvSectionEShape, OrvGetDrawingElementCodec());
    r.Lap(38);
    if (mask & 0x8000000) r.ReadMapServices(kOrvSectionWms);
    r.Lap(39);
    if (mask & 0x2) r.ReadShadowTables();
    r.Lap(40);
    if (r.Present(42)) ReadAccessBlock(file, &r.Entry(42), r.base);
    r.Lap(42);
    if (mask & 0x8000000)
      for (int section : {43, 44, 45}) {
        if (section == 44)
          r.ReadWebTileBackground();
        else if (section == kOrvSectionCJShape)
          r.ReadWebDrawings();
        else
          r.ReadMapServices(section);
        r.Lap(section);
      }
    if (mask & 0x100000) r.ReadScreenOverlays();
    r.Lap(46);
    if (mask & 0x8000000) {
      r.ReadSketches();
      r.Lap(47);
      r.ReadSecondWebTileBackground();
      r.Lap(49);
    }
    if (mask & 0x800) {
      r.ReadHMeshMgrs(meshes);
      r.Lap(50);
      r.ReadFurtherTins(tins);
      r.Lap(52);
      r.ReadClouds();
      r.Lap(55);
    } else {
      // A first TIN read without the folder sections goes to the root folder.
      for (OrvTin* tin : tins) GetTinFolder()->AddItem(tin);
      tins.clear();
      GetTinFolder()->SetModified(0, 0, kOrvFolderAllLevels);
    }
    if ((mask & 0x1000000) && r.Present(kOrvSection3DBookMark))
      m_3dBookmarks->ReadSection(file, r.Entry(kOrvSection3DBookMark), r.base);
    r.Lap(57);
    if (mask & 0x800) r.ReadTinColormap();
    if (r.damage) return r.Fail();
  } catch (const CException&) {
    if (code) *code = kOrvErrorShortRead;
    return 0;
  }
  RebuildLayerList();
  if (progress) progress->LapF(u"OrvMgr::_Read  FixupLayerOrder ");
  sub.reset();
  if ((mask & 0x1) && m_layerFolder->CountItems(9999) == 0) {
    if (code) *code = kOrvErrorNoLayers;
    return 0;
  }
  OrvBase::SetModified(0);
  return 1;
}

void OrvMgr::LogSectionLap(QyProgress* progress, const OrvProjectHeader& header, int section,
                           const char16_t* name, const char16_t* extra) {
  if (!progress || section < 0 || section >= kOrvProjectSectionCount) return;
  const OrvSectionEntry& entry = header.sections[section];
  if (entry.count <= 0) return;
  if (!name) name = u"";
  if (!extra) extra = u"";
  if (entry.length > 0)
    progress->LapF(u"OrvMgr::_Read  %s <%d> <%I64d> %s", name, static_cast<int>(entry.count),
                   static_cast<int64_t>(entry.length), extra);
  else
    progress->LapF(u"OrvMgr::_Read  %s <%d>  %s", name, static_cast<int>(entry.count), extra);
}
