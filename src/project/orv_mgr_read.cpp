// The binary project reader: fills the project from a project image at the
// file's position. Layers, tables, rendering parameters, the system palette,
// the folder trees, the title, memo, script, parameter, memory-block and
// access blocks and the area map are read into their objects; every other
// section is kept as a carried image.
#include <cstring>
#include <memory>
#include <vector>

#include "attrdb/orv_db.h"
#include "core/orv_block_header.h"
#include "core/orv_block_io.h"
#include "foundation/qy_progress.h"
#include "foundation/qy_resolve_path.h"
#include "foundation/qy_split_path.h"
#include "layers/orv_layer.h"
#include "foundation/qy_mem_file.h"
#include "platform/plat_exception.h"
#include "platform/plat_file.h"
#include "project/folder_tree.h"
#include "project/orv_carried_member.h"
#include "project/orv_mgr.h"
#include "project/project_file_layout.h"
#include "render/symbology/render_params.h"

int OrvBrokenLinkMode = 0;

namespace {

bool ReadExactly(CFile* file, void* buffer, size_t count) {
  return file->Read(buffer, static_cast<unsigned>(count)) == count;
}

struct Reader {
  OrvMgr* project;
  CFile* file;
  int64_t base;
  OrvProjectHeader header;
  int* code;
  QyProgress* progress;
  uint32_t mask;

  const OrvSectionEntry& Entry(int section) const { return header.sections[section]; }
  bool Present(int section) const { return OrvIsProjectSectionPresent(section, Entry(section)) != 0; }
  bool SeekTo(int section) { return OrvSeekToSection(file, Entry(section), base) != 0; }
  std::vector<OrvSectionEntry> Items(int section) {
    std::vector<OrvSectionEntry> items;
    if (!OrvReadItemTable(file, Entry(section), base, &items)) items.clear();
    return items;
  }

  std::u16string OpenedFolder() const {
    const QySplitPath parts(project->GetOpenedFileName());
    return parts.GetFolder();
  }

  // A member kept in a file of its own: the stored path resolved against the
  // folder the project was opened from and opened; 1 when loaded. A member
  // that does not load keeps the path tried.
  int OpenMember(OrvBase* member, const std::u16string& stored, int* error, QyProgress* sub) {
    const std::u16string folder = OpenedFolder();
    const std::u16string resolved =
        QyFindFilePath(stored, project->GetOpenedFileName(), project->GetRelativePathWord());
    if (member->OpenFile(resolved, error, sub)) {
      if (!project->GetRelativePathWord() && !folder.empty()) member->MakePathAbsolute(folder);
      return 1;
    }
    member->SetPathName(resolved.c_str());
    return 0;
  }

