// TLbBigInt::PowerAndMod: the byte-class rules around the exponentiation of
// LbModExp.h (exponent 0, a zero modulus, modulus 1).
#include "bigint/LbBigInt.h"
#include "bigint/LbBigIntAccess.h"
#include "bigint/LbModExp.h"
#include "platform/Exception.h"

using A = TLbBigIntAccess;

void TLbBigInt::PowerAndMod(const TLbBigInt& Exponent, const TLbBigInt& modulus) {
  A::Check(*this);
  size_t en, mn;
  const bigint::limb* e = A::OperandLimbs(Exponent, &en);
  const bigint::limb* m = A::OperandLimbs(modulus, &mn);
  bigint::TNat r;
  if (en == 0) {
    r.assign(1, 1);  // nothing is reduced: any modulus, even 0 or 1
  } else if (mn == 0) {
    throw Exception(TErrorKind::Argument, "Division by zero");
  } else if (!(mn == 1 && m[0] == 1)) {
    size_t xn;
    const bigint::limb* x = A::Limbs(*this, &xn);
    r = bigint::PowMod(x, xn, e, en, m, mn);
  }
  A::Take(*this, r, true);
}
