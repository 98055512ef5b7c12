// The write-through move that puts a finished temporary file in place.
#pragma once

#include "platform/win32/Windows.h"

namespace platform::detail {

// MoveFileExW with MOVEFILE_WRITE_THROUGH and `flags`, tried again for up to a second
// while another program holds the target; returns 0 or the Win32 error code.
int MoveWrittenThrough(const wchar_t* from, const wchar_t* to, DWORD flags);

}  // namespace platform::detail
