#include "platform/FileLock.h"

#include <string>

#include "platform/SysError.h"
#include "platform/win32/FileInfo.h"
#include "platform/win32/Security.h"

namespace platform {

namespace {

HANDLE HandleOf(intptr_t value) {
  return reinterpret_cast<HANDLE>(value);
}

}  // namespace

int TFileLock::TryLock(std::u16string_view path) {
  Unlock();
  const std::wstring native = win32::Wide(path);
  TFileKind kind = TFileKind::Missing;
  if (win32::DeviceNameKind(native, kind)) return RefusalError(kind);
  win32::OwnerOnlySecurity security;
  if (security.Attributes() == nullptr) return static_cast<int>(security.Error());
  // A lock file removed or replaced between opening and locking would leave two
  // holders on two files: lock again until the name still leads to the locked file.
  for (int attempt = 0; attempt < 8; ++attempt) {
    // Opened with every kind of sharing, so that readers and other lockers can open
    // it too; a link is opened itself and refused, as it is not followed.
    const HANDLE file =
        ::CreateFileW(native.c_str(), GENERIC_READ | GENERIC_WRITE,
                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, security.Attributes(),
                      OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE) return static_cast<int>(::GetLastError());
    TFileIdentity held;
    bool isLink = false;
    kind = win32::KindOf(file, held, &isLink);
    int err = isLink ? kErrorTooManyLinks : RefusalError(kind);
    if (err != 0) {
      ::CloseHandle(file);
      return err;
    }
    // One byte, exclusive, without waiting; the system releases it when the handle
    // is closed, also when the process ends in any way.
    OVERLAPPED at{};
    if (!::LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) {
      const DWORD e = ::GetLastError();
      ::CloseHandle(file);
      return e == ERROR_LOCK_VIOLATION || e == ERROR_IO_PENDING ? kErrorLocked
                                                                : static_cast<int>(e);
    }
    const win32::THandle named(win32::OpenToLookAt(native, false));
    TFileIdentity now;
    if (named.Valid() && win32::KindOf(named.Get(), now) == TFileKind::Regular &&
        now.Device == held.Device && now.Inode == held.Inode) {
      FHandle = reinterpret_cast<intptr_t>(file);
      return 0;
    }
    ::CloseHandle(file);
  }
  return kErrorLocked;
}

void TFileLock::Unlock() {
  if (FHandle == -1) return;
  const HANDLE file = HandleOf(FHandle);
  OVERLAPPED at{};
  ::UnlockFileEx(file, 0, 1, 0, &at);
  ::CloseHandle(file);
  FHandle = -1;
}

}  // namespace platform
