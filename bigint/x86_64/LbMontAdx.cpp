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

// ---- Four and eight limbs with the running limbs in registers ---------------------
//
// For 256-bit (4 limbs) and 512-bit (8 limbs) moduli, r8.. hold a window of K
// consecutive places of the running sum, renamed (not moved) from row to row: a row
// adds p * rdx (p of K limbs) to the window, the lowest place is then finished and
// its register takes the place above the window. rax and rbx take the halves of each
// product, ADCX carries the low halves and ADOX the high halves. The window plus one
// row is below B^K + (B - 1)(B^K - 1) < B^(K+1) (B = 2^64), so the new top place
// takes every carry of the row.
//
// ProductRegs: t[0..2K) = a * b (t overlaps neither).
// SquareRegs: t[0..2K) = a * a (t does not overlap a): the products a[i] * a[j],
//   i < j, in rows of falling length, then doubled and the squares added (see
//   SqrBasecase).
// ReduceRegs: r = t / R mod m for t[0..2K) < m * R (t is scratch; r may be an operand
//   of the product in t). Rows go in pairs: u0 + u1 B = (places i, i+1) * -m^-1 mod
//   B^2 (minv, minv1) are both taken from the window at once, which shortens the
//   chain from one row to the next; row i adds u0 * m, which clears place i, row i+1
//   adds u1 * m, which clears place i+1 (u1 is the digit the rows one at a time would
//   find, as u0 + u1 B is unique mod B^2). After K rows the window holds (t mod R + U * m) / R (U =
//   u0 + u1 B
//   + ...), to which the high half of t is added. The sum is below 2m (t < mR): one
//   subtraction of m, kept by CMOV where it does not borrow, finishes it.
#define LB_STEP(off, p, lo, hi) \
  "mulx " #off "(%[" #p         \
  "]), %%rax, %%rbx\n\t"        \
  "adcx %%rax, %%" #lo          \
  "\n\t"                        \
  "adox %%rbx, %%" #hi "\n\t"
#define LB_LAST(off, p, wk, w0)             \
  "mulx " #off "(%[" #p "]), %%rax, %%" #w0 \
  "\n\t"                                    \
  "adcx %%rax, %%" #wk                      \
  "\n\t"                                    \
  "mov $0, %%eax\n\t"                       \
  "adcx %%rax, %%" #w0                      \
  "\n\t"                                    \
  "adox %%rax, %%" #w0 "\n\t"

template <size_t K>
void ProductRegs(limb* t, const limb* a, const limb* b);
template <size_t K>
void SquareRegs(limb* t, const limb* a);
template <size_t K>
void ReduceRegs(limb* r, limb* t, const limb* m, limb minv, limb minv1);

// Whether K limbs take the kernels above.
constexpr bool InRegisters(size_t K) {
  return K == 4 || K == 8;
}

template <>
__attribute__((always_inline)) inline void ProductRegs<4>(limb* t, const limb* a, const limb* b) {
  __asm__(
      "xor %%r8d, %%r8d\n\t"
      "xor %%r9d, %%r9d\n\t"
      "xor %%r10d, %%r10d\n\t"
      "xor %%r11d, %%r11d\n\t"
      "mov 0(%[b]), %%rdx\n\t"
      "xor %%eax, %%eax\n\t"
      LB_STEP(0, a, r8, r9)
      "mov %%r8, 0(%[t])\n\t"
      LB_STEP(8, a, r9, r10)
      LB_STEP(16, a, r10, r11)
      LB_LAST(24, a, r11, r8)
      "mov 8(%[b]), %%rdx\n\t"
      "xor %%eax, %%eax\n\t"
      LB_STEP(0, a, r9, r10)
      "mov %%r9, 8(%[t])\n\t"
      LB_STEP(8, a, r10, r11)
      LB_STEP(16, a, r11, r8)
      LB_LAST(24, a, r8, r9)
      "mov 16(%[b]), %%rdx\n\t"
      "xor %%eax, %%eax\n\t"
      LB_STEP(0, a, r10, r11)
      "mov %%r10, 16(%[t])\n\t"
      LB_STEP(8, a, r11, r8)
      LB_STEP(16, a, r8, r9)
      LB_LAST(24, a, r9, r10)
      "mov 24(%[b]), %%rdx\n\t"
      "xor %%eax, %%eax\n\t"
      LB_STEP(0, a, r11, r8)
      "mov %%r11, 24(%[t])\n\t"
      LB_STEP(8, a, r8, r9)
      LB_STEP(16, a, r9, r10)
      LB_LAST(24, a, r10, r11)
      "mov %%r8, 32(%[t])\n\t"
      "mov %%r9, 40(%[t])\n\t"
      "mov %%r10, 48(%[t])\n\t"
      "mov %%r11, 56(%[t])\n\t"
      :
      : [a] "r"(a), [b] "r"(b), [t] "r"(t)
      : "rax", "rbx", "rdx", "r8", "r9", "r10", "r11", "cc", "memory");
}

