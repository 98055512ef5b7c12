// Division, modular exponentiation and the modular inverse of TLbBigInt.
#include <utility>

#include "bigint/LbBigInt.h"
#include "bigint/LbLimbs.h"
#include "bigint/LbModExp.h"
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
  if (d.empty()) throw Exception("Division by zero");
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
  if (lbint::Cmp(a, b) < 0) throw Exception("Subtraction error");
  lbint::limb borrow = 0;
  for (size_t i = 0; i < a.size(); ++i) {
    lbint::dlimb s = (lbint::dlimb)a[i] - (i < b.size() ? b[i] : 0) - borrow;
    a[i] = (lbint::limb)s;
    borrow = (lbint::limb)(s >> 64) & 1;
  }
  lbint::Norm(a);
}

}  // namespace

void TLbBigInt::Divide(const TLbBigInt& I2) {
  A::Check(*this);
  Nat d = A::Operand(I2);
  Nat q;
  DivideMagnitudes(A::Value(*this), d, &q, nullptr);
  A::Take(*this, q, q.empty() || Int().bSign);
}

void TLbBigInt::Modulus(const TLbBigInt& I2) {
  A::Check(*this);
  Nat d = A::Operand(I2);
  Nat r;
  DivideMagnitudes(A::Value(*this), d, nullptr, &r);
  A::Take(*this, r, true);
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
  Nat e = A::Operand(Exponent);
  Nat m = A::Operand(modulus);
  Nat r;
  if (e.empty()) {
    r.assign(1, 1);  // nothing is reduced: any modulus, even 0 or 1
  } else if (m.empty()) {
    throw Exception("Division by zero");
  } else if (!IsOneNat(m)) {
    Nat x = A::Value(*this);
    r = lbint::PowMod(x.data(), x.size(), e.data(), e.size(), m.data(), m.size());
  }
  A::Take(*this, r, true);
}

bool TLbBigInt::ModInv(const TLbBigInt& Modulus) {
  A::Check(*this);
  Nat v = A::Operand(Modulus);
  Nat u = A::Value(*this);
  if (IsEvenNat(u) && IsEvenNat(v)) return false;  // no inverse; the value stays
  if (lbint::Cmp(u, v) < 0) std::swap(u, v);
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
