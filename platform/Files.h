// File access of the runtime: existence, whole-file reads and the checked atomic
// replace through which every file of the program is rewritten.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Paths are UTF-16 like every string; they reach the system as UTF-8 (POSIX) or
// UTF-16 (Windows).
std::filesystem::path NativePath(std::u16string_view path);
// The UTF-16 text of a path of the system.
std::u16string PathText(const std::filesystem::path& path);

bool FileExists(std::u16string_view path);  // a regular file (or a link to one)
bool DirectoryExists(std::u16string_view path);

struct ReadResult {
  std::vector<uint8_t> bytes;
  int error = 0;  // errno of the failed step, 0 on success
};
ReadResult ReadWholeFile(std::u16string_view path);

// Reads the file at `path` into `buf` if it holds at most `maxSize` bytes.
struct BoundedRead {
  int openError = 0;      // the file could not be opened (or is a folder)
  int readError = 0;      // a read failed
  bool tooLarge = false;  // more than maxSize bytes
  size_t count = 0;       // bytes read, when all three above are clear
};
// On any failure, and when the file is too large, the bytes already in `buf` are
// wiped and `count` is 0.
BoundedRead ReadFileUpTo(std::u16string_view path, uint8_t* buf, size_t maxSize);

// Writes `bytes` to a temporary file beside `path`, checks every write, flushes it
// to disk, renames it over `path` and flushes the folder. The file is created
// readable and writable by its owner only. On any failure the temporary file is
// removed, a former file at `path` stays as it was, and the errno of the failed
// step is returned; 0 on success.
int ReplaceFile(std::u16string_view path, const void* bytes, size_t size);
inline int ReplaceFile(std::u16string_view path, std::string_view bytes) {
  return ReplaceFile(path, bytes.data(), bytes.size());
}

// Test seam: called before each step of ReplaceFile and of CreateNewFile (NewFile.h;
// Rename stands for its link step); a non-zero result makes that step fail with that
// errno. Pass an empty function to remove it.
enum class FileStep { Open, Write, Flush, Rename };
void SetFileFaultHook(std::function<int(FileStep)> hook);

namespace detail {

// The result of the fault hook for `step`: 0, or the error the step is to fail with.
int InjectedFault(FileStep step);

// Moves the finished temporary file `temp` to `target` (native paths); returns 0 or
// the errno of the failure, leaving `temp` to the caller then.
using TempFilePlacer =
    std::function<int(const std::filesystem::path& temp, const std::filesystem::path& target)>;

// The common road of ReplaceFile and CreateNewFile: writes `bytes` to a new
// temporary file beside `path` (its name ends with `tempSuffix`; owner-only, every
// write checked, flushed to disk, closed), lets `place` move it to `path` and then
// flushes the folder. On any failure the temporary file is removed and the errno of
// the failed step is returned; 0 on success.
int WriteViaTempFile(std::u16string_view path, const void* bytes, size_t size,
                     const char* tempSuffix, const TempFilePlacer& place);

}  // namespace detail

}  // namespace platform
