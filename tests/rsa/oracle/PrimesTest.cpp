// Decrypting modulo the primes of the modulus: the primes are found only for a true
// pair of two distinct primes, and the result is PowerAndMod's, checked with GMP.
#include <gtest/gtest.h>

#include <gmp.h>

#include <sstream>

#include "rsa/LbRSAPrimes.h"
#include "rsa/LbUtils.h"
#include "rsa/oracle/GmpPair.h"

using namespace rsatest;

namespace {

// Private and public key of modulus n with exponents d and e (e in two bytes, as made).
struct Keys {
  std::unique_ptr<TLbRSAKey> pri, pub;
};

Keys MakeKeys(TLbAsymKeySize size, const mpz_t n, const mpz_t d, const mpz_t e) {
  Keys k{std::make_unique<TLbRSAKey>(size), std::make_unique<TLbRSAKey>(size)};
  SetNumber(k.pri->Modulus(), ToLE(n));
  SetNumber(k.pub->Modulus(), ToLE(n));
  SetNumber(k.pri->Exponent(), ToLE(d));
  SetNumber(k.pub->Exponent(), ToLE(e, 2));
  return k;
}

// Blocks of `c` bytes to raise: the edges (0, 1, n - 1, n, n + 1, the primes, one less
// and a multiple of each, all bits set) and random values below and above n.
std::vector<Bytes> Blocks(const mpz_t n, size_t c, const std::vector<mpz_srcptr>& factors) {
  std::vector<Bytes> blocks;
  Mpz v;
  for (long delta : {-1L, 0L, 1L}) {
    mpz_set(v.v, n);
    if (delta < 0) mpz_sub_ui(v.v, v.v, 1);
    if (delta > 0) mpz_add_ui(v.v, v.v, 1);
    blocks.push_back(ToLE(v.v, c));
  }
  for (mpz_srcptr f : factors) {
    blocks.push_back(ToLE(f, c));
    mpz_sub_ui(v.v, f, 1);  // x^d mod f = f - 1, the largest residue
    blocks.push_back(ToLE(v.v, c));
    mpz_mul_ui(v.v, f, 3);
    blocks.push_back(ToLE(v.v, c));
  }
  blocks.push_back(Bytes(c, 0));
  Bytes one(c, 0);
  one[0] = 1;
  blocks.push_back(one);
  blocks.push_back(Bytes(c, 0xFF));
  gmp_randstate_t rs;
  gmp_randinit_default(rs);
  gmp_randseed_ui(rs, c);
  for (int i = 0; i < 60; ++i) {
    mpz_urandomb(v.v, rs, static_cast<mp_bitcnt_t>(8 * c - (i % 3 == 0 ? 0 : 4)));
    blocks.push_back(ToLE(v.v, c));
  }
  gmp_randclear(rs);
  return blocks;
}

}  // namespace

TEST(Primes, SameResultAsPowerAndMod) {
  struct Case {
    TLbAsymKeySize size;
    unsigned long seed, e;
  };
  const Case cases[] = {{aks512, 1, 4021}, {aks512, 2, 17989}, {aks512, 3, 11}, {aks256, 4, 4021},
                        {aks768, 5, 13},   {aks1024, 6, 4021}, {aks128, 7, 17}};
  for (const Case& k : cases) {
    SCOPED_TRACE(::testing::Message() << "key size " << k.size << ", seed " << k.seed);
    const auto pair = MakeGmpPair(k.size, k.seed, k.e);
    const auto primes = TLbRSAPrimes::Find(*pair->pri, *pair->pub);
    ASSERT_NE(primes, nullptr);
    const size_t c = static_cast<size_t>(cLbAsymKeyBytes[k.size]);
    for (const Bytes& x : Blocks(pair->n.v, c, {pair->p.v, pair->q.v})) {
      TLbBigInt whole(static_cast<int32_t>(c)), split(static_cast<int32_t>(c));
      SetNumber(whole, x);
      SetNumber(split, x);
      whole.PowerAndMod(pair->pri->Exponent(), pair->pri->Modulus());
      primes->PowerAndMod(split);
      const std::u16string hex = BytesToHexText(x.data(), static_cast<int>(x.size()));
      SCOPED_TRACE(std::string(hex.begin(), hex.end()));
      EXPECT_EQ(NumberBytes(split), NumberBytes(whole));
      // And GMP's view of it.
      Mpz X, Y;
      FromLE(X.v, x);
      mpz_powm(Y.v, X.v, pair->d.v, pair->n.v);
      Bytes expected = ToLE(Y.v);
      if (expected.empty()) expected.push_back(0);  // zero is one byte
      EXPECT_EQ(NumberBytes(split), expected);
    }
  }
}