template <>
__attribute__((always_inline)) inline void SquareRegs<4>(limb* t, const limb* a) {
  __asm__(
      "xor %%r8d, %%r8d\n\t"
      "xor %%r9d, %%r9d\n\t"
      "xor %%r10d, %%r10d\n\t"
      "xor %%r11d, %%r11d\n\t"
      "mov 0(%[a]), %%rdx\n\t"
      "xor %%eax, %%eax\n\t"
      "mov %%r8, 0(%[t])\n\t"
      LB_STEP(8, a, r9, r10)
      LB_STEP(16, a, r10, r11)
      LB_LAST(24, a, r11, r8)
      "mov 8(%[a]), %%rdx\n\t"
      "xor %%eax, %%eax\n\t"
      "mov %%r9, 8(%[t])\n\t"
      LB_STEP(16, a, r11, r8)
      LB_LAST(24, a, r8, r9)
      "mov 16(%[a]), %%rdx\n\t"
      "xor %%eax, %%eax\n\t"
      "mov %%r10, 16(%[t])\n\t"
      LB_LAST(24, a, r9, r10)
      "mov %%r11, 24(%[t])\n\t"
      "xor %%r11d, %%r11d\n\t"
      "xor %%eax, %%eax\n\t"
      "mov 0(%[a]), %%rdx\n\t"
      "mulx %%rdx, %%rax, %%rbx\n\t"
      "mov 0(%[t]), %%rdx\n\t"
      "adcx %%rdx, %%rdx\n\t"
      "adox %%rax, %%rdx\n\t"
      "mov %%rdx, 0(%[t])\n\t"
      "mov 8(%[t]), %%rdx\n\t"
      "adcx %%rdx, %%rdx\n\t"
      "adox %%rbx, %%rdx\n\t"
      "mov %%rdx, 8(%[t])\n\t"
      "mov 8(%[a]), %%rdx\n\t"
      "mulx %%rdx, %%rax, %%rbx\n\t"
      "mov 16(%[t]), %%rdx\n\t"
      "adcx %%rdx, %%rdx\n\t"
      "adox %%rax, %%rdx\n\t"
      "mov %%rdx, 16(%[t])\n\t"
      "mov 24(%[t]), %%rdx\n\t"
      "adcx %%rdx, %%rdx\n\t"
      "adox %%rbx, %%rdx\n\t"
      "mov %%rdx, 24(%[t])\n\t"
      "mov 16(%[a]), %%rdx\n\t"
      "mulx %%rdx, %%rax, %%rbx\n\t"
      "adcx %%r8, %%r8\n\t"
      "adox %%rax, %%r8\n\t"
      "adcx %%r9, %%r9\n\t"
      "adox %%rbx, %%r9\n\t"
      "mov 24(%[a]), %%rdx\n\t"
      "mulx %%rdx, %%rax, %%rbx\n\t"
      "adcx %%r10, %%r10\n\t"
      "adox %%rax, %%r10\n\t"
      "adcx %%r11, %%r11\n\t"
      "adox %%rbx, %%r11\n\t"
      "mov %%r8, 32(%[t])\n\t"
      "mov %%r9, 40(%[t])\n\t"
      "mov %%r10, 48(%[t])\n\t"
      "mov %%r11, 56(%[t])\n\t"
      :
      : [a] "r"(a), [t] "r"(t)
      : "rax", "rbx", "rdx", "r8", "r9", "r10", "r11", "cc", "memory");
}

