// CFile: the platform's file class over a POSIX file descriptor, with the
// open flags, share modes and delete-on-close behaviour the program expects.
//
// Share modes are enforced between every opener that goes through this class,
// in this process and in others, with open-file-description record locks
// (F_OFD_SETLK) on five bytes far beyond any real file length. Each opener holds
// a shared lock on a byte for each access it has (read, write) and for each
// access it denies others (read, write); an open is refused with a sharing
// violation when it would need an access someone denies, or deny an access
// someone holds. A short flock() taken around the check makes it atomic.
// Processes that do not use these locks are not held back (the locks are
// advisory), and on file systems without record locks no share mode is kept.
//
// The other open flags: access 0 read, 1 write (opened read-write when the
// file allows it, so that the share locks can be taken), 2 read and write;
// modeCreate creates (O_CREAT) and truncates unless modeNoTruncate, after the
// share check; descriptors are always close-on-exec (child processes get the
// handles they need explicitly, so modeNoInherit changes nothing);
// osWriteThrough is O_DSYNC; osRandomAccess and osSequentialScan are read
// hints; osNoBuffer is ignored (it would need aligned buffers); modeTemporary
// removes the file when its handle closes (it keeps its name while open);
// modeOverlapped is kept by QyFile, which then reads and writes at its own
// offset; the text and binary flags mean nothing. A file without any write
// permission is the platform's read-only file: opening it for writing and
// deleting it are refused, even for the superuser. A folder cannot be opened.
#pragma once
#include <cstdint>
#include <string>

#include "platform/plat_exception.h"

class CFile {
 public:
  enum OpenFlags : unsigned {
    modeRead = 0x0000,
    modeWrite = 0x0001,
    modeReadWrite = 0x0002,
    shareExclusive = 0x0010,
    shareOthersRead = 0x0020,       // others may read, nobody else may write
    shareOthersWrite = 0x0030,      // others may write, nobody else may read
    shareOthersReadWrite = 0x0040,  // others may read and write
    modeNoInherit = 0x0080,
    modeCreate = 0x1000,
    modeNoTruncate = 0x2000,
    typeText = 0x4000,
    typeBinary = 0x8000,
    osNoBuffer = 0x10000,
    osWriteThrough = 0x20000,
    osRandomAccess = 0x40000,
    osSequentialScan = 0x80000,
    modeOverlapped = 0x40000000,
    modeTemporary = 0x80000000,  // temporary and hidden; deleted when closed
  };
  enum SeekPosition : unsigned { begin = 0, current = 1, end = 2 };
  static constexpr int hFileNull = -1;

  CFile();
  explicit CFile(int fd);  // attaches an open descriptor, closed on delete
  CFile(const std::u16string& path, unsigned flags);  // throws CFileException
  CFile(const CFile&) = delete;
  CFile& operator=(const CFile&) = delete;
  virtual ~CFile();

  virtual uint64_t GetPosition() const;
  virtual std::u16string GetFileName() const;   // name with extension
  virtual std::u16string GetFileTitle() const;  // name without extension
  virtual std::u16string GetFilePath() const;
  virtual void SetFilePath(const std::u16string& path);
  virtual bool Open(const std::u16string& path, unsigned flags, CFileException* error = nullptr);
  virtual CFile* Duplicate() const;
  virtual uint64_t Seek(int64_t offset, unsigned from);
  virtual void SetLength(uint64_t length);
  virtual uint64_t GetLength() const;
  virtual unsigned Read(void* buffer, unsigned count);
  virtual void Write(const void* data, unsigned count);
  virtual void LockRange(uint64_t position, uint64_t count);
  virtual void UnlockRange(uint64_t position, uint64_t count);
  virtual void Abort();
  virtual void Flush();
  virtual void Close();

  uint64_t SeekToEnd() { return Seek(0, end); }
  void SeekToBegin() { Seek(0, begin); }

  int m_hFile = hFileNull;
  bool m_bCloseOnDelete = false;
  std::u16string m_strFileName;  // the path the file was opened with

 private:
  void CloseHandle(bool report);
  std::string m_unlinkOnClose;  // UTF-8 path removed when the handle closes
};

namespace plat {

// The system error of the last failing platform call on this thread (errno).
int GetLastError();
void SetLastError(int error);

// One write or read system call on a descriptor: true with the byte count,
// false with the error in GetLastError(). Interrupted calls are repeated.
bool WriteFileOnce(int fd, const void* data, unsigned count, unsigned* written);
bool ReadFileOnce(int fd, void* buffer, unsigned count, unsigned* read);
// Positional forms for files opened overlapped.
bool WriteFileAt(int fd, const void* data, unsigned count, uint64_t offset, unsigned* written);
bool ReadFileAt(int fd, void* buffer, unsigned count, uint64_t offset, unsigned* read);
// The bytes an unprivileged writer may still put on the disk that holds the
// open file; -1 when the descriptor is not a regular file on a disk.
int64_t FreeBytesOnDiskOf(int fd);

// Deletes a file like the platform's file deletion: a folder or a read-only
// file (no write permission for its owner) is refused; true on success.
bool DeleteFile(const std::u16string& path);
// Clears the read-only attribute (gives the owner write permission back).
bool ClearReadOnly(const std::u16string& path);
// Makes the file read-only (takes every write permission away).
bool SetReadOnly(const std::u16string& path);

void Sleep(unsigned milliseconds);

}  // namespace plat
