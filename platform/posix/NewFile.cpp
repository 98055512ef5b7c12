#include "platform/NewFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "platform/Files.h"

namespace platform {

int CreateNewFile(std::u16string_view path, const void* bytes, size_t size) {
  return detail::WriteViaTempFile(
      path, bytes, size, ".new",
      [](const std::filesystem::path& temp, const std::filesystem::path& target) {
        // Neither call replaces an existing name, so a file at `path` stays as it is.
        if (::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) {
          return 0;
        }
        const int e = errno;
        if (e != EINVAL && e != ENOSYS) return e;
        // A file system without RENAME_NOREPLACE: link() fails with EEXIST as well.
        if (::link(temp.c_str(), target.c_str()) != 0) return errno;
        ::unlink(temp.c_str());
        return 0;
      });
}

int RemoveFile(std::u16string_view path) {
  return ::unlink(NativePath(path).c_str()) == 0 ? 0 : errno;
}

}  // namespace platform
