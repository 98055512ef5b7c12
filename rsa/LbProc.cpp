#include "rsa/LbProc.h"

#include <istream>
#include <ostream>

#include "platform/Exception.h"
#include "platform/Files.h"
#include "platform/SysError.h"
#include "platform/Wipe.h"

uint64_t StreamRemaining(std::istream& aStream) {
  aStream.clear();
  const std::streampos here = aStream.tellg();
  if (here == std::streampos(-1)) throw EInOutError(platform::kErrorSeek);
  aStream.seekg(0, std::ios::end);
  const std::streampos end = aStream.tellg();
  aStream.seekg(here);
  if (end == std::streampos(-1) || !aStream) throw EInOutError(platform::kErrorSeek);
  return end > here ? static_cast<uint64_t>(end - here) : 0;
}

uint64_t StreamSizeFromStart(std::istream& aStream) {
  aStream.clear();
  aStream.seekg(0, std::ios::beg);
  if (!aStream) throw EInOutError(platform::kErrorSeek);
  return StreamRemaining(aStream);
}

size_t ReadStream(std::istream& aStream, void* Buf, size_t Count) {
  if (Count == 0) return 0;
  aStream.read(static_cast<char*>(Buf), static_cast<std::streamsize>(Count));
  const auto n = static_cast<size_t>(aStream.gcount());
  if (aStream.bad()) throw EInOutError(platform::kErrorIo);
  // The end of the stream is not an error for the next caller.
  if (n < Count) aStream.clear();
  return n;
}

void WriteStream(std::ostream& aStream, const void* Buf, size_t Count) {
  if (Count == 0) return;
  aStream.write(static_cast<const char*>(Buf), static_cast<std::streamsize>(Count));
  if (!aStream) throw EInOutError(platform::kErrorIo);
}

bool ReadFileUpTo(std::u16string_view aFileName, uint8_t* Buf, size_t MaxSize, size_t& Count) {
  const int err = platform::ReadWholeFileInto(aFileName, Buf, MaxSize, Count);
  if (err == 0) return true;
  platform::Wipe(Buf, MaxSize);
  Count = 0;
  if (err == platform::kErrorFileTooLarge) return false;
  throw EFOpenError(aFileName, err);
}
