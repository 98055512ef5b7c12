// Modular exponentiation of natural numbers.
#include "bigint/LbModExp.h"

#include <algorithm>

#include "bigint/LbMontgomery.h"

namespace bigint {

namespace {

// x^e mod m by square-and-multiply with long division, for an even m; x < m,
// e of ebits >= 1 bits.
TNat PowModPlain(const TNat& x, const limb* e, size_t ebits, const limb* m, size_t n) {
  TNat r = x;
  for (size_t i = ebits - 1; i-- > 0;) {
    TNat sq = Mul(r, r);
    DivMod(sq.data(), sq.size(), m, n, nullptr, &r);
    if (Bit(e, i)) {
      TNat p = Mul(r, x);
      DivMod(p.data(), p.size(), m, n, nullptr, &r);
    }
  }
  return r;
}

}  // namespace

TNat PowMod(const limb* x, size_t xn, const limb* e, size_t en, const limb* m, size_t mn) {
  mn = NormLen(m, mn);
  xn = NormLen(x, xn);
  const size_t ebits = BitLength(e, en);
  if (ebits == 0) return TNat(1, 1);
  if (!(m[0] & 1)) {
    TNat xr;
    DivMod(x, xn, m, mn, nullptr, &xr);
    if (xr.empty()) return TNat();
    return PowModPlain(xr, e, ebits, m, mn);
  }
  // Working limbs: x mod m, then x in Montgomery form, then the result.
  TScratchLimbs work(3 * mn + DivScratchSize(std::max(xn, mn), mn));
  limb* xr = work.data();
  limb* a = xr + mn;
  limb* y = a + mn;
  std::fill(xr, xr + mn, 0);
  if (Cmp(x, xn, m, mn) < 0) {
    std::copy(x, x + xn, xr);
  } else {
    DivModInto(x, xn, m, mn, nullptr, xr, y + mn);
  }
  if (NormLen(xr, mn) == 0) return TNat();
  TMontContext mont(m, mn);
  mont.ToMont(a, xr);
  mont.Pow(y, a, e, ebits);
  mont.FromMont(y, y);
  return TNat(y, y + NormLen(y, mn));
}

}  // namespace bigint
