#include "foundation/qy_file.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "foundation/qy_mem_file.h"
#include "foundation/qy_path.h"
#include "foundation/qy_temp_name.h"
#include "platform/plat_temp.h"
#include "platform/plat_utf8.h"

int QyFileThrowMode = 1;
int QyFileWriteMode = 0;
int QyFileBuffMode = 0;
int QyFileUtf8Check = 0;
QyFileError QyFileLastError;
QyMissingFileHookProc QyMissingFileHook = nullptr;

QyMissingFileHookProc QySetMissingFileHook(QyMissingFileHookProc hook) {
  const QyMissingFileHookProc previous = QyMissingFileHook;
  QyMissingFileHook = hook;
  return previous;
}

namespace {

constexpr int kWriteAttempts = 10;
constexpr unsigned kWriteRetryMs = 10;
constexpr unsigned kCopyPiece = 1048576;

std::vector<int> writeModeStack;
std::vector<int> throwModeStack;
std::vector<int> buffModeStack;

void RecordFailure(const std::u16string& path, int error) {
  QyFileLastError.path = path;
  QyFileLastError.error = error;
  QyGetCurrentTime(&QyFileLastError.time);
}

bool IsDiskFull(int error) { return error == ENOSPC || error == EDQUOT; }

}  // namespace

int64_t QyGetCurrentTime(int64_t* out) {
  const int64_t now = static_cast<int64_t>(std::time(nullptr));
  if (out) *out = now;
  return now;
}

QyFile::QyFile(int mode) {
  if (mode == kMemory) {
    m_mode = kMemory;
    m_memFile = new QyMemFile(true);
  } else if (mode == kBuffered) {
    m_mode = kBuffered;
    m_buffer.reset(new uint8_t[kBufferSize]);
  }
}

QyFile::~QyFile() {
  if (m_hFile != hFileNull) {
    // A destructor cannot throw: a failed flush is recorded instead.
    try {
      FlushBuffer();
    } catch (const CFileException& e) {
      RecordFailure(m_strFileName, e.m_lOsError);
    }
    CFile::Abort();
  }
  delete m_memFile;
  m_memFile = nullptr;
  if (!m_tempName.empty()) plat::DeleteFile(m_tempName);
}

bool QyFile::Open(const std::u16string& path, unsigned flags, CFileException* error) {
  if (m_hFile != hFileNull) FlushBuffer();  // the bytes still waiting belong to the old file
  m_readFill = m_readPos = m_writeCount = 0;
  m_overlapped = (flags & modeOverlapped) != 0;
  m_overlappedOffset = 0;
  return CFile::Open(QyToLongPath(path), flags, error);
}

uint64_t QyFile::GetPosition() const {
  if (m_memFile) return m_memFile->GetPosition();
  if (m_overlapped) return m_overlappedOffset;
  const uint64_t position = CFile::GetPosition();
  if (m_mode == kBuffered) {
    if (m_readFill > 0) return position - m_readFill + m_readPos;
    if (m_writeCount > 0) return position + m_writeCount;
  }
  return position;
}

uint64_t QyFile::GetLength() const {
  if (m_memFile) return m_memFile->GetLength();
  const uint64_t length = CFile::GetLength();
  if (m_writeCount == 0) return length;
  // Waiting bytes may overwrite existing ones: they reach to the position.
  return std::max(length, CFile::GetPosition() + m_writeCount);
}

uint64_t QyFile::Seek(int64_t offset, unsigned from) {
  if (m_memFile) {
    try {
      return m_memFile->Seek(offset, from);
    } catch (const CFileException&) {
      return static_cast<uint64_t>(-1);  // before the start, as for a disk file
    }
  }
  if (offset == 0 && from == current) return GetPosition();
  if (from == current) {
    offset += static_cast<int64_t>(GetPosition());
    from = begin;
  }
  FlushBuffer();  // a failed flush is a failed write, reported as such
  try {
    const uint64_t position = CFile::Seek(offset, from);
    if (m_overlapped) m_overlappedOffset = position;
    return position;
  } catch (const CFileException&) {
    return static_cast<uint64_t>(-1);
  }
}

void QyFile::SetLength(uint64_t length) {
  if (m_memFile) return m_memFile->SetLength(length);
  FlushBuffer();
  CFile::SetLength(length);
}

void QyFile::Flush() {
  if (m_memFile) return m_memFile->Flush();
  FlushBuffer();
  CFile::Flush();
}

