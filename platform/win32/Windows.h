// <windows.h> for the Win32 sources of the platform layer, and only for them.
// Its function-name macros are removed where they name functions of our own.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

// platform::ReplaceFile is ours; the system's ReplaceFileW is not used.
#undef ReplaceFile

#include <string>
#include <string_view>

namespace platform::win32 {

// UTF-16 text as the wide API takes it (wchar_t is 16 bits on Windows).
inline std::wstring Wide(std::u16string_view text) {
  return std::wstring(text.begin(), text.end());
}
inline std::u16string FromWide(std::wstring_view text) {
  return std::u16string(text.begin(), text.end());
}

}  // namespace platform::win32
