#include "platform/plat_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <limits>
#include <thread>

#include "platform/plat_utf8.h"

namespace {

thread_local int tlsLastError = 0;

// Share-mode lock bytes, far beyond any length a real file reaches so that they
// never meet the ranges of LockRange.
constexpr off_t kShareLockBase = std::numeric_limits<off_t>::max() - 16;
enum ShareSlot { kReadHeld = 0, kWriteHeld = 1, kReadDenied = 2, kWriteDenied = 3 };

struct flock ShareLock(short type, int slot) {
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = kShareLockBase + slot;
  lock.l_len = 1;
  return lock;
}

// True when another open file description holds a lock on the slot.
bool SlotTakenByOthers(int fd, int slot) {
  struct flock lock = ShareLock(F_WRLCK, slot);
  if (fcntl(fd, F_OFD_GETLK, &lock) != 0) return false;
  return lock.l_type != F_UNLCK;
}

// Checks the share mode against every other opener and records our own.
// Returns 0, or EBUSY for a sharing violation.
int AcquireShareLocks(int fd, bool read, bool write, bool othersRead, bool othersWrite) {
  // The guard makes check and record one step against other openers; it is
  // held for microseconds, so a guard that stays taken belongs to someone
  // else's use of flock and is given up after a while.
  bool guarded = false;
  for (int attempt = 0; attempt < 200; ++attempt) {
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
      guarded = true;
      break;
    }
    if (errno != EWOULDBLOCK && errno != EINTR) break;
    std::this_thread::sleep_for(std::chrono::microseconds(500));
  }
  const bool conflict = (read && SlotTakenByOthers(fd, kReadDenied)) ||
                        (write && SlotTakenByOthers(fd, kWriteDenied)) ||
                        (!othersRead && SlotTakenByOthers(fd, kReadHeld)) ||
                        (!othersWrite && SlotTakenByOthers(fd, kWriteHeld));
  if (!conflict) {
    auto hold = [fd](int slot) {
      struct flock lock = ShareLock(F_RDLCK, slot);
      fcntl(fd, F_OFD_SETLK, &lock);  // fails only where record locks are not kept
    };
    if (read) hold(kReadHeld);
    if (write) hold(kWriteHeld);
    if (!othersRead) hold(kReadDenied);
    if (!othersWrite) hold(kWriteDenied);
  }
  if (guarded) flock(fd, LOCK_UN);
  return conflict ? EBUSY : 0;
}

// The read-only attribute of the platform is a file without any write
// permission; it is kept even for a superuser, who the permissions alone would
// not stop.
bool IsReadOnlyMode(mode_t mode) { return (mode & 0222) == 0; }

size_t NameStart(const std::u16string& path) {
  const size_t slash = path.find_last_of(u"/\\");
  return slash == std::u16string::npos ? 0 : slash + 1;
}

}  // namespace

namespace plat {

int GetLastError() { return tlsLastError; }
void SetLastError(int error) { tlsLastError = error; }

namespace {

// Runs one read or write call again while a signal interrupts it; the byte
// count it answers goes to *done, a failure's errno to the last error.
template <typename Call>
bool TransferRetryingOnInterrupt(Call call, unsigned* done) {
  *done = 0;
  for (;;) {
    const ssize_t n = call();
    if (n >= 0) {
      *done = static_cast<unsigned>(n);
      return true;
    }
    if (errno != EINTR) {
      SetLastError(errno);
      return false;
    }
  }
}

}  // namespace

bool WriteFileOnce(int fd, const void* data, unsigned count, unsigned* written) {
  return TransferRetryingOnInterrupt([&] { return ::write(fd, data, count); }, written);
}

bool ReadFileOnce(int fd, void* buffer, unsigned count, unsigned* read) {
  return TransferRetryingOnInterrupt([&] { return ::read(fd, buffer, count); }, read);
}

bool WriteFileAt(int fd, const void* data, unsigned count, uint64_t offset, unsigned* written) {
  return TransferRetryingOnInterrupt(
      [&] { return ::pwrite(fd, data, count, static_cast<off_t>(offset)); }, written);
}

bool ReadFileAt(int fd, void* buffer, unsigned count, uint64_t offset, unsigned* read) {
  return TransferRetryingOnInterrupt(
      [&] { return ::pread(fd, buffer, count, static_cast<off_t>(offset)); }, read);
}

bool DeleteFile(const std::u16string& path) {
  const std::string name = ToUtf8(path);
  struct stat st {};
  if (name.empty() || lstat(name.c_str(), &st) != 0) {
    SetLastError(name.empty() ? ENOENT : errno);
    return false;
  }
  if (S_ISDIR(st.st_mode)) {
    SetLastError(EISDIR);
    return false;
  }
  if (!S_ISLNK(st.st_mode) && IsReadOnlyMode(st.st_mode)) {
    SetLastError(EACCES);  // read-only files are kept, as the platform does
    return false;
  }
  if (unlink(name.c_str()) != 0) {
    SetLastError(errno);
    return false;
  }
  return true;
}

namespace {

// Gives the file at path the mode change makes of its present one; a failure's
// errno goes to the last error.
template <typename Change>
bool ChangeFileMode(const std::u16string& path, Change change) {
  const std::string name = ToUtf8(path);
  struct stat st {};
  if (stat(name.c_str(), &st) != 0 || chmod(name.c_str(), change(st.st_mode)) != 0) {
    SetLastError(errno);
    return false;
  }
  return true;
}

}  // namespace

bool ClearReadOnly(const std::u16string& path) {
  return ChangeFileMode(path, [](mode_t mode) { return (mode & 07777) | S_IWUSR; });
}

bool SetReadOnly(const std::u16string& path) {
  return ChangeFileMode(path, [](mode_t mode) { return mode & 07555; });
}

void Sleep(unsigned milliseconds) {
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

int64_t FreeBytesOnDiskOf(int fd) {
  struct stat info {};
  if (fd < 0 || ::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) return -1;
  struct statvfs disk {};
  if (::fstatvfs(fd, &disk) != 0) return -1;
  const uint64_t bytes = static_cast<uint64_t>(disk.f_bavail) * static_cast<uint64_t>(disk.f_frsize);
  return bytes > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()) ? std::numeric_limits<int64_t>::max()
                                                                           : static_cast<int64_t>(bytes);
}

}  // namespace plat

