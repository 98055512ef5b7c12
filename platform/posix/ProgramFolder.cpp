#include "platform/ProgramFolder.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/Strings.h"

namespace platform {

namespace {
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
