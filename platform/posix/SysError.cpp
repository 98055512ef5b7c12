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
    case EACCES:
      return ErrorKind::AccessDenied;
    case EPERM:
      return ErrorKind::NotPermitted;
    case EISDIR:
      return ErrorKind::IsFolder;
    case ENOTDIR:
      return ErrorKind::NotAFolder;
    case ENAMETOOLONG:
      return ErrorKind::NameTooLong;
    case EILSEQ:
      return ErrorKind::BadName;
    case ELOOP:
      return ErrorKind::TooManyLinks;
    case ENOSPC:
    case EDQUOT:
      return ErrorKind::DiskFull;
    case EROFS:
      return ErrorKind::WriteProtected;
    case EBUSY:
    case ETXTBSY:
    case EWOULDBLOCK:  // also EAGAIN: a lock another holder has
      return ErrorKind::InUse;
    case EEXIST:
      return ErrorKind::FileExists;
    case EIO:
      return ErrorKind::DeviceError;
    case EMFILE:
    case ENFILE:
      return ErrorKind::TooManyOpenFiles;
    case ENOMEM:
    case ENOBUFS:
      return ErrorKind::OutOfMemory;
    case EFBIG:
    case EOVERFLOW:
      return ErrorKind::FileTooLarge;
    case EXDEV:
      return ErrorKind::CrossDevice;
    case ENOLCK:
      return ErrorKind::NoLocks;
    case EDEADLK:
      return ErrorKind::Deadlock;
    case EINTR:
      return ErrorKind::Interrupted;
    case EBADF:
      return ErrorKind::InvalidHandle;
    case ENXIO:
    case ENODEV:
    case ENOMEDIUM:
      return ErrorKind::NoDevice;
    case EINVAL:
      return ErrorKind::InvalidArgument;
    case EOPNOTSUPP:  // also ENOTSUP
    case ENOSYS:
    case ENOTTY:
      return ErrorKind::NotSupported;
    case ENOTEMPTY:
      return ErrorKind::FolderNotEmpty;
    case EMLINK:
      return ErrorKind::HardLinkLimit;
    case ESTALE:
      return ErrorKind::Stale;
    case ETIMEDOUT:
    case EHOSTDOWN:
    case EHOSTUNREACH:
    case ENETDOWN:
    case ENETUNREACH:
    case ENETRESET:
    case ECONNABORTED:
    case ECONNRESET:
    case ECONNREFUSED:
    case ENOTCONN:
    case ECOMM:
    case EREMOTEIO:
    case ENOLINK:
      return ErrorKind::Network;
    case EUCLEAN:
    case EBADMSG:
      return ErrorKind::Corrupt;
    case ESPIPE:
      return ErrorKind::CannotSeek;
    case ECANCELED:
      return ErrorKind::Cancelled;
    default:
      return ErrorKind::Other;
  }
}

}  // namespace platform
