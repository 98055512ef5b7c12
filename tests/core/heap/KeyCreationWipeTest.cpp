// The first start's key pair leaves no released heap block that still holds the
// private exponent: the key records are built in wiping storage before they are
// written. (A program of its own: it replaces operator new and delete to look at
// every released block, which the ThreadSanitizer build of the core's tests cannot.)
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "bigint/LbBigInt.h"
#include "core/CoreTestSupport.h"
#include "rsa/LbRSA.h"
#include "support/HeapWatch.h"
#include "support/TestSeams.h"

namespace {

using namespace coretest;

TEST(Wiping, FirstStartKeyCreationLeavesNoReleasedCopyOfThePrivateExponent) {
  // Fixed draws (a clock that moves one millisecond a reading, no bytes from the
  // system), so that the second start makes the pair of the first.
  const TScopedOsEntropy entropy(false);
  int reading = 0;
  const platform::TScopedClock clock([&reading] {
    ++reading;
    return platform::TTimeOfDay{9, 41, 17, reading % 1000};
  });
  TempDir first;
  TAccountCore(first.Folder()).LoadKeys(TKeyMode::LoadOrGenerate);
  std::vector<uint8_t> d;
  {
    TLbRSAKey key(aks512);
    key.LoadFromFile(U(first / "TOVEK.Pri"));
    const TLbBigInt& e = key.Exponent();
    d.assign(e.IntBuf(), e.IntBuf() + 16);
  }
  reading = 0;
  TempDir second;
  {
    heapwatch::TReleaseScan scan(d);
    {
      TAccountCore core(second.Folder());
      core.LoadKeys(TKeyMode::LoadOrGenerate);
      EXPECT_TRUE(core.KeysLoaded());
    }
    EXPECT_GT(scan.Released(), 0);
    EXPECT_EQ(scan.Hits(), 0);
  }
  ASSERT_EQ(ReadFile(second / "TOVEK.Pri"), ReadFile(first / "TOVEK.Pri"));
}

}  // namespace
