// The free functions beside QyFile: opening, creating and deleting files in the
// program's way, and the stream helpers that move large byte counts in pieces.
#include <algorithm>
#include <cstdlib>
#include <memory>

#include "foundation/qy_file.h"
#include "foundation/qy_open_mem_file.h"
#include "foundation/qy_path.h"
#include "foundation/qy_temp_name.h"
#include "platform/plat_mem_file.h"
#include "platform/plat_private_folder.h"
#include "platform/plat_trash.h"
#include "platform/plat_utf8.h"

namespace {

constexpr unsigned kOpenRead = CFile::modeRead | CFile::typeBinary;
constexpr unsigned kCreateFlags = CFile::modeCreate | CFile::modeReadWrite | CFile::typeBinary;
constexpr uint32_t kFullPiece = 0x80000000u;
constexpr uint64_t kCopyRangePiece = 16777216;

}  // namespace

QyFile* QyOpenFileRaw(const std::u16string& path, unsigned modeWord) {
  if (modeWord == 0) {
    // An internet address comes back as a temporary file holding its content.
    CMemFile* download = QyOpenHttpMemFile(path);
    if (!download) download = QyOpenFtpMemFile(path);
    if (download) {
      const std::unique_ptr<CMemFile> content(download);
      QyFile* file = QyCreateTempFile(1);
      if (!file) return nullptr;
      content->SeekToBegin();
      file->CopyFrom(*content);
      file->Seek(0, CFile::begin);
      return file;
    }
  }
  auto* file = new QyFile(static_cast<int>(modeWord & 0xF));
  const unsigned share = (modeWord & 0x1000) ? CFile::shareExclusive : CFile::shareOthersRead;
  if (!file->Open(path, kOpenRead | share)) {
    delete file;
    return nullptr;
  }
  return file;
}

QyFile* QyOpenFile(const std::u16string& path, unsigned modeWord) {
  QyFile* file = QyOpenFileRaw(path, modeWord);
  if (!file && QyMissingFileHook && QyMissingFileHook(path)) file = QyOpenFileRaw(path, modeWord);
  return file;
}

QyFile* QyNewFile(const std::u16string& path, int mode, unsigned deleteFlags) {
  if (deleteFlags != 0) {
    if (deleteFlags & 0x1000) {
      QyDeleteFile(path, deleteFlags);
    } else if (deleteFlags & 0x8000) {
      plat::DeleteFile(path);
    } else if (!QyIsTempFile(path)) {
      QyDeleteFile(path, deleteFlags);
    }
  } else if (QyFileWriteMode != 0 && !QyIsTempFile(path)) {
    QyDeleteFile(path, static_cast<unsigned>(QyFileWriteMode));
  }
  plat::DeleteFile(path);  // nothing happens when it is already gone

  auto* file = new QyFile(mode);
  if (file->Open(path, kCreateFlags | CFile::shareExclusive)) return file;
  delete file;
  plat::Sleep(10);
  file = new QyFile(mode);
  if (file->Open(path, kCreateFlags | CFile::shareOthersRead)) return file;
  delete file;
  return nullptr;
}

QyFile* QyCreateFile(const std::u16string& path, int mode, unsigned deleteFlags) {
  QyFile* file = QyNewFile(path, mode, deleteFlags);
  if (!file && QyMissingFileHook && QyMissingFileHook(path)) file = QyNewFile(path, mode, deleteFlags);
  return file;
}

QyFile* QyCreateOutputFile(const std::u16string& path) {
  return QyCreateFile(path, QyFileBuffMode == 1 ? QyFile::kBuffered : QyFile::kPlain, 0);
}

QyFile* QyCreateTempFile(unsigned tempFlags) {
  auto* file = new QyFile(QyFile::kPlain);
  if (!file->OpenTemp(tempFlags)) {
    delete file;
    return nullptr;
  }
  return file;
}

QyFile* QyCreateFileNoFollow(const std::u16string& path) {
  const int fd = plat::CreateFileNoFollow(path);
  if (fd < 0) return nullptr;
  auto* file = new QyFile(QyFile::kPlain);
  file->m_hFile = fd;
  file->m_bCloseOnDelete = true;
  file->m_strFileName = path;
  return file;
}

int QyFileExists(const std::u16string& path, int retry) {
  if (QyPathExists(path)) return 1;
  if (retry && QyMissingFileHook && QyMissingFileHook(path) && QyPathExists(path)) return 1;
  return 0;
}

int QyDeleteFile(const std::u16string& path, unsigned flags) {
  if (path.empty()) return 0;
  if (flags & 0x1000) {
    plat::ClearReadOnly(path);
    flags &= ~0x1000u;
  }
  if (flags == 0) return plat::DeleteFile(path) ? 1 : 0;
  if (plat::MoveToTrash(path)) return 1;
  if (flags == 2 && plat::DeleteFile(path)) return 2;
  return 0;
}

uint64_t QyReadFileFully(CFile& file, void* buffer, uint32_t count) {
  auto* out = static_cast<uint8_t*>(buffer);
  uint64_t total = 0;
  try {
    while (total < count) {
      const uint32_t piece = static_cast<uint32_t>(std::min<uint64_t>(count - total, kFullPiece));
      const unsigned got = file.Read(out + total, piece);
      if (got == 0) break;
      total += got;
    }
  } catch (const CFileException&) {
  }
  return total;
}

uint64_t QyWriteFileFully(CFile& file, const void* data, uint32_t count) {
  const auto* in = static_cast<const uint8_t*>(data);
  uint64_t total = 0;
  try {
    while (total < count) {
      const uint32_t piece = static_cast<uint32_t>(std::min<uint64_t>(count - total, kFullPiece));
      file.Write(in + total, piece);
      total += piece;
    }
  } catch (const CFileException&) {
  }
  return total;
}

uint64_t QyCopyFileData(CFile* source, CFile* target, int64_t count) {
  if (!source || !target || count == 0) return 0;
  if (count < 0) {
    const uint64_t length = source->GetLength();
    const uint64_t position = source->GetPosition();
    if (position >= length) return 0;
    count = static_cast<int64_t>(length - position);
  }
  const uint64_t pieceSize = std::min<uint64_t>(static_cast<uint64_t>(count), kCopyRangePiece);
  std::unique_ptr<uint8_t[]> piece(new uint8_t[pieceSize]);
  uint64_t total = 0;
  while (total < static_cast<uint64_t>(count)) {
    const unsigned want = static_cast<unsigned>(std::min<uint64_t>(count - total, pieceSize));
    const unsigned got = source->Read(piece.get(), want);
    if (got == 0) break;
    target->Write(piece.get(), got);
    total += got;
  }
  return total;
}
