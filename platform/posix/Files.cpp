#include "platform/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "platform/OsRandom.h"
#include "platform/Strings.h"

namespace platform {

namespace {

int Injected(FileStep step) {
  return detail::InjectedFault(step);
}

// `target` with a random part and `suffix` appended, e.g. "TOVEK.dic.0a1b2c3d4e5f.tmp".
std::string TempName(const std::string& target, const char* suffix) {
  uint8_t r[6];
  OsRandomBytes(r, sizeof r);
  char part[16];
  std::snprintf(part, sizeof part, ".%02x%02x%02x%02x%02x%02x", r[0], r[1], r[2], r[3], r[4], r[5]);
  return target + part + suffix;
}

std::string ParentOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

}  // namespace

std::filesystem::path NativePath(std::u16string_view path) {
  return std::filesystem::path(ToUtf8(path));
}

std::u16string PathText(const std::filesystem::path& path) {
  return FromUtf8(path.native());
}

bool FileExists(std::u16string_view path) {
  struct stat st {};
  return ::stat(NativePath(path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool DirectoryExists(std::u16string_view path) {
  struct stat st {};
  return ::stat(NativePath(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

ReadResult ReadWholeFile(std::u16string_view path) {
  ReadResult result;
  const int fd = ::open(NativePath(path).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    result.error = errno;
    return result;
  }
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd);
    result.error = EISDIR;
    return result;
  }
  uint8_t chunk[65536];
  for (;;) {
    const ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n < 0) {
      if (errno == EINTR) continue;
      result.error = errno;
      result.bytes.clear();
      break;
    }
    if (n == 0) break;
    result.bytes.insert(result.bytes.end(), chunk, chunk + n);
  }
  ::close(fd);
  return result;
}

namespace detail {

int WriteViaTempFile(std::u16string_view path, const void* bytes, size_t size,
                     const char* tempSuffix, const TempFilePlacer& place) {
  const std::string target = NativePath(path);
  const std::string temp = TempName(target, tempSuffix);
  int err = Injected(FileStep::Open);
  const int fd = err ? -1 : ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return err ? err : errno;

  auto fail = [&](int e) {
    ::close(fd);
    ::unlink(temp.c_str());
    return e;
  };
  const auto* p = static_cast<const uint8_t*>(bytes);
  size_t left = size;
  while (left > 0) {
    if ((err = Injected(FileStep::Write)) != 0) return fail(err);
    const ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail(errno);
    }
    if (n == 0) return fail(EIO);
    p += n;
    left -= static_cast<size_t>(n);
  }
  if ((err = Injected(FileStep::Flush)) != 0) return fail(err);
  if (::fsync(fd) != 0) return fail(errno);
  if (::close(fd) != 0) {
    err = errno;
    ::unlink(temp.c_str());
    return err;
  }
  err = Injected(FileStep::Rename);
  if (err == 0) err = place(temp, target);
  if (err != 0) {
    ::unlink(temp.c_str());
    return err;
  }
  const int dir = ::open(ParentOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return 0;
}

}  // namespace detail

int ReplaceFile(std::u16string_view path, const void* bytes, size_t size) {
  return detail::WriteViaTempFile(
      path, bytes, size, ".tmp",
      [](const std::filesystem::path& temp, const std::filesystem::path& target) {
        return ::rename(temp.c_str(), target.c_str()) == 0 ? 0 : errno;
      });
}

}  // namespace platform
