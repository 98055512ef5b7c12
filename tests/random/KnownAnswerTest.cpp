// Known answers on every system the tests run on: MD5 from Python's hashlib
// (tests/kat/md5.txt) and the generator's stream for fixed clock values, pinned
// (tests/kat/random.txt).
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "platform/Hex.h"
#include "platform/TestSeams.h"
#include "random/LbCipher.h"
#include "random/LbRandom.h"
#include "random/TestSeams.h"
#include "support/KnownAnswers.h"

namespace {

std::string Hex(const uint8_t* bytes, size_t size) {
  return platform::ToHex<std::string>(bytes, size, platform::HexCase::Lower);
}

TEST(KnownAnswers, MD5) {
  const std::vector<kat::TRecord> vectors = kat::Records("md5.txt");
  // Stops the test when the list is short or empty, since the loop below would then run few or no
  // checks and still pass.
  ASSERT_GT(vectors.size(), 20u);
  for (const kat::TRecord& v : vectors) {
    const std::vector<uint8_t> piece = kat::Bytes(v["msg"]);
    // A record without "repeat" counts once; a 3-byte msg with repeat 4 is hashed as 12 bytes.
    const size_t repeat = v.Has("repeat") ? std::stoul(v["repeat"]) : 1;
    std::vector<uint8_t> message;
    for (size_t i = 0; i < repeat; ++i) message.insert(message.end(), piece.begin(), piece.end());
    const TMD5Digest once = HashMD5(message);
    EXPECT_EQ(Hex(once.data(), once.size()), v["md5"]) << v.Where();
    // The context fed one piece at a time.
    TMD5Context context;
    InitMD5(context);
    for (size_t i = 0; i < repeat; ++i) UpdateMD5(context, piece.data(), piece.size());
    TMD5Digest fed;
    FinalizeMD5(context, fed);
    EXPECT_EQ(Hex(fed.data(), fed.size()), v["md5"]) << v.Where() << ", in pieces";
  }
}

TEST(KnownAnswers, GeneratorStreamForFixedClocks) {
  const std::vector<kat::TRecord> vectors = kat::Records("random.txt");
  ASSERT_GE(vectors.size(), 5u);
  // Holds OS entropy off for the whole loop, so that the stream depends on the clock alone and can
  // be pinned.
  const TScopedOsEntropy registerOnly(false);
  for (const kat::TRecord& v : vectors) {
    platform::TTimeOfDay t;
    // Fewer than four fields would leave t incomplete, so the test ends here; "13:37:42.123" fills
    // 13, 37, 42 and 123.
    ASSERT_EQ(std::sscanf(v["time"].c_str(), "%d:%d:%d.%d", &t.hour, &t.minute, &t.second,
                          &t.millisecond),
              4)
        << v.Where();
    // Has to stand before the generator is made, because the constructor reads the clock.
    const platform::TScopedClock clock([t] { return t; });
    TLbRandomGenerator generator;
    std::string output;
    std::istringstream requests(v["requests"]);
    // Each number is a separate RandomBytes call, and the split matters: every request starts on a
    // fresh block, so "8 8" gives the heads of blocks 0 and 1, not the 16 bytes of block 0.
    for (uint32_t n; requests >> n;) {
      std::vector<uint8_t> bytes(n);
      generator.RandomBytes(bytes.data(), n);
      output += Hex(bytes.data(), bytes.size());
    }
    EXPECT_EQ(output, v["output"]) << v.Where();
  }
}

}  // namespace
