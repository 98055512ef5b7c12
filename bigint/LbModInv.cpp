// TLbBigInt::ModInv: the modular inverse by the binary extended Euclid, with a
// short road for a one-limb number against a large modulus.
#include <utility>

#include "bigint/LbBigInt.h"
#include "bigint/LbBigIntAccess.h"
#include "platform/Assert.h"
#include "platform/Exception.h"

using bigint::TNat;
using A = TLbBigIntAccess;

namespace {

// In-place steps of the extended Euclid below; the vectors keep their capacity.
void HalveInPlace(TNat& v) {
  for (size_t i = 0; i < v.size(); ++i) {
    v[i] = (v[i] >> 1) | (i + 1 < v.size() ? v[i + 1] << 63 : 0);
  }
  bigint::Norm(v);
}

void AddInPlace(TNat& a, const TNat& b) {
  if (a.size() < b.size()) a.resize(b.size(), 0);
  bigint::limb c = 0;
  for (size_t i = 0; i < a.size(); ++i) {
    bigint::dlimb s = (bigint::dlimb)a[i] + (i < b.size() ? b[i] : 0) + c;
    a[i] = (bigint::limb)s;
    c = (bigint::limb)(s >> 64);
  }
  if (c) a.push_back(c);
}

// a -= b for a >= b ("Subtraction error" otherwise, leaving a unchanged).
void SubInPlace(TNat& a, const TNat& b) {
  if (bigint::Cmp(a, b) < 0) throw Exception(TErrorKind::Argument, "Subtraction error");
  bigint::limb borrow = 0;
  for (size_t i = 0; i < a.size(); ++i) {
    bigint::dlimb s = (bigint::dlimb)a[i] - (i < b.size() ? b[i] : 0) - borrow;
    a[i] = (bigint::limb)s;
    borrow = (bigint::limb)(s >> 64) & 1;
  }
  bigint::Norm(a);
}

// The inverse y of a one-limb v (2 <= v < u) modulo u, 1 <= y <= u - 1: false when
// gcd(u, v) is not 1. With k = u^-1 mod v (Euclid on u mod v and v, in limbs),
// u k = 1 + v t for t = (u k - 1) / v, so v (u - t) = 1 mod u; and 1 <= t <= u - 1
// as 1 <= k <= v - 1 and u > v.
bool InverseOfLimb(const TNat& u, bigint::limb v, TNat& y) {
  bigint::limb r = 0;
  for (size_t i = u.size(); i-- > 0;) bigint::DivQ(r, u[i], v, &r);
  // Extended Euclid on (v, r): keeps a = v s + r c for some s; c is all we need.
  __extension__ typedef __int128 sdlimb;
  bigint::limb a = v, b = r;
  sdlimb ca = 0, cb = 1;
  while (b != 0) {
    const bigint::limb q = a / b;
    const bigint::limb rest = a - q * b;
    const sdlimb c = ca - sdlimb(q) * cb;
    a = b;
    b = rest;
    ca = cb;
    cb = c;
  }
  if (a != 1) return false;  // gcd(u, v) = gcd(v, r) = a
  const bigint::limb k = bigint::limb(ca < 0 ? ca + sdlimb(v) : ca);
  // t = (u k - 1) / v, then y = u - t.
  TNat t(u.size() + 1);
  t[u.size()] = bigint::Mul1(t.data(), u.data(), u.size(), k);
  // minus 1: u k >= 1, so the borrow stops within t
  size_t i = 0;
  while (t[i] == 0) t[i++] = ~bigint::limb(0);
  --t[i];
  bigint::limb rem = 0;
  for (size_t j = t.size(); j-- > 0;) t[j] = bigint::DivQ(rem, t[j], v, &rem);
  TOVEK_ASSERT(rem == 0);
  bigint::Norm(t);
  y = bigint::Sub(u, t);
  return true;
}

}  // namespace

bool TLbBigInt::ModInv(const TLbBigInt& Modulus) {
  A::Check(*this);
  TNat v = A::Operand(Modulus);
  TNat u = A::Value(*this);
  if (bigint::IsEven(u) && bigint::IsEven(v)) return false;  // no inverse; the value stays
  if (bigint::Cmp(u, v) < 0) std::swap(u, v);
  // The usual case of key generation, a small exponent against a large modulus,
  // directly: the same inverse (it is unique), without the long binary loop.
  if (v.size() == 1 && v[0] >= 2 && bigint::Cmp(u, v) > 0) {
    TNat y;
    if (!InverseOfLimb(u, v[0], y)) {
      Clear();
      return false;
    }
    A::Take(*this, y, true);
    return true;
  }
  // Binary extended Euclid on the triples (a1, a2, a3) and (b1, b2, b3), where
  // a1*u - a2*v stays congruent to a3 and everything stays non-negative.
  TNat a1(1, 1), a2, a3 = u;
  TNat b1 = v, b2 = bigint::Sub(u, TNat(1, 1)), b3 = v;
  for (TNat* t : {&a1, &a2, &a3, &b1, &b2, &b3}) t->reserve(u.size() + v.size() + 2);
  for (;;) {
    do {
      if (bigint::IsEven(a3)) {
        if (!bigint::IsEven(a1) || !bigint::IsEven(a2)) {
          AddInPlace(a1, v);
          AddInPlace(a2, u);
        }
        HalveInPlace(a1);
        HalveInPlace(a2);
        HalveInPlace(a3);
      }
      if (bigint::IsEven(b3) || bigint::Cmp(a3, b3) < 0) {
        a1.swap(b1);
        a2.swap(b2);
        a3.swap(b3);
      }
    } while (bigint::IsEven(a3));
    while (bigint::Cmp(a1, b1) < 0 || bigint::Cmp(a2, b2) < 0) {
      AddInPlace(a1, v);
      AddInPlace(a2, u);
    }
    SubInPlace(a1, b1);
    SubInPlace(a2, b2);
    SubInPlace(a3, b3);
    if (b3.empty()) break;
  }
  while (bigint::Cmp(a1, v) >= 0 && bigint::Cmp(a2, u) >= 0) {
    SubInPlace(a1, v);
    SubInPlace(a2, u);
  }
  if (!bigint::IsOne(a3)) {
    Clear();
    return false;
  }
  A::Take(*this, bigint::Sub(u, a2), true);
  return true;
}
