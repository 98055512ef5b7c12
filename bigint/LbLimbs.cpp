#include "bigint/LbLimbs.h"

#if defined(__x86_64__)
#include <cpuid.h>
#endif

#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/Exception.h"

namespace lbint {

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

limb MontInverse(limb m0) {
  limb inv = m0;  // correct to 3 bits; each step doubles the precision
  for (int i = 0; i < 5; ++i) inv *= 2 - m0 * inv;
  return 0 - inv;
}

// r = t - m when t (n limbs plus the carry limb hi) is at least m, else t; the
// choice is made with a mask, not a branch.
__attribute__((always_inline)) inline void FinalSubtract(limb* r, const limb* t, limb hi,
                                                         const limb* m, size_t n, limb* d) {
  limb borrow = 0;
  for (size_t i = 0; i < n; ++i) {
    dlimb s = (dlimb)t[i] - m[i] - borrow;
    d[i] = (limb)s;
    borrow = (limb)(s >> 64) & 1;
  }
  limb keep = 0 - (limb)((borrow != 0) & (hi == 0));  // all ones: t < m
  for (size_t i = 0; i < n; ++i) r[i] = (t[i] & keep) | (d[i] & ~keep);
}

// The same for a size fixed at compile time, unrolled.
template <size_t N>
__attribute__((always_inline)) inline void FinalSubtract(limb* r, const limb* t, limb hi,
                                                         const limb* m, limb* d) {
  limb borrow = 0;
#pragma GCC unroll 16
  for (size_t i = 0; i < N; ++i) {
    dlimb s = (dlimb)t[i] - m[i] - borrow;
    d[i] = (limb)s;
    borrow = (limb)(s >> 64) & 1;
  }
  limb keep = 0 - (limb)((borrow != 0) & (hi == 0));
#pragma GCC unroll 16
  for (size_t i = 0; i < N; ++i) r[i] = (t[i] & keep) | (d[i] & ~keep);
}

// What the kernel classes below work with: the modulus m of n limbs, -m^-1 mod 2^64
// and the scratch space of the products. Each class has Mul, Sqr and Reduce (r = t / R
// mod m for t < m*R of 2n limbs, destroyed; t may be the scratch).
struct MontKernel {
  MontKernel(const limb* m, size_t n, limb minv, limb* scratch)
      : FM(m), FN(n), FMInv(minv), FS(scratch) {}
  const limb* FM;
  size_t FN;
  limb FMInv;
  limb* FS;  // scratch: 3n + 2 limbs
};

// Montgomery arithmetic modulo an odd m of N limbs, R = 2^(64N), with N fixed at
// compile time so that the loops unroll.
template <size_t N>
class FixedMont : MontKernel {
 public:
  using MontKernel::MontKernel;

  // r = a * b / R mod m; a, b < m; r may alias a or b (interleaved rows, CIOS).
  void Mul(limb* r, const limb* a, const limb* b) const {
    limb* t = FS;
    std::fill(t, t + N + 2, 0);
#pragma GCC unroll 16
    for (size_t i = 0; i < N; ++i) {
      limb bi = b[i], c = 0;
      dlimb s;
#pragma GCC unroll 16
      for (size_t j = 0; j < N; ++j) {
        s = (dlimb)a[j] * bi + t[j] + c;
        t[j] = (limb)s;
        c = (limb)(s >> 64);
      }
      s = (dlimb)t[N] + c;
      t[N] = (limb)s;
      t[N + 1] = (limb)(s >> 64);
      limb u = t[0] * FMInv;
      s = (dlimb)FM[0] * u + t[0];
      c = (limb)(s >> 64);
#pragma GCC unroll 16
      for (size_t j = 1; j < N; ++j) {
        s = (dlimb)FM[j] * u + t[j] + c;
        t[j - 1] = (limb)s;
        c = (limb)(s >> 64);
      }
      s = (dlimb)t[N] + c;
      t[N - 1] = (limb)s;
      t[N] = t[N + 1] + (limb)(s >> 64);
    }
    FinalSubtract<N>(r, t, t[N], FM, FS + 2 * N + 2);
  }

