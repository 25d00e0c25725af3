// The operations of OrvBase that move a whole object between memory and a
// file by path: opening, safe saving with numbered backups, the safe save
// split into a file image and its write (orv_split_save.h), security copies,
// the XML object file and deferred loading.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <string>
#include <cstdlib>

#include "core/orv_base.h"
#include "core/orv_base_parser.h"
#include "core/orv_block_data.h"
#include "core/orv_change_hook.h"
#include "core/orv_error_codes.h"
#include "core/orv_read_edge.h"
#include "core/orv_split_save.h"
#include "core/orv_xml_write.h"
#include "foundation/qy_file.h"
#include "foundation/qy_wait_cursor.h"
#include "foundation/qy_file_query.h"
#include "foundation/qy_folder.h"
#include "foundation/qy_mem_file.h"
#include "foundation/qy_numbered_name.h"
#include "foundation/qy_open_mem_file.h"
#include "foundation/qy_path.h"
#include "foundation/qy_resolve_path.h"
#include "foundation/qy_split_path.h"
#include "foundation/qy_temp_name.h"
#include "foundation/qy_unzip.h"
#include "foundation/qy_zip_single_file.h"
#include "platform/plat_exception.h"
#include "platform/plat_file_security.h"
#include "platform/plat_fs.h"
#include "platform/plat_private_folder.h"
#include "platform/plat_utf8.h"

int OrvReplacedFileMode = 0;

namespace {

// A safe save writes "name-.ext" beside its target: one at a time in the
// process, so that a write on a background thread and a save on the window
// thread never share that temporary file. Recursive: a project's save saves
// its members with files of their own on the way.
std::recursive_mutex& SafeSaveMutex() {
  static std::recursive_mutex mutex;
  return mutex;
}

}  // namespace

namespace {

// A file that holds a secret is made its user's alone, whatever mode the
// process's mask or the file it replaces gave it.
void KeepPrivate(const std::u16string& path) { ::chmod(plat::ToOsPath(path).c_str(), 0600); }

void CloseQuietly(CFile* file) {
  if (!file) return;
  try {
    file->Close();
  } catch (const CException&) {
  }
}

// A path stored as a zip archive of one entry: an extension (upper-cased)
// longer than three characters ending in "ZZ", or ".ATAV".
bool IsZippedPath(const std::u16string& path) {
  std::u16string ext = QySplitPath(path).Ext();
  for (char16_t& c : ext)
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
  return (ext.size() > 3 && ext.compare(ext.size() - 2, 2, u"ZZ") == 0) || ext == u".ATAV";
}

// Puts the file's bytes on the disk. A safe save renames its temporary file
// over the target only after this, so that a crash or power loss never
// leaves a target whose new contents were still only in the cache.
bool SyncToDisk(const std::u16string& path) {
  const int fd = open(plat::ToUtf8(path).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  // File systems that cannot sync (EINVAL, EROFS) have nothing to wait for.
  const bool synced = fsync(fd) == 0 || errno == EINVAL || errno == EROFS;
  close(fd);
  return synced;
}

// True when another process holds the existing file: it opens neither for
// writing nor, after a short pause, for reading.
bool HeldElsewhere(const std::u16string& path) {
  std::unique_ptr<QyFile> probe(QyOpenExisting(path, 2));
  if (!probe) {
    usleep(10000);
    probe.reset(QyOpenExisting(path, 1));
  }
  if (!probe) return true;
  CloseQuietly(probe.get());
  return false;
}

// The temporary name of a zipped target: in the process's own temporary
// folder, where nobody else can have put a file or a link under that name;
// empty when there is none.
std::u16string ZippedTempName(const std::u16string& path) {
  QySplitPath parts(path);
  const std::u16string folder = QyGetTempFolder();
  return folder.empty() ? std::u16string() : folder + parts.Name() + u"-" + parts.Ext();
}

}  // namespace

namespace {

thread_local std::u16string g_fileBeingOpened;

// Names the file for the objects read from it while the outermost open runs.
class FileBeingOpened {
 public:
  explicit FileBeingOpened(const std::u16string& path) : outermost_(g_fileBeingOpened.empty()) {
    if (outermost_) g_fileBeingOpened = path;
  }
  ~FileBeingOpened() {
    if (outermost_) g_fileBeingOpened.clear();
  }
  FileBeingOpened(const FileBeingOpened&) = delete;
  FileBeingOpened& operator=(const FileBeingOpened&) = delete;

