// Division, modular exponentiation and the modular inverse of TLbBigInt.
#include <utility>

#include "bigint/LbBigInt.h"
#include "bigint/LbLimbs.h"
#include "bigint/LbModExp.h"
#include "platform/Assert.h"
#include "platform/Exception.h"

using lbint::Nat;
using A = LbBigIntAccess;

namespace {

bool IsOneNat(const Nat& v) {
  return v.size() == 1 && v[0] == 1;
}
bool IsEvenNat(const Nat& v) {
  return v.empty() || (v[0] & 1) == 0;
}

// Quotient and remainder of magnitudes: 0 / anything is 0 rem 0, n / 1 is n rem 0,
// n / 0 fails with "Division by zero".
void DivideMagnitudes(const Nat& n, const Nat& d, Nat* q, Nat* r) {
  if (n.empty()) {
    if (q) q->clear();
    if (r) r->clear();
    return;
  }
  if (IsOneNat(d)) {
    if (q) *q = n;
    if (r) r->clear();
    return;
  }
  if (d.empty()) throw Exception(TErrorKind::Argument, "Division by zero");
  lbint::DivMod(n.data(), n.size(), d.data(), d.size(), q, r);
}

// In-place steps of the extended Euclid below; the vectors keep their capacity.
void HalveInPlace(Nat& v) {
  for (size_t i = 0; i < v.size(); ++i) {
    v[i] = (v[i] >> 1) | (i + 1 < v.size() ? v[i + 1] << 63 : 0);
  }
  lbint::Norm(v);
}

void AddInPlace(Nat& a, const Nat& b) {
  if (a.size() < b.size()) a.resize(b.size(), 0);
  lbint::limb c = 0;
  for (size_t i = 0; i < a.size(); ++i) {
    lbint::dlimb s = (lbint::dlimb)a[i] + (i < b.size() ? b[i] : 0) + c;
    a[i] = (lbint::limb)s;
    c = (lbint::limb)(s >> 64);
  }
  if (c) a.push_back(c);
}

// a -= b for a >= b ("Subtraction error" otherwise, leaving a unchanged).
void SubInPlace(Nat& a, const Nat& b) {
  if (lbint::Cmp(a, b) < 0) throw Exception(TErrorKind::Argument, "Subtraction error");
  lbint::limb borrow = 0;
  for (size_t i = 0; i < a.size(); ++i) {
    lbint::dlimb s = (lbint::dlimb)a[i] - (i < b.size() ? b[i] : 0) - borrow;
    a[i] = (lbint::limb)s;
    borrow = (lbint::limb)(s >> 64) & 1;
  }
  lbint::Norm(a);
}

}  // namespace

namespace {

// The quotient (wantQuotient) or the remainder of the magnitudes of x and I2, both
// read in place, becomes x: 0 / anything is 0 rem 0, n / 1 is n rem 0, n / 0 fails
// with "Division by zero". A non-zero quotient keeps x's sign; zero and remainders
// are non-negative.
void DivideInPlace(TLbBigInt& x, const TLbBigInt& I2, bool wantQuotient) {
  A::Check(x);
  size_t nn, dn;
  const lbint::limb* d = A::OperandLimbs(I2, &dn);
  const lbint::limb* n = A::Limbs(x, &nn);
  const bool one = dn == 1 && d[0] == 1;
  if (nn == 0 || (one && !wantQuotient)) {
    A::TakeLimbs(x, nullptr, 0, true);
    return;
  }
  if (one) return;  // n / 1 is n: the checked value stays as it is
  if (dn == 0) throw Exception(TErrorKind::Argument, "Division by zero");
  if (lbint::Cmp(n, nn, d, dn) < 0) {
    if (wantQuotient) {
      A::TakeLimbs(x, nullptr, 0, true);
    } else {
      A::Rec(x).bSign = true;  // the remainder is the checked value itself
    }
    return;
  }
  // The results go to working limbs first, as the operand may be the number itself.
  const size_t qn = nn - dn + 1;
  lbint::ScratchLimbs work(qn + dn + lbint::DivScratchSize(nn, dn));
  lbint::limb* q = work.data();
  lbint::limb* r = q + qn;
  lbint::DivModInto(n, nn, d, dn, wantQuotient ? q : nullptr, wantQuotient ? nullptr : r, r + dn);
  if (wantQuotient) {
    A::TakeLimbs(x, q, qn, lbint::NormLen(q, qn) == 0 || x.Int().bSign);
  } else {
    A::TakeLimbs(x, r, dn, true);
  }
}

// The inverse y of a one-limb v (2 <= v < u) modulo u, 1 <= y <= u - 1: false when
// gcd(u, v) is not 1. With k = u^-1 mod v (Euclid on u mod v and v, in limbs),
// u k = 1 + v t for t = (u k - 1) / v, so v (u - t) = 1 mod u; and 1 <= t <= u - 1
// as 1 <= k <= v - 1 and u > v.
bool InverseOfLimb(const Nat& u, lbint::limb v, Nat& y) {
  lbint::limb r = 0;
  for (size_t i = u.size(); i-- > 0;) lbint::DivQ(r, u[i], v, &r);
  // Extended Euclid on (v, r): keeps a = v s + r c for some s; c is all we need.
  __extension__ typedef __int128 sdlimb;
  lbint::limb a = v, b = r;
  sdlimb ca = 0, cb = 1;
  while (b != 0) {
    const lbint::limb q = a / b;
    const lbint::limb rest = a - q * b;
    const sdlimb c = ca - sdlimb(q) * cb;
    a = b;
    b = rest;
    ca = cb;
    cb = c;
  }
  if (a != 1) return false;  // gcd(u, v) = gcd(v, r) = a
  const lbint::limb k = lbint::limb(ca < 0 ? ca + sdlimb(v) : ca);
  // t = (u k - 1) / v, then y = u - t.
  Nat t(u.size() + 1);
  t[u.size()] = lbint::Mul1(t.data(), u.data(), u.size(), k);
  // minus 1: u k >= 1, so the borrow stops within t
  size_t i = 0;
  while (t[i] == 0) t[i++] = ~lbint::limb(0);
  --t[i];
  lbint::limb rem = 0;
  for (size_t j = t.size(); j-- > 0;) t[j] = lbint::DivQ(rem, t[j], v, &rem);
  TOVEK_ASSERT(rem == 0);
  lbint::Norm(t);
  y = lbint::Sub(u, t);
  return true;
}

}  // namespace

