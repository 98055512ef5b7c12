// Exponentiation in Montgomery form by sliding windows, on any kernel class.
//
// NOT CONSTANT-TIME: which products are taken, and in which order, follows the bits
// of the exponent.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "bigint/LbLimbs.h"
#include "platform/Assert.h"

namespace bigint {

// The multiplications a window of w bits takes for e: the table (x^2 and 2^(w-1) - 1
// products) and one product per window after the first.
inline size_t WindowProducts(const limb* e, size_t ebits, unsigned w) {
  size_t windows = 0;
  for (size_t i = ebits; i > 0;) {
    if (!Bit(e, i - 1)) {
      --i;
      continue;
    }
    size_t j = i >= w ? i - w : 0;
    while (!Bit(e, j)) ++j;
    ++windows;
    i = j;
  }
  return (w > 1 ? size_t(1) << (w - 1) : 0) + windows - 1;
}

// The window width with the fewest multiplications (the squarings are the same for
// every width): counted exactly for short exponents, else estimated as table plus
// one product per w + 1 bits, the average distance between windows.
inline unsigned WindowBits(const limb* e, size_t ebits) {
  unsigned best = 1;
  size_t bestCost = SIZE_MAX;
  for (unsigned w = 1; w <= 7; ++w) {
    size_t cost = ebits <= 64 ? WindowProducts(e, ebits, w)
                              : (w > 1 ? size_t(1) << (w - 1) : 0) + ebits / (w + 1);
    if (cost < bestCost) {
      best = w;
      bestCost = cost;
    }
  }
  return best;
}

// y[l] = x[l]^e for L lanes l (kernel k[l] of n limbs each, with its own scratch,
// which its Mul and Sqr write; LbMontKernels.h), x and y in Montgomery form, e of ebits >= 1 bits
// (bit ebits - 1 set). No y[l] may overlap an x. The exponent is read from the top
// in windows of up to w bits that begin and end with a set bit; the odd powers x,
// x^3, ..., x^(2^w - 1) are made first. The lanes take the same steps, one after the
// other, so that the processor can overlap one lane's long carry chains with the
// other's work.
template <class K, size_t L>
void WindowPowLanes(K (&k)[L], size_t n, limb* const (&y)[L], const limb* const (&x)[L],
                    const limb* e, size_t ebits) {
  TOVEK_ASSERT(ebits >= 1 && Bit(e, ebits - 1) == 1);
  const unsigned w = WindowBits(e, ebits);
  const size_t entries = size_t(1) << (w - 1);
  // Per lane x, x^3, x^5, ..., x^(2^w - 1), then x^2 (wiped when released); x alone
  // for w 1.
  const size_t stride = w > 1 ? (entries + 1) * n : 0;
  TScratchLimbs work(L * stride);
  const limb* table[L];
  for (size_t l = 0; l < L; ++l) {
    TOVEK_ASSERT(y[l] + n <= x[l] || x[l] + n <= y[l]);
    table[l] = x[l];
    if (w > 1) {
      limb* t = work.data() + l * stride;
      std::copy(x[l], x[l] + n, t);
      limb* x2 = t + entries * n;
      k[l].Sqr(x2, x[l]);
      for (size_t i = 1; i < entries; ++i) k[l].Mul(t + i * n, t + (i - 1) * n, x2);
      table[l] = t;
    }
  }
  bool started = false;
  size_t i = ebits;
  while (i > 0) {
    if (!Bit(e, i - 1)) {
      if (started) {
        for (size_t l = 0; l < L; ++l) k[l].Sqr(y[l], y[l]);
      }
      --i;
      continue;
    }
    // The window from bit i-1 down to the lowest set bit within w bits.
    size_t j = i >= w ? i - w : 0;
    while (!Bit(e, j)) ++j;
    size_t value = 0;
    for (size_t b = i; b > j; --b) value = value << 1 | Bit(e, b - 1);
    if (!started) {
      for (size_t l = 0; l < L; ++l) {
        const limb* entry = table[l] + (value >> 1) * n;
        std::copy(entry, entry + n, y[l]);
      }
      started = true;
    } else {
      for (size_t b = j; b < i; ++b) {
        for (size_t l = 0; l < L; ++l) k[l].Sqr(y[l], y[l]);
      }
      for (size_t l = 0; l < L; ++l) k[l].Mul(y[l], y[l], table[l] + (value >> 1) * n);
    }
    i = j;
  }
}

}  // namespace bigint
