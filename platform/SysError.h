// The system's reason texts for operating-system error numbers, in Japanese like
// the rest of the runtime's messages. Error numbers are errno values on POSIX
// systems and Win32 error codes on Windows.
#pragma once

#include <string>

namespace platform {

// Reasons of the program's own for refusing a path before reading or writing it,
// numbered beside the system's error numbers and given texts like theirs. The same
// numbers on every system: far above any errno, and with bit 29 set, which Windows
// keeps for error codes of applications. A file larger than a reader allows is
// refused with kErrorFileTooLarge.
inline constexpr int kErrIsFolder = 0x20000001;      // a directory
inline constexpr int kErrIsFifo = 0x20000002;        // a named pipe
inline constexpr int kErrIsDevice = 0x20000003;      // a character or block device
inline constexpr int kErrIsSocket = 0x20000004;      // a socket
inline constexpr int kErrNotRegular = 0x20000005;    // anything else that is no regular file
inline constexpr int kErrDanglingLink = 0x20000006;  // a symbolic link to nothing

// The reason as the system states it, e.g. for a missing file
// "指定されたファイルが見つかりません。".
std::u16string SysErrorMessage(int os_error);

// The message of the runtime's input/output error: a cause of its own where one
// exists ("ファイルへのアクセスが拒否されました"), else "I/O エラー %d".
std::u16string InOutErrorText(int os_error);

// The system's numbers for the errors that the program raises itself or that tests
// provoke (ENOENT, EACCES, ENOSPC, EEXIST, EIO, ESPIPE, EFBIG, EWOULDBLOCK, ELOOP on
// POSIX systems).
extern const int kErrorFileNotFound;
extern const int kErrorAccessDenied;
extern const int kErrorDiskFull;
extern const int kErrorFileExists;
extern const int kErrorIo;
extern const int kErrorSeek;
extern const int kErrorFileTooLarge;  // a file above a reader's limit
extern const int kErrorLocked;        // a lock that another holder has
extern const int kErrorTooManyLinks;  // a chain of symbolic links that does not end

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
  FileTooLarge,
  Other,
};

// Which of them an error number of this system stands for.
ErrorKind KindOfError(int os_error);

}  // namespace platform
