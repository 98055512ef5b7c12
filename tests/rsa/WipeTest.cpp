// Secrets in memory: decrypting, key files and key pair generation give back no heap
// block that still holds the plain text or the private exponent.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "RsaTestSupport.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "random/LbRandom.h"
#include "rsa/LbBlockThreads.h"
#include "support/HeapWatch.h"
#include "support/TestSeams.h"
#include "support/TestSystem.h"
#if TOVEK_ORACLES
#include "rsa/oracle/GmpPair.h"
#endif

using namespace rsatest;

namespace {

const char kSecret[] = "TOVEK-SECRET-PW:";  // 16 bytes that occur nowhere else

// Three blocks of plain text with the secret in the middle one.
Bytes PlainText() {
  Bytes m(150, 'x');
  std::memcpy(m.data() + 60, kSecret, 16);
  return m;
}

// Compared in place: a copy made here would be released with the secret in it.
bool Holds(const TLbBigInt& n, const Bytes& bytes) {
  return n.Size() == static_cast<int32_t>(bytes.size()) &&
         std::equal(bytes.begin(), bytes.end(), n.IntBuf());
}

Bytes Pattern() {
  return Bytes(kSecret, kSecret + 16);
}

struct TestPair {
  std::unique_ptr<TLbRSAKey> pub, pri;
};

// An aks512 pair: made with GMP from a fixed seed where GMP is at hand, else generated.
std::unique_ptr<TestPair> MakePair([[maybe_unused]] unsigned long seed) {
  auto pair = std::make_unique<TestPair>();
#if TOVEK_ORACLES
  auto gmp = MakeGmpPair(aks512, seed);
  pair->pub = std::move(gmp->pub);
  pair->pri = std::move(gmp->pri);
#else
  TLbRSA rsa;
  rsa.GenerateKeyPair();
  pair->pub = std::make_unique<TLbRSAKey>(aks512);
  pair->pub->Assign(rsa.PublicKey());
  pair->pri = std::make_unique<TLbRSAKey>(aks512);
  pair->pri->Assign(rsa.PrivateKey());
#endif
  return pair;
}

TEST(Wiping, DecryptingLeavesNoReleasedCopyOfThePlainText) {
  static const auto pair = MakePair(4242);
  TLbRSA rsa;
  rsa.PublicKey().Assign(*pair->pub);
  rsa.PrivateKey().Assign(*pair->pri);
  const Bytes plain = PlainText();
  const Bytes cipher = ToBytes(TransformBytes(plain.data(), plain.size(), *pair->pub, true));
  const std::u16string text(plain.begin(), plain.end());
  const std::u16string armour = rsa.EncryptString(text);

  // On one thread, and with each block on a thread of its own.
  for (const unsigned threads : {1u, 3u}) {
    SCOPED_TRACE(::testing::Message() << threads << " threads");
    const TScopedBlockThreads forced(threads);
    Bytes out(plain.size());
    heapwatch::TReleaseScan scan(Pattern());
    EXPECT_EQ(TransformBytes(cipher.data(), cipher.size(), *pair->pri, false),
              platform::TWipedBuffer(plain.data(), plain.size()));
    EXPECT_EQ(rsa.DecryptBuffer(cipher.data(), static_cast<int32_t>(cipher.size()), out.data(),
                                static_cast<uint32_t>(out.size())),
              plain.size());
    EXPECT_EQ(out, plain);
    // The text comes back as UTF-16, which the 8-bit pattern does not match.
    EXPECT_EQ(rsa.DecryptString(armour), text);
    // And the other way: the plain bytes of an encryption are wiped as well.
    EXPECT_EQ(rsa.EncryptString(text).size(), armour.size());
    EXPECT_GT(scan.Released(), 0);
    EXPECT_EQ(scan.Hits(), 0);
  }
}

#if TOVEK_ORACLES  // the pair with its primes comes from GMP
// A longer text goes through the primes of the modulus, on several threads: neither
// the plain text nor a prime is left in a released block.
TEST(Wiping, DecryptingThroughThePrimesLeavesNoReleasedCopy) {
  static const auto pair = MakeGmpPair(aks512, 4244);
  Bytes plain(53 * 40, 'y');
  std::memcpy(plain.data() + 53 * 20 + 10, kSecret, 16);
  const Bytes cipher = ToBytes(TransformBytes(plain.data(), plain.size(), *pair->pub, true));
  for (const Bytes& prime : {ToLE(pair->p.v), ToLE(pair->q.v)}) {
    for (const unsigned threads : {1u, 3u}) {
      SCOPED_TRACE(::testing::Message() << threads << " threads");
      const TScopedBlockThreads forced(threads);
      for (const Bytes& pattern : {Pattern(), Bytes(prime.begin(), prime.begin() + 16)}) {
        heapwatch::TReleaseScan scan(pattern);
        EXPECT_EQ(TransformBytes(cipher.data(), cipher.size(), *pair->pri, false, pair->pub.get()),
                  platform::TWipedBuffer(plain.data(), plain.size()));
        EXPECT_GT(scan.Released(), 0);
        EXPECT_EQ(scan.Hits(), 0);
      }
    }
  }
}
#endif

TEST(Wiping, KeyFilesLeaveNoReleasedCopyOfThePrivateExponent) {
  static const auto pair = MakePair(4243);
  const Bytes d = NumberBytes(pair->pri->Exponent());
  const std::filesystem::path dir = testsystem::MakeTempFolder("tovek_wipe_");
  const std::u16string path = platform::PathText(dir / "TOVEK.Pri");
  {
    heapwatch::TReleaseScan scan(Bytes(d.begin(), d.begin() + 16));
    pair->pri->StoreToFile(path);
    TLbRSAKey back(aks512);
    back.LoadFromFile(path);
    EXPECT_TRUE(Holds(back.Exponent(), d));
    EXPECT_GT(scan.Released(), 0);
    EXPECT_EQ(scan.Hits(), 0);
  }
  std::filesystem::remove_all(dir);
}

TEST(Wiping, KeyPairGenerationLeavesNoReleasedCopyOfThePrivateExponent) {
  // Fixed draws (a clock that moves one millisecond a reading), so that the second
  // generation makes the pair of the first.
  const TScopedOsEntropy entropy(false);
  int reading = 0;
  const platform::TScopedClock clock([&reading] {
    ++reading;
    return platform::TTimeOfDay{9, 41, 17, reading % 1000};
  });
  TLbRSA first;
  first.GenerateKeyPair();
  const Bytes d = NumberBytes(first.PrivateKey().Exponent());
  ASSERT_GE(d.size(), 16u);
  std::optional<TLbRSA> second(std::in_place);
  reading = 0;
  heapwatch::TReleaseScan scan(Bytes(d.begin(), d.begin() + 16));
  second->GenerateKeyPair();
  EXPECT_TRUE(Holds(second->PrivateKey().Exponent(), d));
  second.reset();
  EXPECT_GT(scan.Released(), 0);
  EXPECT_EQ(scan.Hits(), 0);
}

}  // namespace
