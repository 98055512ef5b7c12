#include "rsa/LbUtils.h"

#include <algorithm>
#include <array>
#include <istream>
#include <ostream>

#include "platform/CodePage.h"
#include "platform/Exception.h"
#include "platform/Hex.h"
#include "rsa/LbProc.h"

namespace {

// Characters 0 to 127 are the same in the ANSI code page and in UTF-16 (the armour
// and most texts consist of them only), so such texts are copied unit by unit.
class TAnsiEncoding final : public TEncoding {
 public:
  platform::TWipedBuffer GetBytes(std::u16string_view Text) const override {
    if (std::all_of(Text.begin(), Text.end(), [](char16_t c) { return c < 0x80; })) {
      platform::TWipedBuffer bytes(Text.size());
      std::copy(Text.begin(), Text.end(), bytes.begin());
      return bytes;
    }
    std::string converted = platform::UnicodeToAnsi(Text);
    platform::TWipedBuffer bytes(converted.data(), converted.size());
    platform::Wipe(converted.data(), converted.size());
    return bytes;
  }
  std::u16string GetString(const uint8_t* Bytes, size_t Count) const override {
    if (std::all_of(Bytes, Bytes + Count, [](uint8_t b) { return b < 0x80; }))
      return std::u16string(Bytes, Bytes + Count);
    return platform::AnsiToUnicode(std::string_view(reinterpret_cast<const char*>(Bytes), Count));
  }
};

constexpr char kBase64Alphabet[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Alphabet values of the characters "+" to "z": -1 for "=", -2 for the rest.
constexpr std::array<int8_t, 0x7A - 0x2B + 1> MakeDecodeTable() {
  std::array<int8_t, 0x7A - 0x2B + 1> t{};
  for (auto& v : t) v = -2;
  for (int i = 0; i < 64; ++i) t[static_cast<unsigned char>(kBase64Alphabet[i]) - 0x2B] = i;
  t['=' - 0x2B] = -1;
  return t;
}
constexpr auto kDecodeTable = MakeDecodeTable();

[[noreturn]] void InvalidBase64() {
  throw Exception(TErrorKind::Format, "Invalid Base64 Character");
}

// Value of one armour character; -1 for "=".
int Base64Value(unsigned char c) {
  if (c < 0x2B || c > 0x7A) InvalidBase64();
  const int v = kDecodeTable[c - 0x2B];
  if (v == -2) InvalidBase64();
  return v;
}

// Decodes whole groups of four characters; appends the bytes to Out.
void DecodeGroups(const unsigned char* In, size_t Count, std::vector<uint8_t>& Out) {
  if (Count % 4 != 0) InvalidBase64();
  for (size_t i = 0; i < Count; i += 4) {
    const int a = Base64Value(In[i]);
    const int b = Base64Value(In[i + 1]);
    const int c = Base64Value(In[i + 2]);
    const int d = Base64Value(In[i + 3]);
    // "=" fills only the end of a group: never in the first two places.
    if (a < 0 || b < 0) InvalidBase64();
    Out.push_back(static_cast<uint8_t>((a << 2) | (b >> 4)));
    if (c < 0) continue;  // a "=" in third place ends the group after one byte
    Out.push_back(static_cast<uint8_t>((b << 4) | (c >> 2)));
    if (d < 0) continue;
    Out.push_back(static_cast<uint8_t>((c << 6) | d));
  }
}

void EncodeGroups(const uint8_t* In, size_t Count, std::string& Out) {
  size_t i = 0;
  for (; i + 3 <= Count; i += 3) {
    const uint32_t v = (uint32_t{In[i]} << 16) | (uint32_t{In[i + 1]} << 8) | In[i + 2];
    Out.push_back(kBase64Alphabet[(v >> 18) & 63]);
    Out.push_back(kBase64Alphabet[(v >> 12) & 63]);
    Out.push_back(kBase64Alphabet[(v >> 6) & 63]);
    Out.push_back(kBase64Alphabet[v & 63]);
  }
  if (i < Count) {
    const bool two = Count - i == 2;
    const uint32_t v = (uint32_t{In[i]} << 16) | (two ? uint32_t{In[i + 1]} << 8 : 0);
    Out.push_back(kBase64Alphabet[(v >> 18) & 63]);
    Out.push_back(kBase64Alphabet[(v >> 12) & 63]);
    Out.push_back(two ? kBase64Alphabet[(v >> 6) & 63] : '=');
    Out.push_back('=');
  }
}

// Source pieces: 45 bytes become 60 characters; 88 characters become up to 66 bytes.
constexpr size_t kEncodePiece = 45;
constexpr size_t kDecodePiece = 88;

}  // namespace

const TEncoding& TEncoding::ANSI() {
  static const TAnsiEncoding ansi;
  return ansi;
}

bool HexTextToBytes(std::u16string_view Text, uint8_t* Buf, int Count) {
  if (Count <= 0) return true;
  std::fill(Buf, Buf + Count, uint8_t{0});
  const size_t m = std::min(static_cast<size_t>(Count), Text.size());
  size_t pos = 0;
  // The next hexadecimal digit of Text, or -1 when none is left.
  auto nextDigit = [&]() {
    while (pos < Text.size()) {
      const int v = platform::HexDigitValue(Text[pos++]);
      if (v >= 0) return v;
    }
    return -1;
  };
  for (size_t i = 0; i < m; ++i) {
    const int hi = nextDigit();
    if (hi < 0) return false;
    const int lo = nextDigit();
    Buf[i] = static_cast<uint8_t>(lo < 0 ? hi : (hi << 4) | lo);
    if (lo < 0) return i + 1 == m;
  }
  return true;
}

std::u16string BytesToHexText(const uint8_t* Buf, int Count) {
  if (Count <= 0) return {};
  return platform::ToHex<std::u16string>(Buf, static_cast<size_t>(Count));
}

std::string EncodeBase64(const uint8_t* Bytes, size_t Count) {
  std::string out;
  out.reserve((Count + 2) / 3 * 4);
  EncodeGroups(Bytes, Count, out);
  return out;
}

std::vector<uint8_t> DecodeBase64(std::string_view Text) {
  std::vector<uint8_t> out;
  out.reserve(Text.size() / 4 * 3);
  DecodeGroups(reinterpret_cast<const unsigned char*>(Text.data()), Text.size(), out);
  return out;
}

void EncodeBase64Stream(std::istream& Source, std::ostream& Target) {
  uint8_t piece[kEncodePiece];
  std::string text;
  for (;;) {
    const size_t n = ReadStream(Source, piece, sizeof piece);
    if (n == 0) break;
    text.clear();
    EncodeGroups(piece, n, text);
    WriteStream(Target, text.data(), text.size());
    if (n < sizeof piece) break;
  }
}

void DecodeBase64Stream(std::istream& Source, std::ostream& Target) {
  unsigned char piece[kDecodePiece];
  std::vector<uint8_t> bytes;
  for (;;) {
    const size_t n = ReadStream(Source, piece, sizeof piece);
    if (n == 0) break;
    bytes.clear();
    DecodeGroups(piece, n, bytes);
    WriteStream(Target, bytes.data(), bytes.size());
    if (n < sizeof piece) break;
  }
}
