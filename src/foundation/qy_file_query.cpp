#include "foundation/qy_file_query.h"

#include <memory>

#include "foundation/qy_file.h"
#include "foundation/qy_folder.h"
#include "platform/plat_find_data.h"

QyFile* QyOpenExisting(const std::u16string& path, int mode) {
  unsigned flags = 0;
  if (mode == 1) flags = CFile::modeRead | CFile::shareOthersRead | CFile::typeBinary;
  else if (mode == 2) flags = CFile::modeReadWrite | CFile::shareExclusive | CFile::typeBinary;
  else return nullptr;
  if (path.empty()) return nullptr;
  auto file = std::make_unique<QyFile>();
  if (!file->Open(path, flags)) return nullptr;
  return file.release();
}

int QyGetFileWriteTime(const std::u16string& path, int64_t* out) {
  plat::FindData record;
  if (path.empty() || !QyFindFile(path, &record)) return 0;
  if (out) {
    *out = static_cast<int64_t>((static_cast<uint64_t>(record.ftLastWriteTime.dwHighDateTime) << 32) |
                                record.ftLastWriteTime.dwLowDateTime);
  }
  return 1;
}

int QyIsFileNewerThan(const std::u16string& path, int64_t fileTime) {
  int64_t written = 0;
  return QyGetFileWriteTime(path, &written) && written > fileTime ? 1 : 0;
}
