// A table's own file operations, by the file name's extension: the block
// form (".ndv" and any other name), the XML form (".ndvex"), the legacy
// table file (".ndb"), and the imports of ".csv", ".txt" and ".dbf" files,
// after which the table's path names the ".ndv" file. A deferred table loads
// on first use.
#include <string>

#include "attrdb/orv_db.h"
#include "attrdb/orv_db_csv.h"
#include "foundation/qy_split_path.h"
#include "platform/plat_fs.h"

namespace {

// The path's extension (with its dot), compared without regard to case.
bool HasExtension(const std::u16string& path, const char16_t* extension) {
  return plat::EqualIgnoreCase(QySplitPath(path).Ext(), extension);
}

}  // namespace

int OrvDb::OpenFile(const std::u16string& path, int* code, QyProgress* progress) {
  if (HasExtension(path, u".ndvex")) return ReadXmlPath(path, 0, 0, nullptr);
  const bool csv = HasExtension(path, u".csv") || HasExtension(path, u".txt");
  const bool dbf = HasExtension(path, u".dbf");
  int result = 0;
  if (csv) result = ImportCsv(path.c_str(), kCsvReadHeader, code, progress);
  else if (dbf) result = ImportDbf(path.c_str(), code);
  // A legacy table file is read by the block load's legacy readers.
  else result = OrvBase::OpenFile(path, code, progress);
  if (csv || dbf || HasExtension(path, u".ndb")) SetPathName(QySplitPath(path).WithExt(u".ndv").c_str());
  return result;
}

int OrvDb::SaveFileSafely(const std::u16string& path, int* backupNumber, int flags, int* code, QyProgress* progress) {
  if (HasExtension(path, u".ndvex")) return SaveXmlFile(path, code, 0, 0);
  return OrvBase::SaveFileSafely(path, backupNumber, flags, code, progress);
}

int OrvDb::LoadDeferred(int unused, QyProgress* progress) {
  if (ownerLayer_ != nullptr) return ownerLayer_->LoadDeferred(unused, progress);
  if (GetLoadState() != 1) return 0;
  const int result = OrvBase::LoadDeferred(unused, progress);
  if (result) RefreshFieldStates(0xFFFF);
  return result;
}
