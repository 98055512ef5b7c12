#include "bigint/LbLimbs.h"

#include <string.h>

#include <algorithm>
#include <cstring>

#include "platform/Exception.h"

namespace lbint {

void Wipe(void* p, size_t n) {
  if (p != nullptr && n != 0) explicit_bzero(p, n);
}

size_t NormLen(const limb* a, size_t n) {
  while (n != 0 && a[n - 1] == 0) --n;
  return n;
}

void Norm(Nat& a) {
  a.resize(NormLen(a.data(), a.size()));
}

int Cmp(const limb* a, size_t an, const limb* b, size_t bn) {
  an = NormLen(a, an);
  bn = NormLen(b, bn);
  if (an != bn) return an < bn ? -1 : 1;
  for (size_t i = an; i-- > 0;) {
    if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
  }
  return 0;
}

namespace {

// r = a + b over n limbs; returns the carry. r may alias a or b.
inline limb AddN(limb* r, const limb* a, const limb* b, size_t n) {
  limb c = 0;
  for (size_t i = 0; i < n; ++i) {
    dlimb s = (dlimb)a[i] + b[i] + c;
    r[i] = (limb)s;
    c = (limb)(s >> 64);
  }
  return c;
}

// r = a - b over n limbs; returns the borrow. r may alias a or b.
inline limb SubN(limb* r, const limb* a, const limb* b, size_t n) {
  limb borrow = 0;
  for (size_t i = 0; i < n; ++i) {
    limb ai = a[i], bi = b[i];
    limb d = ai - bi - borrow;
    borrow = (ai < bi) || (ai == bi && borrow) ? 1 : 0;
    r[i] = d;
  }
  return borrow;
}

// r[0..n) = a[0..n) * b; returns the carry limb.
inline limb Mul1(limb* r, const limb* a, size_t n, limb b) {
  limb c = 0;
  for (size_t i = 0; i < n; ++i) {
    dlimb t = (dlimb)a[i] * b + c;
    r[i] = (limb)t;
    c = (limb)(t >> 64);
  }
  return c;
}

// r[0..n) += a[0..n) * b; returns the carry limb.
inline limb AddMul1(limb* r, const limb* a, size_t n, limb b) {
  limb c = 0;
  for (size_t i = 0; i < n; ++i) {
    dlimb t = (dlimb)a[i] * b + r[i] + c;
    r[i] = (limb)t;
    c = (limb)(t >> 64);
  }
  return c;
}

// r[0..n) -= a[0..n) * b; returns the borrow limb.
inline limb SubMul1(limb* r, const limb* a, size_t n, limb b) {
  limb c = 0;
  for (size_t i = 0; i < n; ++i) {
    dlimb t = (dlimb)a[i] * b + c;
    limb lo = (limb)t;
    c = (limb)(t >> 64);
    limb ri = r[i];
    r[i] = ri - lo;
    c += ri < lo ? 1 : 0;
  }
  return c;
}

// r[0..an+bn) = a * b; an, bn >= 1; r must not alias a or b.
void MulBasecase(limb* r, const limb* a, size_t an, const limb* b, size_t bn) {
  r[an] = Mul1(r, a, an, b[0]);
  for (size_t j = 1; j < bn; ++j) r[an + j] = AddMul1(r + j, a, an, b[j]);
}

// r[0..2n) = a * a; n >= 1; r must not alias a.
void SqrBasecase(limb* r, const limb* a, size_t n) {
  if (n == 1) {
    dlimb t = (dlimb)a[0] * a[0];
    r[0] = (limb)t;
    r[1] = (limb)(t >> 64);
    return;
  }
  // The products a[i]*a[j] for i < j, then doubled, then the squares added.
  r[0] = 0;
  r[n] = Mul1(r + 1, a + 1, n - 1, a[0]);
  for (size_t i = 1; i + 1 < n; ++i) r[n + i] = AddMul1(r + 2 * i + 1, a + i + 1, n - i - 1, a[i]);
  r[2 * n - 1] = 0;
  limb c = 0;
  for (size_t i = 0; i < 2 * n; ++i) {
    limb v = r[i];
    r[i] = (v << 1) | c;
    c = v >> 63;
  }
  c = 0;
  for (size_t i = 0; i < n; ++i) {
    dlimb sq = (dlimb)a[i] * a[i];
    dlimb s = (dlimb)r[2 * i] + (limb)sq + c;
    r[2 * i] = (limb)s;
    s = (dlimb)r[2 * i + 1] + (limb)(sq >> 64) + (limb)(s >> 64);
    r[2 * i + 1] = (limb)s;
    c = (limb)(s >> 64);
  }
}

// (hi:lo) / d for hi < d.
inline limb DivQ(limb hi, limb lo, limb d, limb* rem) {
#if defined(__x86_64__)
  limb q, r;
  __asm__("divq %4" : "=a"(q), "=d"(r) : "a"(lo), "d"(hi), "rm"(d) : "cc");
  *rem = r;
  return q;
#else
  dlimb n = ((dlimb)hi << 64) | lo;
  *rem = (limb)(n % d);
  return (limb)(n / d);
#endif
}

}  // namespace

Nat Add(const limb* a, size_t an, const limb* b, size_t bn) {
  if (an < bn) {
    std::swap(a, b);
    std::swap(an, bn);
  }
  Nat r(an + 1);
  limb c = bn ? AddN(r.data(), a, b, bn) : 0;
  for (size_t i = bn; i < an; ++i) {
    limb s = a[i] + c;
    c = s < c ? 1 : 0;
    r[i] = s;
  }
  r[an] = c;
  Norm(r);
  return r;
}

Nat Sub(const limb* a, size_t an, const limb* b, size_t bn) {
  bn = NormLen(b, bn);
  if (bn > an) throw Exception("Subtraction error");
  Nat r(an);
  limb borrow = bn ? SubN(r.data(), a, b, bn) : 0;
  for (size_t i = bn; i < an; ++i) {
    limb ai = a[i];
    r[i] = ai - borrow;
    borrow = ai < borrow ? 1 : 0;
  }
  if (borrow) throw Exception("Subtraction error");
  Norm(r);
  return r;
}

Nat Mul(const limb* a, size_t an, const limb* b, size_t bn) {
  an = NormLen(a, an);
  bn = NormLen(b, bn);
  if (an == 0 || bn == 0) return Nat();
  Nat r(an + bn);
  if (a == b && an == bn) {
    SqrBasecase(r.data(), a, an);
  } else if (an >= bn) {
    MulBasecase(r.data(), a, an, b, bn);
  } else {
    MulBasecase(r.data(), b, bn, a, an);
  }
  Norm(r);
  return r;
}

Nat Shl(const limb* a, size_t an, uint64_t bits) {
  an = NormLen(a, an);
  if (an == 0) return Nat();
  size_t s = bits / 64;
  unsigned rb = bits % 64;
  Nat r(an + s + 1);
  if (rb == 0) {
    std::copy(a, a + an, r.begin() + s);
  } else {
    limb c = 0;
    for (size_t i = 0; i < an; ++i) {
      r[i + s] = (a[i] << rb) | c;
      c = a[i] >> (64 - rb);
    }
    r[an + s] = c;
  }
  Norm(r);
  return r;
}

Nat Shr(const limb* a, size_t an, uint64_t bits) {
  an = NormLen(a, an);
  size_t s = bits / 64;
  unsigned rb = bits % 64;
  if (s >= an) return Nat();
  Nat r(an - s);
  for (size_t i = 0; i < an - s; ++i) {
    limb lo = a[i + s] >> rb;
    limb hi = (rb != 0 && i + s + 1 < an) ? a[i + s + 1] << (64 - rb) : 0;
    r[i] = lo | hi;
  }
  Norm(r);
  return r;
}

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

namespace {

// Montgomery arithmetic modulo an odd m of n limbs, R = 2^(64n).
class Montgomery {
 public:
  Montgomery(const limb* m, size_t n) : FM(m), FN(n), FT(2 * n + 1) {
    limb inv = m[0];  // correct to 3 bits; each step doubles the precision
    for (int i = 0; i < 5; ++i) inv *= 2 - m[0] * inv;
    FMInv = 0 - inv;
  }

