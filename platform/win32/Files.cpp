#include "platform/Files.h"

#include <cstdio>
#include <string>

#include "platform/OsRandom.h"
#include "platform/Strings.h"
#include "platform/win32/FileMoves.h"
#include "platform/win32/Security.h"
#include "platform/win32/Windows.h"

namespace platform {

namespace {

int Injected(FileStep step) {
  return detail::InjectedFault(step);
}

int LastError() {
  return static_cast<int>(::GetLastError());
}

// `target` with a random part and `suffix` appended, e.g. "TOVEK.dic.0a1b2c3d4e5f.tmp".
std::wstring TempName(const std::wstring& target, const char* suffix) {
  uint8_t r[6];
  OsRandomBytes(r, sizeof r);
  char part[16];
  std::snprintf(part, sizeof part, ".%02x%02x%02x%02x%02x%02x", r[0], r[1], r[2], r[3], r[4], r[5]);
  std::wstring name = target;
  for (const char* p = part; *p; ++p) name.push_back(static_cast<wchar_t>(*p));
  for (const char* p = suffix; *p; ++p) name.push_back(static_cast<wchar_t>(*p));
  return name;
}

bool IsFolder(const wchar_t* path) {
  const DWORD attributes = ::GetFileAttributesW(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

}  // namespace

std::filesystem::path NativePath(std::u16string_view path) {
  return std::filesystem::path(win32::Wide(path));
}

std::u16string PathText(const std::filesystem::path& path) {
  return win32::FromWide(path.native());
}

bool FileExists(std::u16string_view path) {
  const DWORD attributes = ::GetFileAttributesW(win32::Wide(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool DirectoryExists(std::u16string_view path) {
  return IsFolder(win32::Wide(path).c_str());
}

ReadResult ReadWholeFile(std::u16string_view path) {
  ReadResult result;
  // A folder cannot be opened this way: access denied, like the runtime reports it.
  const HANDLE file = ::CreateFileW(win32::Wide(path).c_str(), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    result.error = LastError();
    return result;
  }
  uint8_t chunk[65536];
  for (;;) {
    DWORD n = 0;
    if (!::ReadFile(file, chunk, sizeof chunk, &n, nullptr)) {
      result.error = LastError();
      result.bytes.clear();
      break;
    }
    if (n == 0) break;
    result.bytes.insert(result.bytes.end(), chunk, chunk + n);
  }
  ::CloseHandle(file);
  return result;
}

namespace detail {

int WriteViaTempFile(std::u16string_view path, const void* bytes, size_t size,
                     const char* tempSuffix, const TempFilePlacer& place) {
  const std::wstring target = win32::Wide(path);
  const std::wstring temp = TempName(target, tempSuffix);
  int err = Injected(FileStep::Open);
  win32::OwnerOnlySecurity security;
  if (err == 0 && security.Attributes() == nullptr) err = static_cast<int>(security.Error());
  const HANDLE file = err ? INVALID_HANDLE_VALUE
                          : ::CreateFileW(temp.c_str(), GENERIC_WRITE, 0, security.Attributes(),
                                          CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return err ? err : LastError();

  auto fail = [&](int e) {
    ::CloseHandle(file);
    ::DeleteFileW(temp.c_str());
    return e;
  };
  const auto* p = static_cast<const uint8_t*>(bytes);
  size_t left = size;
  while (left > 0) {
    if ((err = Injected(FileStep::Write)) != 0) return fail(err);
    const DWORD chunk = left > 0x40000000 ? 0x40000000 : static_cast<DWORD>(left);
    DWORD n = 0;
    if (!::WriteFile(file, p, chunk, &n, nullptr)) return fail(LastError());
    if (n == 0) return fail(ERROR_WRITE_FAULT);
    p += n;
    left -= n;
  }
  if ((err = Injected(FileStep::Flush)) != 0) return fail(err);
  if (!::FlushFileBuffers(file)) return fail(LastError());
  if (!::CloseHandle(file)) {
    err = LastError();
    ::DeleteFileW(temp.c_str());
    return err;
  }
  err = Injected(FileStep::Rename);
  // The move is written through, which also flushes the folder entry.
  if (err == 0) err = place(temp, target);
  if (err != 0) {
    ::DeleteFileW(temp.c_str());
    return err;
  }
  return 0;
}

int MoveWrittenThrough(const wchar_t* from, const wchar_t* to, DWORD flags) {
  // Another program that holds the target for a moment (a virus scanner, an
  // indexer) makes the move fail with access denied or a sharing violation: try
  // again for up to a second. A folder in the target's place never gives way.
  for (int attempt = 0;; ++attempt) {
    if (::MoveFileExW(from, to, flags | MOVEFILE_WRITE_THROUGH)) return 0;
    const DWORD e = ::GetLastError();
    const bool busy = e == ERROR_ACCESS_DENIED || e == ERROR_SHARING_VIOLATION;
    if (!busy || attempt == 20 || IsFolder(to)) return static_cast<int>(e);
    ::Sleep(50);
  }
}

}  // namespace detail

int ReplaceFile(std::u16string_view path, const void* bytes, size_t size) {
  return detail::WriteViaTempFile(
      path, bytes, size, ".tmp",
      [](const std::filesystem::path& temp, const std::filesystem::path& target) {
        return detail::MoveWrittenThrough(temp.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING);
      });
}

}  // namespace platform
