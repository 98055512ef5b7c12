// Long division of natural numbers: by one limb, and the normalised schoolbook
// division (Knuth, The Art of Computer Programming vol. 2, algorithm 4.3.1 D).
#include <algorithm>
#include <utility>

#include "bigint/LbAdx.h"
#include "bigint/LbLimbs.h"
#include "platform/Exception.h"

namespace bigint {

void DivModInto(const limb* n, size_t nn, const limb* d, size_t dn, limb* q, limb* r,
                limb* scratch) {
  TOVEK_ASSERT(dn >= 1 && nn >= dn && d[dn - 1] != 0);
  if (dn == 1) {
    limb rem = 0;
    for (size_t i = nn; i-- > 0;) {
      limb qi = DivQ(rem, n[i], d[0], &rem);
      if (q) q[i] = qi;
    }
    if (r) r[0] = rem;
    return;
  }
  // Both shifted left by s bits so that the divisor's top bit is set: then the
  // estimate from the top two limbs of the remainder and the top limb of the divisor
  // is at most 2 too large, and the test against the divisor's second limb leaves at
  // most 1, which the add-back step corrects.
  const unsigned s = __builtin_clzll(d[dn - 1]);
  limb* vn = scratch;       // dn limbs
  limb* un = scratch + dn;  // nn + 1 limbs
  for (size_t i = dn - 1; i > 0; --i) vn[i] = (d[i] << s) | (s ? d[i - 1] >> (64 - s) : 0);
  vn[0] = d[0] << s;
  un[nn] = s ? n[nn - 1] >> (64 - s) : 0;
  for (size_t i = nn - 1; i > 0; --i) un[i] = (n[i] << s) | (s ? n[i - 1] >> (64 - s) : 0);
  un[0] = n[0] << s;
  const limb vtop = vn[dn - 1], vnext = vn[dn - 2];
#if defined(TOVEK_BIGINT_ADX)
  limb (*const subMul1)(limb*, const limb*, size_t, limb) = AdxUsable() ? &SubMul1Adx : &SubMul1;
#else
  limb (*const subMul1)(limb*, const limb*, size_t, limb) = &SubMul1;
#endif
  for (size_t j = nn - dn + 1; j-- > 0;) {
    limb u2 = un[j + dn], u1 = un[j + dn - 1], u0 = un[j + dn - 2];
    limb qhat, rhat;
    bool check = true;
    if (u2 >= vtop) {
      qhat = ~(limb)0;
      rhat = u1 + vtop;
      check = rhat >= vtop;  // no overflow
    } else {
      qhat = DivQ(u2, u1, vtop, &rhat);
    }
    if (check) {
      while ((dlimb)qhat * vnext > (((dlimb)rhat << 64) | u0)) {
        --qhat;
        rhat += vtop;
        if (rhat < vtop) break;
      }
    }
    limb borrow = subMul1(un + j, vn, dn, qhat);
    limb top = un[j + dn];
    un[j + dn] = top - borrow;
    if (top < borrow) {
      --qhat;
      limb c = AddN(un + j, un + j, vn, dn);
      un[j + dn] += c;
    }
    if (q) q[j] = qhat;
  }
  if (r) {
    for (size_t i = 0; i < dn; ++i) r[i] = (un[i] >> s) | (s ? un[i + 1] << (64 - s) : 0);
  }
}

void DivMod(const limb* n, size_t nn, const limb* d, size_t dn, TNat* q, TNat* r) {
  nn = NormLen(n, nn);
  dn = NormLen(d, dn);
  if (dn == 0) throw Exception(TErrorKind::Argument, "Division by zero");
  if (Cmp(n, nn, d, dn) < 0) {
    if (q) q->clear();
    if (r) r->assign(n, n + nn);
    return;
  }
  TNat qq(q ? nn - dn + 1 : 0), rr(r ? dn : 0);
  TScratchLimbs scratch(DivScratchSize(nn, dn));
  DivModInto(n, nn, d, dn, q ? qq.data() : nullptr, r ? rr.data() : nullptr, scratch.data());
  if (q) {
    Norm(qq);
    *q = std::move(qq);
  }
  if (r) {
    Norm(rr);
    *r = std::move(rr);
  }
}

}  // namespace bigint
