// The system's reason texts for operating-system error numbers, in Japanese like
// the rest of the runtime's messages.
#pragma once

#include <string>

namespace platform {

// Reasons of the program's own for refusing a path before reading or writing it,
// numbered beside the system's error numbers and given texts like theirs. A file
// larger than a reader allows is refused with EFBIG.
inline constexpr int kErrIsFolder = 0x20000001;      // a directory
inline constexpr int kErrIsFifo = 0x20000002;        // a named pipe
inline constexpr int kErrIsDevice = 0x20000003;      // a character or block device
inline constexpr int kErrIsSocket = 0x20000004;      // a socket
inline constexpr int kErrNotRegular = 0x20000005;    // anything else that is no regular file
inline constexpr int kErrDanglingLink = 0x20000006;  // a symbolic link to nothing

// The reason as the system states it, e.g. for ENOENT
// "指定されたファイルが見つかりません。".
std::u16string SysErrorMessage(int os_error);

// The message of the runtime's input/output error: a cause of its own where one
// exists ("ファイルへのアクセスが拒否されました"), else "I/O エラー %d".
std::u16string InOutErrorText(int os_error);

}  // namespace platform
