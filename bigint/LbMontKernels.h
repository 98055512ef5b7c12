// The Montgomery kernels: classes with Mul, Sqr and Reduce over a TMontKernel, one
// per limb count 1 to 16 (unrolled at compile time) and one for any size, and the
// table of their operations. The MULX/ADX kernels are in x86_64/LbMontAdx.cpp.
//
// Every kernel keeps the preconditions of TMontContext (LbMontgomery.h): m odd with a
// non-zero top limb, operands of n limbs below m, a result written over an operand
// only exactly. Products below m * R reduce to below 2m, and one conditional
// subtraction of m brings them below m.
#pragma once

#include <algorithm>
#include <cstddef>
#include <utility>

#include "bigint/LbAdx.h"
#include "bigint/LbMontgomery.h"
#include "bigint/LbWindowPow.h"
#include "bigint/LbWords.h"

namespace bigint {

// r = t - m when t (n limbs plus the carry limb hi) is at least m, else t; the choice
// is made with a mask, not a branch. t < 2m, so one subtraction is enough. d is n
// limbs of scratch; r may be t.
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

// Montgomery arithmetic modulo an odd m of N limbs, R = 2^(64N), with N fixed at
// compile time so that the loops unroll.
template <size_t N>
class TFixedMont : TMontKernel {
 public:
  explicit TFixedMont(const TMontKernel& k) : TMontKernel(k) {}

  // r = a * b / R mod m by interleaved rows (CIOS): row i adds a * b[i], then u * m
  // with u = t[0] * -m^-1, which clears t[0], and drops that limb. The running sum
  // stays below 2m < 2R, N + 1 limbs and one bit; t[N + 1] takes that bit.
  void Mul(limb* r, const limb* a, const limb* b) {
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

  // r = a * a / R mod m: the square (cross products once, doubled, squares added;
  // see SqrBasecase), then the reduction.
  void Sqr(limb* r, const limb* a) {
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
      DoubleAddSquares(t, a, N);
      Reduce(r, t);
    }
  }

  // r = t / R mod m for t < m * R (2N limbs, destroyed). Row i adds u * m at place i,
  // clearing t[i]; the sum stays below mR + mR = 2mR, so one carry limb (top, 0 or 1)
  // above place 2N is enough.
  void Reduce(limb* r, limb* t) {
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

// The same for any size, on the word loops.
class TGenericMont : TMontKernel {
 public:
  explicit TGenericMont(const TMontKernel& k) : TMontKernel(k) {}

  void Mul(limb* r, const limb* a, const limb* b) {
    MulBasecase(FS, a, FN, b, FN);
    Reduce(r, FS);
  }
  void Sqr(limb* r, const limb* a) {
    SqrBasecase(FS, a, FN);
    Reduce(r, FS);
  }
  // As TFixedMont::Reduce.
  void Reduce(limb* r, limb* t) {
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

// The operation table of the kernel class K.
template <class K>
struct TOpsOf {
  static void Mul(TMontKernel& k, limb* r, const limb* a, const limb* b) { K(k).Mul(r, a, b); }
  static void Sqr(TMontKernel& k, limb* r, const limb* a) { K(k).Sqr(r, a); }
  static void Reduce(TMontKernel& k, limb* r, limb* t) { K(k).Reduce(r, t); }
  static void Pow(TMontKernel& k, limb* r, const limb* a, const limb* e, size_t ebits) {
    K ks[1] = {K(k)};
    limb* const rs[1] = {r};
    const limb* const as[1] = {a};
    WindowPowLanes(ks, k.FN, rs, as, e, ebits);
  }
  static void Pow2(TMontKernel (&k)[2], limb* r1, const limb* a1, limb* r2, const limb* a2,
                   const limb* e, size_t ebits) {
    K ks[2] = {K(k[0]), K(k[1])};
    limb* const rs[2] = {r1, r2};
    const limb* const as[2] = {a1, a2};
    WindowPowLanes(ks, k[0].FN, rs, as, e, ebits);
  }
  static constexpr TMontOps kOps = {&Mul, &Sqr, &Reduce, &Pow, &Pow2};
};

// The operations of Kernel<n> for n = 1 .. 16, null for other n.
template <template <size_t> class Kernel, size_t... I>
const TMontOps* FixedOpsOf(size_t n, std::index_sequence<I...>) {
  static constexpr const TMontOps* kTable[] = {&TOpsOf<Kernel<I + 1>>::kOps...};
  return n >= 1 && n <= sizeof...(I) ? kTable[n - 1] : nullptr;
}
template <template <size_t> class Kernel>
const TMontOps* FixedOps(size_t n) {
  return FixedOpsOf<Kernel>(n, std::make_index_sequence<16>());
}

// The portable kernels for n limbs.
const TMontOps* PortableOps(size_t n);

}  // namespace bigint
