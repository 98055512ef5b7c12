// How the settings component reaches a font: the four attributes it stores, and
// replacing the font as a whole.
#pragma once

#include <cstdint>
#include <string>

namespace settings {

// Style bits of a font.
inline constexpr uint8_t fsBold = 1;
inline constexpr uint8_t fsItalic = 2;
inline constexpr uint8_t fsUnderline = 4;
inline constexpr uint8_t fsStrikeOut = 8;

struct TFontAttributes {
  std::u16string Name;
  int32_t Size = 0;   // points
  uint8_t Style = 0;  // fsBold | fsItalic | fsUnderline | fsStrikeOut
  int32_t Color = 0;  // the toolkit's 32-bit colour value: red in the low byte
};

class TFontLink {
 public:
  virtual ~TFontLink() = default;

  virtual TFontAttributes Attributes() const = 0;
  // Replaces the font as a whole by a new font with the toolkit's default attributes
  // on which these four are set: every attribute not listed here (character set,
  // pitch, ...) returns to the default of a new font.
  virtual void AssignNew(const TFontAttributes& attributes) = 0;
};

}  // namespace settings
