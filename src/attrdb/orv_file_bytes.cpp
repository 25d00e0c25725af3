#include "attrdb/orv_file_bytes.h"

#include <algorithm>
#include <memory>

#include "foundation/qy_open_mem_file.h"
#include "platform/plat_file.h"

namespace {

constexpr size_t kMostPerRead = size_t{1} << 30;

}  // namespace

bool OrvReadRestOfFile(CFile* file, std::string* bytes) {
  if (!file) return false;
  try {
    const uint64_t length = file->GetLength(), at = file->GetPosition();
    bytes->resize(length > at ? static_cast<size_t>(length - at) : 0);
    size_t done = 0;
    while (done < bytes->size()) {
      const unsigned n =
          file->Read(bytes->data() + done, static_cast<unsigned>(std::min(bytes->size() - done, kMostPerRead)));
      if (n == 0) break;
      done += n;
    }
    bytes->resize(done);
    return true;
  } catch (...) {
    return false;
  }
}

bool OrvLoadFileBytes(const std::u16string& path, std::string* bytes) {
  std::unique_ptr<CFile> file(QyOpenMemFile(path));
  if (!file) return false;
  try {
    file->SeekToBegin();
  } catch (...) {
    return false;
  }
  return OrvReadRestOfFile(file.get(), bytes);
}

bool OrvCountFits(int64_t fileLength, int64_t count, int64_t bytesEach) {
  return count >= 0 && count <= fileLength / bytesEach;
}
