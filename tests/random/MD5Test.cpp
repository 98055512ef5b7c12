/*
 * Checks HashMD5 and the MD5 context functions in up to three ways. Fixed messages are compared
 * with published digests, and one 200-byte message is fed to a context in different pieces and
 * compared with the one-shot result. Where TOVEK_ORACLES is set, random messages are also compared
 * with OpenSSL. The generators have fixed seeds, so a failure repeats with the same data.
 */
#include <gtest/gtest.h>
#if TOVEK_ORACLES
#include <openssl/evp.h>
#endif

#include <random>
#include <string>
#include <vector>

#include "platform/Hex.h"
#include "random/LbCipher.h"

namespace {

std::string Hex(const TMD5Digest& d) {
  return platform::ToHex<std::string>(d.data(), d.size(), platform::HexCase::Lower);
}

std::vector<uint8_t> RandomMessage(std::mt19937& rng, size_t size) {
  std::vector<uint8_t> m(size);
  // Keeps the low 8 bits of each 32-bit draw, so a message of n bytes advances rng by n steps.
  for (auto& b : m) b = static_cast<uint8_t>(rng());
  return m;
}

TEST(MD5, Rfc1321TestSuite) {
  const struct {
    const char* message;
    const char* digest;
  } cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
       "d174ab98d277d9f5a5611c2c9f419d9f"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
  };
  for (const auto& c : cases) {
    const std::string m = c.message;
    EXPECT_EQ(Hex(HashMD5(m.data(), m.size())), c.digest) << '"' << m << '"';
    const std::vector<uint8_t> bytes(m.begin(), m.end());
    EXPECT_EQ(Hex(HashMD5(bytes)), c.digest) << '"' << m << '"';
  }
}

TEST(MD5, ContextFedInPiecesEqualsOneShot) {
  std::mt19937 rng(1);
  // Long enough for several blocks, so that splits fall before, on and after block edges.
  const std::vector<uint8_t> m = RandomMessage(rng, 200);
  const TMD5Digest whole = HashMD5(m);
  // Both ends are included, so splits 0 and 200 leave one piece empty; 63, 64 and 65 lie around
  // the first 64-byte block edge.
  for (size_t split = 0; split <= m.size(); ++split) {
    TMD5Context ctx;
    InitMD5(ctx);
    UpdateMD5(ctx, m.data(), split);
    // An empty piece without a buffer, also after a partial block.
    UpdateMD5(ctx, nullptr, 0);
    UpdateMD5(ctx, m.data() + split, m.size() - split);
    TMD5Digest d;
    FinalizeMD5(ctx, d);
    EXPECT_EQ(d, whole) << "split at " << split;
  }
  TMD5Context ctx;
  InitMD5(ctx);
  // The context must carry a partial block across calls here: only every 64th byte completes one.
  for (uint8_t b : m) UpdateMD5(ctx, &b, 1);
  TMD5Digest d;
  FinalizeMD5(ctx, d);
  EXPECT_EQ(d, whole) << "byte by byte";
}

#if TOVEK_ORACLES
TMD5Digest OpenSslMD5(const std::vector<uint8_t>& m) {
  TMD5Digest d{};
  unsigned int len = 0;
  EVP_Digest(m.data(), m.size(), d.data(), &len, EVP_md5(), nullptr);
  return d;
}

TEST(MD5, RandomMessagesMatchOpenSsl) {
  std::mt19937 rng(2);
  std::vector<size_t> sizes;
  // Padding needs one byte and an 8-byte length, so 55 bytes still fit one block and 56 need a
  // second.
  for (size_t n = 0; n <= 300; ++n) sizes.push_back(n);  // every padding case
  for (int i = 0; i < 50; ++i) sizes.push_back(rng() % 100000);
  for (size_t n : sizes) {
    const std::vector<uint8_t> m = RandomMessage(rng, n);
    EXPECT_EQ(HashMD5(m), OpenSslMD5(m)) << "size " << n;
  }
}

#endif

}  // namespace
