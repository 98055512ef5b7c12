#include "platform/SysError.h"

#include "platform/win32/Windows.h"

namespace platform {

const int kErrorFileNotFound = ERROR_FILE_NOT_FOUND;
const int kErrorAccessDenied = ERROR_ACCESS_DENIED;
const int kErrorDiskFull = ERROR_DISK_FULL;
const int kErrorFileExists = ERROR_FILE_EXISTS;
const int kErrorIo = ERROR_IO_DEVICE;
const int kErrorSeek = ERROR_SEEK;
const int kErrorFileTooLarge = ERROR_FILE_TOO_LARGE;
const int kErrorLocked = ERROR_LOCK_VIOLATION;
const int kErrorTooManyLinks = ERROR_CANT_RESOLVE_FILENAME;

ErrorKind KindOfError(int os_error) {
  switch (static_cast<DWORD>(os_error)) {
    case ERROR_FILE_NOT_FOUND:
      return ErrorKind::FileNotFound;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_CANT_RESOLVE_FILENAME:
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_INVALID_DRIVE:
      return ErrorKind::PathNotFound;
    case ERROR_ACCESS_DENIED:
      return ErrorKind::AccessDenied;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
    case 1295:  // ERROR_DISK_QUOTA_EXCEEDED
      return ErrorKind::DiskFull;
    case ERROR_WRITE_PROTECT:
      return ErrorKind::WriteProtected;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return ErrorKind::InUse;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return ErrorKind::FileExists;
    case ERROR_IO_DEVICE:
    case ERROR_WRITE_FAULT:
    case ERROR_READ_FAULT:
    case ERROR_CRC:
      return ErrorKind::DeviceError;
    case ERROR_TOO_MANY_OPEN_FILES:
      return ErrorKind::TooManyOpenFiles;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
      return ErrorKind::OutOfMemory;
    case ERROR_FILE_TOO_LARGE:
      return ErrorKind::FileTooLarge;
    default:
      return ErrorKind::Other;
  }
}

}  // namespace platform
