#include "platform/NewFile.h"

#include "platform/Files.h"
#include "platform/win32/FileMoves.h"

namespace platform {

namespace {

// Moves `temp` to `target` unless a name `target` exists; returns 0 or the error.
int PlaceNoReplace(const NativeString& temp, const NativeString& target) {
  // Without MOVEFILE_REPLACE_EXISTING the move never replaces a file at `target`.
  const int e = detail::MoveWrittenThrough(temp.c_str(), target.c_str(), 0);
  return e == ERROR_ALREADY_EXISTS ? static_cast<int>(ERROR_FILE_EXISTS) : e;
}

}  // namespace

int CreateNewFile(std::u16string_view path, const void* bytes, size_t size) {
  return detail::WriteViaTempFile(win32::Wide(path), bytes, size, ".new", PlaceNoReplace);
}

int WriteNewFileTemp(std::u16string_view path, const void* bytes, size_t size,
                     std::u16string& temp) {
  NativeString native;
  const int err = detail::WriteTempFile(win32::Wide(path), bytes, size, ".new", native);
  if (err == 0) temp = win32::FromWide(native);
  return err;
}

int PlaceNewFile(std::u16string_view temp, std::u16string_view path) {
  const NativeString target = win32::Wide(path);
  int err = detail::InjectedFault(FileStep::Rename);
  if (err == 0) err = PlaceNoReplace(win32::Wide(temp), target);
  if (err == 0) detail::FlushFolderOf(target);
  return err;
}

int RemoveFile(std::u16string_view path) {
  return ::DeleteFileW(win32::Wide(path).c_str()) ? 0 : static_cast<int>(::GetLastError());
}

}  // namespace platform
