// The cipher layer's always-on checks stop the process in every build: a broken promise
// of a caller is never reported as a block that failed to decrypt.
#include <gtest/gtest.h>

#include <functional>

#include "rsa/LbBlockThreads.h"
#include "rsa/LbRSA.h"

namespace {

TEST(RsaPreconditionsDeathTest, ForEachBlockWithoutWork) {
  EXPECT_DEATH(ForEachBlock(3, std::function<void(size_t)>()), "assertion failed");
}

TEST(RsaPreconditionsDeathTest, EncryptOneBlockOfNegativeLength) {
  const TLbRSAKey key(aks512);
  uint8_t in[1] = {0};
  uint8_t out[128];
  EXPECT_DEATH(EncryptOneBlock(key, in, out, -1), "assertion failed");
}

}  // namespace
