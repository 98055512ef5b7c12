// Text encodings, hexadecimal text and the Base64 armour of the cipher's string form.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Wipe.h"

// The conversion between strings and bytes used by the cipher component and the keys.
class TEncoding {
 public:
  virtual ~TEncoding() = default;
  // The bytes may be a secret (a plain text, a passphrase): they are wiped when dropped.
  virtual platform::TWipedBuffer GetBytes(std::u16string_view Text) const = 0;
  virtual std::u16string GetString(const uint8_t* Bytes, size_t Count) const = 0;
  std::u16string GetString(std::span<const uint8_t> Bytes) const {
    return GetString(Bytes.data(), Bytes.size());
  }

  // The system's ANSI code page (lossy for characters outside it, never fails).
  static const TEncoding& ANSI();
};

// Reads the hexadecimal digits of Text (every other character is ignored) into Count
// bytes of Buf, two digits a byte in buffer order; Buf is zero-filled first. Returns
// false when the digits ran out before min(Count, Text.size()) bytes were filled.
bool HexTextToBytes(std::u16string_view Text, uint8_t* Buf, int Count);
// Each of the Count bytes as two upper-case hexadecimal digits, in buffer order.
std::u16string BytesToHexText(const uint8_t* Buf, int Count);

// Base64 (standard alphabet, "=" padding, no line breaks) of the rest of Source,
// written to Target at its position.
void EncodeBase64Stream(std::istream& Source, std::ostream& Target);
// Decodes the rest of Source into Target. Raises "Invalid Base64 Character" for a
// character that is not in the alphabet (or "=" where a data character must stand)
// and for an incomplete last group; bytes of earlier 88-character pieces are then
// already written.
void DecodeBase64Stream(std::istream& Source, std::ostream& Target);

// The same on byte strings.
std::string EncodeBase64(const uint8_t* Bytes, size_t Count);
std::vector<uint8_t> DecodeBase64(std::string_view Text);
