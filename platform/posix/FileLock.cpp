#include "platform/FileLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/FileStatus.h"
#include "platform/Files.h"
#include "platform/SysError.h"
#include "platform/posix/StatIdentity.h"

namespace platform {

namespace {

// Why the lock file could not be opened, in the words of what is there: a folder or
// a symbolic link, rather than the errors the open reports for them.
int OpenError(const std::string& native, int err) {
  struct stat st {};
  if (::lstat(native.c_str(), &st) == 0) {
    if (S_ISLNK(st.st_mode)) return kErrorIsLink;
    if (S_ISDIR(st.st_mode)) return kErrorIsFolder;
  }
  return err;
}

// The error of a failed flock: every way of saying that the file system has no locks
// becomes kErrorNoLocks.
int LockError(int err) {
  return err == ENOLCK || err == EOPNOTSUPP || err == ENOSYS || err == EINVAL ? kErrorNoLocks : err;
}

}  // namespace

int TFileLock::TryLock(std::u16string_view path) {
  Unlock();
  const std::string native = NativePath(path);
  // A lock file removed or replaced between opening and locking would leave two
  // holders on two files: lock again until the name still leads to the locked file.
  for (int attempt = 0; attempt < 8; ++attempt) {
    const int fd =
        ::open(native.c_str(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    if (fd < 0) return OpenError(native, errno);
    struct stat held {};
    int err = ::fstat(fd, &held) != 0 ? errno : RefusalError(detail::KindOf(held.st_mode));
    if (err == 0) err = LockError(detail::InjectedFault(TFileStep::Lock));
    if (err != 0) {
      ::close(fd);
      return err;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      err = LockError(errno);
      ::close(fd);
      return err;
    }
    struct stat named {};
    if (::stat(native.c_str(), &named) == 0 && named.st_dev == held.st_dev &&
        named.st_ino == held.st_ino) {
      FHandle = fd;
      return 0;
    }
    ::close(fd);
  }
  return EWOULDBLOCK;
}

void TFileLock::Unlock() {
  if (FHandle == -1) return;
  const int fd = static_cast<int>(FHandle);
  ::flock(fd, LOCK_UN);
  ::close(fd);
  FHandle = -1;
}

}  // namespace platform
