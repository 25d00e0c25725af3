#include "core/orv_block_data.h"

#include <filesystem>
#include <memory>
#include <system_error>

#include "foundation/qy_file.h"
#include "foundation/qy_folder.h"
#include "foundation/qy_mem_file.h"
#include "foundation/qy_numbered_name.h"
#include "foundation/qy_open_mem_file.h"
#include "foundation/qy_split_path.h"
#include "platform/plat_exception.h"
#include "platform/plat_fs.h"

void OrvBlockData::Write(CFile*) const {}

int OrvBlockData::CopyFrom(const OrvBlockData& source) {
  QyMemFile memory;
  source.Write(&memory);
  memory.SeekToBegin();
  return Read(&memory, memory.GetLength());
}

int OrvBlockData::LoadFromFile(const std::u16string& path) {
  if (path.empty()) return 0;
  std::unique_ptr<CFile> file(QyOpenMemFile(path));
  if (!file) return 0;
  int result = 0;
  try {
    file->SeekToBegin();
    result = Read(file.get(), file->GetLength());
    file->Close();
  } catch (const CException&) {
    result = 0;
  }
  return result;
}

int OrvBlockData::SaveToFile(const std::u16string& path) { return SaveToFileSafely(path, nullptr); }

int OrvBlockData::WriteToFile(const std::u16string& path) {
  std::unique_ptr<QyFile> file(QyCreateOutputFile(path));
  if (!file) return 0;
  // Write failures throw here whatever the caller's mode, so that a short
  // file is never reported as written.
  QyFile::ThrowException throwing(1);
  try {
    Write(file.get());
    file->Close();
  } catch (const CException&) {
    try {
      file->Abort();
    } catch (const CException&) {
    }
    return 0;
  }
  return 1;
}

std::u16string OrvSafeSaveTempName(const std::u16string& path) {
  QySplitPath parts(path);
  return parts.Drive() + parts.Folder() + parts.Name() + u"-" + parts.Ext();
}

bool OrvKeepBackupCopy(const std::u16string& target, const std::u16string& backup) {
  std::error_code error;
  std::filesystem::remove(plat::ToOsPath(backup), error);
  std::filesystem::create_hard_link(plat::ToOsPath(target), plat::ToOsPath(backup), error);
  if (!error) return true;
  return QyMoveFile(target, backup) != 0;
}

int OrvBlockData::SaveToFileSafely(const std::u16string& path, unsigned* backupNumber) {
  if (path.empty()) return 0;
  const std::u16string tempName = OrvSafeSaveTempName(path);
  if (backupNumber != nullptr && *backupNumber == 0) *backupNumber = QyNextNumberedName(path);
  if (!WriteToFile(tempName)) {
    QyDeleteFile(tempName, 0);
    return 0;
  }
  if (backupNumber != nullptr && QyFileExists(path)) {
    const std::u16string backup = QyMakeNumberedName(path, *backupNumber);
    if (!OrvKeepBackupCopy(path, backup)) QyDeleteFile(path, 0);
  }
  // The rename replaces the target in one step; no moment without a file.
  return QyMoveFile(tempName, path) != 0 ? 1 : 0;
}
