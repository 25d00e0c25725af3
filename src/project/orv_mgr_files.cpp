// Opening and saving project files: the load dispatcher, the binary save,
// opening and saving by path with the choice of form by extension.
#include <cstring>
#include <vector>

#include "attrdb/orv_db.h"
#include "core/orv_block_header.h"
#include "core/orv_change_hook.h"
#include "core/orv_error_codes.h"
#include "core/orv_split_save.h"
#include "foundation/qy_file.h"
#include "foundation/qy_path.h"
#include "foundation/qy_split_path.h"
#include "layers/orv_layer.h"
#include "net/qy_http_client.h"
#include "foundation/qy_mem_file.h"
#include "platform/plat_exception.h"
#include "platform/plat_file.h"
#include "platform/plat_fs.h"
#include "project/folder_tree.h"
#include "project/orv_mgr.h"
#include "project/orv_project_reader.h"
#include "project/project_file_layout.h"

namespace {

bool IsXmlExtension(const std::u16string& ext) {
  return plat::EqualIgnoreCase(ext, u".orvex") || plat::EqualIgnoreCase(ext, u".pseax") ||
         plat::EqualIgnoreCase(ext, u".fgdex");
}

// Whether the bytes at the file's position begin like a block-file header
// (its head size field); a file that does not is no project of any layout
// this program reads.
template <class T>
void ApplyPairs(T* object, const std::vector<std::u16string>& pairs) {
  if (!object) return;
  std::u16string path = object->GetPathName();
  if (path.empty()) return;
  bool changed = false;
  for (size_t k = 0; k + 1 < pairs.size(); k += 2) {
    if (plat::EqualIgnoreCase(path, pairs[k])) {
      path = pairs[k + 1];
      changed = true;
    }
  }
  if (changed) object->SetPathName(path.c_str());
}

}  // namespace

int OrvMgr::LoadBinary(CFile* file, int* code, QyProgress* progress) {
  if (!file) return 0;
  OrvChangeHookScope quiet(0);
  const int result = LoadProjectFile(file, code, progress);
  NameDamagedLayerObjects();
  return result;
}

void OrvMgr::NameDamagedLayerObjects() {
  for (int i = 0; i < GetLayerCount(); ++i) {
    const OrvLayer* layer = GetLayerAt(i);
    if (layer == nullptr) continue;
    for (const std::u16string& what : layer->GetDamagedObjects())
      AddDamagedMember(u"レイヤー " + orv_project_read::Reader::NumberText(i + 1) + u" 番目（" + layer->GetTitle() + u"）: " + what);
  }
}

int OrvMgr::LoadProjectFile(CFile* file, int* code, QyProgress* progress) {
  if (code) *code = 0;
  if (!file) return 0;
  const int64_t start = static_cast<int64_t>(file->GetPosition());
  try {
    const bool blockFile = OrvStartsLikeBlockHeader(file) != 0;
    OrvBlockHeader blockHeader;
    int headerCode = 0;
    if (!blockHeader.ReadFrom(file, &headerCode)) {
      // A damaged current header is reported as it is; a file without one
      // may be of an older layout.
      file->Seek(start, CFile::begin);
      int olderCode = 0;
      const int result = ReadOlderProject(file, &olderCode, progress);
      if (code) *code = !result && blockFile && olderCode == kOrvErrorNotProject ? headerCode : olderCode;
      return result;
    }
    if (blockHeader.GetKind() != kOrvKindProject || blockHeader.GetVersion() < OrvBlockHeader::kVersion) {
      // Not a current project image: the older readers decide, and their
      // outcome replaces the 1002 of this reading.
      if (code) *code = kOrvErrorNotProject;
      file->Seek(start, CFile::begin);
      int olderCode = 0;
      const int result = ReadOlderProject(file, &olderCode, progress);
      if (code) *code = result ? 0 : olderCode;
      return result;
    }
    OrvProjectHeader header;
    if (!header.ReadFrom(file, code)) {
      file->Seek(start, CFile::begin);
      return 0;
    }
    file->Seek(start, CFile::begin);
    int result = 0;
    if (header.layoutWord == kOrvLayoutFull) {
      result = ReadProjectSections(file, code, progress, 0xFFFFFFFFu);
      if (!result) {
        file->Seek(start, CFile::begin);
        return 0;
      }
    } else if (header.layoutWord == kOrvLayoutLinked) {
      QyTheHttpClient().LoadCacheSettings();
      result = ReadLinkedProject(file, code, progress, 0xFFFFFFFFu);
      if (!result) return 0;
    } else {
      return 0;
    }
    SetLoadTime(OrvCurrentOleDate());
    m_serialWord = header.serialWord;
    return result;
  } catch (const CException&) {
    if (code) *code = kOrvErrorShortRead;
    return 0;
  }
}