void TLbBigInt::Divide(const TLbBigInt& I2) {
  DivideInPlace(*this, I2, true);
}

void TLbBigInt::Modulus(const TLbBigInt& I2) {
  DivideInPlace(*this, I2, false);
}

void TLbBigInt::DivideByte(uint8_t b) {
  A::Check(*this);
  Nat q;
  DivideMagnitudes(A::Value(*this), b ? Nat(1, b) : Nat(), &q, nullptr);
  A::Take(*this, q, q.empty() || Int().bSign);
}

void TLbBigInt::ModByte(uint8_t b) {
  A::Check(*this);
  Nat r;
  DivideMagnitudes(A::Value(*this), b ? Nat(1, b) : Nat(), nullptr, &r);
  A::Take(*this, r, true);
}

void TLbBigInt::PowerAndMod(const TLbBigInt& Exponent, const TLbBigInt& modulus) {
  A::Check(*this);
  size_t en, mn;
  const lbint::limb* e = A::OperandLimbs(Exponent, &en);
  const lbint::limb* m = A::OperandLimbs(modulus, &mn);
  Nat r;
  if (en == 0) {
    r.assign(1, 1);  // nothing is reduced: any modulus, even 0 or 1
  } else if (mn == 0) {
    throw Exception(TErrorKind::Argument, "Division by zero");
  } else if (!(mn == 1 && m[0] == 1)) {
    size_t xn;
    const lbint::limb* x = A::Limbs(*this, &xn);
    r = lbint::PowMod(x, xn, e, en, m, mn);
  }
  A::Take(*this, r, true);
}

bool TLbBigInt::ModInv(const TLbBigInt& Modulus) {
  A::Check(*this);
  Nat v = A::Operand(Modulus);
  Nat u = A::Value(*this);
  if (IsEvenNat(u) && IsEvenNat(v)) return false;  // no inverse; the value stays
  if (lbint::Cmp(u, v) < 0) std::swap(u, v);
  // The usual case of key generation, a small exponent against a large modulus,
  // directly: the same inverse (it is unique), without the long binary loop.
  if (v.size() == 1 && v[0] >= 2 && lbint::Cmp(u, v) > 0) {
    Nat y;
    if (!InverseOfLimb(u, v[0], y)) {
      Clear();
      return false;
    }
    A::Take(*this, y, true);
    return true;
  }
  // Binary extended Euclid on the triples (a1, a2, a3) and (b1, b2, b3), where
  // a1*u - a2*v stays congruent to a3 and everything stays non-negative.
  Nat a1(1, 1), a2, a3 = u;
  Nat b1 = v, b2 = lbint::Sub(u, Nat(1, 1)), b3 = v;
  for (Nat* t : {&a1, &a2, &a3, &b1, &b2, &b3}) t->reserve(u.size() + v.size() + 2);
  for (;;) {
    do {
      if (IsEvenNat(a3)) {
        if (!IsEvenNat(a1) || !IsEvenNat(a2)) {
          AddInPlace(a1, v);
          AddInPlace(a2, u);
        }
        HalveInPlace(a1);
        HalveInPlace(a2);
        HalveInPlace(a3);
      }
      if (IsEvenNat(b3) || lbint::Cmp(a3, b3) < 0) {
        a1.swap(b1);
        a2.swap(b2);
        a3.swap(b3);
      }
    } while (IsEvenNat(a3));
    while (lbint::Cmp(a1, b1) < 0 || lbint::Cmp(a2, b2) < 0) {
      AddInPlace(a1, v);
      AddInPlace(a2, u);
    }
    SubInPlace(a1, b1);
    SubInPlace(a2, b2);
    SubInPlace(a3, b3);
    if (b3.empty()) break;
  }
  while (lbint::Cmp(a1, v) >= 0 && lbint::Cmp(a2, u) >= 0) {
    SubInPlace(a1, v);
    SubInPlace(a2, u);
  }
  if (!IsOneNat(a3)) {
    Clear();
    return false;
  }
  A::Take(*this, lbint::Sub(u, a2), true);
  return true;
}
