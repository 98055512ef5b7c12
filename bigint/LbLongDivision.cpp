// Long division of natural numbers: by one limb, and the normalised schoolbook
// division (Knuth, The Art of Computer Programming vol. 2, algorithm 4.3.1 D).
#include <utility>

#include "bigint/LbLimbs.h"
#include "platform/Exception.h"

namespace lbint {

void DivMod(const limb* n, size_t nn, const limb* d, size_t dn, Nat* q, Nat* r) {
  nn = NormLen(n, nn);
  dn = NormLen(d, dn);
  if (dn == 0) throw Exception("Division by zero");
  if (Cmp(n, nn, d, dn) < 0) {
    if (q) q->clear();
    if (r) r->assign(n, n + nn);
    return;
  }
  if (dn == 1) {
    Nat qq(nn);
    limb rem = 0;
    for (size_t i = nn; i-- > 0;) qq[i] = DivQ(rem, n[i], d[0], &rem);
    Norm(qq);
    if (q) *q = std::move(qq);
    if (r) {
      r->assign(1, rem);
      Norm(*r);
    }
    return;
  }
  // Normalised schoolbook division (Knuth, algorithm D).
  if (d[dn - 1] == 0) throw Exception("Factor is zero");
  unsigned s = __builtin_clzll(d[dn - 1]);
  Nat vn(dn), un(nn + 1);
  for (size_t i = dn - 1; i > 0; --i) vn[i] = (d[i] << s) | (s ? d[i - 1] >> (64 - s) : 0);
  vn[0] = d[0] << s;
  un[nn] = s ? n[nn - 1] >> (64 - s) : 0;
  for (size_t i = nn - 1; i > 0; --i) un[i] = (n[i] << s) | (s ? n[i - 1] >> (64 - s) : 0);
  un[0] = n[0] << s;
  const limb vtop = vn[dn - 1], vnext = vn[dn - 2];
  Nat qq(nn - dn + 1);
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
    limb borrow = SubMul1(un.data() + j, vn.data(), dn, qhat);
    limb top = un[j + dn];
    un[j + dn] = top - borrow;
    if (top < borrow) {
      --qhat;
      limb c = AddN(un.data() + j, un.data() + j, vn.data(), dn);
      un[j + dn] += c;
    }
    qq[j] = qhat;
  }
  if (r) {
    Nat rr(dn);
    for (size_t i = 0; i < dn; ++i) rr[i] = (un[i] >> s) | (s ? un[i + 1] << (64 - s) : 0);
    Norm(rr);
    *r = std::move(rr);
  }
  if (q) {
    Norm(qq);
    *q = std::move(qq);
  }
}

}  // namespace lbint
