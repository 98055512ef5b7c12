#include "platform/SysError.h"

#include <cerrno>

namespace platform {

const int kErrorFileNotFound = ENOENT;
const int kErrorAccessDenied = EACCES;
const int kErrorDiskFull = ENOSPC;
const int kErrorFileExists = EEXIST;
const int kErrorIo = EIO;
const int kErrorSeek = ESPIPE;
const int kErrorFileTooLarge = EFBIG;
const int kErrorLocked = EWOULDBLOCK;
const int kErrorTooManyLinks = ELOOP;

ErrorKind KindOfError(int os_error) {
  switch (os_error) {
    case ENOENT:
      return ErrorKind::FileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return ErrorKind::PathNotFound;
    case EACCES:
    case EPERM:
    case EISDIR:
      return ErrorKind::AccessDenied;
    case ENOSPC:
    case EDQUOT:
      return ErrorKind::DiskFull;
    case EROFS:
      return ErrorKind::WriteProtected;
    case EBUSY:
    case ETXTBSY:
      return ErrorKind::InUse;
    case EEXIST:
      return ErrorKind::FileExists;
    case EIO:
      return ErrorKind::DeviceError;
    case EMFILE:
    case ENFILE:
      return ErrorKind::TooManyOpenFiles;
    case ENOMEM:
      return ErrorKind::OutOfMemory;
    case EFBIG:
      return ErrorKind::FileTooLarge;
    default:
      return ErrorKind::Other;
  }
}

}  // namespace platform
