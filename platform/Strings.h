// UTF-8 / UTF-16 conversion and the small text helpers every layer uses.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace platform {

// Appends the UTF-16 form of `utf8` to `out`. An invalid sequence (overlong,
// surrogate, beyond U+10FFFF, truncated) becomes U+FFFD when `replaceInvalid`;
// otherwise decoding stops there and its byte offset is returned. npos when the
// whole text was valid.
size_t DecodeUtf8(std::string_view utf8, std::u16string& out, bool replaceInvalid);

// Appends one code point, as a surrogate pair above U+FFFF.
void AppendCodePoint(std::u16string& out, char32_t cp);

// What NextCodePoint gives for a surrogate without its partner: no code point.
inline constexpr char32_t kLoneSurrogate = 0xFFFFFFFF;
// The code point of the UTF-16 text `s` that begins at s[i]; `i` moves past it.
// Preconditions: i < s.size().
char32_t NextCodePoint(std::u16string_view s, size_t& i);
// The UTF-8 form of the code point `cp` (at most U+10FFFF) into `out`, which has room
// for 4 bytes; returns how many it wrote. Callers that keep secrets in wiping storage
// encode through this, one code point at a time, instead of through ToUtf8's string.
size_t EncodeUtf8(char32_t cp, uint8_t* out);

// Lossless for valid input; an invalid UTF-8 sequence becomes U+FFFD.
std::u16string FromUtf8(std::string_view utf8);
// A lone surrogate becomes U+FFFD.
std::string ToUtf8(std::u16string_view utf16);

// Replaces each %s or %d of the pattern, in order, by the next argument.
std::u16string Format(std::u16string_view pattern, std::initializer_list<std::u16string> args);

std::u16string IntToText(long long value);

}  // namespace platform
