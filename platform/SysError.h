// The system's reason texts for operating-system error numbers, in Japanese like
// the rest of the runtime's messages. Error numbers are errno values on POSIX
// systems and Win32 error codes on Windows.
#pragma once

#include <string>

namespace platform {

// The reason as the system states it, e.g. for a missing file
// "指定されたファイルが見つかりません。".
std::u16string SysErrorMessage(int os_error);

// The message of the runtime's input/output error: a cause of its own where one
// exists ("ファイルへのアクセスが拒否されました"), else "I/O エラー %d".
std::u16string InOutErrorText(int os_error);

// The system's numbers for the errors that the program raises itself or that tests
// provoke (ENOENT, EACCES, ENOSPC, EEXIST, EIO, ESPIPE on POSIX systems).
extern const int kErrorFileNotFound;
extern const int kErrorAccessDenied;
extern const int kErrorDiskFull;
extern const int kErrorFileExists;
extern const int kErrorIo;
extern const int kErrorSeek;

// The causes that have a text of their own.
enum class ErrorKind {
  FileNotFound,
  PathNotFound,
  AccessDenied,
  DiskFull,
  WriteProtected,
  InUse,
  FileExists,
  DeviceError,
  TooManyOpenFiles,
  OutOfMemory,
  Other,
};

// Which of them an error number of this system stands for.
ErrorKind KindOfError(int os_error);

}  // namespace platform
