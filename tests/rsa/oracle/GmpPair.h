// The RSA tests' oracle: numbers through GMP, keys built from fixed primes.
#pragma once

#include <gmp.h>

#include <memory>

#include "rsa/RsaTestSupport.h"

namespace rsatest {

// A GMP integer with automatic release.
class Mpz {
 public:
  Mpz() { mpz_init(v); }
  explicit Mpz(unsigned long x) { mpz_init_set_ui(v, x); }
  ~Mpz() { mpz_clear(v); }
  Mpz(const Mpz&) = delete;
  Mpz& operator=(const Mpz&) = delete;
  mpz_t v;
};

// Least significant byte first; `size` bytes (zero-padded), or the significant ones when 0.
inline Bytes ToLE(const mpz_t x, size_t size = 0) {
  size_t count = 0;
  Bytes out((mpz_sizeinbase(x, 2) + 7) / 8 + 1);
  mpz_export(out.data(), &count, -1, 1, 0, 0, x);
  out.resize(count);
  if (size) out.resize(size, 0);
  return out;
}

inline void FromLE(mpz_t x, const uint8_t* bytes, size_t count) {
  mpz_import(x, count, -1, 1, 0, 0, bytes);
}
inline void FromLE(mpz_t x, const Bytes& b) {
  FromLE(x, b.data(), b.size());
}

// A key pair made with GMP from fixed seeds: primes of `primeBytes` bytes with the top
// bit set, exponent e (held in two bytes, like a generated one).
struct GmpPair {
  Mpz n, e, d, p, q;
  std::unique_ptr<TLbRSAKey> pub, pri;
};

inline std::unique_ptr<GmpPair> MakeGmpPair(TLbAsymKeySize size, unsigned long seed,
                                            unsigned long e = 4021, int primeBytes = 0) {
  auto pair = std::make_unique<GmpPair>();
  if (primeBytes == 0) primeBytes = cLbAsymKeyBytes[size] / 2;
  gmp_randstate_t rs;
  gmp_randinit_default(rs);
  gmp_randseed_ui(rs, seed);
  Mpz p, q, phi, p1, q1, g;
  for (;;) {
    for (mpz_t* x : {&p.v, &q.v}) {
      mpz_urandomb(*x, rs, static_cast<mp_bitcnt_t>(primeBytes * 8));
      mpz_setbit(*x, static_cast<mp_bitcnt_t>(primeBytes * 8 - 1));
      mpz_setbit(*x, static_cast<mp_bitcnt_t>(primeBytes * 8 - 2));
      mpz_nextprime(*x, *x);
    }
    mpz_sub_ui(p1.v, p.v, 1);
    mpz_sub_ui(q1.v, q.v, 1);
    mpz_mul(phi.v, p1.v, q1.v);
    mpz_set_ui(pair->e.v, e);
    mpz_gcd(g.v, pair->e.v, phi.v);
    if (mpz_cmp(p.v, q.v) != 0 && mpz_cmp_ui(g.v, 1) == 0 &&
        mpz_sizeinbase(p.v, 2) == static_cast<size_t>(primeBytes * 8) &&
        mpz_sizeinbase(q.v, 2) == static_cast<size_t>(primeBytes * 8))
      break;
  }
  gmp_randclear(rs);
  mpz_mul(pair->n.v, p.v, q.v);
  mpz_set(pair->p.v, p.v);
  mpz_set(pair->q.v, q.v);
  mpz_invert(pair->d.v, pair->e.v, phi.v);
  pair->pub = std::make_unique<TLbRSAKey>(size);
  pair->pri = std::make_unique<TLbRSAKey>(size);
  SetNumber(pair->pub->Modulus(), ToLE(pair->n.v));
  SetNumber(pair->pri->Modulus(), ToLE(pair->n.v));
  SetNumber(pair->pub->Exponent(), ToLE(pair->e.v, 2));
  SetNumber(pair->pri->Exponent(), ToLE(pair->d.v));
  return pair;
}

// One cipher block of C bytes holding X^exp mod n for the little-endian block X.
inline Bytes RawPower(const Bytes& x, const mpz_t exp, const mpz_t n, size_t c) {
  Mpz X, Y;
  FromLE(X.v, x);
  mpz_powm(Y.v, X.v, exp, n);
  return ToLE(Y.v, c);
}

}  // namespace rsatest
