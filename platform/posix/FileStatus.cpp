#include "platform/FileStatus.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/Files.h"
#include "platform/Strings.h"
#include "platform/posix/StatIdentity.h"

namespace platform {

namespace detail {

TFileKind KindOf(mode_t mode) {
  if (S_ISREG(mode)) return TFileKind::Regular;
  if (S_ISDIR(mode)) return TFileKind::Folder;
  if (S_ISFIFO(mode)) return TFileKind::Fifo;
  if (S_ISCHR(mode) || S_ISBLK(mode)) return TFileKind::Device;
  if (S_ISSOCK(mode)) return TFileKind::Socket;
  return TFileKind::Other;
}

}  // namespace detail

namespace {

using detail::FinalPathNative;
using detail::IdentityOf;
using detail::KindOf;

std::string ParentOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

TFileIdentity detail::IdentityOf(const struct stat& st) {
  TFileIdentity id;
  id.Device = static_cast<uint64_t>(st.st_dev);
  id.Inode = static_cast<uint64_t>(st.st_ino);
  id.Size = static_cast<int64_t>(st.st_size);
  id.ModifiedNs = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  return id;
}

TFileStatus FileStatus(std::u16string_view path) {
  const std::string native = NativePath(path);
  TFileStatus status;
  struct stat st {};
  if (::stat(native.c_str(), &st) == 0) {
    status.Kind = KindOf(st.st_mode);
    status.Identity = IdentityOf(st);
    return status;
  }
  const int err = errno;
  struct stat link {};
  if (::lstat(native.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
    status.Kind = TFileKind::DanglingLink;
    return status;
  }
  if (err != ENOENT && err != ENOTDIR) status.Error = err;
  return status;
}

int detail::FinalPathNative(const std::string& path, std::string& final) {
  std::string p = path;
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st {};
    if (::lstat(p.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
      final = p;
      return 0;
    }
    std::string target(4096, '\0');
    const ssize_t n = ::readlink(p.c_str(), target.data(), target.size());
    if (n < 0) return errno;
    if (static_cast<size_t>(n) >= target.size()) return ENAMETOOLONG;
    target.resize(static_cast<size_t>(n));
    p = target.starts_with('/') ? target : ParentOf(p) + "/" + target;
  }
  return ELOOP;
}

int FinalPath(std::u16string_view path, std::u16string& final) {
  std::string native;
  const int err = FinalPathNative(NativePath(path), native);
  if (err == 0) final = FromUtf8(native);
  return err;
}

bool SameTarget(std::u16string_view a, std::u16string_view b) {
  std::string fa, fb;
  if (FinalPathNative(NativePath(a), fa) != 0 || FinalPathNative(NativePath(b), fb) != 0) {
    return false;
  }
  struct stat sa {
  }, sb{};
  if (::stat(fa.c_str(), &sa) == 0 && ::stat(fb.c_str(), &sb) == 0) {
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
  }
  if (NameOf(fa) != NameOf(fb)) return false;
  struct stat da {
  }, db{};
  return ::stat(ParentOf(fa).c_str(), &da) == 0 && ::stat(ParentOf(fb).c_str(), &db) == 0 &&
         da.st_dev == db.st_dev && da.st_ino == db.st_ino;
}

std::vector<std::u16string> FolderEntries(std::u16string_view folder) {
  std::vector<std::u16string> names;
  DIR* dir = ::opendir(NativePath(folder).c_str());
  if (!dir) return names;
  while (const dirent* e = ::readdir(dir)) {
    const std::string_view name = e->d_name;
    if (name != "." && name != "..") names.push_back(FromUtf8(name));
  }
  ::closedir(dir);
  return names;
}

}  // namespace platform
