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

namespace lbint {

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

// y = x^e for a kernel k of n limbs (Mul, Sqr as in LbMontKernels.h), x and y in
// Montgomery form, e of ebits >= 1 bits (bit ebits - 1 set). y must not overlap x.
// The exponent is read from the top in windows of up to w bits that begin and end
// with a set bit; the odd powers x, x^3, ..., x^(2^w - 1) are made first.
template <class K>
void WindowPow(const K& k, size_t n, limb* y, const limb* x, const limb* e, size_t ebits) {
  TOVEK_ASSERT(ebits >= 1 && Bit(e, ebits - 1) == 1);
  TOVEK_ASSERT(y + n <= x || x + n <= y);
  const unsigned w = WindowBits(e, ebits);
  const size_t entries = size_t(1) << (w - 1);
  // x, x^3, x^5, ..., x^(2^w - 1), then x^2 (wiped when released); x alone for w 1.
  ScratchLimbs work(w > 1 ? (entries + 1) * n : 0);
  const limb* table = x;
  if (w > 1) {
    limb* t = work.data();
    std::copy(x, x + n, t);
    limb* x2 = t + entries * n;
    k.Sqr(x2, x);
    for (size_t i = 1; i < entries; ++i) k.Mul(t + i * n, t + (i - 1) * n, x2);
    table = t;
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

}  // namespace lbint
