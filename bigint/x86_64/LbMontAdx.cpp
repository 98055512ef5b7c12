// Montgomery kernels on the MULX, ADCX and ADOX instructions (BMI2 and ADX) for 1 to
// 16 limbs: every row of a product or of the reduction runs two carry chains at once
// (ADCX on the carry flag, ADOX on the overflow flag). Built only for x86-64; used
// only where platform::Cpu() reports both extensions.
//
// The preconditions are those of TMontContext (LbMontgomery.h): m odd with a non-zero
// top limb, operands of K limbs below m; t is scratch that overlaps no operand.
#include "bigint/LbMontKernels.h"

namespace bigint {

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

// ---- Four and eight limbs with the running limbs in registers ---------------------
//
// For 256-bit (4 limbs) and 512-bit (8 limbs) moduli the running sum of a product or
// of the reduction stays in the registers r8.. instead of memory: a window of K places
// whose registers are renamed from row to row, never moved, and a reduction that
// takes its rows in pairs. scripts/gen-mont-regs.py writes this code (LbMontRegs.inc)
// and explains the method; a CTest test checks that the file is what it writes.
//
// ProductRegs: t[0..2K) = a * b (t overlaps neither).
// SquareRegs: t[0..2K) = a * a (t does not overlap a).
// ReduceRegs: r = t / R mod m for t[0..2K) < m * R (t is scratch; r may be an operand
//   of the product in t).
//
// The two steps of a row, in the generated code. LB_STEP: rdx times the limb at byte
// offset off of operand p; the low half joins register lo on the carry-flag chain
// (ADCX), the high half register hi on the overflow-flag chain (ADOX). LB_LAST, the
// row's last product: its high half goes straight into top, the register of the place
// above the window, and both chains end their carries there.
// clang-format off
#define LB_STEP(off, p, lo, hi)                \
  "mulx " #off "(%[" #p "]), %%rax, %%rbx\n\t" \
  "adcx %%rax, %%" #lo "\n\t"                  \
  "adox %%rbx, %%" #hi "\n\t"
#define LB_LAST(off, p, lo, top)                    \
  "mulx " #off "(%[" #p "]), %%rax, %%" #top "\n\t" \
  "adcx %%rax, %%" #lo "\n\t"                       \
  "mov $0, %%eax\n\t"                               \
  "adcx %%rax, %%" #top "\n\t"                      \
  "adox %%rax, %%" #top "\n\t"
// clang-format on

template <size_t K>
void ProductRegs(limb* t, const limb* a, const limb* b);
template <size_t K>
void SquareRegs(limb* t, const limb* a);
template <size_t K>
void ReduceRegs(limb* r, limb* t, const limb* m, limb minv, limb minv1);

// Whether K limbs take the kernels above. They need all fourteen registers an
// optimised build leaves free; an unoptimised sanitizer build keeps one more for
// itself, so such builds take the memory-row kernels below instead.
#if defined(__OPTIMIZE__)
constexpr bool InRegisters(size_t K) {
  return K == 4 || K == 8;
}
#else
constexpr bool InRegisters(size_t) {
  return false;
}
#endif

// The specialisations for 4 and 8 limbs, straight-line code written by
// scripts/gen-mont-regs.py.
#if defined(__OPTIMIZE__)
#include "bigint/x86_64/LbMontRegs.inc"
#endif

#undef LB_STEP
#undef LB_LAST

// t[0..2N) = a * b.
template <size_t N>
void ProductOf(limb* t, const limb* a, const limb* b) {
  if constexpr (InRegisters(N)) {
    ProductRegs<N>(t, a, b);
  } else {
    std::fill(t, t + N, 0);
    ProductAdx<N>(t, a, b);
  }
}

// TFixedMont on MULX/ADCX/ADOX rows: products and reduction row by row.
template <size_t N>
class TAdxMont : TMontKernel {
 public:
  explicit TAdxMont(const TMontKernel& k) : TMontKernel(k) {}

  void Mul(limb* r, const limb* a, const limb* b) {
    limb* t = FS;
    if constexpr (InRegisters(N)) {
      ProductRegs<N>(t, a, b);
      ReduceRegs<N>(r, t, FM, FMInv, FMInv1);
    } else {
      ProductOf<N>(t, a, b);
      Reduce(r, t);
    }
  }

  void Sqr(limb* r, const limb* a) {
    if constexpr (N == 1) {
      Mul(r, a, a);
    } else if constexpr (InRegisters(N)) {
      SquareRegs<N>(FS, a);
      ReduceRegs<N>(r, FS, FM, FMInv, FMInv1);
    } else {
      limb* t = FS;
      std::fill(t, t + 2 * N, 0);
      CrossProductsAdx<N>(t, a);
      DoubleAddSquaresAdx<N>(t, a);
      Reduce(r, t);
    }
  }

  void Reduce(limb* r, limb* t) {
    if constexpr (InRegisters(N)) {
      ReduceRegs<N>(r, t, FM, FMInv, FMInv1);
      return;
    }
    limb top = ReduceRowsAdx<N>(t, FM, FMInv);
    FinalSubtract<N>(r, t + N, top, FM, FS + 2 * N + 2);
  }
};
}  // namespace

const TMontOps* AdxOps(size_t n) {
  return FixedOps<TAdxMont>(n);
}

namespace {

template <size_t... I>
TProductFn ProductFor(size_t n, std::index_sequence<I...>) {
  static constexpr TProductFn kTable[] = {&ProductOf<I + 1>...};
  return n >= 1 && n <= sizeof...(I) ? kTable[n - 1] : nullptr;
}

}  // namespace

TProductFn AdxProduct(size_t n) {
  return ProductFor(n, std::make_index_sequence<16>());
}

limb SubMul1Adx(limb* r, const limb* a, size_t n, limb b) {
  TOVEK_ASSERT(n >= 1);
  // The products a[i] * b form a row on the ADOX chain (low half plus the previous
  // high half). ADCX subtracts it from r on the carry flag as r + ~p + 1, the carry
  // standing for "no borrow" (SBB would clobber the overflow flag). NOT, LEA and
  // JRCXZ leave both flags alone.
  limb hi = 0, lo, next;
  __asm__(
      "xor %k[lo], %k[lo]\n\t"  // clears CF and OF
      "stc\n\t"
      "1:\n\t"
      "jrcxz 2f\n\t"
      "mulx (%[a]), %[lo], %[next]\n\t"
      "adox %[hi], %[lo]\n\t"
      "mov %[next], %[hi]\n\t"
      "not %[lo]\n\t"
      "adcx (%[r]), %[lo]\n\t"
      "mov %[lo], (%[r])\n\t"
      "lea 8(%[a]), %[a]\n\t"
      "lea 8(%[r]), %[r]\n\t"
      "lea -1(%%rcx), %%rcx\n\t"
      "jmp 1b\n\t"
      "2:\n\t"
      // the borrow limb: the last high half, the row's carry and the last borrow
      "mov $0, %k[lo]\n\t"
      "adox %[lo], %[hi]\n\t"
      "cmc\n\t"
      "adc %[lo], %[hi]\n\t"
      : [a] "+r"(a), [r] "+r"(r), "+c"(n), [hi] "+r"(hi), [lo] "=&r"(lo), [next] "=&r"(next)
      : "d"(b)
      : "cc", "memory");
  return hi;
}

}  // namespace bigint