  // r = a * b / R mod m; a, b < m; r may alias a or b.
  void Mul(limb* r, const limb* a, const limb* b) {
    if (a == b) {
      SqrBasecase(FT.data(), a, FN);
    } else {
      MulBasecase(FT.data(), a, FN, b, FN);
    }
    Reduce(r);
  }

  // r = (FT[0..2n)) / R mod m.
  void Reduce(limb* r) {
    limb* t = FT.data();
    const size_t n = FN;
    limb top = 0;
    for (size_t i = 0; i < n; ++i) {
      limb u = t[i] * FMInv;
      limb c = AddMul1(t + i, FM, n, u);
      dlimb s = (dlimb)t[i + n] + c + top;
      t[i + n] = (limb)s;
      top = (limb)(s >> 64);
    }
    if (top != 0 || Cmp(t + n, n, FM, n) >= 0) {
      SubN(r, t + n, FM, n);
    } else {
      std::copy(t + n, t + 2 * n, r);
    }
  }

  // r = a / R mod m (out of Montgomery form).
  void FromMont(limb* r, const limb* a) {
    std::fill(FT.begin(), FT.end(), 0);
    std::copy(a, a + FN, FT.begin());
    Reduce(r);
  }

 private:
  const limb* FM;
  size_t FN;
  limb FMInv;
  Nat FT;
};

size_t BitLength(const limb* a, size_t n) {
  n = NormLen(a, n);
  if (n == 0) return 0;
  return 64 * (n - 1) + (64 - __builtin_clzll(a[n - 1]));
}

inline unsigned Bit(const limb* e, size_t i) {
  return (e[i / 64] >> (i % 64)) & 1;
}

// Bits [lo, lo+w) of e as a number (bits beyond the length of e read 0).
inline unsigned Bits(const limb* e, size_t ebits, size_t lo, unsigned w) {
  unsigned v = 0;
  for (unsigned k = w; k-- > 0;) {
    size_t i = lo + k;
    v = (v << 1) | (i < ebits ? Bit(e, i) : 0);
  }
  return v;
}

Nat PowModOdd(const Nat& x, const limb* e, size_t ebits, const limb* m, size_t n) {
  Montgomery mont(m, n);
  // R^2 mod m, then x in Montgomery form.
  Nat r2;
  {
    Nat big(2 * n + 1);
    big[2 * n] = 1;
    DivMod(big.data(), big.size(), m, n, nullptr, &r2);
    r2.resize(n);
  }
  Nat xx(x);
  xx.resize(n);
  unsigned w = ebits <= 24 ? 1 : ebits <= 80 ? 3 : ebits <= 240 ? 4 : 5;
  size_t tsize = size_t(1) << w;
  Nat table(tsize * n);
  mont.Mul(&table[n], xx.data(), r2.data());  // x*R
  for (size_t i = 2; i < tsize; ++i) mont.Mul(&table[i * n], &table[(i - 1) * n], &table[n]);
  Nat acc(n);
  size_t windows = (ebits + w - 1) / w;
  size_t pos = (windows - 1) * w;
  unsigned top = Bits(e, ebits, pos, w);  // non-zero: it holds the top bit
  std::copy(&table[top * n], &table[top * n] + n, acc.begin());
  while (pos != 0) {
    pos -= w;
    for (unsigned k = 0; k < w; ++k) mont.Mul(acc.data(), acc.data(), acc.data());
    unsigned v = Bits(e, ebits, pos, w);
    if (v != 0) mont.Mul(acc.data(), acc.data(), &table[v * n]);
  }
  Nat r(n);
  mont.FromMont(r.data(), acc.data());
  Norm(r);
  return r;
}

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
  if (m[0] & 1) return PowModOdd(xr, e, ebits, m, mn);
  return PowModPlain(xr, e, ebits, m, mn);
}

}  // namespace lbint
