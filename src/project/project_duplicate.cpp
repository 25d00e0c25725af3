// Copying a project: the project's binary image, written into a transfer
// file and loaded into a new project, with a second try through memory.
// The transfer file lives in the temporary folder under a name of its own
// (made new, owner-only), holds the image without the project's password,
// and is deleted whatever the copy's outcome.

#include <memory>
#include <string>
#include <vector>

#include "attrdb/orv_db.h"
#include "attrdb/orv_db_dup_mode.h"
#include "core/orv_change_hook.h"
#include "core/orv_error_codes.h"
#include "foundation/qy_file.h"
#include "foundation/qy_mem_file.h"
#include "foundation/qy_path.h"
#include "foundation/qy_split_path.h"
#include "foundation/qy_temp_file.h"
#include "foundation/qy_temp_name.h"
#include "foundation/qy_trace.h"
#include "layers/orv_disp_mode.h"
#include "layers/orv_layer.h"
#include "platform/plat_exception.h"
#include "project/folder_tree.h"
#include "project/orv_mgr.h"
#include "render/symbology/render_params.h"

namespace {

constexpr uint32_t kMaskLayers = 0x1;
constexpr uint32_t kMaskTables = 0x2;
constexpr uint32_t kMaskRenderParams = 0x4;
constexpr uint32_t kMaskDispModes = 0x8;
constexpr int kModeSelfContained = 0x1;
constexpr int kModeCopyObjects = 0x2;

// A member's path and modified flag, given back after the image is written.
struct KeptMember {
  OrvBase* member;
  std::u16string path;
  int modified;
};

template <class T>
void CollectMembers(const OrvFolder<T>* folder, std::vector<OrvBase*>& members) {
  std::vector<T*> items;
  folder->CollectItems(items);
  for (T* item : items) members.push_back(item);
}

// A new folder tree shaped like the source's, holding the copies in the
// source's tree order: the source tree's two block passes read back.
OrvFolderBase* CopyFolderShape(OrvFolderBase* source, std::vector<OrvBase*>& copies, OrvBase* owner) {
  QyMemFile treePass;
  QyMemFile objectPass;
  std::unique_ptr<OrvFolderBase> folder(source->GetFolderClass().newFolder(0));
  // Until the shape is whole the copies stay the caller's.
  folder->SetFlagWord(0, kOrvFolderAllLevels);
  try {
    source->SaveTree(&treePass);
    source->SaveObjects(&objectPass);
    treePass.SeekToBegin();
    objectPass.SeekToBegin();
    std::vector<OrvBase*> queue = copies;
    if (!folder->LoadTree(&treePass, queue)) return nullptr;
    folder->LoadObjects(&objectPass);
  } catch (const CException&) {
    return nullptr;
  }
  // Copies the tree's counts gave no place stay in the root folder.
  for (OrvBase* copy : copies)
    if (copy && folder->FindFolderOfItem(static_cast<uint32_t>(copy->GetObjectId())) == nullptr) folder->AddItem(copy);
  folder->SetTitleOnly(source->GetTitle());
  folder->SetProject(owner);
  folder->SetFlagWord(1, kOrvFolderAllLevels);
  folder->SetModified(0, 0, kOrvFolderAllLevels);
  return folder.release();
}

}  // namespace

OrvMgr* OrvMgr::Duplicate(uint32_t mask) { return DuplicateWithRetry(mask, 2); }

OrvMgr* OrvMgr::DuplicateWithMode(int selfContained, uint32_t mask) {
  return DuplicateWithRetry(mask, selfContained ? 1 : 0);
}

OrvMgr* OrvMgr::DuplicateWithRetry(uint32_t mask, int mode) {
  const std::u16string title = GetTitle();
  std::u16string name;
  // A file in the temporary folder, or a memory file when none can be made.
  if (CFile* file = QyCreateTempMemFile(name, 0)) {
    OrvMgr* copy = nullptr;
    try {
      copy = DuplicateThroughFile(mask, mode, file);
    } catch (const CException&) {
      copy = nullptr;
    }
    try {
      file->Close();
    } catch (const CException&) {
    }
    delete file;
    QyDeleteFile(name, 0);
    if (copy) return copy;
    QyTrace(u"OrvMgr::Dup(%s)(%s) failed & retry.", title.c_str(), name.c_str());
  } else {
    QyTrace(u"OrvMgr::Dup(%s) OpenTemp(%s) failed & retry.", title.c_str(), name.c_str());
  }
  QyMemFile memory;
  OrvMgr* copy = nullptr;
  try {
    copy = DuplicateThroughFile(mask, mode, &memory);
  } catch (const CException&) {
    copy = nullptr;
  }
  if (copy) return copy;
  QyTrace(u"OrvMgr::Dup(%s) failed [QyMemFile]", title.c_str());
  return nullptr;
}

