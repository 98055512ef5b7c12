// Stream helpers of the cipher: sizes, checked reads and writes, and wiping.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

// Bytes from the current read position to the end of the stream.
// Raises EInOutError when the stream cannot report its size.
uint64_t StreamRemaining(std::istream& aStream);
// Size of the whole stream (position 0 to the end); the read position moves to 0.
uint64_t StreamSizeFromStart(std::istream& aStream);
// Reads up to Count bytes; returns the number read (less only at the end of the stream).
size_t ReadStream(std::istream& aStream, void* Buf, size_t Count);
// Writes Count bytes; raises EInOutError when the stream refuses them.
void WriteStream(std::ostream& aStream, const void* Buf, size_t Count);

// Reads the whole of a regular file into Buf (MaxSize bytes) and sets Count; returns
// false, with Buf zero-filled, for a file larger than MaxSize. Anything but a regular
// file, and a failure to open or read it, raises EFOpenError naming the file.
bool ReadFileUpTo(std::u16string_view aFileName, uint8_t* Buf, size_t MaxSize, size_t& Count);