int OrvMgr::SaveBinary(CFile* file, int* code, QyProgress* progress) {
  // A server project saved under ".orvl" keeps only its link and the
  // sections kept locally.
  if (file && m_netConnect && plat::EqualIgnoreCase(QySplitPath(file->GetFilePath()).Ext(), u".orvl"))
    return WriteLinkedProject(file, code, progress, kOrvLinkedLocalSections);
  return WriteProjectSections(file, code, progress, 0xFFFFFFFFu);
}

int OrvMgr::OpenFile(const std::u16string& path, int* code, QyProgress* progress) {
  const QySplitPath parts(path);
  if (plat::EqualIgnoreCase(parts.Ext(), u".cmb")) {
    const std::u16string orv = parts.WithExt(u".orv");
    SetPathName(orv.c_str());
    return 0;
  }
  if (IsXmlExtension(parts.Ext())) {
    // The XML form names the project by its path as the binary form does,
    // so that it is locked, watched and saved back where it came from.
    if (!QyPathExists(path)) {
      if (code) *code = kOrvErrorFileNotFound;
      return 0;
    }
    m_openedFileName = path;
    if (!ReadXmlPath(path, 0, 0, nullptr)) {
      if (code) *code = kOrvErrorNotProject;
      return 0;
    }
    SetLoadTime(OrvCurrentOleDate());
    SetPathName(path.c_str());
    SetWatchedFile(path.c_str());
    return 1;
  }
  const int result = OrvBase::OpenFile(path, code, progress);
  if (result && m_loadedPathPairs.size() >= 2) {
    std::vector<OrvLayer*> layers;
    m_layerFolder->CollectItems(layers);
    for (OrvLayer* layer : layers) ApplyPairs(layer, m_loadedPathPairs);
    std::vector<OrvDb*> tables;
    m_dbFolder->CollectItems(tables);
    for (OrvDb* table : tables) ApplyPairs(table, m_loadedPathPairs);
    ApplyPairs(static_cast<OrvBase*>(this), m_loadedPathPairs);
  }
  return result;
}

int OrvMgr::SaveFile(const std::u16string& path, int* code, QyProgress* progress) {
  return SaveFileSafely(path, nullptr, 0, code, progress);
}

namespace {

// The form a project file takes by its extension: ".orvs" the protected form
// under the project's password; any other binary file is written without
// the password, which is held back while it is written.
class ProjectFileForm {
 public:
  ProjectFileForm(OrvMgr& project, const std::u16string& path, int flags)
      : project_(project),
        password_(project.GetPassword()),
        options_(project.GetPasswordOptions()),
        protected_(plat::EqualIgnoreCase(QySplitPath(path).Ext(), u".orvs")),
        flags_(protected_ ? flags | 1 : flags) {
    if (!protected_) project_.OrvBase::SetPassword(nullptr, 0);
  }
  ~ProjectFileForm() {
    if (!protected_) project_.OrvBase::SetPassword(password_.c_str(), options_);
  }
  ProjectFileForm(const ProjectFileForm&) = delete;
  ProjectFileForm& operator=(const ProjectFileForm&) = delete;
  int Flags() const { return flags_; }

 private:
  OrvMgr& project_;
  const std::u16string password_;
  const int options_;
  const bool protected_;
  const int flags_;
};

}  // namespace

int OrvMgr::SaveFileSafely(const std::u16string& path, int* backupNumber, int flags, int* code,
                           QyProgress* progress) {
  if (IsXmlExtension(QySplitPath(path).Ext())) return SaveXmlFile(path, code, 0, 0);
  const ProjectFileForm form(*this, path, flags);
  return OrvBase::SaveFileSafely(path, backupNumber, form.Flags(), code, progress);
}

int OrvMgr::MakeSaveImage(const std::u16string& path, OrvFileImage* image, int* code, size_t sizeHint) {
  if (IsXmlExtension(QySplitPath(path).Ext()) || !OrvCanSplitSave(*this, path, code, true)) return -1;
  const ProjectFileForm form(*this, path, 0);
  return OrvMakeFileImage(*this, form.Flags(), image, code, nullptr, sizeHint);
}