  // r = a * a / R mod m: the square (cross products once, doubled), then reduction.
  void Sqr(limb* r, const limb* a) const {
    if constexpr (N == 1) {
      Mul(r, a, a);
    } else {
      limb* t = FS;
      t[0] = 0;
      t[2 * N - 1] = 0;
      {
        limb c = 0;
#pragma GCC unroll 16
        for (size_t j = 1; j < N; ++j) {
          dlimb s = (dlimb)a[j] * a[0] + c;
          t[j] = (limb)s;
          c = (limb)(s >> 64);
        }
        t[N] = c;
      }
#pragma GCC unroll 16
      for (size_t i = 1; i + 1 < N; ++i) {
        limb c = 0, ai = a[i];
#pragma GCC unroll 16
        for (size_t j = i + 1; j < N; ++j) {
          dlimb s = (dlimb)a[j] * ai + t[i + j] + c;
          t[i + j] = (limb)s;
          c = (limb)(s >> 64);
        }
        t[i + N] = c;
      }
      limb c = 0;
#pragma GCC unroll 32
      for (size_t i = 0; i < 2 * N; ++i) {
        limb v = t[i];
        t[i] = (v << 1) | c;
        c = v >> 63;
      }
      c = 0;
#pragma GCC unroll 16
      for (size_t i = 0; i < N; ++i) {
        dlimb sq = (dlimb)a[i] * a[i];
        dlimb s = (dlimb)t[2 * i] + (limb)sq + c;
        t[2 * i] = (limb)s;
        s = (dlimb)t[2 * i + 1] + (limb)(sq >> 64) + (limb)(s >> 64);
        t[2 * i + 1] = (limb)s;
        c = (limb)(s >> 64);
      }
      Reduce(r, t);
    }
  }

