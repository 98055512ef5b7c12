#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/Hex.h"

namespace {

using platform::HexCase;

// Encoding: two digits per byte, high first, in both letter cases and string types.
TEST(Hex, EncodesEachByteAsTwoDigits) {
  const struct {
    std::vector<uint8_t> bytes;
    HexCase letters;
    std::u16string text;
  } cases[] = {
      {{}, HexCase::Upper, u""},
      {{0x00}, HexCase::Upper, u"00"},
      {{0x0F, 0xF0}, HexCase::Upper, u"0FF0"},
      {{0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF}, HexCase::Upper, u"0123456789ABCDEF"},
      {{0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF}, HexCase::Lower, u"0123456789abcdef"},
      {{0xFF, 0x00, 0x7F, 0x80}, HexCase::Lower, u"ff007f80"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(platform::ToHex<std::u16string>(c.bytes.data(), c.bytes.size(), c.letters), c.text);
    const std::string ascii(c.text.begin(), c.text.end());
    EXPECT_EQ(platform::ToHex<std::string>(c.bytes.data(), c.bytes.size(), c.letters), ascii);
    const std::wstring wide(c.text.begin(), c.text.end());
    EXPECT_EQ(platform::ToHex<std::wstring>(c.bytes.data(), c.bytes.size(), c.letters), wide);
  }
  std::string out = "x.";
  const uint8_t two[] = {0xA5, 0x5A};
  platform::AppendHex(out, two, 2, HexCase::Lower);
  EXPECT_EQ(out, "x.a55a");
}

// Every byte value against the C library's formatting, and back through the digit
// reader.
TEST(Hex, EveryByteAgreesWithPrintf) {
  for (int b = 0; b < 256; ++b) {
    const uint8_t byte = static_cast<uint8_t>(b);
    char upper[3], lower[3];
    std::snprintf(upper, sizeof upper, "%02X", b);
    std::snprintf(lower, sizeof lower, "%02x", b);
    EXPECT_EQ(platform::ToHex<std::string>(&byte, 1), upper);
    EXPECT_EQ(platform::ToHex<std::string>(&byte, 1, HexCase::Lower), lower);
    EXPECT_EQ(platform::HexDigitValue(upper[0]) * 16 + platform::HexDigitValue(upper[1]), b);
    EXPECT_EQ(platform::HexDigitValue(lower[0]) * 16 + platform::HexDigitValue(lower[1]), b);
  }
}

// The digit reader takes 0-9, A-F and a-f and nothing else: every UTF-16 code unit
// against strtol on the ASCII ones.
TEST(Hex, DigitValueOfEveryCodeUnit) {
  for (uint32_t c = 0; c <= 0xFFFF; ++c) {
    int expected = -1;
    if (c < 0x80 && std::isxdigit(static_cast<int>(c))) {
      const char digit[2] = {static_cast<char>(c), 0};
      expected = static_cast<int>(std::strtol(digit, nullptr, 16));
    }
    EXPECT_EQ(platform::HexDigitValue(static_cast<char16_t>(c)), expected) << "U+" << c;
  }
}

}  // namespace
