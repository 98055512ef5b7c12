#include "platform/NewFile.h"

#include "platform/Files.h"
#include "platform/win32/FileMoves.h"

namespace platform {

int CreateNewFile(std::u16string_view path, const void* bytes, size_t size) {
  return detail::WriteViaTempFile(
      path, bytes, size, ".new",
      [](const std::filesystem::path& temp, const std::filesystem::path& target) {
        // Without MOVEFILE_REPLACE_EXISTING the move never replaces a file at `path`.
        const int e = detail::MoveWrittenThrough(temp.c_str(), target.c_str(), 0);
        return e == ERROR_ALREADY_EXISTS ? static_cast<int>(ERROR_FILE_EXISTS) : e;
      });
}

int RemoveFile(std::u16string_view path) {
  return ::DeleteFileW(win32::Wide(path).c_str()) ? 0 : static_cast<int>(::GetLastError());
}

}  // namespace platform