template <>
__attribute__((always_inline)) inline void ReduceRegs<4>(limb* r, limb* t, const limb* m, limb minv,
                                                         limb minv1) {
  // volatile: the result goes to memory only, so the asm must not be dropped.
  __asm__ volatile(
      "mov 0(%[t]), %%r8\n\t"
      "mov 8(%[t]), %%r9\n\t"
      "mov 16(%[t]), %%r10\n\t"
      "mov 24(%[t]), %%r11\n\t"
      // rows 0 and 1: u0 = t0 * minv, u1 = hi(t0 * minv) + t0 * minv1 + t1 * minv
      "mov %%r8, %%rdx\n\t"
      "mulx %[minv], %%rax, %%rbx\n\t"
      "mov %%r9, %%rcx\n\t"
      "imul %[minv], %%rcx\n\t"
      "add %%rbx, %%rcx\n\t"
      "imul %[minv1], %%rdx\n\t"
      "add %%rdx, %%rcx\n\t"
      "mov %%rax, %%rdx\n\t"
      "xor %%eax, %%eax\n\t"
      LB_STEP(0, m, r8, r9)
      LB_STEP(8, m, r9, r10)
      LB_STEP(16, m, r10, r11)
      LB_LAST(24, m, r11, r8)
      "mov %%rcx, %%rdx\n\t"
      "xor %%eax, %%eax\n\t"
      LB_STEP(0, m, r9, r10)
      LB_STEP(8, m, r10, r11)
      LB_STEP(16, m, r11, r8)
      LB_LAST(24, m, r8, r9)
      // rows 2 and 3: u0 = t0 * minv, u1 = hi(t0 * minv) + t0 * minv1 + t1 * minv
      "mov %%r10, %%rdx\n\t"
      "mulx %[minv], %%rax, %%rbx\n\t"
      "mov %%r11, %%rcx\n\t"
      "imul %[minv], %%rcx\n\t"
      "add %%rbx, %%rcx\n\t"
      "imul %[minv1], %%rdx\n\t"
      "add %%rdx, %%rcx\n\t"
      "mov %%rax, %%rdx\n\t"
      "xor %%eax, %%eax\n\t"
      LB_STEP(0, m, r10, r11)
      LB_STEP(8, m, r11, r8)
      LB_STEP(16, m, r8, r9)
      LB_LAST(24, m, r9, r10)
      "mov %%rcx, %%rdx\n\t"
      "xor %%eax, %%eax\n\t"
      LB_STEP(0, m, r11, r8)
      LB_STEP(8, m, r8, r9)
      LB_STEP(16, m, r9, r10)
      LB_LAST(24, m, r10, r11)
      "add 32(%[t]), %%r8\n\t"
      "adc 40(%[t]), %%r9\n\t"
      "adc 48(%[t]), %%r10\n\t"
      "adc 56(%[t]), %%r11\n\t"
      "mov $0, %%eax\n\t"
      "adc $0, %%eax\n\t"
      // r = the sum, then the sum - m where that does not borrow
      "mov %[r], %[t]\n\t"
      "mov %%r8, 0(%[t])\n\t"
      "mov %%r9, 8(%[t])\n\t"
      "mov %%r10, 16(%[t])\n\t"
      "mov %%r11, 24(%[t])\n\t"
      "sub 0(%[m]), %%r8\n\t"
      "sbb 8(%[m]), %%r9\n\t"
      "sbb 16(%[m]), %%r10\n\t"
      "sbb 24(%[m]), %%r11\n\t"
      "sbb $0, %%rax\n\t"
      "cmovc 0(%[t]), %%r8\n\t"
      "cmovc 8(%[t]), %%r9\n\t"
      "cmovc 16(%[t]), %%r10\n\t"
      "cmovc 24(%[t]), %%r11\n\t"
      "mov %%r8, 0(%[t])\n\t"
      "mov %%r9, 8(%[t])\n\t"
      "mov %%r10, 16(%[t])\n\t"
      "mov %%r11, 24(%[t])\n\t"
      : [t] "+r"(t)
      : [m] "r"(m), [minv] "m"(minv), [minv1] "m"(minv1), [r] "m"(r)
      : "rcx", "rax", "rbx", "rdx", "r8", "r9", "r10", "r11", "cc", "memory");
}

