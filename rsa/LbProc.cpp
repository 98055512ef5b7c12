#include "rsa/LbProc.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <istream>
#include <ostream>

#include "platform/Exception.h"
#include "platform/Files.h"
#include "platform/Wipe.h"

uint64_t StreamRemaining(std::istream& aStream) {
  aStream.clear();
  const std::streampos here = aStream.tellg();
  if (here == std::streampos(-1)) throw EInOutError(ESPIPE);
  aStream.seekg(0, std::ios::end);
  const std::streampos end = aStream.tellg();
  aStream.seekg(here);
  if (end == std::streampos(-1) || !aStream) throw EInOutError(ESPIPE);
  return end > here ? static_cast<uint64_t>(end - here) : 0;
}

uint64_t StreamSizeFromStart(std::istream& aStream) {
  aStream.clear();
  aStream.seekg(0, std::ios::beg);
  if (!aStream) throw EInOutError(ESPIPE);
  return StreamRemaining(aStream);
}

size_t ReadStream(std::istream& aStream, void* Buf, size_t Count) {
  if (Count == 0) return 0;
  aStream.read(static_cast<char*>(Buf), static_cast<std::streamsize>(Count));
  const auto n = static_cast<size_t>(aStream.gcount());
  if (aStream.bad()) throw EInOutError(EIO);
  // The end of the stream is not an error for the next caller.
  if (n < Count) aStream.clear();
  return n;
}

void WriteStream(std::ostream& aStream, const void* Buf, size_t Count) {
  if (Count == 0) return;
  aStream.write(static_cast<const char*>(Buf), static_cast<std::streamsize>(Count));
  if (!aStream) throw EInOutError(EIO);
}

bool ReadFileUpTo(std::u16string_view aFileName, uint8_t* Buf, size_t MaxSize, size_t& Count) {
  Count = 0;
  const int fd = ::open(platform::NativePath(aFileName).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw EFOpenError(aFileName, errno);
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat st {};
  if (::fstat(fd, &st) != 0) throw EFOpenError(aFileName, errno);
  if (S_ISDIR(st.st_mode)) throw EFOpenError(aFileName, EISDIR);
  if (S_ISREG(st.st_mode) && static_cast<uint64_t>(st.st_size) > MaxSize) return false;
  size_t total = 0;
  for (;;) {
    if (total == MaxSize) {
      // One more byte means the file is larger than allowed.
      uint8_t extra;
      ssize_t r;
      do r = ::read(fd, &extra, 1);
      while (r < 0 && errno == EINTR);
      if (r < 0) throw EInOutError(errno);
      if (r > 0) {
        platform::Wipe(Buf, total);
        platform::Wipe(&extra, 1);
        return false;
      }
      break;
    }
    const ssize_t r = ::read(fd, Buf + total, MaxSize - total);
    if (r < 0) {
      if (errno == EINTR) continue;
      const int err = errno;
      platform::Wipe(Buf, total);
      throw EInOutError(err);
    }
    if (r == 0) break;
    total += static_cast<size_t>(r);
  }
  Count = total;
  return true;
}
