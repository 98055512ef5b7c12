#include <locale.h>
#include <wctype.h>

#include <cstdint>

#include "platform/CaseMap.h"
#include "platform/Strings.h"

namespace platform {

namespace {

// A UTF-8 locale of our own, so that the process locale plays no part. Glibc's
// C.UTF-8 carries the full Unicode case tables.
locale_t CaseLocale() {
  static const locale_t locale = [] {
    for (const char* name : {"C.UTF-8", "C.utf8", "en_US.UTF-8", "en_US.utf8"}) {
      if (locale_t l = ::newlocale(LC_CTYPE_MASK, name, static_cast<locale_t>(nullptr))) return l;
    }
    return static_cast<locale_t>(nullptr);
  }();
  return locale;
}

// Used only where no UTF-8 locale is installed: the letters of the Latin, Greek,
// Cyrillic and full-width blocks that names are likely to hold.
char32_t FallbackUpper(char32_t c) {
  if (c >= U'a' && c <= U'z') return c - 32;
  if ((c >= 0xE0 && c <= 0xFE && c != 0xF7)) return c - 32;
  if (c == 0xFF) return 0x178;
  if (c >= 0x100 && c <= 0x17F && c != 0x131 && c != 0x138 && c != 0x149 && c != 0x178 &&
      c != 0x17F) {
    const bool oddLower = (c <= 0x137) || (c >= 0x14A && c <= 0x177);
    if (oddLower) return (c & 1) ? c - 1 : c;
    return (c & 1) ? c : c - 1;  // 0x139..0x148 and 0x179..0x17E: lower case is even
  }
  if (c >= 0x3B1 && c <= 0x3C9 && c != 0x3C2) return c - 32;
  if (c >= 0x430 && c <= 0x44F) return c - 32;
  if (c >= 0x450 && c <= 0x45F) return c - 80;
  if (c >= 0xFF41 && c <= 0xFF5A) return c - 32;
  return c;
}

char32_t Upper(char32_t c) {
  if (c < 0x80) return (c >= U'a' && c <= U'z') ? c - 32 : c;
  if (const locale_t l = CaseLocale()) {
    return static_cast<char32_t>(::towupper_l(static_cast<wint_t>(c), l));
  }
  return FallbackUpper(c);
}

}  // namespace

std::u16string UpperCase(std::u16string_view name) {
  std::u16string out;
  out.reserve(name.size());
  for (size_t i = 0; i < name.size();) {
    const char16_t first = name[i];
    const char32_t c = NextCodePoint(name, i);
    if (c == kLoneSurrogate) {
      out.push_back(first);  // kept as it is
    } else {
      AppendCodePoint(out, Upper(c));
    }
  }
  return out;
}

}  // namespace platform
