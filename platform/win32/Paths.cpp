#include "platform/Paths.h"

namespace platform {

char16_t PathDelimiter() {
  return u'\\';
}

bool IsPathDelimiter(char16_t c) {
  return c == u'\\' || c == u'/';
}

size_t FileNameStart(std::u16string_view path) {
  const size_t last = path.find_last_of(u"\\/:");
  return last == std::u16string_view::npos ? 0 : last + 1;
}

std::u16string WithPathDelimiter(std::u16string folder) {
  if (folder.empty() || !IsPathDelimiter(folder.back())) folder.push_back(u'\\');
  return folder;
}

}  // namespace platform
