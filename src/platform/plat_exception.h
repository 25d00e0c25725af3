// Exceptions of the platform layer: the file exception thrown by the file
// classes and the memory exception thrown when a block cannot be had.
// They are thrown by value and caught by reference.
#pragma once
#include <exception>
#include <string>

class CException : public std::exception {
 public:
  ~CException() override = default;
  const char* what() const noexcept override { return "CException"; }
};

class CMemoryException : public CException {
 public:
  const char* what() const noexcept override { return "CMemoryException"; }
};

class CNotSupportedException : public CException {
 public:
  const char* what() const noexcept override { return "CNotSupportedException"; }
};

class CFileException : public CException {
 public:
  // Causes of a file failure, independent of the system's error numbers.
  enum Cause {
    none = 0,
    genericException = 1,
    fileNotFound = 2,
    badPath = 3,
    tooManyOpenFiles = 4,
    accessDenied = 5,
    invalidFile = 6,
    removeCurrentDir = 7,
    directoryFull = 8,
    badSeek = 9,
    hardIO = 10,
    sharingViolation = 11,
    lockViolation = 12,
    diskFull = 13,
    endOfFile = 14,
  };

  CFileException() = default;
  CFileException(int cause, long osError, std::u16string fileName = {})
      : m_cause(cause), m_lOsError(osError), m_strFileName(std::move(fileName)) {}

  const char* what() const noexcept override;

  // The cause that belongs to a system error number (errno).
  static int OsErrorToException(long osError);
  [[noreturn]] static void ThrowOsError(long osError, const std::u16string& fileName = {});

  int m_cause = none;
  long m_lOsError = -1;  // errno of the failure, -1 when there is none
  std::u16string m_strFileName;
};
