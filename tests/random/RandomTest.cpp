#include <gtest/gtest.h>
#if TOVEK_ORACLES
#include <openssl/evp.h>
#endif

#include <cstring>
#include <functional>
#include <new>
#include <optional>
#include <utility>
#include <vector>

#include "platform/Clock.h"
#include "random/LbCipher.h"
#include "random/LbRandom.h"
#include "support/TestSeams.h"

namespace {

using Bytes = std::vector<uint8_t>;

// ---- Reference: the generator recomputed from its definition -------------------

// OpenSSL's MD5; without OpenSSL the program's own, which MD5Test checks against
// the RFC 1321 suite.
Bytes RefMD5(const Bytes& m) {
#if TOVEK_ORACLES
  Bytes d(16);
  unsigned int len = 0;
  EVP_Digest(m.data(), m.size(), d.data(), &len, EVP_md5(), nullptr);
  return d;
#else
  const TMD5Digest d = HashMD5(m.data(), m.size());
  return Bytes(d.begin(), d.end());
#endif
}

uint32_t RefClockWord(platform::TTimeOfDay t) {
  return uint32_t(t.hour | t.second) << 16 | uint32_t(t.minute | t.millisecond);
}

// 16 register bytes (L) for a start register: one step shifts right and feeds bit
// 31^6^4^2^1^0 into bit 31; the output is the new bit 0; first bit = bit 7.
Bytes RefRegisterBytes(uint32_t reg, size_t n) {
  Bytes out;
  for (size_t i = 0; i < n; ++i) {
    uint8_t byte = 0;
    for (int k = 0; k < 8; ++k) {
      const uint32_t bit =
          ((reg >> 31) ^ (reg >> 6) ^ (reg >> 4) ^ (reg >> 2) ^ (reg >> 1) ^ reg) & 1;
      reg = (reg >> 1) | (bit << 31);
      byte = static_cast<uint8_t>(byte << 1 | (reg & 1));
    }
    out.push_back(byte);
  }
  return out;
}

// The first `blocks` output blocks of a generator created at time t.
Bytes RefStream(platform::TTimeOfDay t, uint32_t blocks) {
  const Bytes L = RefRegisterBytes(RefClockWord(t) ^ 2u, 16);
  Bytes seed(16, 0);
  for (int round = 0; round < 5; ++round) {
    Bytes m = seed;
    m.insert(m.end(), L.begin(), L.end());
    seed = RefMD5(m);
  }
  Bytes out;
  for (uint32_t n = 0; n < blocks; ++n) {
    Bytes m = seed;
    for (int k = 0; k < 4; ++k) m.push_back(static_cast<uint8_t>(n >> (8 * k)));
    const Bytes block = RefMD5(m);
    out.insert(out.end(), block.begin(), block.end());
  }
  return out;
}

Bytes Slice(const Bytes& b, size_t from, size_t count) {
  return Bytes(b.begin() + from, b.begin() + from + count);
}

Bytes Draw(TLbRandomGenerator& g, uint32_t len) {
  Bytes b(len);
  g.RandomBytes(b.data(), len);
  return b;
}

// ---- Fixture: a fixed clock and, unless a test turns it on, no OS entropy ---------

class Generator : public ::testing::Test {
 protected:
  void SetUp() override { SetTime({13, 37, 42, 123}); }
  void SetTime(platform::TTimeOfDay t) {
    clock_.emplace([t] { return t; });
  }
  void SetClock(std::function<platform::TTimeOfDay()> clock) { clock_.emplace(std::move(clock)); }
  void UseOsEntropy() { entropy_.emplace(true); }

