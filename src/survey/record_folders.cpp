/*
 * Builds the path of a record's folder out of the project's location and titles, the UID and an
 * optional field value, and creates the folder on request. MakeRecordFolder takes the path from
 * GetRecordFolderPath, which joins the root, the cleaned UID and the field suffix; only
 * MakeRecordFolder touches the disk. Nothing is stored, so a changed title, UID or field value
 * leads to a different path.
 */
#include "survey/record_folders.h"

#include <algorithm>

#include "attrdb/orv_db.h"
#include "foundation/qy_folder.h"
#include "platform/plat_utf8.h"
#include "foundation/qy_split_path.h"
#include "layers/orv_layer.h"
#include "layers/orv_layer_records.h"

namespace {

constexpr size_t kSafeNameLimit = 4094;
constexpr int kFolderFieldLength = 256;

bool IsPathSyntax(char16_t c) { return c <= 31 || c == 0x7F || c == u'\\' || c == u'/' || c == u':'; }

std::u16string NonEmptyName(std::u16string name) { return name.empty() ? u"_" : name; }

// "_" and the safe value of the `@FOLDER_FIELD` field of the record, or "".
std::u16string FolderFieldPart(OrvLayer* layer, int record) {
  if (record < 1) return {};
  OrvDb* table = layer->GetKindDb(kOrvKindPoint);
  if (!table) return {};
  const std::u16string fieldName = table->GetParam(u"@FOLDER_FIELD", u"");
  if (fieldName.empty()) return {};
  const int field = table->FindField(fieldName.c_str());
  if (field < 0) return {};
  char16_t buffer[kFolderFieldLength] = {};
  if (!table->GetCellText(field, record, buffer, kFolderFieldLength, 1)) return {};
  // A value made up only of dropped characters adds no suffix, not even the "_".
  const std::u16string value = MakeSafeFileName(buffer);
  return value.empty() ? std::u16string() : u"_" + value;
}

}  // namespace

std::u16string MakeSafeFileName(const std::u16string& text) {
  std::u16string out;
  for (char16_t c : text) {
    // Dots are dropped here, so "v1.2" becomes "v12"; MakeSafeUidFolderName keeps them and
    // therefore has to test for names made of dots.
    if (c <= 31 || c == u'.' || c == u'\\' || c == u'/' || c == u':') continue;
    if (out.size() >= kSafeNameLimit) break;
    out.push_back(c);
  }
  return out;
}

std::u16string MakeSafeUidFolderName(const std::u16string& uid) {
  std::u16string out;
  for (char16_t c : uid) {
    if (!IsPathSyntax(c)) out.push_back(c);
  }
  // The search also finds nothing in an empty name, so one test covers both cases.
  if (out.find_first_not_of(u'.') == std::u16string::npos) return {};
  return out;
}

std::u16string GetRecordFolderRoot(OrvLayer* layer, int strip) {
  if (!layer) return {};
  OrvBase* project = layer->GetOwnerProject();
  std::u16string base, projectTitle;
  if (project) {
    const QySplitPath parts(project->GetPathName());
    base = parts.Drive() + parts.Folder();
    projectTitle = project->GetTitle();
  }
  std::u16string layerTitle = layer->GetTitle();
  // Removes the "@@" of a deleted-points title: "@@Wells" gives "Wells", the same root as its
  // survey layer. The minimum keeps a shorter title in range.
  if (strip) layerTitle.erase(0, std::min<size_t>(2, layerTitle.size()));
  return base + NonEmptyName(MakeSafeFileName(projectTitle)) + u"/" + NonEmptyName(MakeSafeFileName(layerTitle));
}

std::u16string GetRecordFolderPath(OrvLayer* layer, const std::u16string& uid, int record, int strip) {
  if (!layer) return {};
  const std::u16string uidName = MakeSafeUidFolderName(uid);
  if (uidName.empty()) return {};
  return GetRecordFolderRoot(layer, strip) + u"/" + uidName + FolderFieldPart(layer, record);
}

std::u16string MakeRecordFolder(OrvLayer* layer, const std::u16string& uid, int record, int field) {
  std::u16string folder = GetRecordFolderPath(layer, uid, record, 0);
  if (folder.empty()) return folder;
  // Subfolders count from 1, so field 0 is kept in "F1".
  if (field >= 0) folder += u"/F" + plat::FromUtf8(std::to_string(field + 1));
  return QyCreateFolderTree(folder) ? folder : std::u16string();
}
