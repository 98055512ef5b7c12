#include "platform/Files.h"

#include <algorithm>
#include <string>

#include "platform/BoundedRead.h"
#include "platform/Hex.h"
#include "platform/OsRandom.h"
#include "platform/Strings.h"
#include "platform/SysError.h"
#include "platform/win32/FileInfo.h"
#include "platform/win32/FileMoves.h"
#include "platform/win32/Security.h"
#include "platform/win32/Windows.h"

namespace platform {

namespace {

using win32::THandle;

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
  std::wstring name = target + L".";
  AppendHex(name, r, sizeof r, HexCase::Lower);
  for (const char* p = suffix; *p; ++p) name.push_back(static_cast<wchar_t>(*p));
  return name;
}

bool IsFolder(const wchar_t* path) {
  const DWORD attributes = ::GetFileAttributesW(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// Whether `path` is a symbolic link (or junction) itself.
bool IsLink(const std::wstring& path) {
  const THandle handle(win32::OpenToLookAt(path, false));
  if (!handle.Valid()) return false;
  TFileIdentity ignored;
  bool isLink = false;
  win32::KindOf(handle.Get(), ignored, &isLink);
  return isLink;
}

// Opens a regular file for reading, or refuses it: a named pipe or device is told by
// its name and never opened; what was opened is checked by its handle (a folder,
// a device behind another name). Returns the handle, or an invalid one with `err` set.
HANDLE OpenRegular(const std::wstring& native, uint64_t limit, TFileIdentity& identity, int& err) {
  TFileKind kind = TFileKind::Missing;
  if (win32::DeviceNameKind(native, kind)) {
    err = RefusalError(kind);
    return INVALID_HANDLE_VALUE;
  }
  // Backup semantics open a folder too, so that it is refused as one.
  const HANDLE file = ::CreateFileW(native.c_str(), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD e = ::GetLastError();
    err = win32::NotFound(e) && IsLink(native) ? kErrDanglingLink : static_cast<int>(e);
    return file;
  }
  kind = win32::KindOf(file, identity);
  if (kind != TFileKind::Regular) {
    err = RefusalError(kind);
  } else if (static_cast<uint64_t>(identity.Size) > limit) {
    err = kErrorFileTooLarge;
  } else {
    return file;
  }
  ::CloseHandle(file);
  return INVALID_HANDLE_VALUE;
}

// Reads from `file` into `buffer` until the end of the file or `capacity` bytes;
// returns 0 or the error, with `count` the bytes read.
int ReadUpTo(HANDLE file, uint8_t* buffer, size_t capacity, size_t& count) {
  count = 0;
  while (count < capacity) {
    const DWORD chunk = static_cast<DWORD>(std::min<size_t>(capacity - count, 0x40000000));
    DWORD n = 0;
    if (!::ReadFile(file, buffer + count, chunk, &n, nullptr)) return LastError();
    if (n == 0) break;
    count += n;
  }
  return 0;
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

ReadResult ReadWholeFile(std::u16string_view path, uint64_t limit) {
  ReadResult result;
  const THandle file(OpenRegular(win32::Wide(path), limit, result.identity, result.error));
  if (!file.Valid()) return result;
  detail::ReadGrowing(result, result.identity.Size, limit,
                      [&file](uint8_t* buffer, size_t capacity, size_t& count) {
                        return ReadUpTo(file.Get(), buffer, capacity, count);
                      });
  return result;
}

int ReadWholeFileInto(std::u16string_view path, uint8_t* buffer, size_t capacity, size_t& count) {
  count = 0;
  TFileIdentity identity;
  int err = 0;
  const THandle file(OpenRegular(win32::Wide(path), capacity, identity, err));
  if (!file.Valid()) return err;
  return detail::ReadIntoBuffer(buffer, capacity, count,
                                [&file](uint8_t* to, size_t room, size_t& got) {
                                  return ReadUpTo(file.Get(), to, room, got);
                                });
}

namespace detail {

int WriteTempFile(const NativeString& target, const void* bytes, size_t size,
                  const char* tempSuffix, NativeString& temp, TFileIdentity* written) {
  temp = TempName(target, tempSuffix);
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
    const DWORD chunk = static_cast<DWORD>(std::min<size_t>(left, 0x40000000));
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
  if (written) {
    // Looked at after closing, when the time of the last write no longer moves; the
    // move into place keeps volume, file index and times.
    const THandle done(win32::OpenToLookAt(temp, false));
    if (!done.Valid()) {
      err = LastError();
      ::DeleteFileW(temp.c_str());
      return err;
    }
    *written = TFileIdentity{};
    win32::KindOf(done.Get(), *written);
  }
  return 0;
}

void FlushFolderOf(const NativeString&) {
  // Nothing to do: every move into place is written through (MoveWrittenThrough),
  // which also writes the folder's entry; Windows has no flush of a folder handle.
}

int WriteViaTempFile(const NativeString& target, const void* bytes, size_t size,
                     const char* tempSuffix, const TempFilePlacer& place, TFileIdentity* written) {
  NativeString temp;
  if (const int err = WriteTempFile(target, bytes, size, tempSuffix, temp, written); err != 0) {
    return err;
  }
  int err = Injected(FileStep::Rename);
  if (err == 0) err = place(temp, target);
  if (err != 0) {
    ::DeleteFileW(temp.c_str());
    return err;
  }
  FlushFolderOf(target);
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

int ReplaceFile(std::u16string_view path, const void* bytes, size_t size, TFileIdentity* written) {
  const std::wstring native = win32::Wide(path);
  TFileKind kind = TFileKind::Missing;
  if (win32::DeviceNameKind(native, kind)) return RefusalError(kind);
  // Through a symbolic link the file it leads to is replaced, beside itself.
  std::wstring target;
  if (const int err = win32::FinalPathNative(native, target); err != 0) return err;
  {
    // Closed again before the move: a file held open cannot be replaced.
    const THandle present(win32::OpenToLookAt(target, false));
    if (present.Valid()) {
      TFileIdentity ignored;
      bool isLink = false;
      kind = win32::KindOf(present.Get(), ignored, &isLink);
      if (isLink) return kErrDanglingLink;  // a link whose target is missing
      if (kind != TFileKind::Regular) return RefusalError(kind);
    } else if (target != native) {
      return kErrDanglingLink;
    }
  }
  return detail::WriteViaTempFile(
      target, bytes, size, ".tmp",
      [](const NativeString& temp, const NativeString& final) {
        return detail::MoveWrittenThrough(temp.c_str(), final.c_str(), MOVEFILE_REPLACE_EXISTING);
      },
      written);
}

}  // namespace platform