  // r = t / R mod m for t < m*R (2N limbs, destroyed).
  void Reduce(limb* r, limb* t) const {
    limb top = 0;
#pragma GCC unroll 16
    for (size_t i = 0; i < N; ++i) {
      limb u = t[i] * FMInv, c = 0;
#pragma GCC unroll 16
      for (size_t j = 0; j < N; ++j) {
        dlimb s = (dlimb)FM[j] * u + t[i + j] + c;
        t[i + j] = (limb)s;
        c = (limb)(s >> 64);
      }
      dlimb s = (dlimb)t[i + N] + c + top;
      t[i + N] = (limb)s;
      top = (limb)(s >> 64);
    }
    FinalSubtract<N>(r, t + N, top, FM, FS + 2 * N + 2);
  }
};

#if defined(__x86_64__)
// Montgomery reduction of t[0..2K) by m (K limbs): after it, t[K..2K) plus the
// returned carry limb is t / 2^(64K) mod m, below 2m. Each row adds u*m at t+i with
// u = t[i] * minv; the next u is taken from the row's second limb in a register.
template <size_t K>
__attribute__((always_inline)) inline limb ReduceRowsAdx(limb* t, const limb* m, limb minv) {
  limb top = 0, next;
  limb u = t[0] * minv;
  __asm__(
      ".rept %c[k]\n\t"
      "xor %%r10d, %%r10d\n\t"
      "xor %%r11d, %%r11d\n\t"
      ".set lbj, 0\n\t"
      ".rept %c[k]\n\t"
      "mulx lbj*8(%[m]), %%r8, %%r9\n\t"
      "adcx %%r10, %%r8\n\t"
      "adox lbj*8(%[t]), %%r8\n\t"
      "mov %%r8, lbj*8(%[t])\n\t"
      ".if lbj == 1\n\t"
      "mov %%r8, %[next]\n\t"
      ".endif\n\t"
      "mov %%r9, %%r10\n\t"
      ".set lbj, lbj+1\n\t"
      ".endr\n\t"
      "adcx %%r11, %%r10\n\t"
      "adox %%r11, %%r10\n\t"
      "mov %[top], %%r9\n\t"
      "xor %k[top], %k[top]\n\t"
      "add %%r10, %c[k]*8(%[t])\n\t"
      "adc $0, %[top]\n\t"
      "add %%r9, %c[k]*8(%[t])\n\t"
      "adc $0, %[top]\n\t"
      "imul %[minv], %[next]\n\t"
      "mov %[next], %%rdx\n\t"
      "lea 8(%[t]), %[t]\n\t"
      ".endr\n\t"
      : [t] "+r"(t), [top] "+r"(top), [next] "=&r"(next), "+d"(u)
      : [m] "r"(m), [minv] "r"(minv), [k] "i"(K)
      : "r8", "r9", "r10", "r11", "cc", "memory");
  return top;
}

// t[0..2K) = a * b for K-limb a and b (t[0..K) zero on entry): row i adds
// a * b[i] at place i and leaves its carry at place i+K.
template <size_t K>
__attribute__((always_inline)) inline void ProductAdx(limb* t, const limb* a, const limb* b) {
  __asm__(
      ".set lbi, 0\n\t"
      ".rept %c[k]\n\t"
      "mov 8*lbi(%[b]), %%rdx\n\t"
      "xor %%r10d, %%r10d\n\t"
      "xor %%r11d, %%r11d\n\t"
      ".set lbj, 0\n\t"
      ".rept %c[k]\n\t"
      "mulx 8*lbj(%[a]), %%r8, %%r9\n\t"
      "adcx %%r10, %%r8\n\t"
      "adox 8*lbi+8*lbj(%[t]), %%r8\n\t"
      "mov %%r8, 8*lbi+8*lbj(%[t])\n\t"
      "mov %%r9, %%r10\n\t"
      ".set lbj, lbj+1\n\t"
      ".endr\n\t"
      "adcx %%r11, %%r10\n\t"
      "adox %%r11, %%r10\n\t"
      "mov %%r10, 8*lbi+8*%c[k](%[t])\n\t"
      ".set lbi, lbi+1\n\t"
      ".endr\n\t"
      :
      : [a] "r"(a), [b] "r"(b), [t] "r"(t), [k] "i"(K)
      : "rdx", "r8", "r9", "r10", "r11", "cc", "memory");
}

// t += the cross products a[i]*a[j], i < j, of a K-limb a (t zero on entry): row i
// adds a[i+1..K) * a[i] at place 2i+1 and leaves its carry at place i+K.
template <size_t K>
__attribute__((always_inline)) inline void CrossProductsAdx(limb* t, const limb* a) {
  __asm__(
      ".set lbi, 0\n\t"
      ".rept %c[k]-1\n\t"
      "mov 8*lbi(%[a]), %%rdx\n\t"
      "xor %%r10d, %%r10d\n\t"
      "xor %%r11d, %%r11d\n\t"
      ".set lbj, lbi+1\n\t"
      ".rept %c[k]-1-lbi\n\t"
      "mulx 8*lbj(%[a]), %%r8, %%r9\n\t"
      "adcx %%r10, %%r8\n\t"
      "adox 8*lbi+8*lbj(%[t]), %%r8\n\t"
      "mov %%r8, 8*lbi+8*lbj(%[t])\n\t"
      "mov %%r9, %%r10\n\t"
      ".set lbj, lbj+1\n\t"
      ".endr\n\t"
      "adcx %%r11, %%r10\n\t"
      "adox %%r11, %%r10\n\t"
      "mov %%r10, 8*lbi+8*%c[k](%[t])\n\t"
      ".set lbi, lbi+1\n\t"
      ".endr\n\t"
      :
      : [a] "r"(a), [t] "r"(t), [k] "i"(K)
      : "rdx", "r8", "r9", "r10", "r11", "cc", "memory");
}

// t[0..2K) = 2 * t + the squares a[i]^2 at places 2i (the cross products doubled,
// the diagonal added): the doubling runs on the ADCX chain, the squares on ADOX.
template <size_t K>
__attribute__((always_inline)) inline void DoubleAddSquaresAdx(limb* t, const limb* a) {
  __asm__(
      "xor %%r11d, %%r11d\n\t"
      ".set lbi, 0\n\t"
      ".rept %c[k]\n\t"
      "mov 8*lbi(%[a]), %%rdx\n\t"
      "mulx %%rdx, %%r8, %%r9\n\t"
      "mov 16*lbi(%[t]), %%r10\n\t"
      "adcx %%r10, %%r10\n\t"
      "adox %%r8, %%r10\n\t"
      "mov %%r10, 16*lbi(%[t])\n\t"
      "mov 16*lbi+8(%[t]), %%r10\n\t"
      "adcx %%r10, %%r10\n\t"
      "adox %%r9, %%r10\n\t"
      "mov %%r10, 16*lbi+8(%[t])\n\t"
      ".set lbi, lbi+1\n\t"
      ".endr\n\t"
      :
      : [a] "r"(a), [t] "r"(t), [k] "i"(K)
      : "rdx", "r8", "r9", "r10", "r11", "cc", "memory");
}

bool gAdxAllowed = true;

bool HasAdx() {
  static const bool has = [] {
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (!__get_cpuid_count(7, 0, &a, &b, &c, &d)) return false;
    return (b & (1u << 8)) != 0 && (b & (1u << 19)) != 0;  // BMI2 (MULX) and ADX
  }();
  return has && gAdxAllowed;
}

// FixedMont on MULX/ADCX/ADOX rows: products and reduction row by row.
template <size_t N>
class AdxMont : MontKernel {
 public:
  using MontKernel::MontKernel;

