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
  // never waits. The file is opened for reading only, which is all a lock needs, so a
  // lock file made by another user (who ran TOVEK through sudo, say) still serves.
  // Returns 0, kErrorLocked (SysError.h) while another lock holds it, kErrorNoLocks on
  // a file system without locks, kErrorIsLink for a symbolic link (never followed),
  // the refusal of anything else that is no regular file (kErrorIsFolder...), or the
  // system error of the failure.
  int TryLock(std::u16string_view path);
  void Unlock();
  bool Locked() const { return FHandle != -1; }

 private:
  // The open lock file: a descriptor (POSIX) or a HANDLE (Windows); -1 when none.
  intptr_t FHandle = -1;
};

}  // namespace platform
