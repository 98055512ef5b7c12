#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/Files.h"
#include "platform/Wipe.h"

namespace platform {

BoundedRead ReadFileUpTo(std::u16string_view path, uint8_t* buf, size_t maxSize) {
  BoundedRead result;
  const int fd = ::open(NativePath(path).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    result.openError = errno;
    return result;
  }
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    result.openError = errno;
    return result;
  }
  if (S_ISDIR(st.st_mode)) {
    result.openError = EISDIR;
    return result;
  }
  if (S_ISREG(st.st_mode) && static_cast<uint64_t>(st.st_size) > maxSize) {
    result.tooLarge = true;
    return result;
  }
  size_t total = 0;
  for (;;) {
    if (total == maxSize) {
      // One more byte means the file is larger than allowed.
      uint8_t extra;
      ssize_t r;
      do r = ::read(fd, &extra, 1);
      while (r < 0 && errno == EINTR);
      if (r < 0) {
        SecureWipe(buf, total);
        result.readError = errno;
        return result;
      }
      if (r > 0) {
        SecureWipe(buf, total);
        SecureWipe(&extra, 1);
        result.tooLarge = true;
        return result;
      }
      break;
    }
    const ssize_t r = ::read(fd, buf + total, maxSize - total);
    if (r < 0) {
      if (errno == EINTR) continue;
      result.readError = errno;
      SecureWipe(buf, total);
      return result;
    }
    if (r == 0) break;
    total += static_cast<size_t>(r);
  }
  result.count = total;
  return result;
}

}  // namespace platform
