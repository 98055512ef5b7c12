// Known answers from Python (tests/kat/modexp.txt and division.txt), on every system
// the tests run on, with the MULX/ADX kernels where the processor has them and with
// the portable ones.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "bigint/LbBigInt.h"
#include "bigint/TestSeams.h"
#include "support/KnownAnswers.h"

namespace {

// A number holding exactly the bytes of its text.
std::unique_ptr<TLbBigInt> Number(const std::string& text) {
  const std::vector<uint8_t> bytes = kat::LittleEndian(text);
  auto n = std::make_unique<TLbBigInt>(static_cast<int32_t>(bytes.size()));
  n->CopyBuffer(bytes.data(), static_cast<int32_t>(bytes.size()));
  return n;
}

std::string Text(const TLbBigInt& n) {
  return kat::NumberText(n.IntBuf(), static_cast<size_t>(n.Size()));
}

TEST(KnownAnswers, PowerAndMod) {
  const std::vector<kat::TRecord> vectors = kat::Records("modexp.txt");
  ASSERT_GT(vectors.size(), 40u);
  for (const bool adx : {true, false}) {
    const bigint::TScopedAdxKernels kernels(adx);
    for (const kat::TRecord& v : vectors) {
      auto x = Number(v["x"]);
      x->PowerAndMod(*Number(v["e"]), *Number(v["m"]));
      EXPECT_EQ(Text(*x), v["r"]) << v.Where() << (adx ? "" : ", portable kernels");
    }
  }
}

TEST(KnownAnswers, Division) {
  const std::vector<kat::TRecord> vectors = kat::Records("division.txt");
  ASSERT_GT(vectors.size(), 20u);
  for (const bool adx : {true, false}) {
    const bigint::TScopedAdxKernels kernels(adx);
    for (const kat::TRecord& v : vectors) {
      auto q = Number(v["n"]);
      q->Divide(*Number(v["d"]));
      EXPECT_EQ(Text(*q), v["q"]) << v.Where();
      auto r = Number(v["n"]);
      r->Modulus(*Number(v["d"]));
      EXPECT_EQ(Text(*r), v["r"]) << v.Where();
      const std::vector<uint8_t> d = kat::LittleEndian(v["d"]);
      if (d.size() == 1) {
        auto qb = Number(v["n"]);
        qb->DivideByte(d[0]);
        EXPECT_EQ(Text(*qb), v["q"]) << v.Where() << ", DivideByte";
        auto rb = Number(v["n"]);
        rb->ModByte(d[0]);
        EXPECT_EQ(Text(*rb), v["r"]) << v.Where() << ", ModByte";
      }
    }
  }
}

}  // namespace
