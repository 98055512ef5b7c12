#include "platform/Files.h"
#include "platform/Wipe.h"
#include "platform/win32/Windows.h"

namespace platform {

BoundedRead ReadFileUpTo(std::u16string_view path, uint8_t* buf, size_t maxSize) {
  BoundedRead result;
  // A folder cannot be opened this way: access denied.
  const HANDLE file = ::CreateFileW(win32::Wide(path).c_str(), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    result.openError = static_cast<int>(::GetLastError());
    return result;
  }
  struct Closer {
    HANDLE file;
    ~Closer() { ::CloseHandle(file); }
  } closer{file};
  LARGE_INTEGER fileSize{};
  if (::GetFileSizeEx(file, &fileSize) && static_cast<uint64_t>(fileSize.QuadPart) > maxSize) {
    result.tooLarge = true;
    return result;
  }
  size_t total = 0;
  for (;;) {
    // One byte more than allowed means the file is too large.
    uint8_t extra = 0;
    uint8_t* to = total == maxSize ? &extra : buf + total;
    const size_t want = total == maxSize ? 1 : maxSize - total;
    DWORD n = 0;
    if (!::ReadFile(file, to, want > 0x40000000 ? 0x40000000 : static_cast<DWORD>(want), &n,
                    nullptr)) {
      result.readError = static_cast<int>(::GetLastError());
      SecureWipe(buf, total);
      return result;
    }
    if (n == 0) break;
    if (to == &extra) {
      SecureWipe(buf, total);
      SecureWipe(&extra, 1);
      result.tooLarge = true;
      return result;
    }
    total += n;
  }
  result.count = total;
  return result;
}

}  // namespace platform
