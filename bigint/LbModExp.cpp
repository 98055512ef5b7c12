// Modular exponentiation of natural numbers.
#include "bigint/LbModExp.h"

#include <algorithm>

#include "bigint/LbMontgomery.h"

namespace lbint {

namespace {

// x^e mod m by square-and-multiply with long division, for an even m; x < m,
// e of ebits >= 1 bits.
Nat PowModPlain(const Nat& x, const limb* e, size_t ebits, const limb* m, size_t n) {
  Nat r = x;
  for (size_t i = ebits - 1; i-- > 0;) {
    Nat sq = Mul(r, r);
    DivMod(sq.data(), sq.size(), m, n, nullptr, &r);
    if (Bit(e, i)) {
      Nat p = Mul(r, x);
      DivMod(p.data(), p.size(), m, n, nullptr, &r);
    }
  }
  return r;
}

}  // namespace

Nat PowMod(const limb* x, size_t xn, const limb* e, size_t en, const limb* m, size_t mn) {
  mn = NormLen(m, mn);
  size_t ebits = BitLength(e, en);
  Nat xr;
  DivMod(x, xn, m, mn, nullptr, &xr);
  if (ebits == 0) {
    Nat one(1, 1);
    return one;
  }
  if (xr.empty()) return Nat();
  if (m[0] & 1) {
    MontContext mont(m, mn);
    Nat y(2 * mn);  // the result, then x in Montgomery form
    limb* a = y.data() + mn;
    std::copy(xr.begin(), xr.end(), y.begin());
    mont.ToMont(a, y.data());
    mont.Pow(y.data(), a, e, ebits);
    mont.FromMont(y.data(), y.data());
    y.resize(mn);
    Norm(y);
    return y;
  }
  return PowModPlain(xr, e, ebits, m, mn);
}

}  // namespace lbint