template <>
__attribute__((always_inline)) inline void ProductRegs<8>(limb* t, const limb* a, const limb* b) {
  __asm__(
      "xor %%r8d, %%r8d\n\t"
      "xor %%r9d, %%r9d\n\t"
      "xor %%r10d, %%r10d\n\t"
      "xor %%r11d, %%r11d\n\t"
      "xor %%r12d, %%r12d\n\t"
      "xor %%r13d, %%r13d\n\t"
      "xor %%r14d, %%r14d\n\t"
      "xor %%r15d, %%r15d\n\t"
      "mov 0(%[b]), %%rdx\n\t"
      "xor %%eax, %%eax\n\t"
      LB_STEP(0, a, r8, r9)
      "mov %%r8, 0(%[t])\n\t"
      LB_STEP(8, a, r9, r10)
      LB_STEP(16, a, r10, r11)
      LB_STEP(24, a, r11, r12)
      LB_STEP(32, a, r12, r13)
      LB_STEP(40, a, r13, r14)
      LB_STEP(48, a, r14, r15)
      LB_LAST(56, a, r15, r8)
      "mov 8(%[b]), %%rdx\n\t"
      "xor %%eax, %%eax\n\t"
      LB_STEP(0, a, r9, r10)
      "mov %%r9, 8(%[t])\n\t"
      LB_STEP(8, a, r10, r11)
      LB_STEP(16, a, r11, r12)
      LB_STEP(24, a, r12, r13)
      LB_STEP(32, a, r13, r14)
      LB_STEP(40, a, r14, r15)
      LB_STEP(48, a, r15, r8)
      LB_LAST(56, a, r8, r9)
      "mov 16(%[b]), %%rdx\n\t"
      "xor %%eax, %%eax\n\t"
      LB_STEP(0, a, r10, r11)
      "mov %%r10, 16(%[t])\n\t"
      LB_STEP(8, a, r11, r12)
      LB_STEP(16, a, r12, r13)
      LB_STEP(24, a, r13, r14)
      LB_STEP(32, a, r14, r15)
      LB_STEP(40, a, r15, r8)
      LB_STEP(48, a, r8, r9)
      LB_LAST(56, a, r9, r10)
      "mov 24(%[b]), %%rdx\n\t"
      "xor %%eax, %%eax\n\t"
      LB_STEP(0, a, r11, r12)
      "mov %%r11, 24(%[t])\n\t"
      LB_STEP(8, a, r12, r13)
      LB_STEP(16, a, r13, r14)
      LB_STEP(24, a, r14, r15)
      LB_STEP(32, a, r15, r8)
      LB_STEP(40, a, r8, r9)
      LB_STEP(48, a, r9, r10)
      LB_LAST(56, a, r10, r11)
      "mov 32(%[b]), %%rdx\n\t"
      "xor %%eax, %%eax\n\t"
      LB_STEP(0, a, r12, r13)
      "mov %%r12, 32(%[t])\n\t"
      LB_STEP(8, a, r13, r14)
      LB_STEP(16, a, r14, r15)
      LB_STEP(24, a, r15, r8)
      LB_STEP(32, a, r8, r9)
      LB_STEP(40, a, r9, r10)
      LB_STEP(48, a, r10, r11)
      LB_LAST(56, a, r11, r12)
      "mov 40(%[b]), %%rdx\n\t"
      "xor %%eax, %%eax\n\t"
      LB_STEP(0, a, r13, r14)
      "mov %%r13, 40(%[t])\n\t"
      LB_STEP(8, a, r14, r15)
      LB_STEP(16, a, r15, r8)
      LB_STEP(24, a, r8, r9)
      LB_STEP(32, a, r9, r10)
      LB_STEP(40, a, r10, r11)
      LB_STEP(48, a, r11, r12)
      LB_LAST(56, a, r12, r13)
      "mov 48(%[b]), %%rdx\n\t"
      "xor %%eax, %%eax\n\t"
      LB_STEP(0, a, r14, r15)
      "mov %%r14, 48(%[t])\n\t"
      LB_STEP(8, a, r15, r8)
      LB_STEP(16, a, r8, r9)
      LB_STEP(24, a, r9, r10)
      LB_STEP(32, a, r10, r11)
      LB_STEP(40, a, r11, r12)
      LB_STEP(48, a, r12, r13)
      LB_LAST(56, a, r13, r14)
      "mov 56(%[b]), %%rdx\n\t"
      "xor %%eax, %%eax\n\t"
      LB_STEP(0, a, r15, r8)
      "mov %%r15, 56(%[t])\n\t"
      LB_STEP(8, a, r8, r9)
      LB_STEP(16, a, r9, r10)
      LB_STEP(24, a, r10, r11)
      LB_STEP(32, a, r11, r12)
      LB_STEP(40, a, r12, r13)
      LB_STEP(48, a, r13, r14)
      LB_LAST(56, a, r14, r15)
      "mov %%r8, 64(%[t])\n\t"
      "mov %%r9, 72(%[t])\n\t"
      "mov %%r10, 80(%[t])\n\t"
      "mov %%r11, 88(%[t])\n\t"
      "mov %%r12, 96(%[t])\n\t"
      "mov %%r13, 104(%[t])\n\t"
      "mov %%r14, 112(%[t])\n\t"
      "mov %%r15, 120(%[t])\n\t"
      :
      : [a] "r"(a), [b] "r"(b), [t] "r"(t)
      : "rax", "rbx", "rdx", "r8", "r9", "r10", "r11", "r12", "r13", "r14", "r15", "cc", "memory");
}

