// Known answers on every system the tests run on: the key records tests/kat/TOVEK.Pub
// and TOVEK.Pri, made by TOVEK and pinned, and their numbers as Python reads them
// (tests/kat/keys.txt).
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "bigint/LbBigInt.h"
#include "rsa/LbRSA.h"
#include "support/KnownAnswers.h"

namespace {

std::string Text(const TLbBigInt& n) {
  return kat::NumberText(n.IntBuf(), static_cast<size_t>(n.Size()));
}

TEST(KnownAnswers, KeyRecordsReadAndWriteBack) {
  const std::vector<kat::TRecord> keys = kat::Records("keys.txt");
  ASSERT_EQ(keys.size(), 1u);
  const kat::TRecord& numbers = keys[0];
  for (const auto& [file, exponent] :
       {std::pair{"TOVEK.Pub", "public_exponent"}, std::pair{"TOVEK.Pri", "private_exponent"}}) {
    TLbRSAKey key(aks512);
    key.LoadFromFile(kat::Path(file).u16string());
    EXPECT_EQ(Text(key.Modulus()), numbers["modulus"]) << file;
    EXPECT_EQ(Text(key.Exponent()), numbers[exponent]) << file;
    std::ostringstream record;
    key.StoreToStream(record);
    EXPECT_EQ(record.str(), kat::ReadBytes(file)) << file << " written back";
  }
}

}  // namespace