CFile::CFile() = default;

CFile::CFile(int fd) : m_hFile(fd), m_bCloseOnDelete(fd != hFileNull) {}

CFile::CFile(const std::u16string& path, unsigned flags) {
  CFileException error;
  if (!Open(path, flags, &error)) throw error;
}

CFile::~CFile() {
  if (m_hFile != hFileNull && m_bCloseOnDelete) CloseHandle(false);
}

uint64_t CFile::GetPosition() const {
  const off_t pos = lseek(m_hFile, 0, SEEK_CUR);
  if (pos < 0) CFileException::ThrowOsError(errno, m_strFileName);
  return static_cast<uint64_t>(pos);
}

std::u16string CFile::GetFileName() const { return m_strFileName.substr(NameStart(m_strFileName)); }

std::u16string CFile::GetFileTitle() const {
  std::u16string name = GetFileName();
  const size_t dot = name.find_last_of(u'.');
  if (dot != std::u16string::npos && dot > 0) name.resize(dot);
  return name;
}

std::u16string CFile::GetFilePath() const { return m_strFileName; }

void CFile::SetFilePath(const std::u16string& path) { m_strFileName = path; }

bool CFile::Open(const std::u16string& path, unsigned flags, CFileException* error) {
  if (m_hFile != hFileNull) CloseHandle(false);
  m_strFileName = path;
  m_unlinkOnClose.clear();
  auto fail = [&](int err) {
    plat::SetLastError(err);
    if (error) *error = CFileException(CFileException::OsErrorToException(err), err, path);
    return false;
  };
  const std::string name = plat::ToUtf8(path);
  if (name.empty()) return fail(ENOENT);

  const unsigned access = flags & 3;
  const bool read = access != modeWrite;
  const bool write = access == modeWrite || access == modeReadWrite;
  // Descriptors never leak into child processes: the programs the system runs
  // get their handles explicitly.
  int oflags = O_CLOEXEC | (write ? O_RDWR : O_RDONLY);
  if (flags & modeCreate) oflags |= O_CREAT;
  if (flags & osWriteThrough) oflags |= O_DSYNC;
  int fd = ::open(name.c_str(), oflags, 0666);
  if (fd < 0 && errno == EACCES && access == modeWrite) {
    // A write-only file; it is opened without share-mode locks.
    fd = ::open(name.c_str(), (oflags & ~O_RDWR) | O_WRONLY, 0666);
  }
  if (fd < 0) return fail(errno);

  struct stat st {};
  const bool statOk = fstat(fd, &st) == 0;
  if (!statOk || S_ISDIR(st.st_mode) || (write && S_ISREG(st.st_mode) && IsReadOnlyMode(st.st_mode))) {
    const int err = !statOk ? errno : S_ISDIR(st.st_mode) ? EISDIR : EACCES;
    ::close(fd);
    return fail(err);
  }
  const unsigned share = flags & 0x70;
  const bool othersRead = share == shareOthersRead || share == shareOthersReadWrite;
  const bool othersWrite = share == shareOthersWrite || share == shareOthersReadWrite;
  if (const int err = AcquireShareLocks(fd, read, write, othersRead, othersWrite)) {
    ::close(fd);
    return fail(err);
  }
  // Truncation comes after the share check, so a file held by someone else is
  // never emptied by a create that is refused.
  if ((flags & modeCreate) && !(flags & modeNoTruncate) && S_ISREG(st.st_mode) && st.st_size > 0 &&
      ftruncate(fd, 0) != 0) {
    const int err = errno;
    ::close(fd);
    return fail(err);
  }
  if (flags & osRandomAccess) posix_fadvise(fd, 0, 0, POSIX_FADV_RANDOM);
  if (flags & osSequentialScan) posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
  if (flags & modeTemporary) m_unlinkOnClose = name;
  m_hFile = fd;
  m_bCloseOnDelete = true;
  return true;
}