 private:
  std::optional<TScopedOsEntropy> entropy_{std::in_place, false};
  std::optional<platform::TScopedClock> clock_;
};

const platform::TTimeOfDay kTimes[] = {
    {0, 0, 0, 0}, {13, 37, 42, 123}, {23, 59, 59, 999}, {0, 0, 0, 3}, {7, 1, 30, 512}};

TEST(ClockWord, OrsTheFieldsPairwise) {
  EXPECT_EQ(TLbRanLFS::ClockWord(0, 0, 0, 0), 0u);
  EXPECT_EQ(TLbRanLFS::ClockWord(16, 1, 8, 998), (24u << 16) | 999u);
  EXPECT_EQ(TLbRanLFS::ClockWord(1, 0, 0, 0), TLbRanLFS::ClockWord(0, 0, 1, 0));
  EXPECT_EQ(TLbRanLFS::ClockWord(0, 1, 0, 0), TLbRanLFS::ClockWord(0, 0, 0, 1));
}

TEST_F(Generator, RegisterOutputMatchesDefinition) {
  for (const auto& t : kTimes) {
    SetTime(t);
    TLbRanLFS lfs;
    Bytes got(40);
    lfs.FillBuf(got.data(), 0);  // writes nothing, takes no step
    lfs.FillBuf(got.data(), 40);
    EXPECT_EQ(got, RefRegisterBytes(RefClockWord(t) ^ 2u, 40)) << t.hour << ':' << t.millisecond;
  }
}

TEST_F(Generator, FirstBlocksMatchDefinition) {
  for (const auto& t : kTimes) {
    SetTime(t);
    TLbRandomGenerator g;
    EXPECT_EQ(Draw(g, 64), RefStream(t, 4)) << t.hour << ':' << t.millisecond;
  }
}

TEST_F(Generator, RequestsStartOnFreshBlocks) {
  const Bytes ref = RefStream({13, 37, 42, 123}, 4);
  {
    // 20 bytes: block 0 and the first 4 bytes of block 1; the next request begins at block 2.
    TLbRandomGenerator g;
    Bytes first = Slice(ref, 0, 16);
    const Bytes b1 = Slice(ref, 16, 4);
    first.insert(first.end(), b1.begin(), b1.end());
    EXPECT_EQ(Draw(g, 20), first);
    EXPECT_EQ(Draw(g, 16), Slice(ref, 32, 16));
  }
  {
    // 8 + 8 bytes: the heads of blocks 0 and 1, not block 0 whole.
    TLbRandomGenerator g;
    EXPECT_EQ(Draw(g, 8), Slice(ref, 0, 8));
    EXPECT_EQ(Draw(g, 8), Slice(ref, 16, 8));
  }
  {
    // len 0 writes nothing and uses no block.
    TLbRandomGenerator g;
    uint8_t guard = 0xA5;
    g.RandomBytes(&guard, 0);
    EXPECT_EQ(guard, 0xA5);
    EXPECT_EQ(Draw(g, 16), Slice(ref, 0, 16));
    g.RandomBytes(&guard, 0);
    EXPECT_EQ(Draw(g, 16), Slice(ref, 16, 16));
  }
}

TEST_F(Generator, EqualClockWordsGiveEqualStreams) {
  const platform::TTimeOfDay pairs[][2] = {{{1, 0, 0, 0}, {0, 0, 1, 0}},
                                           {{0, 1, 0, 0}, {0, 0, 0, 1}}};
  for (const auto& pair : pairs) {
    SetTime(pair[0]);
    TLbRandomGenerator a;
    SetTime(pair[1]);
    TLbRandomGenerator b;
    EXPECT_EQ(Draw(a, 48), Draw(b, 48));
  }
  SetTime({0, 0, 0, 4});
  TLbRandomGenerator c;
  SetTime({0, 0, 0, 5});
  TLbRandomGenerator d;
  EXPECT_NE(Draw(c, 16), Draw(d, 16));
}

TEST_F(Generator, ClockWordTwoIsReadAgain) {
  // 00:00:00.002 gives the clock word 2, which would zero the register.
  int reads = 0;
  SetClock([&reads] {
    ++reads;
    return reads < 3 ? platform::TTimeOfDay{0, 0, 0, 2} : platform::TTimeOfDay{0, 0, 0, 3};
  });
  TLbRandomGenerator g;
  EXPECT_EQ(reads, 3);
  EXPECT_EQ(Draw(g, 32), RefStream({0, 0, 0, 3}, 2));
}

TEST_F(Generator, OsEntropySeparatesGeneratorsOfOneClockWord) {
  UseOsEntropy();
  TLbRandomGenerator a;
  TLbRandomGenerator b;
  const Bytes fixed = RefStream({13, 37, 42, 123}, 2);
  const Bytes da = Draw(a, 32), db = Draw(b, 32);
  EXPECT_NE(da, db);
  EXPECT_NE(da, fixed);
  EXPECT_NE(db, fixed);
}

TEST_F(Generator, DestructorWipesState) {
  alignas(TLbRandomGenerator) unsigned char storage[sizeof(TLbRandomGenerator)];
  auto* g = new (storage) TLbRandomGenerator;
  uint8_t sink[40];
  g->RandomBytes(sink, sizeof sink);
  g->~TLbRandomGenerator();
  for (unsigned char byte : storage) EXPECT_EQ(byte, 0);
}

}  // namespace
