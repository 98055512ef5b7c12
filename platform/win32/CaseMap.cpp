#include "platform/CaseMap.h"

#include "platform/win32/Windows.h"

namespace platform {

std::u16string UpperCase(std::u16string_view text) {
  std::u16string out(text.size(), u'\0');
  if (out.empty()) return out;
  // The invariant locale's upper-casing is the simple mapping, the same length.
  const int n = static_cast<int>(out.size());
  const auto* in = reinterpret_cast<const wchar_t*>(text.data());
  auto* to = reinterpret_cast<wchar_t*>(out.data());
  if (::LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, in, n, to, n, nullptr, nullptr, 0) !=
      n) {
    out.assign(text);
    for (auto& c : out) {
      if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 32);
    }
  }
  return out;
}

}  // namespace platform
