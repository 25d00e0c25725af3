#include "foundation/qy_temp_file.h"

#include <unistd.h>

#include <string>

#include "foundation/qy_file.h"
#include "foundation/qy_mem_file.h"
#include "foundation/qy_temp_name.h"
#include "platform/plat_temp.h"

namespace {

std::u16string Decimal(unsigned value) {
  std::u16string out;
  for (char c : std::to_string(value)) out.push_back(static_cast<char16_t>(c));
  return out;
}

// The file that the temporary-name service has just made (new, owner-only,
// never an existing file or link) is opened as it is, not removed and made
// again; a name that does not open is deleted.
QyFile* OpenMadeFile(const std::u16string& path) {
  auto* file = new QyFile(QyFile::kPlain);
  if (file->Open(path, CFile::modeReadWrite | CFile::shareExclusive | CFile::typeBinary)) return file;
  delete file;
  QyDeleteFile(path, 0);
  return nullptr;
}

CFile* OpenByMode(std::u16string& path, int mode, bool made) {
  QyFile* file = nullptr;
  if (!path.empty()) file = mode < 0 ? QyCreateDeleteOnCloseFile(path) : made ? OpenMadeFile(path) : QyCreateOutputFile(path);
  if (file) return file;
  path.clear();
  return new QyMemFile(true);
}

}  // namespace

CFile* QyCreateTempMemFile(std::u16string& path, int mode) {
  const unsigned ids = static_cast<unsigned>(::getpid()) + static_cast<unsigned>(::gettid());
  const std::u16string prefix = u"ORV" + Decimal(ids);
  path.clear();
  if (!plat::GetTempFileName(QyGetTempFolder(), prefix, 0, &path)) path.clear();
  return OpenByMode(path, mode, true);
}

CFile* QyCreateUniqueTempFile(std::u16string_view base, std::u16string_view ext,
                              std::u16string& path, int mode) {
  path = QyMakeUniquePath(base, ext);
  return OpenByMode(path, mode, false);
}

QyFile* QyCreateDeleteOnCloseFile(std::u16string_view path) {
  if (path.empty()) return nullptr;
  auto* file = new QyFile(QyFile::kPlain);
  const unsigned flags = CFile::modeCreate | CFile::modeReadWrite | CFile::shareExclusive |
                         CFile::typeBinary | CFile::modeTemporary;
  if (!file->Open(std::u16string(path), flags)) {
    delete file;
    return nullptr;
  }
  return file;
}

void QyCloseAndDelete(CFile* file, std::u16string_view path) {
  if (file) {
    file->Close();
    delete file;
  }
  if (!path.empty()) QyDeleteFile(std::u16string(path), 0);
}
