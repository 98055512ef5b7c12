// Block encryption: block counts, padding layout checked with GMP, block types and
// every decoding error.
#include <gtest/gtest.h>

#include <sstream>

#include "platform/Exception.h"
#include "rsa/oracle/GmpPair.h"

using namespace rsatest;

namespace {

const GmpPair& Pair512() {
  static const auto pair = MakeGmpPair(aks512, 512);
  return *pair;
}
const GmpPair& Other512() {
  static const auto pair = MakeGmpPair(aks512, 777, 17989);
  return *pair;
}

Bytes Message(size_t n) {
  Bytes m(n);
  for (size_t i = 0; i < n; ++i) m[i] = static_cast<uint8_t>(i * 37 % 7 == 0 ? 0 : i * 13 + 1);
  if (n) m.back() = 0x00;  // a trailing zero byte must survive the separator search
  return m;
}

Bytes Transform(const Bytes& in, const TLbRSAKey& key, bool encrypt) {
  std::istringstream is(std::string(in.begin(), in.end()));
  std::ostringstream os;
  TransformStream(is, os, key, encrypt);
  const std::string s = os.str();
  return Bytes(s.begin(), s.end());
}

// Decrypts one cipher block with GMP and the private exponent: the plain block X.
Bytes GmpDecrypt(const GmpPair& p, const uint8_t* block) {
  return RawPower(Bytes(block, block + 64), p.d.v, p.n.v, 64);
}

// A cipher block whose plain block is X (made with GMP and the public exponent).
Bytes GmpEncrypt(const GmpPair& p, const Bytes& x) {
  return RawPower(x, p.e.v, p.n.v, 64);
}

}  // namespace

TEST(Blocks, CountsAndRoundTrips) {
  const auto& p = Pair512();
  for (size_t n : {0u, 1u, 53u, 54u, 106u, 107u}) {
    const Bytes m = Message(n);
    const Bytes c = Transform(m, *p.pub, true);
    EXPECT_EQ(c.size(), 64 * std::max<size_t>(1, (n + 52) / 53)) << n;
    EXPECT_EQ(Transform(c, *p.pri, false), m) << n;
    // TransformBytes is the same road over memory.
    EXPECT_EQ(ToBytes(TransformBytes(c.data(), c.size(), *p.pri, false)), m) << n;
    EXPECT_EQ(TransformBytes(m.data(), m.size(), *p.pub, true).size(), c.size());
  }
}

TEST(Blocks, LayoutSeenByGmp) {
  const auto& p = Pair512();
  for (size_t n : {0u, 1u, 53u, 54u}) {
    const Bytes m = Message(n);
    const Bytes c = Transform(m, *p.pub, true);
    for (size_t b = 0; b * 64 < c.size(); ++b) {
      const Bytes x = GmpDecrypt(p, c.data() + b * 64);
      const size_t len = std::min<size_t>(53, n - std::min(n, b * 53));
      SCOPED_TRACE(::testing::Message() << "n=" << n << " block " << b);
      EXPECT_EQ(Bytes(x.begin(), x.begin() + len),
                Bytes(m.begin() + b * 53, m.begin() + b * 53 + len));
      EXPECT_EQ(x[len], 0x00);
      EXPECT_EQ(x[62], 0x02);
      EXPECT_EQ(x[63], 0x00);
      for (size_t i = len + 1; i < 62; ++i) {
        EXPECT_GE(x[i], 0x01);
        EXPECT_LE(x[i], 0xFD);
      }
    }
  }
}

TEST(Blocks, PaddingBytesCoverTheirRange) {
  // Over many blocks every value 1..253 appears and no other.
  TLbBigInt block(64);
  std::array<int, 256> seen{};
  for (int i = 0; i < 200; ++i) {
    block.CopyBuffer("", 0);
    PadBlock(block);
    ASSERT_EQ(block.Size(), 64);
    const uint8_t* b = block.IntBuf();
    EXPECT_EQ(b[0], 0x00);
    EXPECT_EQ(b[62], 0x02);
    EXPECT_EQ(b[63], 0x00);
    for (int j = 1; j < 62; ++j) ++seen[b[j]];
  }
  EXPECT_EQ(seen[0], 0);
  EXPECT_EQ(seen[0xFE], 0);
  EXPECT_EQ(seen[0xFF], 0);
  for (int v = 1; v <= 0xFD; ++v) EXPECT_GT(seen[v], 0) << v;
}

TEST(Blocks, TwoEncryptionsDiffer) {
  const auto& p = Pair512();
  const Bytes m = Message(20);
  EXPECT_NE(Transform(m, *p.pub, true), Transform(m, *p.pub, true));
}

TEST(Blocks, BlockTypeOneAndHandMadeBlocks) {
  const auto& p = Pair512();
  // Block type 1: message, 0x00, 0xFF padding, 0x01, 0x00.
  Bytes x(64, 0xFF);
  const Bytes m{'a', 'b', 0x00, 'c'};
  std::copy(m.begin(), m.end(), x.begin());
  x[4] = 0x00;
  x[62] = 0x01;
  x[63] = 0x00;
  const Bytes c = GmpEncrypt(p, x);
  uint8_t out[53];
  ASSERT_EQ(DecryptOneBlock(*p.pri, c.data(), out), 4);
  EXPECT_EQ(Bytes(out, out + 4), m);
}