void QyFile::Close() {
  if (m_memFile) return m_memFile->Close();
  if (m_hFile == hFileNull) return;
  try {
    FlushBuffer();
  } catch (...) {
    CFile::Abort();
    throw;
  }
  CFile::Close();
}

void QyFile::Abort() {
  if (m_memFile) return m_memFile->Abort();
  m_readFill = m_readPos = m_writeCount = 0;
  CFile::Abort();
}

unsigned QyFile::Read(void* buffer, unsigned count) {
  if (count == 0) return 0;
  if (m_memFile) return m_memFile->GetLength() > 0 ? m_memFile->Read(buffer, count) : 0;
  if (m_overlapped) {
    unsigned got = 0;
    if (!plat::ReadFileAt(m_hFile, buffer, count, m_overlappedOffset, &got)) return 0;
    m_overlappedOffset += got;
    return got;
  }
  if (m_mode == kBuffered) {
    if (m_writeCount > 0) FlushBuffer();
    auto* out = static_cast<uint8_t*>(buffer);
    unsigned done = 0;
    while (done < count) {
      if (m_readPos >= m_readFill) {
        m_readFill = m_readPos = 0;
        unsigned got = 0;
        if (!plat::ReadFileOnce(m_hFile, m_buffer.get(), m_bufferSize, &got) || got == 0) break;
        m_readFill = got;
      }
      const unsigned take = std::min(count - done, m_readFill - m_readPos);
      std::memcpy(out + done, m_buffer.get() + m_readPos, take);
      m_readPos += take;
      done += take;
    }
    return done;
  }
  try {
    return CFile::Read(buffer, count);
  } catch (const CFileException&) {
    return 0;
  }
}

void QyFile::Write(const void* data, unsigned count) {
  if (count == 0) return;
  if (m_memFile) return m_memFile->Write(data, count);
  const auto* bytes = static_cast<const uint8_t*>(data);
  if (m_overlapped) {
    unsigned put = 0;
    if (!plat::WriteFileAt(m_hFile, bytes, count, m_overlappedOffset, &put))
      CFileException::ThrowOsError(plat::GetLastError(), m_strFileName);
    m_overlappedOffset += count;
    if (put < count) NothingWritten();
    return;
  }
  if (m_mode == kBuffered) {
    DropReadAhead();
    while (count > 0) {
      const unsigned take = std::min(count, m_bufferSize - m_writeCount);
      std::memcpy(m_buffer.get() + m_writeCount, bytes, take);
      m_writeCount += take;
      bytes += take;
      count -= take;
      if (m_writeCount == m_bufferSize && !WriteBufferOut()) return;
    }
    return;
  }
  WriteOut(bytes, count);
}

// Writes the full buffer once (with retries); a partial write keeps the rest at
// the front of the buffer. False after a reported failure.
bool QyFile::WriteBufferOut() {
  unsigned put = 0;
  if (!WriteWithRetries(m_buffer.get(), m_writeCount, &put)) {
    const int error = plat::GetLastError();
    if (IsDiskFull(error)) {
      NothingWritten();
    } else {
      WriteFailure(plat::FromUtf8(std::strerror(error)), error);
    }
    return false;
  }
  if (put == 0) {
    NothingWritten();
    return false;
  }
  std::memmove(m_buffer.get(), m_buffer.get() + put, m_writeCount - put);
  m_writeCount -= put;
  return true;
}

// Writes all bytes to the handle, continuing after partial writes.
void QyFile::WriteOut(const uint8_t* data, unsigned count) {
  while (count > 0) {
    unsigned put = 0;
    if (!WriteWithRetries(data, count, &put)) {
      const int error = plat::GetLastError();
      if (IsDiskFull(error)) return NothingWritten();
      return WriteFailure(m_strFileName, error);
    }
    if (put == 0) return NothingWritten();
    data += put;
    count -= put;
  }
}

bool QyFile::WriteWithRetries(const uint8_t* data, unsigned count, unsigned* written) {
  for (int attempt = 1;; ++attempt) {
    if (plat::WriteFileOnce(m_hFile, data, count, written)) return true;
    if (attempt == kWriteAttempts) return false;
    const int error = plat::GetLastError();
    plat::Sleep(kWriteRetryMs);
    plat::SetLastError(error);
  }
}

void QyFile::WriteFailure(const std::u16string& nameInException, int error) {
  if (QyFileThrowMode) throw CFileException(CFileException::genericException, -1, nameInException);
  RecordFailure(m_strFileName, error);
}

// Nothing could be written: a full disk.
void QyFile::NothingWritten() {
  if (QyFileThrowMode) throw CFileException(CFileException::diskFull, -1, m_strFileName);
  RecordFailure(m_strFileName, -1);
}

