// Creating a file that must not exist yet, with its whole content at once.
#pragma once

#include <cstddef>
#include <string_view>

namespace platform {

// Writes `bytes` to a temporary file beside `path` (owner-only, every write checked,
// flushed to disk) and links it to `path` only if nothing exists there yet; the folder
// is flushed afterwards. Returns 0 on success, EEXIST when `path` already exists (it is
// then left untouched), or the errno of the failed step. No partial file is ever left
// at `path`, and the temporary file is always removed.
int CreateNewFile(std::u16string_view path, const void* bytes, size_t size);

}  // namespace platform

namespace platform {

// Removes the file at `path`; returns 0 or the errno of the failure.
int RemoveFile(std::u16string_view path);

}  // namespace platform
