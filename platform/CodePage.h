// Conversion between UTF-16 and the system's ANSI code page, and strict UTF-8.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// The code page that stands for the system's ANSI code page: Windows code page 932.
inline constexpr const char* kAnsiCodePage = "CP932";

// Never fails: a character without a counterpart becomes its best-fit
// transliteration where the conversion library has one, else "?".
std::string UnicodeToAnsi(std::u16string_view text);
// The plain conversion back; a byte sequence that is not valid becomes U+FFFD.
std::u16string AnsiToUnicode(std::string_view bytes);

// Strict UTF-8: overlong forms, surrogates, code points above U+10FFFF and truncated
// sequences raise EEncodingError.
std::u16string DecodeUtf8Strict(std::string_view bytes);

}  // namespace platform
