// Creating a file that must not exist yet, with its whole content at once.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// Writes `bytes` to a temporary file beside `path` (owner-only, every write checked,
// flushed to disk) and links it to `path` only if nothing exists there yet; the folder
// is flushed afterwards. Returns 0 on success, EEXIST when `path` already exists (it is
// then left untouched), or the errno of the failed step. No partial file is ever left
// at `path`, and the temporary file is always removed.
int CreateNewFile(std::u16string_view path, const void* bytes, size_t size);

// The two halves of CreateNewFile, for files that must appear together:
// WriteNewFileTemp writes the finished temporary file "<path>.<12 hex digits>.new"
// (nothing is left behind on failure) and names it in `temp`; PlaceNewFile then moves
// it to `path` only if nothing exists there (EEXIST otherwise, `path` untouched) and
// flushes the folder. A temporary file that could not be placed stays for the caller.
int WriteNewFileTemp(std::u16string_view path, const void* bytes, size_t size,
                     std::u16string& temp);
int PlaceNewFile(std::u16string_view temp, std::u16string_view path);

// WriteNewFileTemp with a suffix of the caller's: the file is "<path>.<12 hex
// digits><suffix>", e.g. ".change".
int WriteFileBeside(std::u16string_view path, const void* bytes, size_t size, const char* suffix,
                    std::u16string& written);

// Moves the file `from` over `to`, replacing a file there, and makes the move durable
// (the folder is flushed on POSIX systems; a write-through move on Windows, tried again
// for a second while another program holds `to`). The fault seam's Rename step applies.
// Returns 0 or the system error; `from` stays where it was on failure.
int MoveFileOver(std::u16string_view from, std::u16string_view to);

// Flushes the folder of `path` to disk, so that files made, moved or removed in it stay
// so after a power loss (nothing to do on Windows, whose moves are written through).
void FlushFolderOf(std::u16string_view path);

}  // namespace platform

namespace platform {

// Removes the file at `path`; returns 0 or the errno of the failure.
int RemoveFile(std::u16string_view path);

}  // namespace platform
