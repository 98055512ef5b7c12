#include "core/NonFiles.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>

namespace coretest {

const std::vector<std::pair<std::string, std::u16string>> kNonFiles = {
    {"folder", u"ファイルではなくフォルダーです。"},
    {"fifo", u"通常のファイルではなく名前付きパイプ (FIFO) です。"},
    {"device", u"通常のファイルではなくデバイスです。"},
    {"socket", u"通常のファイルではなくソケットです。"},
    {"dangling link", u"シンボリック リンクのリンク先がありません。"},
};

void MakeNonFile(const std::string& kind, const std::filesystem::path& p, int& fd) {
  fd = -1;
  if (kind == "folder") {
    std::filesystem::create_directory(p);
  } else if (kind == "fifo") {
    ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0);
  } else if (kind == "device") {
    std::filesystem::create_symlink("/dev/zero", p);
  } else if (kind == "socket") {
    fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", p.c_str());
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  } else {
    std::filesystem::create_symlink(p.parent_path() / "unmounted" / "TOVEK.dic", p);
  }
}

void CloseNonFile(int fd) {
  if (fd >= 0) ::close(fd);
}

}  // namespace coretest