CFile* CFile::Duplicate() const {
  if (m_hFile == hFileNull) return nullptr;
  const int fd = fcntl(m_hFile, F_DUPFD_CLOEXEC, 0);
  if (fd < 0) CFileException::ThrowOsError(errno, m_strFileName);
  auto* copy = new CFile(fd);
  copy->m_strFileName = m_strFileName;
  return copy;
}

uint64_t CFile::Seek(int64_t offset, unsigned from) {
  const int whence = from == current ? SEEK_CUR : from == end ? SEEK_END : SEEK_SET;
  const off_t pos = lseek(m_hFile, static_cast<off_t>(offset), whence);
  if (pos < 0) {
    plat::SetLastError(errno);
    throw CFileException(CFileException::badSeek, errno, m_strFileName);
  }
  return static_cast<uint64_t>(pos);
}

// As on the platform, the position moves to the new end.
void CFile::SetLength(uint64_t length) {
  CFile::Seek(static_cast<int64_t>(length), begin);
  if (ftruncate(m_hFile, static_cast<off_t>(length)) != 0) {
    plat::SetLastError(errno);
    CFileException::ThrowOsError(errno, m_strFileName);
  }
}

uint64_t CFile::GetLength() const {
  struct stat st {};
  if (fstat(m_hFile, &st) != 0) CFileException::ThrowOsError(errno, m_strFileName);
  return static_cast<uint64_t>(st.st_size);
}

unsigned CFile::Read(void* buffer, unsigned count) {
  unsigned total = 0;
  while (total < count) {
    unsigned got = 0;
    if (!plat::ReadFileOnce(m_hFile, static_cast<char*>(buffer) + total, count - total, &got))
      CFileException::ThrowOsError(plat::GetLastError(), m_strFileName);
    if (got == 0) break;
    total += got;
  }
  return total;
}

void CFile::Write(const void* data, unsigned count) {
  unsigned total = 0;
  while (total < count) {
    unsigned put = 0;
    if (!plat::WriteFileOnce(m_hFile, static_cast<const char*>(data) + total, count - total, &put))
      CFileException::ThrowOsError(plat::GetLastError(), m_strFileName);
    if (put == 0) throw CFileException(CFileException::diskFull, -1, m_strFileName);
    total += put;
  }
}

void CFile::LockRange(uint64_t position, uint64_t count) {
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  lock.l_start = static_cast<off_t>(position);
  lock.l_len = static_cast<off_t>(count);
  if (fcntl(m_hFile, F_OFD_SETLK, &lock) != 0) {
    plat::SetLastError(errno);
    throw CFileException(CFileException::lockViolation, errno, m_strFileName);
  }
}

void CFile::UnlockRange(uint64_t position, uint64_t count) {
  struct flock lock {};
  lock.l_type = F_UNLCK;
  lock.l_whence = SEEK_SET;
  lock.l_start = static_cast<off_t>(position);
  lock.l_len = static_cast<off_t>(count);
  if (fcntl(m_hFile, F_OFD_SETLK, &lock) != 0) {
    plat::SetLastError(errno);
    throw CFileException(CFileException::lockViolation, errno, m_strFileName);
  }
}

void CFile::Abort() {
  if (m_hFile != hFileNull) CloseHandle(false);
}

void CFile::Flush() {
  if (m_hFile == hFileNull) return;
  // Devices and pipes have nothing to flush to a disk.
  if (fsync(m_hFile) != 0 && errno != EINVAL && errno != EROFS && errno != ENOTSUP) {
    plat::SetLastError(errno);
    CFileException::ThrowOsError(errno, m_strFileName);
  }
}

void CFile::Close() {
  if (m_hFile != hFileNull) CloseHandle(true);
}

void CFile::CloseHandle(bool report) {
  const int result = ::close(m_hFile);
  const int err = errno;
  m_hFile = hFileNull;
  m_bCloseOnDelete = false;
  if (!m_unlinkOnClose.empty()) {
    unlink(m_unlinkOnClose.c_str());
    m_unlinkOnClose.clear();
  }
  if (result != 0 && err != EINTR && report) {
    plat::SetLastError(err);
    CFileException::ThrowOsError(err, m_strFileName);
  }
}