TEST(Primes, NotFoundWhereTheyCannotServe) {
  const auto pair = MakeGmpPair(aks512, 21);
  const auto other = MakeGmpPair(aks512, 22);
  TLbRSAKey empty(aks512);
  EXPECT_EQ(TLbRSAPrimes::Find(empty, *pair->pub), nullptr);
  EXPECT_EQ(TLbRSAPrimes::Find(*pair->pri, empty), nullptr);
  // The other pair's public key: another modulus.
  EXPECT_EQ(TLbRSAPrimes::Find(*pair->pri, *other->pub), nullptr);
  // The right modulus with an exponent that does not belong to d.
  TLbRSAKey wrongExponent(aks512);
  wrongExponent.Assign(*pair->pub);
  Mpz e2;
  mpz_add_ui(e2.v, pair->e.v, 2);
  SetNumber(wrongExponent.Exponent(), ToLE(e2.v, 2));
  EXPECT_EQ(TLbRSAPrimes::Find(*pair->pri, wrongExponent), nullptr);

  // Moduli that are no product of two distinct primes, with exponents that do form a
  // pair for them: three primes, and the square of one prime.
  gmp_randstate_t rs;
  gmp_randinit_default(rs);
  gmp_randseed_ui(rs, 99);
  Mpz a, b, s, n, lambda, t, e, d;
  auto prime = [&](Mpz& x, unsigned bits) {
    mpz_urandomb(x.v, rs, bits);
    mpz_setbit(x.v, bits - 1);
    mpz_nextprime(x.v, x.v);
  };
  prime(a, 170);
  prime(b, 170);
  prime(s, 170);
  mpz_set_ui(e.v, 4021);
  // Three primes: lambda = lcm(a - 1, b - 1, s - 1).
  mpz_mul(n.v, a.v, b.v);
  mpz_mul(n.v, n.v, s.v);
  mpz_sub_ui(lambda.v, a.v, 1);
  for (Mpz* f : {&b, &s}) {
    mpz_sub_ui(t.v, f->v, 1);
    mpz_lcm(lambda.v, lambda.v, t.v);
  }
  while (mpz_invert(d.v, e.v, lambda.v) == 0) mpz_add_ui(e.v, e.v, 2);
  Keys three = MakeKeys(aks512, n.v, d.v, e.v);
  EXPECT_EQ(TLbRSAPrimes::Find(*three.pri, *three.pub), nullptr);

  // p squared: lambda = p (p - 1).
  prime(a, 256);
  mpz_mul(n.v, a.v, a.v);
  mpz_sub_ui(t.v, a.v, 1);
  mpz_mul(lambda.v, a.v, t.v);
  mpz_set_ui(e.v, 4021);
  while (mpz_invert(d.v, e.v, lambda.v) == 0) mpz_add_ui(e.v, e.v, 2);
  Keys square = MakeKeys(aks512, n.v, d.v, e.v);
  EXPECT_EQ(TLbRSAPrimes::Find(*square.pri, *square.pub), nullptr);
  gmp_randclear(rs);
}

// Through the cipher: a longer cipher text decrypted with the partner key gives the
// same plain text and the same first error as without it.
TEST(Primes, DecryptingWithThePartnerKey) {
  const auto pair = MakeGmpPair(aks512, 31);
  Bytes m(53 * 40 - 7);
  for (size_t i = 0; i < m.size(); ++i) m[i] = static_cast<uint8_t>(i * 31 + 7);
  const Bytes c = ToBytes(TransformBytes(m.data(), m.size(), *pair->pub, true));
  EXPECT_EQ(ToBytes(TransformBytes(c.data(), c.size(), *pair->pri, false, pair->pub.get())), m);
  // A block of zeros decrypts to zero: "Block too small", after the blocks before it.
  Bytes bad = c;
  std::fill(bad.begin() + 64 * 25, bad.begin() + 64 * 26, 0);
  for (const TLbRSAKey* partner :
       {static_cast<const TLbRSAKey*>(nullptr), static_cast<const TLbRSAKey*>(pair->pub.get())}) {
    std::istringstream is(std::string(bad.begin(), bad.end()));
    std::ostringstream os;
    EXPECT_EQ(MessageOf([&] { TransformStream(is, os, *pair->pri, false, partner); }),
              "RSA decoding error: Block too small");
    EXPECT_EQ(os.str(), std::string(m.begin(), m.begin() + 53 * 25));
  }
}
