// Conversion between UTF-16 and the system's ANSI code page, and strict UTF-8.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// The code page that stands for the system's ANSI code page: Windows code page 932,
// by its conversion library name (glibc iconv) and by its number (Windows).
inline constexpr const char* kAnsiCodePage = "CP932";
inline constexpr unsigned kAnsiCodePageNumber = 932;

// Never fails: a character without a counterpart becomes its best-fit
// transliteration where the conversion library has one, else "?". On Windows the
// system's own conversion decides (each unit of a surrogate pair may become "?").
std::string UnicodeToAnsi(std::u16string_view text);
// The plain conversion back; a byte sequence that is not valid becomes U+FFFD (on
// Windows: what the system makes of it, e.g. U+30FB, or U+F8F3 for byte FF).
std::u16string AnsiToUnicode(std::string_view bytes);

// Strict UTF-8: overlong forms, surrogates, code points above U+10FFFF and truncated
// sequences raise EEncodingError.
std::u16string DecodeUtf8Strict(std::string_view bytes);

}  // namespace platform
