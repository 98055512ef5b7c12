// The system's reason texts for operating-system error numbers, in Japanese like
// the rest of the runtime's messages.
#pragma once

#include <string>

namespace platform {

// The reason as the system states it, e.g. for ENOENT
// "指定されたファイルが見つかりません。".
std::u16string SysErrorMessage(int os_error);

// The message of the runtime's input/output error: a cause of its own where one
// exists ("ファイルへのアクセスが拒否されました"), else "I/O エラー %d".
std::u16string InOutErrorText(int os_error);

}  // namespace platform
