// File access of the runtime: existence, whole-file reads and the checked atomic
// replace through which every file of the program is rewritten.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Paths are UTF-16 like every string; they reach the system as UTF-8.
std::string NativePath(std::u16string_view path);

bool FileExists(std::u16string_view path);  // a regular file (or a link to one)
bool DirectoryExists(std::u16string_view path);

struct ReadResult {
  std::vector<uint8_t> bytes;
  int error = 0;  // errno of the failed step, 0 on success
};
ReadResult ReadWholeFile(std::u16string_view path);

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
// errno. Pass an empty function to remove it. Tests use the guard below.
enum class FileStep { Open, Write, Flush, Rename };
void SetFileFaultHook(std::function<int(FileStep)> hook);

// While it lives, `hook` is the file fault hook; the former hook comes back when it
// ends, also when a test throws.
class TScopedFileFaultHook {
 public:
  explicit TScopedFileFaultHook(std::function<int(FileStep)> hook);
  ~TScopedFileFaultHook();
  TScopedFileFaultHook(const TScopedFileFaultHook&) = delete;
  TScopedFileFaultHook& operator=(const TScopedFileFaultHook&) = delete;

 private:
  std::function<int(FileStep)> FFormer;
};

namespace detail {

// Moves the finished temporary file `temp` to `target` (native paths); returns 0 or
// the errno of the failure, leaving `temp` to the caller then.
using TempFilePlacer = std::function<int(const std::string& temp, const std::string& target)>;

// The common road of ReplaceFile and CreateNewFile: writes `bytes` to a new
// temporary file beside `path` (its name ends with `tempSuffix`; owner-only, every
// write checked, flushed to disk, closed), lets `place` move it to `path` and then
// flushes the folder. On any failure the temporary file is removed and the errno of
// the failed step is returned; 0 on success.
int WriteViaTempFile(std::u16string_view path, const void* bytes, size_t size,
                     const char* tempSuffix, const TempFilePlacer& place);

}  // namespace detail

}  // namespace platform