template <>
__attribute__((always_inline)) inline void SquareRegs<8>(limb* t, const limb* a) {
  __asm__(
      "xor %%r8d, %%r8d\n\t"
      "xor %%r9d, %%r9d\n\t"
      "xor %%r10d, %%r10d\n\t"
      "xor %%r11d, %%r11d\n\t"
      "xor %%r12d, %%r12d\n\t"
      "xor %%r13d, %%r13d\n\t"
      "xor %%r14d, %%r14d\n\t"
      "xor %%r15d, %%r15d\n\t"
      "mov 0(%[a]), %%rdx\n\t"
      "xor %%eax, %%eax\n\t"
      "mov %%r8, 0(%[t])\n\t"
      LB_STEP(8, a, r9, r10)
      LB_STEP(16, a, r10, r11)
      LB_STEP(24, a, r11, r12)
      LB_STEP(32, a, r12, r13)
      LB_STEP(40, a, r13, r14)
      LB_STEP(48, a, r14, r15)
      LB_LAST(56, a, r15, r8)
      "mov 8(%[a]), %%rdx\n\t"
      "xor %%eax, %%eax\n\t"
      "mov %%r9, 8(%[t])\n\t"
      LB_STEP(16, a, r11, r12)
      LB_STEP(24, a, r12, r13)
      LB_STEP(32, a, r13, r14)
      LB_STEP(40, a, r14, r15)
      LB_STEP(48, a, r15, r8)
      LB_LAST(56, a, r8, r9)
      "mov 16(%[a]), %%rdx\n\t"
      "xor %%eax, %%eax\n\t"
      "mov %%r10, 16(%[t])\n\t"
      LB_STEP(24, a, r13, r14)
      LB_STEP(32, a, r14, r15)
      LB_STEP(40, a, r15, r8)
      LB_STEP(48, a, r8, r9)
      LB_LAST(56, a, r9, r10)
      "mov 24(%[a]), %%rdx\n\t"
      "xor %%eax, %%eax\n\t"
      "mov %%r11, 24(%[t])\n\t"
      LB_STEP(32, a, r15, r8)
      LB_STEP(40, a, r8, r9)
      LB_STEP(48, a, r9, r10)
      LB_LAST(56, a, r10, r11)
      "mov 32(%[a]), %%rdx\n\t"
      "xor %%eax, %%eax\n\t"
      "mov %%r12, 32(%[t])\n\t"
      LB_STEP(40, a, r9, r10)
      LB_STEP(48, a, r10, r11)
      LB_LAST(56, a, r11, r12)
      "mov 40(%[a]), %%rdx\n\t"
      "xor %%eax, %%eax\n\t"
      "mov %%r13, 40(%[t])\n\t"
      LB_STEP(48, a, r11, r12)
      LB_LAST(56, a, r12, r13)
      "mov 48(%[a]), %%rdx\n\t"
      "xor %%eax, %%eax\n\t"
      "mov %%r14, 48(%[t])\n\t"
      LB_LAST(56, a, r13, r14)
      "mov %%r15, 56(%[t])\n\t"
      "xor %%r15d, %%r15d\n\t"
      "xor %%eax, %%eax\n\t"
      "mov 0(%[a]), %%rdx\n\t"
      "mulx %%rdx, %%rax, %%rbx\n\t"
      "mov 0(%[t]), %%rdx\n\t"
      "adcx %%rdx, %%rdx\n\t"
      "adox %%rax, %%rdx\n\t"
      "mov %%rdx, 0(%[t])\n\t"
      "mov 8(%[t]), %%rdx\n\t"
      "adcx %%rdx, %%rdx\n\t"
      "adox %%rbx, %%rdx\n\t"
      "mov %%rdx, 8(%[t])\n\t"
      "mov 8(%[a]), %%rdx\n\t"
      "mulx %%rdx, %%rax, %%rbx\n\t"
      "mov 16(%[t]), %%rdx\n\t"
      "adcx %%rdx, %%rdx\n\t"
      "adox %%rax, %%rdx\n\t"
      "mov %%rdx, 16(%[t])\n\t"
      "mov 24(%[t]), %%rdx\n\t"
      "adcx %%rdx, %%rdx\n\t"
      "adox %%rbx, %%rdx\n\t"
      "mov %%rdx, 24(%[t])\n\t"
      "mov 16(%[a]), %%rdx\n\t"
      "mulx %%rdx, %%rax, %%rbx\n\t"
      "mov 32(%[t]), %%rdx\n\t"
      "adcx %%rdx, %%rdx\n\t"
      "adox %%rax, %%rdx\n\t"
      "mov %%rdx, 32(%[t])\n\t"
      "mov 40(%[t]), %%rdx\n\t"
      "adcx %%rdx, %%rdx\n\t"
      "adox %%rbx, %%rdx\n\t"
      "mov %%rdx, 40(%[t])\n\t"
      "mov 24(%[a]), %%rdx\n\t"
      "mulx %%rdx, %%rax, %%rbx\n\t"
      "mov 48(%[t]), %%rdx\n\t"
      "adcx %%rdx, %%rdx\n\t"
      "adox %%rax, %%rdx\n\t"
      "mov %%rdx, 48(%[t])\n\t"
      "mov 56(%[t]), %%rdx\n\t"
      "adcx %%rdx, %%rdx\n\t"
      "adox %%rbx, %%rdx\n\t"
      "mov %%rdx, 56(%[t])\n\t"
      "mov 32(%[a]), %%rdx\n\t"
      "mulx %%rdx, %%rax, %%rbx\n\t"
      "adcx %%r8, %%r8\n\t"
      "adox %%rax, %%r8\n\t"
      "adcx %%r9, %%r9\n\t"
      "adox %%rbx, %%r9\n\t"
      "mov 40(%[a]), %%rdx\n\t"
      "mulx %%rdx, %%rax, %%rbx\n\t"
      "adcx %%r10, %%r10\n\t"
      "adox %%rax, %%r10\n\t"
      "adcx %%r11, %%r11\n\t"
      "adox %%rbx, %%r11\n\t"
      "mov 48(%[a]), %%rdx\n\t"
      "mulx %%rdx, %%rax, %%rbx\n\t"
      "adcx %%r12, %%r12\n\t"
      "adox %%rax, %%r12\n\t"
      "adcx %%r13, %%r13\n\t"
      "adox %%rbx, %%r13\n\t"
      "mov 56(%[a]), %%rdx\n\t"
      "mulx %%rdx, %%rax, %%rbx\n\t"
      "adcx %%r14, %%r14\n\t"
      "adox %%rax, %%r14\n\t"
      "adcx %%r15, %%r15\n\t"
      "adox %%rbx, %%r15\n\t"
      "mov %%r8, 64(%[t])\n\t"
      "mov %%r9, 72(%[t])\n\t"
      "mov %%r10, 80(%[t])\n\t"
      "mov %%r11, 88(%[t])\n\t"
      "mov %%r12, 96(%[t])\n\t"
      "mov %%r13, 104(%[t])\n\t"
      "mov %%r14, 112(%[t])\n\t"
      "mov %%r15, 120(%[t])\n\t"
      :
      : [a] "r"(a), [t] "r"(t)
      : "rax", "rbx", "rdx", "r8", "r9", "r10", "r11", "r12", "r13", "r14", "r15", "cc", "memory");
}