OrvMgr* OrvMgr::DuplicateThroughFile(uint32_t mask, int mode, CFile* file) {
  if (file == nullptr) return nullptr;
  OrvChangeHookScope quiet(0);
  const int wasModified = m_modified;
  const std::u16string password = m_password;
  const int passwordOptions = m_passwordOptions;
  OrvBase::SetPassword(nullptr, 0);
  int written = 0;
  try {
    written = WriteDuplicateImage(file, mode & kModeSelfContained, mask);
  } catch (const CException&) {
    written = 0;
  }
  OrvBase::SetPassword(password.c_str(), passwordOptions);
  m_modified = wasModified;
  if (!written) return nullptr;

  // The copy owns the tables it reads, as every project reader's project.
  auto copy = std::make_unique<OrvMgr>(1);
  file->SeekToBegin();
  int code = 0;
  // A copy that did not load is no copy; an image without layers (a mask
  // without them, or a project that has none) is read whole all the same.
  if (!copy->LoadBinary(file, &code, nullptr) && code != kOrvErrorNoLayers) return nullptr;

  if ((mode & kModeCopyObjects) && !(mask & kMaskLayers)) {
    std::vector<OrvLayer*> layers;
    m_layerFolder->CollectItems(layers);
    std::vector<OrvBase*> copies;
    for (OrvLayer* layer : layers) {
      OrvLayer* made = layer->Dup(0);
      if (made) made->SetTitle(layer->GetTitle().c_str());
      copies.push_back(made);
    }
    OrvFolderBase* folder = CopyFolderShape(m_layerFolder, copies, copy.get());
    if (folder == nullptr) {
      for (OrvBase* made : copies) delete made;
      return nullptr;
    }
    delete copy->m_layerFolder;
    copy->m_layerFolder = static_cast<OrvFolder<OrvLayer>*>(folder);
    copy->RebuildLayerList();
  }
  if ((mode & kModeCopyObjects) && !(mask & kMaskTables)) {
    std::vector<OrvDb*> tables;
    m_dbFolder->CollectItems(tables);
    std::vector<OrvBase*> copies;
    for (OrvDb* table : tables) {
      OrvDb* made = OrvDb::Dup(table, kDupStructure);
      if (made) made->SetTitle(table->GetTitle().c_str());
      copies.push_back(made);
    }
    OrvFolderBase* folder = CopyFolderShape(m_dbFolder, copies, copy.get());
    if (folder == nullptr) {
      for (OrvBase* made : copies) delete made;
      return nullptr;
    }
    delete copy->m_dbFolder;
    copy->m_dbFolder = static_cast<OrvFolder<OrvDb>*>(folder);
  }
  copy->SetModified(1);
  return copy.release();
}

int OrvMgr::WriteDuplicateImage(CFile* file, int selfContained, uint32_t mask) {
  std::vector<OrvBase*> members;
  if (mask & kMaskLayers) CollectMembers(m_layerFolder, members);
  if (mask & kMaskTables) CollectMembers(m_dbFolder, members);
  if (mask & kMaskRenderParams) CollectMembers(m_renderFolder, members);
  if (mask & kMaskDispModes) CollectMembers(m_dispModeFolder, members);
  const std::u16string projectPath = GetPathName();
  std::vector<KeptMember> kept;
  kept.reserve(members.size());
  for (OrvBase* member : members) {
    kept.push_back({member, member->GetPathName(), member->IsModified()});
    if (selfContained) {
      if (member->GetLoadState() == 1) member->LoadDeferred(0, nullptr);
      member->SetPathName(u"");
    } else if (!kept.back().path.empty()) {
      member->SetPathName(QyMakeAbsolutePath(kept.back().path, projectPath).c_str());
    }
  }
  const int wasModified = m_modified;
  const std::u16string password = m_password;
  const int passwordOptions = m_passwordOptions;
  const int32_t relativePaths = m_relativePathWord;
  OrvBase::SetPassword(nullptr, 0);
  m_relativePathWord = 0;
  int result = 0;
  try {
    result = WriteProjectSections(file, nullptr, nullptr, mask);
  } catch (const CException&) {
    result = 0;
  }
  m_relativePathWord = relativePaths;
  OrvBase::SetPassword(password.c_str(), passwordOptions);
  m_modified = wasModified;
  for (const KeptMember& member : kept) {
    member.member->SetPathName(member.path.c_str());
    member.member->SetModified(member.modified);
  }
  return result;
}
