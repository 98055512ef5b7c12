// Shared by the POSIX file routines of this layer only: a file's identity and kind
// from its stat record, and the final path of a chain of symbolic links.
#pragma once

#include <sys/stat.h>

#include <string>

#include "platform/FileStatus.h"

namespace platform::detail {

TFileIdentity IdentityOf(const struct stat& st);
TFileKind KindOf(mode_t mode);
// FinalPath on native paths.
int FinalPathNative(const std::string& path, std::string& final);

}  // namespace platform::detail