 private:
  bool outermost_;
};

}  // namespace

const std::u16string& OrvFileBeingOpened() { return g_fileBeingOpened; }

int OrvBase::OpenFile(const std::u16string& path, int* code, QyProgress* progress) {
  const FileBeingOpened reading(path);
  // The reader deletes the extracted entry when it goes, after the source.
  QyUnzip unzip;
  std::unique_ptr<CFile> source;
  if (!path.empty() && IsZippedPath(path)) source.reset(unzip.OpenEntryFile(path));
  if (!source && !path.empty()) source.reset(QyOpenMemFile(path));
  if (!source) {
    OrvSetCode(code, kOrvErrorFileNotFound);
    return 0;
  }
  // A file of the program's file class is read where it lies, so that the
  // readers take only what the format needs (a file of another kind is
  // refused after its first bytes, whatever its size); any other source
  // (an extracted entry, a download) is copied into one.
  QyFile* readable = dynamic_cast<QyFile*>(source.get());
  std::unique_ptr<QyFile> memory;
  if (!readable) {
    memory = std::make_unique<QyFile>(QyFile::kMemory);
    try {
      source->SeekToBegin();
      QyCopyFileData(source.get(), memory.get(), -1);
    } catch (const CException&) {
      OrvSetCode(code, kOrvErrorShortRead);
      return 0;
    }
    CloseQuietly(source.get());
    source.reset();
    readable = memory.get();
  }
  m_openedFileName = path;
  m_openedBackupNumber = static_cast<int>(QyGetNameNumber(path));

  int result = 0;
  try {
    readable->SeekToBegin();
    result = LoadProtected(readable, m_password.c_str(), 0, code, progress);
  } catch (const CException&) {
    OrvSetCode(code, kOrvErrorShortRead);
    return 0;
  } catch (const std::bad_alloc&) {
    OrvSetCode(code, kOrvErrorNoMemory);
    return 0;
  }
  if (result == -1 || result == -2) {
    OrvSetCode(code, kOrvErrorPassword);
    return 0;
  }
  if (result < 0) return 0;
  if (result == 0) {
    try {
      readable->SeekToBegin();
      result = LoadBinary(readable, code, progress);
    } catch (const CException&) {
      OrvSetCode(code, kOrvErrorShortRead);
      return 0;
    } catch (const std::bad_alloc&) {
      OrvSetCode(code, kOrvErrorNoMemory);
      return 0;
    }
    // A reader that refused the file without saying why: the file is not
    // of the form it reads.
    if (!result) {
      if (code && *code == kOrvErrorNone) *code = kOrvErrorMalformed;
      return 0;
    }
  }
  SetLoadTime(OrvCurrentOleDate());
  const std::u16string unnumbered = QyStripNumberedName(path);
  SetPathName(unnumbered.c_str());
  SetWatchedFile(path.c_str());
  return 1;
}

int OrvBase::SaveFile(const std::u16string& path, int* code, QyProgress* progress) {
  return SaveFileSafely(path, nullptr, 0, code, progress);
}

int OrvBase::HoldsSecrets() const { return 0; }

int OrvBase::WriteToNewFile(const std::u16string& path, int flags, int* code, QyProgress* progress) {
  if (flags & 1) return SaveProtected(path, flags, code, progress);
  std::unique_ptr<QyFile> file(QyCreateFile(path));
  if (!file) {
    OrvSetCode(code, kOrvErrorNotCreatable);
    return 0;
  }
  // Made private while still empty, before the secret is written.
  if (HoldsSecrets()) KeepPrivate(path);
  QyFile::ThrowException throwing(1);
  int result = 0;
  try {
    result = SaveBinary(file.get(), code, progress);
    if (result) file->Close();
  } catch (const CException&) {
    OrvSetCode(code, kOrvErrorWriteFailed);
    result = 0;
  }
  if (!result) {
    CloseQuietly(file.get());
    file.reset();
    QyDeleteFile(path, 0);
    return 0;
  }
  return 1;
}

int OrvBase::SaveFileSafely(const std::u16string& path, int* backupNumber, int flags, int* code,
                            QyProgress* progress) {
  QySplitPath parts(path);
  if (path.empty() || parts.Name().empty()) {
    OrvSetCode(code, kOrvErrorNotCreatable);
    return 0;
  }
  // Another process holding the file makes the save wait for another time.
  const bool exists = QyFileExists(path) != 0;
  const bool ownLock = m_lockFile && QyIsSameFile(m_lockFile->m_strFileName, path);
  if (exists && !ownLock && HeldElsewhere(path)) {
    OrvSetCode(code, kOrvErrorFileInUse);
    return 0;
  }
  const std::lock_guard<std::recursive_mutex> oneAtATime(SafeSaveMutex());
  const int lockMode = m_lockMode;
  const bool zipped = IsZippedPath(path);
  const std::u16string tempName = zipped ? ZippedTempName(path) : OrvSafeSaveTempName(path);
  if (tempName.empty()) {
    OrvSetCode(code, kOrvErrorNotCreatable);
    return 0;
  }
  m_openedFileName = zipped ? path : tempName;
  if (backupNumber != nullptr && *backupNumber == 0)
    *backupNumber = static_cast<int>(QyNextNumberedName(path));

  int written = (flags & 1) ? SaveProtected(tempName, flags, code, progress)
                            : WriteToNewFile(tempName, flags, code, progress);
  if (written && !SyncToDisk(tempName)) {
    OrvSetCode(code, kOrvErrorWriteFailed);
    written = 0;
  }
  if (!written) {
    QyDeleteFile(tempName, 0);
    LockFile(lockMode);
    return 0;
  }
  SetSaveTime(OrvCurrentOleDate());
  LockFile(0);
  const plat::FileSecurity security = plat::ReadFileSecurity(path);
  if (backupNumber != nullptr && exists) {
    const std::u16string backup = QyMakeNumberedName(path, static_cast<unsigned>(*backupNumber));
    // The old file stays at the target until the rename below replaces it.
    if (!OrvKeepBackupCopy(path, backup)) QyDeleteFile(path, 2);
  } else if (exists && OrvReplacedFileMode != 0) {
    QyDeleteFile(path, static_cast<unsigned>(OrvReplacedFileMode));
  }
  // The rename replaces the target in one step. A zipped target is written
  // anew; the old name is unlinked first so that a backup kept as a second
  // link to the old file is not overwritten through it.
  if (zipped && exists) QyDeleteFile(path, 0);
  // The archive is written into an empty private file made first, so that
  // a secret is never readable there, not even for a moment.
  if (zipped && HoldsSecrets()) {
    const int fd = plat::CreateFileNoFollow(path);
    if (fd >= 0) {
      ::fchmod(fd, 0600);
      ::close(fd);
    }
  }
  if (zipped ? !QyZipSingleFile(tempName, path) : !QyMoveFile(tempName, path)) {
    OrvSetCode(code, kOrvErrorWriteFailed);
    m_lockMode = lockMode;
    return 0;
  }
  // The rename itself reaches the disk with the folder.
  SyncToDisk(QySplitPath(path).GetFolder());
  ClearModified();
  SetPathName(path.c_str());
  SetWatchedFile(path.c_str());
  if (security.valid) plat::ApplyFileSecurity(path, security);
  if (HoldsSecrets()) KeepPrivate(path);
  if (!m_securityCopyPath.empty()) {
    QyDeleteFile(m_securityCopyPath, 0);
    m_securityCopyPath.clear();
  }
  LockFile(lockMode);
  return written;
}

int OrvBase::SaveSecurityCopy(const char16_t* path, int* code, QyProgress* progress) {
  const std::u16string copyPath = path ? std::u16string(path) : m_securityCopyPath;
  if (copyPath.empty()) {
    OrvSetCode(code, kOrvErrorNotCreatable);
    return 0;
  }
  const std::u16string tempName = OrvSafeSaveTempName(copyPath);
  if (!WriteToNewFile(tempName, 0, code, progress)) return 0;
  const int moved = QyMoveFile(tempName, copyPath);
  if (moved && copyPath != m_securityCopyPath) {
    if (!m_securityCopyPath.empty()) QyDeleteFile(m_securityCopyPath, 0);
    m_securityCopyPath = copyPath;
  }
  return moved;
}

void OrvBase::OnXmlChildElement(COXParserElement*, OrvBaseParser*) {}
int OrvBase::ReadXml(COXParserElement*, OrvBaseParser*) { return 1; }
void OrvBase::OnXmlChildBegin(COXParserElement*, OrvBaseParser*) {}
void OrvBase::OnXmlReadEnd(OrvBaseParser*) {}
int OrvBase::WriteXml(OrvXmlWrite*, int, int) { return 0; }

int OrvBase::ReadXmlFile(CFile* file, uint32_t length, int options, CFile* messages) {
  if (file == nullptr) return 0;
  OrvBaseParser parser(1);
  parser.SetMessageSink(messages);
  parser.PushTarget(this);
  parser.SetBasePath(file->GetFilePath());
  parser.SetOptions(options);
  if (length == 0) {
    const uint64_t rest = file->GetLength() - file->GetPosition();
    length = static_cast<uint32_t>(rest);
  }
  return parser.QyXmlParser::ParseFile(file, length);
}

int OrvBase::ReadXmlPath(const std::u16string& path, int, int options, CFile* messages) {
  OrvBaseParser parser(1);
  parser.SetMessageSink(messages);
  parser.PushTarget(this);
  parser.SetBasePath(path);
  parser.SetOptions(options);
  return parser.ParseFile(path);
}

int OrvBase::SaveXmlFile(const std::u16string& path, int* code, int options, int flags) {
  const std::u16string tempName = OrvSafeSaveTempName(path);
  std::unique_ptr<QyFile> file(QyCreateOutputFile(tempName));
  if (!file) {
    OrvSetCode(code, kOrvErrorNotCreatable);
    return 0;
  }
  if (HoldsSecrets()) KeepPrivate(tempName);
  OrvXmlWrite writer;
  if (flags & 0x100) writer.SetOption(u"NoRenderParams", 1);
  if (flags & 0x200) writer.SetOption(u"NoDispMode", 1);
  if (flags & 0x400) writer.SetOption(u"NoSysPal", 1);
  writer.SetIndentChar(u' ');
  writer.SetFile(file.get());
  writer.SetPath(path);
  writer.SetOrvVersion(1, 1);
  int result = 0;
  QyFile::ThrowException throwing(1);
  try {
    if (flags & 2) {
      writer.SetEncoding(1);
    } else if (flags & 1) {
      writer.SetEncoding(3);
      const uint8_t mark[2] = {0xFF, 0xFE};
      file->Write(mark, 2);
    } else {
      writer.SetEncoding(2);
    }
    writer.WriteDeclaration();
    result = WriteXml(&writer, 0, options);
    if (result) {
      writer.WriteGeneratorComment(u"ORV", 0);
      writer.WriteLine(0, u"");
      file->Close();
    }
  } catch (const CException&) {
    result = 0;
  }
  if (!result) {
    OrvSetCode(code, 0);
    CloseQuietly(file.get());
    file.reset();
    QyDeleteFile(tempName, 0);
    return 0;
  }
  file.reset();
  if (!QyMoveFile(tempName, path)) {
    OrvSetCode(code, kOrvErrorWriteFailed);
    return 0;
  }
  return 1;
}

int OrvBase::LoadDeferred(int, QyProgress* progress) {
  if (m_loadState != 1) return 0;
  std::u16string path = GetPathName();
  if (path.empty()) return 0;
  OrvBase* project = GetOwnerProject();
  if (project) {
    std::u16string base = project->GetPathName();
    if (base.empty()) base = project->GetOpenedFileName();
    QySplitPath parts(base);
    path = QyFindMemberPath(path, parts.GetFolder(), 0);
  }
  // Without a progress object the wait cursor shows while the file loads.
  std::optional<QyWaitCursorScope> wait;
  if (progress == nullptr) wait.emplace();
  m_loadState = 3;
  const int result = OpenFile(path, nullptr, progress);
  wait.reset();
  if (result) {
    m_loadState = 2;
    SetParam(u"@ReadInfo", nullptr);
    OrvNotifyChange(0, m_objectId, project ? project->GetObjectId() : 0, 1, 0, 0);
  } else {
    m_loadState = 1;
  }
  return result;
}

bool OrvCanSplitSave(const OrvBase& object, const std::u16string& path, int* code, bool ownLockMoves) {
  if (path.empty() || QySplitPath(path).Name().empty()) {
    OrvSetCode(code, kOrvErrorNotCreatable);
    return false;
  }
  const bool locked = object.GetLockFile() != nullptr || object.GetLockModeValue() != 0;
  const bool ownLock = object.GetLockFile() != nullptr && QyIsSameFile(object.GetLockFile()->m_strFileName, path);
  if (locked && !(ownLockMoves && ownLock)) return false;
  if (IsZippedPath(path) || OrvReplacedFileMode != 0) return false;
  if (QyFileExists(path) && !ownLock && HeldElsewhere(path)) {
    OrvSetCode(code, kOrvErrorFileInUse);
    return false;
  }
  return true;
}

int OrvMakeFileImage(OrvBase& object, int flags, OrvFileImage* image, int* code, QyProgress* progress,
                     size_t sizeHint) {
  image->data.reset();
  image->size = 0;
  int made = 0;
  if (flags & 1) {
    // The protected form is enciphered on its way to a file: it goes through
    // a scratch file of the temporary folder (not synced), read back whole.
    static std::atomic<unsigned> serial{0};
    const std::u16string folder = QyGetTempFolder();
    const std::u16string scratch = folder + u"velunor-image-" +
                                   plat::FromUtf8(std::to_string(getpid()) + "-" + std::to_string(++serial));
    made = !folder.empty() && object.SaveProtected(scratch, flags, code, progress);
    if (made) {
      std::unique_ptr<CFile> back(QyOpenMemFile(scratch));
      const size_t length = back ? static_cast<size_t>(back->GetLength()) : 0;
      image->data.reset(static_cast<uint8_t*>(std::malloc(length ? length : 1)));
      made = back && image->data;
      if (made) {
        back->SeekToBegin();
        image->size = length;
        made = QyReadFileFully(*back, image->data.get(), static_cast<uint32_t>(length)) == length;
      }
      if (!made) OrvSetCode(code, kOrvErrorShortRead);
    }
    QyDeleteFile(scratch, 0);
  } else {
    // The block file is written straight into a heap block that the image
    // then owns: no copy, and with the size hint seldom a reallocation.
    const size_t capacity = std::max<size_t>(sizeHint + sizeHint / 8, 65536);
    auto* block = static_cast<uint8_t*>(std::malloc(capacity));
    if (!block) {
      OrvSetCode(code, kOrvErrorNoMemory);
      return 0;
    }
    QyMemFile memory(block, capacity, 65536, true);
    try {
      made = object.SaveBinary(&memory, code, progress);
    } catch (const CException&) {
      OrvSetCode(code, kOrvErrorWriteFailed);
      made = 0;
    }
    if (made) {
      image->size = static_cast<size_t>(memory.GetLength());
      image->data.reset(memory.Detach());
    }
  }
  if (!made) {
    image->data.reset();
    image->size = 0;
    return 0;
  }
  image->secret = object.HoldsSecrets() != 0;
  object.SetSaveTime(OrvCurrentOleDate());
  return 1;
}

int OrvWriteImageSafely(const std::u16string& path, const OrvFileImage& image, int* code) {
  if (path.empty() || QySplitPath(path).Name().empty()) {
    OrvSetCode(code, kOrvErrorNotCreatable);
    return 0;
  }
  const std::lock_guard<std::recursive_mutex> oneAtATime(SafeSaveMutex());
  const std::u16string tempName = OrvSafeSaveTempName(path);
  const std::string temp = plat::ToUtf8(tempName);
  const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, image.secret ? 0600 : 0666);
  if (fd < 0 || (image.secret && fchmod(fd, 0600) != 0)) {
    if (fd >= 0) close(fd);
    OrvSetCode(code, kOrvErrorNotCreatable);
    return 0;
  }
  size_t done = 0;
  while (done < image.size) {
    const ssize_t put = write(fd, image.data.get() + done, image.size - done);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) break;
    done += static_cast<size_t>(put);
  }
  // The bytes reach the disk before the rename, as in SaveFileSafely.
  const bool synced = done == image.size && (fsync(fd) == 0 || errno == EINVAL || errno == EROFS);
  if (close(fd) != 0 || !synced) {
    unlink(temp.c_str());
    OrvSetCode(code, kOrvErrorWriteFailed);
    return 0;
  }
  const plat::FileSecurity security = plat::ReadFileSecurity(path);
  if (!plat::MoveFileReplace(tempName, path)) {
    unlink(temp.c_str());
    OrvSetCode(code, kOrvErrorWriteFailed);
    return 0;
  }
  SyncToDisk(QySplitPath(path).GetFolder());
  if (security.valid) plat::ApplyFileSecurity(path, security);
  if (image.secret) KeepPrivate(path);
  return 1;
}

void OrvCompleteSplitSave(OrvBase& object, const std::u16string& path) {
  // A lock held on the file before goes over to the new one (the old handle
  // still holds the replaced file), as SaveFileSafely takes it again.
  const int lockMode = object.GetLockFile() != nullptr ? object.GetLockModeValue() : 0;
  object.SetOpenedFileName(OrvSafeSaveTempName(path));
  object.SetPathName(path.c_str());
  object.SetWatchedFile(path.c_str());
  if (lockMode != 0) {
    object.LockFile(0);
    object.LockFile(lockMode);
  }
}
