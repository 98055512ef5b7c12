#include "platform/ProgramFolder.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <utility>

#include "platform/Strings.h"

namespace platform {

namespace {
std::u16string& TestFolder() {
  static std::u16string folder;
  return folder;
}

std::u16string WithSlash(std::string s) {
  if (s.empty() || s.back() != '/') s.push_back('/');
  return FromUtf8(s);
}
}  // namespace

std::u16string ExecutablePath() {
  std::string buf(4096, '\0');
  const ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size());
  if (n <= 0) return {};
  buf.resize(static_cast<size_t>(n));
  return FromUtf8(buf);
}

std::u16string ProgramFolder() {
  if (!TestFolder().empty()) return TestFolder();
  const std::u16string exe = ExecutablePath();
  const auto slash = exe.find_last_of(u'/');
  return slash == std::u16string::npos ? u"./" : exe.substr(0, slash + 1);
}

void SetProgramFolderForTests(std::u16string folder) {
  TestFolder() = std::move(folder);
}

TScopedProgramFolder::TScopedProgramFolder(std::u16string folder)
    : FFormer(std::exchange(TestFolder(), std::move(folder))) {}

TScopedProgramFolder::~TScopedProgramFolder() {
  TestFolder() = std::move(FFormer);
}

std::u16string UserConfigFolder() {
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg == '/') return WithSlash(xdg);
  const char* home = std::getenv("HOME");
  std::string base = home && *home ? home : "";
  if (base.empty()) {
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) base = pw->pw_dir;
  }
  return WithSlash(base + "/.config");
}

std::u16string SystemConfigFolder() {
  return u"/etc/xdg/";
}

}  // namespace platform