  void Mul(limb* r, const limb* a, const limb* b) const {
    limb* t = FS;
    std::fill(t, t + N, 0);
    ProductAdx<N>(t, a, b);
    Reduce(r, t);
  }

  void Sqr(limb* r, const limb* a) const {
    if constexpr (N == 1) {
      Mul(r, a, a);
    } else {
      limb* t = FS;
      std::fill(t, t + 2 * N, 0);
      CrossProductsAdx<N>(t, a);
      DoubleAddSquaresAdx<N>(t, a);
      Reduce(r, t);
    }
  }

  void Reduce(limb* r, limb* t) const {
    limb top = ReduceRowsAdx<N>(t, FM, FMInv);
    FinalSubtract<N>(r, t + N, top, FM, FS + 2 * N + 2);
  }
};
#else
template <size_t N>
using AdxMont = FixedMont<N>;
#endif

// The same for any size, on the kernels above.
class GenericMont : MontKernel {
 public:
  using MontKernel::MontKernel;

  void Mul(limb* r, const limb* a, const limb* b) const {
    MulBasecase(FS, a, FN, b, FN);
    Reduce(r, FS);
  }
  void Sqr(limb* r, const limb* a) const {
    SqrBasecase(FS, a, FN);
    Reduce(r, FS);
  }
  void Reduce(limb* r, limb* t) const {
    const size_t n = FN;
    limb top = 0;
    for (size_t i = 0; i < n; ++i) {
      limb c = AddMul1(t + i, FM, n, t[i] * FMInv);
      dlimb s = (dlimb)t[i + n] + c + top;
      t[i + n] = (limb)s;
      top = (limb)(s >> 64);
    }
    FinalSubtract(r, t + n, top, FM, n, FS + 2 * n);
  }
};

size_t BitLength(const limb* a, size_t n) {
  n = NormLen(a, n);
  if (n == 0) return 0;
  return 64 * (n - 1) + (64 - __builtin_clzll(a[n - 1]));
}

inline unsigned Bit(const limb* e, size_t i) {
  return (e[i / 64] >> (i % 64)) & 1;
}

}  // namespace

// The operations of a context on one kernel class K, reached through a table of
// function pointers chosen once per modulus.
struct MontContext::Kernels {
  void (*Mul)(const MontContext&, limb*, const limb*, const limb*);
  void (*Sqr)(const MontContext&, limb*, const limb*);
  void (*FromMont)(const MontContext&, limb*, const limb*);
  void (*Pow)(const MontContext&, limb*, const limb*, const limb*, size_t);

  template <class K>
  static K Kernel(const MontContext& c) {
    return K(c.Modulus(), c.FN, c.FMInv, c.Scratch());
  }
  template <class K>
  static void MulOf(const MontContext& c, limb* r, const limb* a, const limb* b) {
    Kernel<K>(c).Mul(r, a, b);
  }
  template <class K>
  static void SqrOf(const MontContext& c, limb* r, const limb* a) {
    Kernel<K>(c).Sqr(r, a);
  }
  template <class K>
  static void FromMontOf(const MontContext& c, limb* r, const limb* a) {
    limb* t = c.Scratch();
    std::fill(t, t + 2 * c.FN, 0);
    std::copy(a, a + c.FN, t);
    Kernel<K>(c).Reduce(r, t);
  }
  template <class K>
  static void PowOf(const MontContext& c, limb* y, const limb* x, const limb* e, size_t ebits) {
    const size_t n = c.FN;
    if (ebits == 0) {
      std::copy(c.One(), c.One() + n, y);
      return;
    }
    const K k = Kernel<K>(c);
    const unsigned w = ebits > 384 ? 6 : ebits > 128 ? 5 : ebits > 24 ? 4 : 1;
    const size_t entries = size_t(1) << (w - 1);
    // x, x^3, x^5, ..., x^(2^w - 1), then x^2 (wiped when released); x alone for w 1.
    Nat work;
    const limb* table = x;
    if (w > 1) {
      work.resize((entries + 1) * n);
      std::copy(x, x + n, work.data());
      limb* x2 = work.data() + entries * n;
      k.Sqr(x2, x);
      for (size_t i = 1; i < entries; ++i) {
        k.Mul(work.data() + i * n, work.data() + (i - 1) * n, x2);
      }
      table = work.data();
    }
    bool started = false;
    size_t i = ebits;
    while (i > 0) {
      if (!Bit(e, i - 1)) {
        if (started) k.Sqr(y, y);
        --i;
        continue;
      }
      // The window from bit i-1 down to the lowest set bit within w bits.
      size_t j = i >= w ? i - w : 0;
      while (!Bit(e, j)) ++j;
      size_t value = 0;
      for (size_t b = i; b > j; --b) value = value << 1 | Bit(e, b - 1);
      const limb* entry = table + (value >> 1) * n;
      if (!started) {
        std::copy(entry, entry + n, y);
        started = true;
      } else {
        for (size_t b = j; b < i; ++b) k.Sqr(y, y);
        k.Mul(y, y, entry);
      }
      i = j;
    }
  }

