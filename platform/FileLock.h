// An advisory, exclusive lock on a lock file: held by one open lock at a time, in
// this process or any other, and given up by the system when its process ends.
#pragma once

#include <cstdint>
#include <string_view>

namespace platform {

class TFileLock {
 public:
  TFileLock() = default;
  ~TFileLock() { Unlock(); }
  TFileLock(const TFileLock&) = delete;
  TFileLock& operator=(const TFileLock&) = delete;

  // Takes the lock on the file `path`, creating it (owner-only, empty) when missing;
  // never waits. Returns 0, kErrorLocked (SysError.h) while another lock holds it, or
  // the system error of the failure (a lock file that is a link or no regular file
  // is refused).
  int TryLock(std::u16string_view path);
  void Unlock();
  bool Locked() const { return FHandle != -1; }

 private:
  // The open lock file: a descriptor (POSIX) or a HANDLE (Windows); -1 when none.
  intptr_t FHandle = -1;
};

}  // namespace platform