TEST(Blocks, UnpadAcceptsShortPadding) {
  // Fewer than 8 padding bytes pass the check; the message is everything below the zero.
  Bytes x(63, 0x05);
  x[62] = 0x02;
  x[60] = 0x00;
  x[59] = 0x00;
  TLbBigInt block(64);
  SetNumber(block, x);
  UnpadBlock(block);
  EXPECT_EQ(block.Size(), 60);
  EXPECT_EQ(NumberBytes(block), Bytes(x.begin(), x.begin() + 60));
  // An empty message.
  Bytes e(11, 0x05);
  e[0] = 0x00;
  e[10] = 0x01;
  SetNumber(block, e);
  UnpadBlock(block);
  EXPECT_EQ(block.Size(), 0);
}

TEST(Blocks, DecodingErrors) {
  const auto& p = Pair512();
  uint8_t out[128];
  struct Case {
    const char* name;
    Bytes x;  // the plain block, least significant byte first
    const char* message;
  };
  Bytes type3(63, 0x05);
  type3[62] = 0x03;
  type3[10] = 0x00;
  Bytes noSeparator(63, 0x05);
  noSeparator[62] = 0x02;
  Bytes tooLong(63, 0x05);  // separator at position 60: a message of 60 bytes
  tooLong[62] = 0x02;
  tooLong[60] = 0x00;
  Bytes small(10, 0x07);
  small[9] = 0x02;
  small[0] = 0x00;
  const Case cases[] = {
      {"small", small, "RSA decoding error: Block too small"},
      {"zero", Bytes{0x00}, "RSA decoding error: Block too small"},
      {"type3", type3, "RSA decoding error: Invalid block type"},
      {"type0", Bytes(62, 0x05), "RSA decoding error: Invalid block type"},
      {"format", noSeparator, "RSA decoding error: Invalid block format"},
      {"long", tooLong, "OutBlock size too small"},
  };
  for (const auto& c : cases) {
    const Bytes block = GmpEncrypt(p, c.x);
    EXPECT_EQ(MessageOf([&] { DecryptOneBlock(*p.pri, block.data(), out); }), c.message) << c.name;
  }
}

TEST(Blocks, BlockTooLarge) {
  // A modulus longer than the key size says: a decrypted block over 128 bytes.
  auto big = MakeGmpPair(aks1024, 99, 4021, 70);
  const Bytes y(128, 0xA5);
  uint8_t out[256];
  const Bytes x = RawPower(y, big->d.v, big->n.v, 0);
  ASSERT_GT(x.size(), 128u);
  EXPECT_EQ(MessageOf([&] { DecryptOneBlock(*big->pri, y.data(), out); }),
            "RSA decoding error: Block too large");
}

TEST(Blocks, EncodingErrors) {
  const auto& p = Pair512();
  uint8_t out[128];
  const Bytes m = Message(54);
  EXPECT_EQ(MessageOf([&] { EncryptOneBlock(*p.pub, m.data(), out, 54); }),
            "RSA encoding error: too much data for block");
  EXPECT_EQ(EncryptOneBlock(*p.pub, m.data(), out, 53), 64);
  // A key size smaller than the modulus: the cipher block does not fit.
  TLbRSAKey small(aks256);
  small.Assign(*p.pub);
  small.SetKeySize(aks256);
  EXPECT_EQ(MessageOf([&] { EncryptOneBlock(small, m.data(), out, 5); }),
            "OutBlock size too small");
  // Keys without numbers.
  TLbRSAKey empty(aks512);
  std::ostringstream os;
  std::istringstream is("abc");
  EXPECT_EQ(MessageOf([&] { TransformStream(is, os, empty, true); }), "No Number");
  EXPECT_TRUE(os.str().empty());
  TLbRSAKey noExponent(aks512);
  noExponent.Modulus().Copy(p.pub->Modulus());
  EXPECT_EQ(MessageOf([&] { EncryptOneBlock(noExponent, m.data(), out, 3); }), "No Number");
}

TEST(Blocks, CipherTextMustBeWholeBlocks) {
  const auto& p = Pair512();
  const Bytes c = Transform(Message(60), *p.pub, true);
  for (size_t len : {0u, 1u, 63u, 65u, 127u}) {
    std::istringstream is(std::string(c.begin(), c.begin() + len));
    std::ostringstream os;
    EXPECT_EQ(MessageOf([&] { TransformStream(is, os, *p.pri, false); }),
              "RSA decoding error: Block too small")
        << len;
    EXPECT_TRUE(os.str().empty());
  }
}

TEST(Blocks, WrongKeyFailsWithADecodingError) {
  const auto& p = Pair512();
  const auto& q = Other512();
  // A fixed plain block under p's public key, decrypted with q's private key.
  Bytes x(64, 0x33);
  x[5] = 0x00;
  x[62] = 0x02;
  x[63] = 0x00;
  const Bytes c = GmpEncrypt(p, x);
  uint8_t out[128];
  const std::string msg = MessageOf([&] { DecryptOneBlock(*q.pri, c.data(), out); });
  EXPECT_EQ(msg.rfind("RSA decoding error: ", 0), 0u) << msg;
}

TEST(Blocks, StreamsAppendFromTheCurrentPosition) {
  const auto& p = Pair512();
  const Bytes m = Message(30);
  std::istringstream is("skip" + std::string(m.begin(), m.end()));
  is.seekg(4);
  std::ostringstream os;
  os << "head";
  TransformStream(is, os, *p.pub, true);
  const std::string s = os.str();
  ASSERT_EQ(s.size(), 68u);
  EXPECT_EQ(s.substr(0, 4), "head");
  EXPECT_EQ(
      ToBytes(TransformBytes(reinterpret_cast<const uint8_t*>(s.data()) + 4, 64, *p.pri, false)),
      m);
}
