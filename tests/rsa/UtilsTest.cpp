// Hexadecimal text and the Base64 armour.
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>

#include "platform/CodePage.h"
#include "platform/Exception.h"
#include "rsa/LbUtils.h"
#include "rsa/RsaTestSupport.h"

using namespace rsatest;

namespace {

std::string Encode(const std::string& s) {
  return EncodeBase64(reinterpret_cast<const uint8_t*>(s.data()), s.size());
}
std::string Decode(const std::string& s) {
  const Bytes b = DecodeBase64(s);
  return std::string(b.begin(), b.end());
}

}  // namespace

TEST(HexText, ToBytes) {
  struct Case {
    std::u16string text;
    int count;
    Bytes bytes;
    bool result;
  } cases[] = {
      {u"b50f", 2, {0xB5, 0x0F}, true},
      {u"B5 0F", 4, {0xB5, 0x0F, 0, 0}, false},  // m = 4, digits run out after 2 bytes
      {u"ABC", 2, {0xAB, 0x0C}, true},           // a single last digit is a byte of its own
      {u"ABC", 4, {0xAB, 0x0C, 0, 0}, false},    // m = 3 characters, but only 2 bytes of digits
      {u"x-y", 2, {0, 0}, false},
      {u"", 2, {0, 0}, true},
      {u"0102030405", 2, {0x01, 0x02}, true},
      {u"g1h2", 2, {0x12, 0}, false},
  };
  for (const auto& c : cases) {
    Bytes buf(c.bytes.size(), 0xEE);
    const bool r = HexTextToBytes(c.text, buf.data(), c.count);
    EXPECT_EQ(buf, c.bytes) << Utf8(c.text);
    EXPECT_EQ(r, c.result) << Utf8(c.text) << " " << c.count;
  }
  const Bytes b{0x00, 0xAB, 0x5F};
  EXPECT_EQ(BytesToHexText(b.data(), 3), u"00AB5F");
  EXPECT_EQ(BytesToHexText(b.data(), 0), u"");
}

TEST(HexText, KeyNumbers) {
  TLbRSAKey key(aks512);
  for (std::u16string text : {u"b50f", u"B5 0F"}) {
    key.SetExponentAsString(text);
    EXPECT_EQ(key.GetExponentAsString(), u"B50F");
    EXPECT_EQ(NumberBytes(key.Exponent()), (Bytes{0xB5, 0x0F}));
  }
  // Digits beyond the first 2K are ignored; zero top bytes are dropped.
  std::u16string longText(200, u'1');
  key.SetModulusAsString(longText);
  EXPECT_EQ(key.Modulus().Size(), 64);
  key.SetModulusAsString(u"0100");
  EXPECT_EQ(key.ModulusAsString(), u"01");
}

TEST(Base64, Rfc4648Vectors) {
  const std::pair<std::string, std::string> vectors[] = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
  };
  for (const auto& [plain, armour] : vectors) {
    EXPECT_EQ(Encode(plain), armour);
    EXPECT_EQ(Decode(armour), plain);
  }
  Bytes all(256);
  for (int i = 0; i < 256; ++i) all[i] = static_cast<uint8_t>(i);
  const std::string a = EncodeBase64(all.data(), all.size());
  EXPECT_EQ(a.size(), 344u);
  EXPECT_EQ(DecodeBase64(a), all);
}

TEST(Base64, DecodingRules) {
  // A "=" in third place ends the group; groups after it are still decoded.
  EXPECT_EQ(Decode("Zg=A"), "f");
  EXPECT_EQ(Decode("Zg==Zg=="), "ff");
  for (const char* bad : {"Zm9v\r\n", "Zm9v Zm9v", "Zm\t9", "Zm9*", "Zm9{", "Zm9-", "Zm9_", "=m9v",
                          "Z=9v", "Zm9", "Zm9vY", "Zm9v\x80\x80\x80\x80", "Z\0==", "Zg=\x01"}) {
    EXPECT_EQ(MessageOf([&] { Decode(std::string(bad, bad[1] == 0 ? 4 : strlen(bad))); }),
              "Invalid Base64 Character")
        << bad;
  }
}

TEST(Base64, Streams) {
  Bytes data(200);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 7);
  std::istringstream src(std::string(data.begin(), data.end()));
  std::ostringstream armour;
  armour << "x";  // written at the target's position
  EncodeBase64Stream(src, armour);
  EXPECT_EQ(armour.str(), "x" + EncodeBase64(data.data(), data.size()));

  std::istringstream in(armour.str().substr(1));
  std::ostringstream out;
  DecodeBase64Stream(in, out);
  EXPECT_EQ(out.str(), std::string(data.begin(), data.end()));

  // A bad character in the second 88-character piece: the first piece is written.
  std::string bad = armour.str().substr(1, 176);
  bad[100] = '\n';
  std::istringstream in2(bad);
  std::ostringstream out2;
  EXPECT_EQ(MessageOf([&] { DecodeBase64Stream(in2, out2); }), "Invalid Base64 Character");
  EXPECT_EQ(out2.str().size(), 66u);
}

TEST(Encoding, AnsiCodePage) {
  // The copy of characters below 128 agrees with the code page conversion.
  std::string ascii;
  std::u16string wide;
  for (int i = 0; i < 128; ++i) {
    ascii.push_back(static_cast<char>(i));
    wide.push_back(static_cast<char16_t>(i));
  }
  const TEncoding& ansi = TEncoding::ANSI();
  EXPECT_EQ(ansi.GetString(reinterpret_cast<const uint8_t*>(ascii.data()), ascii.size()),
            platform::AnsiToUnicode(ascii));
  const platform::TWipedBuffer b = ansi.GetBytes(wide);
  EXPECT_EQ(std::string(b.begin(), b.end()), platform::UnicodeToAnsi(wide));
  // Mixed texts go through the code page: two bytes for each of these characters.
  EXPECT_EQ(ansi.GetBytes(u"aパス").size(), 5u);
  const Bytes sjis{'a', 0x83, 0x70};
  EXPECT_EQ(ansi.GetString(sjis), u"aパ");
}