  void Carry(int section);
  int ReadLayers();
  int ReadTables();
  void ReadRenderParams();
  void ReadPaletteWindow();
  void ReadAreaMap();
  template <class T>
  void ReadTree(int section, OrvFolder<T>* folder, std::vector<T*>& queue) {
    bool placed = false;
    if (Present(section) && SeekTo(section) && folder->LoadTree(file, queue)) {
      placed = true;
      if (Entry(section).count >= 2) folder->LoadObjects(file);
    }
    (void)placed;
    // Without a tree, and for what the tree had no place for: the root.
    for (T* item : queue)
      if (item) folder->AddItem(item);
    queue.clear();
  }
};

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

int Reader::ReadLayers() {
  std::vector<OrvLayer*> queue;
  OrvLayerSectionHead head;
  std::vector<OrvSectionEntry> items;
  if (Present(1) && OrvReadLayerList(file, Entry(1), base, &head, &items)) {
    const int count = static_cast<int>(items.size());
    for (int i = 0; i < count; ++i) {
      if (progress) progress->SetProgress(i, count);
      OrvLayerRecord record;
      if (!OrvSeekToItem(file, items[i], base) || !OrvReadFixedRecord(file, &record)) continue;
      OrvLayer* layer = new OrvLayer();
      layer->SetPassword(project->GetPassword().c_str(), project->GetPasswordOptions());
      int error = 0;
      int loaded = 0;
      if (record.pathLength == 0) {
        loaded = layer->LoadBinary(file, &error, progress);
        if (loaded) layer->SetUntitled(1);
      } else {
        std::u16string stored;
        OrvReadCountedString(file, &stored, 0);
        loaded = OpenMember(layer, stored, &error, progress);
        if (loaded) {
          layer->SetStatus(record.status);
          if (record.lockMode) {
            layer->LockFile(record.lockMode);
            layer->SetLockModeValue(record.lockMode);
          }
        } else if (OrvBrokenLinkMode > 0 && error != 9) {
          layer->SetReadOnly(1);
          loaded = 1;
        }
      }
      if (!loaded) {
        delete layer;
        layer = nullptr;
        if (error == 9) {
          for (OrvLayer* read : queue) delete read;
          if (code) *code = 9;
          return 0;
        }
      } else if (layer->IsRegistered() && !layer->IsReadOnly()) {
        layer->SetStatus(record.status);
        layer->SetAccessFlags(255, record.accessFlags);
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
      if (!loaded && error == 1012) {
        loaded = 1;
        if (OrvBrokenLinkMode > 0) table->SetReadOnly(2);
      }
      if (loaded) table->SetUntitled(1);
    } else {
      std::u16string stored;
      OrvReadCountedString(file, &stored, 0);
      loaded = OpenMember(table, stored, &error, progress);
      if (!loaded && error == 1012) loaded = 1;
      if (loaded) {
        table->SetStatus(record.status);
        if (record.lockMode) {
          table->LockFile(record.lockMode);
          table->SetLockModeValue(record.lockMode);
        }
      } else if (OrvBrokenLinkMode > 0 && error != 9) {
        table->SetReadOnly(1);
        loaded = 1;
      }
    }
    if (!loaded) {
      delete table;
      table = nullptr;
      if (error == 9) {
        for (OrvDb* read : queue) delete read;
        if (code) *code = 9;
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
      if (storage == OrvItemStorage::kSkipped) continue;
      RenderParams* params = new RenderParams();
      int loaded = 0;
      if (OrvSeekToItem(file, item, base)) {
        if (storage == OrvItemStorage::kInline) {
          loaded = params->LoadBinary(file, nullptr, nullptr);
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

void Reader::ReadPaletteWindow() {
  if (!Present(19)) return;
  for (const OrvSectionEntry& item : Items(19)) {
    RenderParams* params = new RenderParams();
    if (!OrvSeekToItem(file, item, base) || !params->LoadBinary(file, nullptr, nullptr)) {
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
  if (!Present(25) || !SeekTo(25) || !OrvReadFixedRecord(file, &record)) return;
  OrvMgr* areaMap = new OrvMgr(1);
  int loaded = 0;
  if (record.pathLength > 0) {
    std::u16string stored;
    OrvReadCountedString(file, &stored, 0);
    int error = 0;
    loaded = OpenMember(areaMap, stored, &error, nullptr);
  } else {
    loaded = areaMap->LoadBinary(file, nullptr, nullptr);
  }
  if (!loaded) {
    delete areaMap;
    return;
  }
  project->SetAreaMap(areaMap);
}

}  // namespace

int OrvMgr::ReadProjectSections(CFile* file, int* code, QyProgress* progress, uint32_t mask) {
  if (!file) return 0;
  Reader r{this, file, static_cast<int64_t>(file->GetPosition()), OrvProjectHeader(), code, nullptr,
           mask};
  std::unique_ptr<QyProgress> sub;
  try {
    OrvBlockHeader blockHeader;
    if (!OrvReadProjectImageHead(file, &blockHeader, &r.header, code)) {
      // The older layouts are not read here.
      return 0;
    }
    OrvGetProjectMarks(blockHeader, m_markBytes, &m_markWord);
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
    if (mask & 0x4) r.ReadRenderParams();
    if (mask & 0x8) r.Carry(5);
    if ((mask & 0x10) && r.Present(6) && r.SeekTo(6)) {
      RenderParams* palette = new RenderParams();
      if (palette->LoadBinary(file, nullptr, nullptr)) {
        palette->ClearModified();
        SetSystemPalette(palette);
      } else {
        delete palette;
      }
    }
    if (mask & 0x20) r.Carry(7);
    if ((mask & 0x2) && !r.ReadTables()) return 0;
    if (mask & 0x80) r.Carry(11);
    if (mask & 0x100) r.Carry(12);
    if (mask & 0x200) r.Carry(13);
    if ((mask & 0x400) && r.Present(14)) OrvBlockReadString(file, &r.Entry(14), &m_memo, r.base, 0);
    if (mask & 0x800) r.Carry(15);
    if (mask & 0x1000) {
      r.Carry(16);
      r.Carry(41);
    }
    if (mask & 0x2000) r.Carry(17);
    if (mask & 0x10000) r.Carry(18);
    if (mask & 0x4000) r.ReadPaletteWindow();
    if (r.Present(20)) {
      OrvPathPairs pairs;
      OrvReadStringPairs(file, r.Entry(20), r.base, &pairs);
      for (const auto& pair : pairs) {
        m_loadedPathPairs.push_back(pair.first);
        m_loadedPathPairs.push_back(pair.second);
      }
    }
    if (mask & 0x20000) {
      r.Carry(22);
      r.Carry(23);
    }
    if ((mask & 0x40000) && r.Present(24) && r.SeekTo(24)) {
      std::u16string storedName;
      ReadScriptBlock(file, r.OpenedFolder().c_str(), &storedName, 1);
    }
    if (mask & 0x80000) r.ReadAreaMap();
    if (mask & 0x100000) {
      if (r.Present(26)) ReadIdBlobsBlock(file, &r.Entry(26), r.base);
      if (r.Present(27)) ReadNamedBlobsBlock(file, &r.Entry(27), r.base);
    }
    if (mask & 0x400000) r.Carry(28);
    if (mask & 0x800000) {
      r.Carry(29);
      r.Carry(30);
    }
    r.Carry(31);
    if ((mask & 0x400) && r.Present(33)) ReadParamsBlock(file, &r.Entry(33), r.base);
    if ((mask & 0x100000) && r.Present(34)) ReadNamedTextsBlock(file, &r.Entry(34), r.base);
    if ((mask & 0x400) && r.Present(35)) ReadXmlObjectBlock(file, &r.Entry(35), r.base);
    if (mask & 0x1000000) {
      r.Carry(36);
      r.Carry(37);
    }
    if (mask & 0x4000000) r.Carry(38);
    if (mask & 0x8000000) r.Carry(39);
    if (mask & 0x2) r.Carry(40);
    if (r.Present(42)) ReadAccessBlock(file, &r.Entry(42), r.base);
    if (mask & 0x8000000) {
      r.Carry(43);
      r.Carry(44);
      r.Carry(45);
    }
    if (mask & 0x100000) r.Carry(46);
    if (mask & 0x8000000) {
      r.Carry(47);
      r.Carry(49);
    }
    if (mask & 0x800)
      for (int section : {50, 51, 52, 53, 55, 56}) r.Carry(section);
    if (mask & 0x1000000) r.Carry(57);
    if (mask & 0x800) r.Carry(58);
  } catch (const CException&) {
    if (code) *code = 102;
    return 0;
  }
  RebuildLayerList();
  if ((mask & 0x1) && m_layerFolder->CountItems(9999) == 0) {
    if (code) *code = 1010;
    return 0;
  }
  OrvBase::SetModified(0);
  return 1;
}