// Bytes read ahead but not handed out are given back to the file, so that the
// handle stands at the position the caller sees.
void QyFile::DropReadAhead() {
  if (m_readPos < m_readFill) {
    try {
      CFile::Seek(-static_cast<int64_t>(m_readFill - m_readPos), current);
    } catch (const CFileException&) {
    }
  }
  m_readFill = m_readPos = 0;
}

// Writes the waiting bytes out, reporting a failure as a failed write; the
// buffer is empty afterwards either way.
void QyFile::FlushBuffer() {
  if (m_mode != kBuffered) return;
  if (m_writeCount == 0) return DropReadAhead();
  const unsigned count = m_writeCount;
  m_readFill = m_readPos = m_writeCount = 0;
  WriteOut(m_buffer.get(), count);
}

int QyFile::OpenTemp(unsigned flags) {
  const unsigned id = static_cast<unsigned>(getpid()) + static_cast<unsigned>(syscall(SYS_gettid));
  const std::u16string prefix = u"ORV" + plat::FromUtf8(std::to_string(id));
  std::u16string name;
  if (plat::GetTempFileName(QyGetTempFolder(), prefix, 0, &name) != 0) {
    const unsigned openFlags = modeCreate | modeReadWrite | shareExclusive | typeBinary;
    if (flags != 0) m_tempName = name;
    bool opened = Open(name, flags != 0 ? openFlags | modeTemporary : openFlags);
    if (!opened && (flags & 2)) opened = Open(name, openFlags);
    if (opened) return 1;
    plat::DeleteFile(name);
    m_tempName.clear();
  }
  m_mode = kMemory;
  m_buffer.reset();
  if (!m_memFile) m_memFile = new QyMemFile(true);
  return 1;
}

uint8_t* QyFile::DetachBuffer() {
  if (m_memFile) return m_memFile->Detach();
  if (m_hFile == hFileNull) return nullptr;
  const uint64_t length = GetLength();
  if (length > UINT32_MAX) return nullptr;
  auto* block = static_cast<uint8_t*>(std::malloc(length ? length : 1));
  if (!block) return nullptr;
  const uint64_t position = GetPosition();
  Seek(0, begin);
  QyReadFileFully(*this, block, static_cast<uint32_t>(length));
  Seek(static_cast<int64_t>(position), begin);
  return block;
}

uint64_t QyFile::CopyTo(QyFile& target) {
  std::unique_ptr<uint8_t[]> piece(new uint8_t[kCopyPiece]);
  uint64_t total = 0;
  try {
    for (;;) {
      const unsigned got = Read(piece.get(), kCopyPiece);
      if (got == 0) break;
      target.Write(piece.get(), got);
      total += got;
    }
  } catch (const CFileException&) {
  }
  return total;
}

uint64_t QyFile::CopyFrom(CFile& source) {
  std::unique_ptr<uint8_t[]> piece(new uint8_t[kCopyPiece]);
  uint64_t total = 0;
  try {
    for (;;) {
      const unsigned got = source.Read(piece.get(), kCopyPiece);
      if (got == 0) break;
      Write(piece.get(), got);
      total += got;
    }
  } catch (const CFileException&) {
  }
  return total;
}

QyFile::OpenWriteMode::OpenWriteMode(int flags) {
  writeModeStack.push_back(QyFileWriteMode);
  QyFileWriteMode = flags;
}
QyFile::OpenWriteMode::~OpenWriteMode() {
  QyFileWriteMode = writeModeStack.back();
  writeModeStack.pop_back();
}

QyFile::ThrowException::ThrowException(int mode) {
  throwModeStack.push_back(QyFileThrowMode);
  QyFileThrowMode = mode;
}
QyFile::ThrowException::~ThrowException() {
  QyFileThrowMode = throwModeStack.back();
  throwModeStack.pop_back();
}

QyFile::OpenBuffMode::OpenBuffMode(int mode) {
  buffModeStack.push_back(QyFileBuffMode);
  QyFileBuffMode = mode;
}
QyFile::OpenBuffMode::~OpenBuffMode() {
  QyFileBuffMode = buffModeStack.back();
  buffModeStack.pop_back();
}

QyFile::Utf8CodeCheck::Utf8CodeCheck(int check) : m_previous(QyFileUtf8Check) { QyFileUtf8Check = check; }
QyFile::Utf8CodeCheck::~Utf8CodeCheck() { QyFileUtf8Check = m_previous; }
