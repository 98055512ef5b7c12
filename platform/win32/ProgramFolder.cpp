#include "platform/ProgramFolder.h"

#include <string>

#include "platform/Exception.h"
#include "platform/Paths.h"
#include "platform/SysError.h"
#include "platform/win32/Windows.h"
// After <windows.h>, which they need.
#include <knownfolders.h>
#include <shlobj.h>

namespace platform {

std::u16string ExecutablePath() {
  std::wstring buf(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = ::GetModuleFileNameW(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
    if (n == 0) return {};
    if (n < buf.size()) {
      buf.resize(n);
      return win32::FromWide(buf);
    }
    buf.resize(buf.size() * 2);  // cut short: try a larger buffer
  }
}

std::u16string UserConfigFolder() {
  PWSTR path = nullptr;
  const HRESULT hr = ::SHGetKnownFolderPath(FOLDERID_RoamingAppData, 0, nullptr, &path);
  if (FAILED(hr)) {
    ::CoTaskMemFree(path);
    throw Exception(TErrorKind::InOut, SysErrorMessage(HRESULT_CODE(hr)));
  }
  std::u16string folder = win32::FromWide(path);
  ::CoTaskMemFree(path);
  return WithPathDelimiter(std::move(folder));
}

std::u16string SystemConfigFolder() {
  wchar_t buf[MAX_PATH + 1];
  const UINT n = ::GetWindowsDirectoryW(buf, MAX_PATH + 1);
  if (n == 0 || n > MAX_PATH)
    throw Exception(TErrorKind::InOut, SysErrorMessage(static_cast<int>(::GetLastError())));
  return WithPathDelimiter(win32::FromWide(std::wstring_view(buf, n)));
}

}  // namespace platform
