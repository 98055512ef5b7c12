// Hexadecimal digits: the one encoder and digit reader that every layer uses (the
// big-number text, the key record, the settings values, temporary file names,
// tovek-cli's escapes). Each caller keeps its own rule for what surrounds the digits.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

enum class HexCase { Upper, Lower };

// The digit of `value` (0..15) as an ASCII character of the given letter case.
constexpr char HexDigit(unsigned value, HexCase letters = HexCase::Upper) {
  return letters == HexCase::Upper ? "0123456789ABCDEF"[value & 15]
                                   : "0123456789abcdef"[value & 15];
}

// The value of the hexadecimal digit `c` (0-9, A-F, a-f); -1 for any other character.
constexpr int HexDigitValue(char32_t c) {
  if (c >= U'0' && c <= U'9') return static_cast<int>(c - U'0');
  if (c >= U'A' && c <= U'F') return static_cast<int>(c - U'A') + 10;
  if (c >= U'a' && c <= U'f') return static_cast<int>(c - U'a') + 10;
  return -1;
}

// Appends two digits per byte, high digit first, bytes in buffer order, to a string
// of any character type (std::string, std::u16string, std::wstring).
template <class String>
void AppendHex(String& out, const uint8_t* bytes, size_t size, HexCase letters = HexCase::Upper) {
  out.reserve(out.size() + 2 * size);
  for (size_t i = 0; i < size; ++i) {
    out.push_back(static_cast<typename String::value_type>(HexDigit(bytes[i] >> 4, letters)));
    out.push_back(static_cast<typename String::value_type>(HexDigit(bytes[i] & 15, letters)));
  }
}

// The bytes as hexadecimal text in a new string.
template <class String>
String ToHex(const uint8_t* bytes, size_t size, HexCase letters = HexCase::Upper) {
  String out;
  AppendHex(out, bytes, size, letters);
  return out;
}

}  // namespace platform
