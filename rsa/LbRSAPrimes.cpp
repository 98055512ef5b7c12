#include "rsa/LbRSAPrimes.h"

#include <algorithm>
#include <new>
#include <utility>

#include "rsa/LbRSA.h"

namespace {

// Rabin-Miller rounds that each prime must pass before it is used: the exponents mod
// p - 1 and q - 1 give the result of the whole exponent only for primes.
constexpr uint32_t kPrimeTestIterations = 20;
// Bases tried for a square root of 1 (each succeeds with probability 1/2 or more).
constexpr uint8_t kLastBase = 101;

// a := gcd(a, b) for a > 0.
void Gcd(TLbBigInt& a, const TLbBigInt& b) {
  TLbBigInt other(b.Size());
  other.Copy(b);
  TLbBigInt* u = &a;
  TLbBigInt* v = &other;
  while (!v->IsZero()) {
    u->Modulus(*v);
    std::swap(u, v);
  }
  if (u != &a) a.Copy(*u);
}

// A copy of a key's number, checked ("No Number" without one) and trimmed.
void CopyChecked(TLbBigInt& to, const TLbBigInt& from) {
  to.Copy(from);
  to.Trim();
}

}  // namespace

TLbRSAPrimes::TLbRSAPrimes(int32_t Bytes)
    : FP(Bytes), FQ(Bytes), FDP(Bytes), FDQ(Bytes), FQInv(Bytes) {}

std::unique_ptr<TLbRSAPrimes> TLbRSAPrimes::Find(const TLbRSAKey& Private,
                                                 const TLbRSAKey& Public) {
  try {
    const int32_t k = std::max(Private.Modulus().Size(), 1);
    TLbBigInt n(k), d(k), e(k), other(k);
    CopyChecked(n, Private.Modulus());
    CopyChecked(d, Private.Exponent());
    CopyChecked(e, Public.Exponent());
    CopyChecked(other, Public.Modulus());
    if (n.Compare(other) != 0 || !n.IsOdd() || n.Size() < 2 || d.IsZero() || e.IsZero())
      return nullptr;

    // d * e - 1 = 2^t * r with r odd. For a pair it is a multiple of lcm(p - 1, q - 1),
    // so g^r squared t times gives 1; the square root of 1 met on the way, when it is
    // not -1, shares one prime with n.
    TLbBigInt r(2 * k);
    r.Copy(d);
    r.Multiply(e);
    r.SubtractByte(1);
    if (r.IsZero() || r.IsOdd()) return nullptr;
    int t = 0;
    while (r.IsEven()) {
      r.Shr_(1);
      ++t;
    }
    TLbBigInt minusOne(k), x(k), y(2 * k), p(k);
    minusOne.Copy(n);
    minusOne.SubtractByte(1);
    bool found = false;
    for (uint8_t g = 2; g <= kLastBase && !found; ++g) {
      x.CopyByte(g);
      x.PowerAndMod(r, n);
      if (x.IsOne() || x.Compare(minusOne) == 0) continue;
      for (int i = 0; i < t && !found; ++i) {
        y.Copy(x);
        y.Multiply(x);
        y.Modulus(n);
        if (y.IsOne()) {
          p.Copy(x);
          p.SubtractByte(1);
          Gcd(p, n);
          found = true;
        } else if (y.Compare(minusOne) == 0) {
          break;
        } else {
          x.Copy(y);
        }
      }
      // g^(d e - 1) is not 1: not one pair.
      if (!found && !x.IsOne() && y.Compare(minusOne) != 0) return nullptr;
    }
    if (!found) return nullptr;

    std::unique_ptr<TLbRSAPrimes> primes(new TLbRSAPrimes(k));
    // p the larger prime, so that m2 < q < p below.
    TLbBigInt& P = primes->FP;
    TLbBigInt& Q = primes->FQ;
    Q.Copy(n);
    Q.Divide(p);
    if (p.Compare(Q) > 0) {
      P.Copy(p);
    } else {
      P.Copy(Q);
      Q.Copy(p);
    }
    TLbBigInt check(2 * k);
    check.Copy(P);
    check.Multiply(Q);
    if (check.Compare(n) != 0 || P.Compare(Q) == 0 || P.IsOne() || Q.IsOne() ||
        P.IsComposite(kPrimeTestIterations) || Q.IsComposite(kPrimeTestIterations))
      return nullptr;

    // d mod (p - 1) stands for d modulo p; when it is 0, p - 1 does (x^0 would give 1
    // for x = 0).
    for (auto [prime, exponent] : {std::pair{&P, &primes->FDP}, std::pair{&Q, &primes->FDQ}}) {
      TLbBigInt less(k);
      less.Copy(*prime);
      less.SubtractByte(1);
      exponent->Copy(d);
      exponent->Modulus(less);
      if (exponent->IsZero()) exponent->Copy(less);
    }
    TLbBigInt& inverse = primes->FQInv;
    inverse.Copy(Q);
    inverse.Modulus(P);
    if (!inverse.ModInv(P)) return nullptr;
    check.Copy(inverse);
    check.Multiply(Q);
    check.Modulus(P);
    if (!check.IsOne()) return nullptr;
    return primes;
  } catch (const std::bad_alloc&) {
    throw;
  } catch (...) {
    return nullptr;
  }
}

void TLbRSAPrimes::PowerAndMod(TLbBigInt& Block) const {
  // m1 = x^d mod p, m2 = x^d mod q, and x^d mod n = m2 + q * ((m1 - m2) q^-1 mod p);
  // m2 < q < p, so m1 - m2 + p is positive.
  const int32_t k = FP.Size() + FQ.Size() + 1;
  TLbBigInt m1(k), m2(k);
  // PowerAndMod reduces its number by the modulus first.
  m1.Copy(Block);
  m1.PowerAndMod(FDP, FP);
  m2.Copy(Block);
  m2.PowerAndMod(FDQ, FQ);
  if (m1.Compare(m2) < 0) m1.Add(FP);
  m1.Subtract(m2);
  m1.Multiply(FQInv);
  m1.Modulus(FP);
  m1.Multiply(FQ);
  m1.Add(m2);
  Block.Copy(m1);
}
