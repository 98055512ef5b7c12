#include "platform/win32/Security.h"

#include <string>

// After <windows.h>, which it needs.
#include <sddl.h>

namespace platform::win32 {

namespace {

// The SID of the user the process runs as, in its text form ("S-1-5-21-...").
std::wstring UserSidText(DWORD& error) {
  HANDLE token = nullptr;
  if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token)) {
    error = ::GetLastError();
    return {};
  }
  DWORD size = 0;
  ::GetTokenInformation(token, TokenUser, nullptr, 0, &size);
  std::string buf(size, '\0');
  std::wstring text;
  if (size != 0 && ::GetTokenInformation(token, TokenUser, buf.data(), size, &size)) {
    LPWSTR sid = nullptr;
    if (::ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buf.data())->User.Sid, &sid)) {
      text = sid;
      ::LocalFree(sid);
    }
  }
  if (text.empty()) error = ::GetLastError();
  ::CloseHandle(token);
  return text;
}

}  // namespace

TOwnerOnlySecurity::TOwnerOnlySecurity() {
  const std::wstring user = UserSidText(FError);
  if (user.empty()) return;
  const std::wstring sddl = L"D:P(A;;FA;;;" + user + L")";
  if (!::ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1,
                                                              &FDescriptor, nullptr)) {
    FError = ::GetLastError();
    FDescriptor = nullptr;
    return;
  }
  FAttributes.nLength = sizeof FAttributes;
  FAttributes.lpSecurityDescriptor = FDescriptor;
  FAttributes.bInheritHandle = FALSE;
}

TOwnerOnlySecurity::~TOwnerOnlySecurity() {
  if (FDescriptor) ::LocalFree(FDescriptor);
}

}  // namespace platform::win32
