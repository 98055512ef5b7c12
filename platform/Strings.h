// UTF-8 / UTF-16 conversion and the small text helpers every layer uses.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace platform {

// Lossless for valid input; an invalid UTF-8 sequence becomes U+FFFD.
std::u16string FromUtf8(std::string_view utf8);
// A lone surrogate becomes U+FFFD.
std::string ToUtf8(std::u16string_view utf16);

// Replaces each %s or %d of the pattern, in order, by the next argument.
std::u16string Format(std::u16string_view pattern, std::initializer_list<std::u16string> args);

std::u16string IntToText(long long value);

}  // namespace platform
