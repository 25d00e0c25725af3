#include "shapes/shape_icons.h"

#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

#include "attrdb/orv_db.h"
#include "foundation/qy_file.h"
#include "foundation/qy_open_mem_file.h"
#include "foundation/qy_path_inside.h"
#include "foundation/qy_profile_values.h"
#include "foundation/qy_split_path.h"
#include "platform/plat_file.h"
#include "platform/plat_fs.h"
#include "platform/plat_mem_file.h"
#include "project/orv_mgr.h"
#include "render/symbology/symbol_records.h"

namespace {

ZQIconServices g_services;

constexpr char16_t kIconList[] = u"アイコン一覧";
constexpr char16_t kUserIcons[] = u"ユーザーアイコン";
constexpr int kCellLength = 256;
constexpr int kPictureKind = 1;

bool StartsWithIgnoreCase(std::u16string_view text, std::u16string_view prefix) {
  return text.size() >= prefix.size() && plat::EqualIgnoreCase(text.substr(0, prefix.size()), prefix);
}

// A "file:" address as a local path ("file:///a/b" and "file:/a/b" alike).
std::u16string LocalPathOf(const std::u16string& name) {
  if (!StartsWithIgnoreCase(name, u"file:")) return name;
  std::u16string path = name.substr(5);
  if (path.rfind(u"//", 0) == 0) path.erase(0, 2);
  return path;
}

int DownloadsAllowed() { return QyGetProfileInt(u"ZQShape", u"IconDownload", 0, nullptr) != 0 ? 1 : 0; }

// The folders a local name may lie in: the project's (the active one's
// when none is given), then the program's resources.
std::vector<std::u16string> AllowedFolders(OrvBase* project) {
  std::vector<std::u16string> folders;
  if (!project) project = OrvGetActiveProject();
  if (project) {
    const std::u16string projectPath = project->GetPathName();
    if (!projectPath.empty()) folders.push_back(QySplitPath(projectPath).GetFolder());
  }
  if (g_services.resourceFolder) {
    std::u16string resources = g_services.resourceFolder();
    if (!resources.empty()) folders.push_back(std::move(resources));
  }
  return folders;
}

std::u16string CellText(OrvDb* table, int field, int32_t record) {
  char16_t text[kCellLength + 1] = {};
  table->GetCellText(field, record, text, kCellLength, 0);
  return text;
}

// One pass over a table from its last record: the first record whose field
// equals the name (ignoring case) or, with contained, occurs in it.
int32_t FindRecord(OrvDb* table, int field, const std::u16string& name, bool contained) {
  if (!table || field >= table->GetFieldCount()) return 0;
  for (int32_t record = table->GetCount(0); record >= 1; --record) {
    const std::u16string text = CellText(table, field, record);
    if (contained ? name.find(text) != std::u16string::npos : plat::EqualIgnoreCase(text, name)) return record;
  }
  return 0;
}

}  // namespace

ZQIconServices ZQSetIconServices(const ZQIconServices& services) {
  const ZQIconServices before = g_services;
  g_services = services;
  return before;
}

CFile* ZQOpenIconName(const std::u16string& name, OrvBase* project) {
  if (name.empty() || StartsWithIgnoreCase(name, u"ftp:")) return nullptr;
  if (StartsWithIgnoreCase(name, u"http:") || StartsWithIgnoreCase(name, u"https:"))
    return DownloadsAllowed() ? static_cast<CFile*>(QyOpenHttpMemFile(name)) : nullptr;
  const std::u16string local = LocalPathOf(name);
  for (const std::u16string& folder : AllowedFolders(project)) {
    const std::u16string path = QyResolveInsideFolder(folder, local);
    if (path.empty()) continue;
    if (CFile* file = QyOpenLocalMemFile(path)) return file;
  }
  return nullptr;
}

PackedDib* ZQLoadIconFile(const std::u16string& name, OrvBase* project) {
  if (!g_services.decode) return nullptr;
  std::unique_ptr<CFile> file(ZQOpenIconName(name, project));
  if (!file) return nullptr;
  PackedDib* image = g_services.decode(file.get());
  file->Close();
  return image;
}

int ZQFindIconIndex(const std::u16string& name) {
  OrvMgr* project = OrvGetActiveProject();
  OrvDb* list = project ? project->FindDb(kIconList) : nullptr;
  if (!list) return 0;
  OrvDb* user = project->FindDb(kUserIcons);
  // The passes in their order: the table (0 the icon list, 1 the user
  // icons), the field, and whether the field is contained in the name.
  struct Pass {
    int table, field;
    bool contained;
  };
  static constexpr Pass kPasses[] = {{0, 0, false}, {1, 1, false}, {1, 0, false}, {0, 2, false},
                                     {1, 2, false}, {0, 0, true},  {1, 0, true}};
  for (const Pass& pass : kPasses) {
    OrvDb* table = pass.table == 0 ? list : user;
    const int32_t record = FindRecord(table, pass.field, name, pass.contained);
    if (record == 0) continue;
    return pass.table == 0 ? record : table->GetCellInt(3, record, 1);
  }
  return 0;
}

PackedDib* ZQCopyPatternPicture(const PntPat* pattern) {
  if (!pattern || GetPntPatKind(pattern) != kPictureKind || pattern->PatternSize < kDibHeaderSize)
    return nullptr;
  PackedDib* copy = QyDibAlloc(pattern->PatternSize);
  if (copy) std::memcpy(copy, pattern->PatternData, pattern->PatternSize);
  return copy;
}
