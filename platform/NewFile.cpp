#include "platform/NewFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/Files.h"
#include "platform/OsRandom.h"

namespace platform {

namespace {

std::string TempNameFor(const std::string& target) {
  uint8_t r[6];
  OsRandomBytes(r, sizeof r);
  char suffix[32];
  std::snprintf(suffix, sizeof suffix, ".%02x%02x%02x%02x%02x%02x.new", r[0], r[1], r[2], r[3],
                r[4], r[5]);
  return target + suffix;
}

std::string FolderOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

}  // namespace

int CreateNewFile(std::u16string_view path, const void* bytes, size_t size) {
  const std::string target = NativePath(path);
  const std::string temp = TempNameFor(target);
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return errno;
  auto fail = [&](int e, bool open) {
    if (open) ::close(fd);
    ::unlink(temp.c_str());
    return e;
  };
  const auto* p = static_cast<const uint8_t*>(bytes);
  size_t left = size;
  while (left > 0) {
    const ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail(errno, true);
    }
    if (n == 0) return fail(EIO, true);
    p += n;
    left -= static_cast<size_t>(n);
  }
  if (::fsync(fd) != 0) return fail(errno, true);
  if (::close(fd) != 0) return fail(errno, false);
  // Neither call replaces an existing name, so a file at `path` stays as it is.
  if (::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) != 0) {
    const int e = errno;
    if (e != EINVAL && e != ENOSYS) return fail(e, false);
    // A file system without RENAME_NOREPLACE: link() fails with EEXIST as well.
    if (::link(temp.c_str(), target.c_str()) != 0) return fail(errno, false);
    ::unlink(temp.c_str());
  }
  const int dir = ::open(FolderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return 0;
}

}  // namespace platform

namespace platform {

int RemoveFile(std::u16string_view path) {
  return ::unlink(NativePath(path).c_str()) == 0 ? 0 : errno;
}

}  // namespace platform