template <>
__attribute__((always_inline)) inline void ReduceRegs<8>(limb* r, limb* t, const limb* m, limb minv,
                                                         limb minv1) {
  // volatile: the result goes to memory only, so the asm must not be dropped.
  __asm__ volatile(
      "mov 0(%[t]), %%r8\n\t"
      "mov 8(%[t]), %%r9\n\t"
      "mov 16(%[t]), %%r10\n\t"
      "mov 24(%[t]), %%r11\n\t"
      "mov 32(%[t]), %%r12\n\t"
      "mov 40(%[t]), %%r13\n\t"
      "mov 48(%[t]), %%r14\n\t"
      "mov 56(%[t]), %%r15\n\t"
      // rows 0 and 1: u0 = t0 * minv, u1 = hi(t0 * minv) + t0 * minv1 + t1 * minv
      "mov %%r8, %%rdx\n\t"
      "mulx %[minv], %%rax, %%rbx\n\t"
      "mov %%r9, %%rcx\n\t"
      "imul %[minv], %%rcx\n\t"
      "add %%rbx, %%rcx\n\t"
      "imul %[minv1], %%rdx\n\t"
      "add %%rdx, %%rcx\n\t"
      "mov %%rax, %%rdx\n\t"
      "xor %%eax, %%eax\n\t"
      LB_STEP(0, m, r8, r9)
      LB_STEP(8, m, r9, r10)
      LB_STEP(16, m, r10, r11)
      LB_STEP(24, m, r11, r12)
      LB_STEP(32, m, r12, r13)
      LB_STEP(40, m, r13, r14)
      LB_STEP(48, m, r14, r15)
      LB_LAST(56, m, r15, r8)
      "mov %%rcx, %%rdx\n\t"
      "xor %%eax, %%eax\n\t"
      LB_STEP(0, m, r9, r10)
      LB_STEP(8, m, r10, r11)
      LB_STEP(16, m, r11, r12)
      LB_STEP(24, m, r12, r13)
      LB_STEP(32, m, r13, r14)
      LB_STEP(40, m, r14, r15)
      LB_STEP(48, m, r15, r8)
      LB_LAST(56, m, r8, r9)
      // rows 2 and 3: u0 = t0 * minv, u1 = hi(t0 * minv) + t0 * minv1 + t1 * minv
      "mov %%r10, %%rdx\n\t"
      "mulx %[minv], %%rax, %%rbx\n\t"
      "mov %%r11, %%rcx\n\t"
      "imul %[minv], %%rcx\n\t"
      "add %%rbx, %%rcx\n\t"
      "imul %[minv1], %%rdx\n\t"
      "add %%rdx, %%rcx\n\t"
      "mov %%rax, %%rdx\n\t"
      "xor %%eax, %%eax\n\t"
      LB_STEP(0, m, r10, r11)
      LB_STEP(8, m, r11, r12)
      LB_STEP(16, m, r12, r13)
      LB_STEP(24, m, r13, r14)
      LB_STEP(32, m, r14, r15)
      LB_STEP(40, m, r15, r8)
      LB_STEP(48, m, r8, r9)
      LB_LAST(56, m, r9, r10)
      "mov %%rcx, %%rdx\n\t"
      "xor %%eax, %%eax\n\t"
      LB_STEP(0, m, r11, r12)
      LB_STEP(8, m, r12, r13)
      LB_STEP(16, m, r13, r14)
      LB_STEP(24, m, r14, r15)
      LB_STEP(32, m, r15, r8)
      LB_STEP(40, m, r8, r9)
      LB_STEP(48, m, r9, r10)
      LB_LAST(56, m, r10, r11)
      // rows 4 and 5: u0 = t0 * minv, u1 = hi(t0 * minv) + t0 * minv1 + t1 * minv
      "mov %%r12, %%rdx\n\t"
      "mulx %[minv], %%rax, %%rbx\n\t"
      "mov %%r13, %%rcx\n\t"
      "imul %[minv], %%rcx\n\t"
      "add %%rbx, %%rcx\n\t"
      "imul %[minv1], %%rdx\n\t"
      "add %%rdx, %%rcx\n\t"
      "mov %%rax, %%rdx\n\t"
      "xor %%eax, %%eax\n\t"
      LB_STEP(0, m, r12, r13)
      LB_STEP(8, m, r13, r14)
      LB_STEP(16, m, r14, r15)
      LB_STEP(24, m, r15, r8)
      LB_STEP(32, m, r8, r9)
      LB_STEP(40, m, r9, r10)
      LB_STEP(48, m, r10, r11)
      LB_LAST(56, m, r11, r12)
      "mov %%rcx, %%rdx\n\t"
      "xor %%eax, %%eax\n\t"
      LB_STEP(0, m, r13, r14)
      LB_STEP(8, m, r14, r15)
      LB_STEP(16, m, r15, r8)
      LB_STEP(24, m, r8, r9)
      LB_STEP(32, m, r9, r10)
      LB_STEP(40, m, r10, r11)
      LB_STEP(48, m, r11, r12)
      LB_LAST(56, m, r12, r13)
      // rows 6 and 7: u0 = t0 * minv, u1 = hi(t0 * minv) + t0 * minv1 + t1 * minv
      "mov %%r14, %%rdx\n\t"
      "mulx %[minv], %%rax, %%rbx\n\t"
      "mov %%r15, %%rcx\n\t"
      "imul %[minv], %%rcx\n\t"
      "add %%rbx, %%rcx\n\t"
      "imul %[minv1], %%rdx\n\t"
      "add %%rdx, %%rcx\n\t"
      "mov %%rax, %%rdx\n\t"
      "xor %%eax, %%eax\n\t"
      LB_STEP(0, m, r14, r15)
      LB_STEP(8, m, r15, r8)
      LB_STEP(16, m, r8, r9)
      LB_STEP(24, m, r9, r10)
      LB_STEP(32, m, r10, r11)
      LB_STEP(40, m, r11, r12)
      LB_STEP(48, m, r12, r13)
      LB_LAST(56, m, r13, r14)
      "mov %%rcx, %%rdx\n\t"
      "xor %%eax, %%eax\n\t"
      LB_STEP(0, m, r15, r8)
      LB_STEP(8, m, r8, r9)
      LB_STEP(16, m, r9, r10)
      LB_STEP(24, m, r10, r11)
      LB_STEP(32, m, r11, r12)
      LB_STEP(40, m, r12, r13)
      LB_STEP(48, m, r13, r14)
      LB_LAST(56, m, r14, r15)
      "add 64(%[t]), %%r8\n\t"
      "adc 72(%[t]), %%r9\n\t"
      "adc 80(%[t]), %%r10\n\t"
      "adc 88(%[t]), %%r11\n\t"
      "adc 96(%[t]), %%r12\n\t"
      "adc 104(%[t]), %%r13\n\t"
      "adc 112(%[t]), %%r14\n\t"
      "adc 120(%[t]), %%r15\n\t"
      "mov $0, %%eax\n\t"
      "adc $0, %%eax\n\t"
      // r = the sum, then the sum - m where that does not borrow
      "mov %[r], %[t]\n\t"
      "mov %%r8, 0(%[t])\n\t"
      "mov %%r9, 8(%[t])\n\t"
      "mov %%r10, 16(%[t])\n\t"
      "mov %%r11, 24(%[t])\n\t"
      "mov %%r12, 32(%[t])\n\t"
      "mov %%r13, 40(%[t])\n\t"
      "mov %%r14, 48(%[t])\n\t"
      "mov %%r15, 56(%[t])\n\t"
      "sub 0(%[m]), %%r8\n\t"
      "sbb 8(%[m]), %%r9\n\t"
      "sbb 16(%[m]), %%r10\n\t"
      "sbb 24(%[m]), %%r11\n\t"
      "sbb 32(%[m]), %%r12\n\t"
      "sbb 40(%[m]), %%r13\n\t"
      "sbb 48(%[m]), %%r14\n\t"
      "sbb 56(%[m]), %%r15\n\t"
      "sbb $0, %%rax\n\t"
      "cmovc 0(%[t]), %%r8\n\t"
      "cmovc 8(%[t]), %%r9\n\t"
      "cmovc 16(%[t]), %%r10\n\t"
      "cmovc 24(%[t]), %%r11\n\t"
      "cmovc 32(%[t]), %%r12\n\t"
      "cmovc 40(%[t]), %%r13\n\t"
      "cmovc 48(%[t]), %%r14\n\t"
      "cmovc 56(%[t]), %%r15\n\t"
      "mov %%r8, 0(%[t])\n\t"
      "mov %%r9, 8(%[t])\n\t"
      "mov %%r10, 16(%[t])\n\t"
      "mov %%r11, 24(%[t])\n\t"
      "mov %%r12, 32(%[t])\n\t"
      "mov %%r13, 40(%[t])\n\t"
      "mov %%r14, 48(%[t])\n\t"
      "mov %%r15, 56(%[t])\n\t"
      : [t] "+r"(t)
      : [m] "r"(m), [minv] "m"(minv), [minv1] "m"(minv1), [r] "m"(r)
      : "rcx", "rax", "rbx", "rdx", "r8", "r9", "r10", "r11", "r12", "r13", "r14", "r15", "cc", "memory");
}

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

