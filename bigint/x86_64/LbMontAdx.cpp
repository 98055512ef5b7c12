// Montgomery kernels on the MULX, ADCX and ADOX instructions (BMI2 and ADX) for 1 to
// 16 limbs: every row of a product or of the reduction runs two carry chains at once
// (ADCX on the carry flag, ADOX on the overflow flag). Built only for x86-64; used
// only where platform::Cpu() reports both extensions.
//
// The preconditions are those of MontContext (LbMontgomery.h): m odd with a non-zero
// top limb, operands of K limbs below m; t is scratch that overlaps no operand.
#include "bigint/LbMontKernels.h"

namespace lbint {

namespace {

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

// FixedMont on MULX/ADCX/ADOX rows: products and reduction row by row.
template <size_t N>
class AdxMont : MontKernel {
 public:
  explicit AdxMont(const MontKernel& k) : MontKernel(k) {}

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
}  // namespace

const MontOps* AdxOps(size_t n) {
  return FixedOps<AdxMont>(n);
}

}  // namespace lbint
