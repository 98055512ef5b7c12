// What a path names, and whether two paths name the same file: the small questions
// about files that the readers, the replace and the book's checks ask the system.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

enum class TFileKind { Missing, Regular, Folder, Fifo, Device, Socket, DanglingLink, Other };

// Which file, as of when it was looked at: a file replaced by another one, or
// rewritten, no longer compares equal. On Windows Device is the volume's serial
// number and Inode with InodeHigh the file's 128-bit id (ReFS uses all of it; NTFS
// and FAT leave InodeHigh 0).
struct TFileIdentity {
  uint64_t Device = 0;
  uint64_t Inode = 0;
  uint64_t InodeHigh = 0;
  int64_t Size = 0;
  int64_t ModifiedNs = 0;  // modification time, nanoseconds since 1970
  bool operator==(const TFileIdentity&) const = default;
};

// Whether two identities are of the same file, whatever its size and time.
inline bool SameFile(const TFileIdentity& a, const TFileIdentity& b) {
  return a.Device == b.Device && a.Inode == b.Inode && a.InodeHigh == b.InodeHigh;
}

struct TFileStatus {
  TFileKind Kind = TFileKind::Missing;
  TFileIdentity Identity;  // for every kind but Missing and DanglingLink
  int Error = 0;  // the system error when the path could not be looked at (Kind is Missing then)
};

// The file `path` names, symbolic links followed. A link whose target does not exist
// is DanglingLink; a path that does not exist is Missing with Error 0. On Windows a
// named pipe ("\\.\pipe\x") is Fifo and a reserved device name ("NUL", "COM1.txt")
// or another device path is Device, told by the name without opening it.
TFileStatus FileStatus(std::u16string_view path);

// The error number by which readers and writers refuse a path of this kind
// (kErrorIsFolder and the like, SysError.h); 0 for Regular and Missing.
int RefusalError(TFileKind kind);

// The path that writing `path` replaces: `path` itself, or when it is a symbolic link
// the path it finally leads to (a relative link read from the link's folder). Returns
// 0, kErrorTooManyLinks for too many links, or the system error of a link that cannot
// be read. (A link to nothing gives its target on POSIX systems, the link itself on
// Windows; writers refuse both.)
int FinalPath(std::u16string_view path, std::u16string& final);

// Whether writing either path would replace the same file: both lead (through
// links) to one existing file, or to the same name in the same folder.
bool SameTarget(std::u16string_view a, std::u16string_view b);

// The names in `folder` ("." and ".." left out); empty when it cannot be read.
std::vector<std::u16string> FolderEntries(std::u16string_view folder);

}  // namespace platform
