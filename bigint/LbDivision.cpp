// Division of TLbBigInt: Divide, Modulus, DivideByte and ModByte.
#include "bigint/LbBigInt.h"
#include "bigint/LbBigIntAccess.h"
#include "platform/Exception.h"

using lbint::Nat;
using A = LbBigIntAccess;

namespace {

// Quotient and remainder of magnitudes: 0 / anything is 0 rem 0, n / 1 is n rem 0,
// n / 0 fails with "Division by zero".
void DivideMagnitudes(const Nat& n, const Nat& d, Nat* q, Nat* r) {
  if (n.empty()) {
    if (q) q->clear();
    if (r) r->clear();
    return;
  }
  if (lbint::IsOne(d)) {
    if (q) *q = n;
    if (r) r->clear();
    return;
  }
  if (d.empty()) throw Exception(TErrorKind::Argument, "Division by zero");
  lbint::DivMod(n.data(), n.size(), d.data(), d.size(), q, r);
}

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