  template <class K>
  static constexpr Kernels Of() {
    return {&MulOf<K>, &SqrOf<K>, &FromMontOf<K>, &PowOf<K>};
  }
};

namespace {

template <class K>
constexpr MontContext::Kernels kKernels = MontContext::Kernels::Of<K>();

const MontContext::Kernels* KernelsFor(size_t n) {
#if defined(__x86_64__)
  const bool UseAdx = HasAdx();
#else
  const bool UseAdx = false;
#endif
  switch (n) {
#define LB_FIXED(k) \
  case k:           \
    return UseAdx ? &kKernels<AdxMont<k>> : &kKernels<FixedMont<k>>;
    LB_FIXED(1)
    LB_FIXED(2)
    LB_FIXED(3)
    LB_FIXED(4)
    LB_FIXED(5)
    LB_FIXED(6)
    LB_FIXED(7)
    LB_FIXED(8)
    LB_FIXED(9)
    LB_FIXED(10)
    LB_FIXED(11)
    LB_FIXED(12)
    LB_FIXED(13)
    LB_FIXED(14)
    LB_FIXED(15)
    LB_FIXED(16)
#undef LB_FIXED
    default:
      return &kKernels<GenericMont>;
  }
}

}  // namespace

MontContext::MontContext(const limb* m, size_t n)
    : FN(n), FMInv(MontInverse(m[0])), FData(6 * n + 2), FK(KernelsFor(n)) {
  std::copy(m, m + n, FData.begin());
  // R^2 mod m by division, then R mod m as its Montgomery reduction.
  Nat big(2 * n + 1), r2;
  big[2 * n] = 1;
  DivMod(big.data(), big.size(), m, n, nullptr, &r2);
  std::copy(r2.begin(), r2.end(), FData.data() + 2 * n);
}

const limb* MontContext::One() const {
  // R mod m as the Montgomery reduction of R^2 mod m, made when first asked for.
  if (!FHaveOne) {
    FromMont(FData.data() + FN, R2());
    FHaveOne = true;
  }
  return FData.data() + FN;
}

void MontContext::ToMont(limb* r, const limb* a) const {
  FK->Mul(*this, r, a, R2());
}
void MontContext::FromMont(limb* r, const limb* a) const {
  FK->FromMont(*this, r, a);
}
void MontContext::Mul(limb* r, const limb* a, const limb* b) const {
  FK->Mul(*this, r, a, b);
}
void MontContext::Sqr(limb* r, const limb* a) const {
  FK->Sqr(*this, r, a);
}
void MontContext::Pow(limb* r, const limb* a, const limb* e, size_t ebits) const {
  FK->Pow(*this, r, a, e, ebits);
}

namespace {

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

void AllowAdxKernels(bool allowed) {
#if defined(__x86_64__)
  gAdxAllowed = allowed;
#else
  (void)allowed;
#endif
}

TScopedAdxKernels::TScopedAdxKernels(bool allowed)
#if defined(__x86_64__)
    : FFormer(gAdxAllowed)
#else
    : FFormer(true)
#endif
{
  AllowAdxKernels(allowed);
}

TScopedAdxKernels::~TScopedAdxKernels() {
  AllowAdxKernels(FFormer);
}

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
