#include "foundation/qy_file_times.h"

#include <filesystem>

#include <algorithm>
#include <string>

#include "foundation/qy_folder.h"
#include "foundation/qy_progress.h"
#include "platform/plat_file.h"
#include "platform/plat_file_times.h"
#include "platform/plat_fs.h"

namespace {

constexpr uint64_t kTransferPiece = 67108864;

}  // namespace

int QyGetFileTime(std::u16string_view path, plat::FileTime* creation, plat::FileTime* lastAccess,
                  plat::FileTime* lastWrite) {
  if (path.empty()) return 0;
  return plat::GetFileTimes(plat::ToOsPath(path), creation, lastAccess, lastWrite) ? 1 : 0;
}

int QySetFileTime(std::u16string_view path, const plat::FileTime* /*creation*/, const plat::FileTime* lastAccess,
                  const plat::FileTime* lastWrite) {
  if (path.empty() || !plat::PathExists(path)) return 0;
  return plat::SetFileTimes(plat::ToOsPath(path), lastAccess, lastWrite) ? 1 : 0;
}

int QyTouchFile(std::u16string_view path) {
  const plat::FileTime now = plat::CurrentFileTime();
  return QySetFileTime(path, &now, &now, &now);
}

int QyGetLastWriteTime(std::u16string_view path, plat::FileTime* time) {
  plat::FindData record;
  if (!QyFindFile(path, &record)) return 0;
  if (time) *time = record.ftLastWriteTime;
  return 1;
}

int QyIsFileNewer(std::u16string_view path, const plat::FileTime& time) {
  plat::FileTime written;
  if (path.empty() || !QyGetLastWriteTime(path, &written)) return 0;
  return plat::FileTimeTicks(written) > plat::FileTimeTicks(time) ? 1 : 0;
}

int QyMoveFileAtReboot(std::u16string_view oldPath, std::u16string_view newPath) {
  if (oldPath.empty()) return 0;
  if (newPath.empty()) {
    // A folder goes when it is empty, as the removal at a restart takes it.
    std::error_code error;
    const std::filesystem::path osPath(plat::ToOsPath(oldPath));
    if (std::filesystem::is_directory(std::filesystem::symlink_status(osPath, error)))
      return std::filesystem::remove(osPath, error) ? 1 : 0;
    return plat::DeleteFile(std::u16string(oldPath)) ? 1 : 0;
  }
  return QyMoveFile(oldPath, newPath);
}

uint64_t QyReadFileProgress(CFile& file, void* buffer, uint64_t size, uint64_t count, QyProgress* progress) {
  if (size == 0 || count == 0) return 0;
  const uint64_t total = size * count;
  auto* out = static_cast<uint8_t*>(buffer);
  uint64_t done = 0;
  while (done < total) {
    const auto piece = static_cast<unsigned>(std::min(total - done, kTransferPiece));
    const unsigned got = file.Read(out + done, piece);
    if (got == 0) break;
    done += got;
    if (progress) progress->SetProgress(static_cast<int64_t>(done), static_cast<int64_t>(total));
  }
  return done;
}

uint64_t QyWriteFileProgress(CFile& file, const void* buffer, uint64_t size, uint64_t count, QyProgress* progress) {
  if (size == 0 || count == 0) return 0;
  const uint64_t total = size * count;
  const auto* in = static_cast<const uint8_t*>(buffer);
  uint64_t done = 0;
  while (done < total) {
    const auto piece = static_cast<unsigned>(std::min(total - done, kTransferPiece));
    file.Write(in + done, piece);
    done += piece;
    if (progress) progress->SetProgress(static_cast<int64_t>(done), static_cast<int64_t>(total));
  }
  return done;
}
