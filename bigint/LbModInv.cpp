// TLbBigInt::ModInv: the modular inverse by the binary extended Euclid, with a
// short road for a one-limb number against a large modulus.
#include <utility>

#include "bigint/LbBigInt.h"
#include "bigint/LbBigIntAccess.h"
#include "platform/Assert.h"
#include "platform/Exception.h"

using lbint::Nat;
using A = LbBigIntAccess;

namespace {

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

bool TLbBigInt::ModInv(const TLbBigInt& Modulus) {
  A::Check(*this);
  Nat v = A::Operand(Modulus);
  Nat u = A::Value(*this);
  if (lbint::IsEven(u) && lbint::IsEven(v)) return false;  // no inverse; the value stays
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
      if (lbint::IsEven(a3)) {
        if (!lbint::IsEven(a1) || !lbint::IsEven(a2)) {
          AddInPlace(a1, v);
          AddInPlace(a2, u);
        }
        HalveInPlace(a1);
        HalveInPlace(a2);
        HalveInPlace(a3);
      }
      if (lbint::IsEven(b3) || lbint::Cmp(a3, b3) < 0) {
        a1.swap(b1);
        a2.swap(b2);
        a3.swap(b3);
      }
    } while (lbint::IsEven(a3));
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
  if (!lbint::IsOne(a3)) {
    Clear();
    return false;
  }
  A::Take(*this, lbint::Sub(u, a2), true);
  return true;
}
