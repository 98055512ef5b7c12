// Exponentiation in Montgomery form by sliding windows, on any kernel class.
//
// NOT CONSTANT-TIME: which products are taken, and in which order, follows the bits
// of the exponent.
#pragma once

#include <algorithm>
#include <cstddef>

#include "bigint/LbLimbs.h"
#include "platform/Assert.h"

namespace lbint {

// y = x^e for a kernel k of n limbs (Mul, Sqr as in LbMontKernels.h), x and y in
// Montgomery form, e of ebits >= 1 bits (bit ebits - 1 set). y must not overlap x.
// The exponent is read from the top in windows of up to w bits that begin and end
// with a set bit; the odd powers x, x^3, ..., x^(2^w - 1) are made first.
template <class K>
void WindowPow(const K& k, size_t n, limb* y, const limb* x, const limb* e, size_t ebits) {
  TOVEK_ASSERT(ebits >= 1 && Bit(e, ebits - 1) == 1);
  TOVEK_ASSERT(y + n <= x || x + n <= y);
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

}  // namespace lbint