// FixedMont on MULX/ADCX/ADOX rows: products and reduction row by row.
template <size_t N>
class AdxMont : MontKernel {
 public:
  explicit AdxMont(const MontKernel& k) : MontKernel(k) {}

  void Mul(limb* r, const limb* a, const limb* b) const {
    limb* t = FS;
    if constexpr (InRegisters(N)) {
      ProductRegs<N>(t, a, b);
      ReduceRegs<N>(r, t, FM, FMInv, FMInv1);
    } else {
      ProductOf<N>(t, a, b);
      Reduce(r, t);
    }
  }

  void Sqr(limb* r, const limb* a) const {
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

  void Reduce(limb* r, limb* t) const {
    if constexpr (InRegisters(N)) {
      ReduceRegs<N>(r, t, FM, FMInv, FMInv1);
      return;
    }
    limb top = ReduceRowsAdx<N>(t, FM, FMInv);
    FinalSubtract<N>(r, t + N, top, FM, FS + 2 * N + 2);
  }
};
}  // namespace

const MontOps* AdxOps(size_t n) {
  return FixedOps<AdxMont>(n);
}

namespace {

template <size_t... I>
ProductFn ProductFor(size_t n, std::index_sequence<I...>) {
  static constexpr ProductFn kTable[] = {&ProductOf<I + 1>...};
  return n >= 1 && n <= sizeof...(I) ? kTable[n - 1] : nullptr;
}

}  // namespace

ProductFn AdxProduct(size_t n) {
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

}  // namespace lbint
