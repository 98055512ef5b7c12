// Division of TLbBigInt: Divide, Modulus, DivideByte and ModByte.
#include "bigint/LbBigInt.h"
#include "bigint/LbBigIntAccess.h"
#include "platform/Exception.h"

using bigint::TNat;
using A = TLbBigIntAccess;

namespace {

// Quotient and remainder of magnitudes: 0 / anything is 0 rem 0, n / 1 is n rem 0,
// n / 0 fails with "Division by zero".
void DivideMagnitudes(const TNat& n, const TNat& d, TNat* q, TNat* r) {
  if (n.empty()) {
    if (q) q->clear();
    if (r) r->clear();
    return;
  }
  if (bigint::IsOne(d)) {
    if (q) *q = n;
    if (r) r->clear();
    return;
  }
  if (d.empty()) throw Exception(TErrorKind::Argument, "Division by zero");
  bigint::DivMod(n.data(), n.size(), d.data(), d.size(), q, r);
}

// The quotient (wantQuotient) or the remainder of the magnitudes of x and I2, both
// read in place, becomes x: 0 / anything is 0 rem 0, n / 1 is n rem 0, n / 0 fails
// with "Division by zero". A non-zero quotient keeps x's sign; zero and remainders
// are non-negative.
void DivideInPlace(TLbBigInt& x, const TLbBigInt& I2, bool wantQuotient) {
  A::Check(x);
  size_t nn, dn;
  const bigint::limb* d = A::OperandLimbs(I2, &dn);
  const bigint::limb* n = A::Limbs(x, &nn);
  const bool one = dn == 1 && d[0] == 1;
  if (nn == 0 || (one && !wantQuotient)) {
    A::TakeLimbs(x, nullptr, 0, true);
    return;
  }
  if (one) return;  // n / 1 is n: the checked value stays as it is
  if (dn == 0) throw Exception(TErrorKind::Argument, "Division by zero");
  if (bigint::Cmp(n, nn, d, dn) < 0) {
    if (wantQuotient) {
      A::TakeLimbs(x, nullptr, 0, true);
    } else {
      A::Rec(x).bSign = true;  // the remainder is the checked value itself
    }
    return;
  }
  // The results go to working limbs first, as the operand may be the number itself.
  const size_t qn = nn - dn + 1;
  bigint::TScratchLimbs work(qn + dn + bigint::DivScratchSize(nn, dn));
  bigint::limb* q = work.data();
  bigint::limb* r = q + qn;
  bigint::DivModInto(n, nn, d, dn, wantQuotient ? q : nullptr, wantQuotient ? nullptr : r, r + dn);
  if (wantQuotient) {
    A::TakeLimbs(x, q, qn, bigint::NormLen(q, qn) == 0 || x.Int().bSign);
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
  TNat q;
  DivideMagnitudes(A::Value(*this), b ? TNat(1, b) : TNat(), &q, nullptr);
  A::Take(*this, q, q.empty() || Int().bSign);
}

void TLbBigInt::ModByte(uint8_t b) {
  A::Check(*this);
  TNat r;
  DivideMagnitudes(A::Value(*this), b ? TNat(1, b) : TNat(), nullptr, &r);
  A::Take(*this, r, true);
}
