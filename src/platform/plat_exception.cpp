#include "platform/plat_exception.h"

#include <cerrno>

const char* CFileException::what() const noexcept { return "CFileException"; }

int CFileException::OsErrorToException(long osError) {
  switch (osError) {
    case 0: return none;
    case ENOENT: return fileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP: return badPath;
    case EMFILE:
    case ENFILE: return tooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS: return accessDenied;
    case EBADF: return invalidFile;
    case EBUSY:
    case ETXTBSY: return sharingViolation;
    case ENOLCK:
    case EDEADLK: return lockViolation;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return diskFull;
    case EIO: return hardIO;
    case ESPIPE: return badSeek;
    default: return genericException;
  }
}

void CFileException::ThrowOsError(long osError, const std::u16string& fileName) {
  throw CFileException(OsErrorToException(osError), osError, fileName);
}
