#!/usr/bin/env python3
"""Writes bigint/x86_64/LbMontRegs.inc: the MULX/ADX kernels of LbMontAdx.cpp with the
running limbs in registers, specialised for 4 and 8 limbs. The code is straight-line
assembly whose registers rotate from row to row, so it is generated rather than
written out by hand; LbMontAdx.cpp explains the method. Run it from the repository
root after changing it, then clang-format the output:

    python3 scripts/gen-mont-regs.py && clang-format -i bigint/x86_64/LbMontRegs.inc
"""
import pathlib

def gen(K):
    R=["r%d"%(8+k) for k in range(K)]
    rot=lambda i: [R[(k+i)%K] for k in range(K)]
    step=lambda off,p,lo,hi: f'      LB_STEP({off}, {p}, {lo}, {hi})\n'
    last=lambda off,p,w7,w0: f'      LB_LAST({off}, {p}, {w7}, {w0})\n'
    regs=''.join(f'"{r}", ' for r in R)
    clob=f'"rax", "rbx", "rdx", {regs}"cc", "memory"'
    zero=''.join(f'      "xor %%{r}d, %%{r}d\\n\\t"\n' for r in R)
    prod=''
    for i in range(K):
        w=rot(i)
        prod+=f'      "mov {8*i}(%[b]), %%rdx\\n\\t"\n      "xor %%eax, %%eax\\n\\t"\n'
        prod+=step(0,'a',w[0],w[1]) if K>1 else ''
        prod+=f'      "mov %%{w[0]}, {8*i}(%[t])\\n\\t"\n'
        for j in range(1,K-1): prod+=step(8*j,'a',w[j],w[j+1])
        prod+=last(8*(K-1),'a',w[K-1],w[0])
    sq=''
    for i in range(K-1):
        w=rot(i)
        sq+=f'      "mov {8*i}(%[a]), %%rdx\\n\\t"\n      "xor %%eax, %%eax\\n\\t"\n'
        sq+=f'      "mov %%{w[0]}, {8*i}(%[t])\\n\\t"\n'
        for j in range(i+1,K-1): sq+=step(8*j,'a',w[j],w[j+1])
        sq+=last(8*(K-1),'a',w[K-1],w[0])
    w=rot(K-1)
    sq+=f'      "mov %%{w[0]}, {8*(K-1)}(%[t])\\n\\t"\n      "xor %%{w[0]}d, %%{w[0]}d\\n\\t"\n'
    sq+='      "xor %%eax, %%eax\\n\\t"\n'
    for i in range(K//2):
        sq+=f'      "mov {8*i}(%[a]), %%rdx\\n\\t"\n      "mulx %%rdx, %%rax, %%rbx\\n\\t"\n'
        for k,h in ((0,'rax'),(1,'rbx')):
            sq+=f'      "mov {16*i+8*k}(%[t]), %%rdx\\n\\t"\n      "adcx %%rdx, %%rdx\\n\\t"\n      "adox %%{h}, %%rdx\\n\\t"\n      "mov %%rdx, {16*i+8*k}(%[t])\\n\\t"\n'
    for i in range(K//2,K):
        lo=R[2*i-K]; hi=R[2*i-K+1]
        sq+=f'      "mov {8*i}(%[a]), %%rdx\\n\\t"\n      "mulx %%rdx, %%rax, %%rbx\\n\\t"\n'
        sq+=f'      "adcx %%{lo}, %%{lo}\\n\\t"\n      "adox %%rax, %%{lo}\\n\\t"\n      "adcx %%{hi}, %%{hi}\\n\\t"\n      "adox %%rbx, %%{hi}\\n\\t"\n'
    store_hi=''.join(f'      "mov %%{R[k]}, {8*K+8*k}(%[t])\\n\\t"\n' for k in range(K))
    load_lo=''.join(f'      "mov {8*k}(%[x]), %%{R[k]}\\n\\t"\n' for k in range(K))
    load_lo+='      "mov %[m], %[x]\\n\\t"  // x: the modulus during the rows\n'
    red=''
    for p in range(K//2):
        w=rot(2*p); v=rot(2*p+1)
        red+=f'      // rows {2*p} and {2*p+1}: u0 = t0 * minv, u1 = hi(t0 * minv) + t0 * minv1 + t1 * minv\n'
        red+=f'      "mov %%{w[0]}, %%rdx\\n\\t"\n      "mulx %[minv], %%rax, %%rbx\\n\\t"\n'
        red+=f'      "mov %%{w[1]}, %%rcx\\n\\t"\n      "imul %[minv], %%rcx\\n\\t"\n      "add %%rbx, %%rcx\\n\\t"\n'
        red+=f'      "imul %[minv1], %%rdx\\n\\t"\n      "add %%rdx, %%rcx\\n\\t"\n'
        red+=f'      "mov %%rax, %%rdx\\n\\t"\n      "xor %%eax, %%eax\\n\\t"\n'
        for j in range(0,K-1): red+=step(8*j,'x',w[j],w[j+1])
        red+=last(8*(K-1),'x',w[K-1],w[0])
        red+=f'      "mov %%rcx, %%rdx\\n\\t"\n      "xor %%eax, %%eax\\n\\t"\n'
        for j in range(0,K-1): red+=step(8*j,'x',v[j],v[j+1])
        red+=last(8*(K-1),'x',v[K-1],v[0])
    addhi='      "mov %[t], %[x]\\n\\t"  // x: t again\n'
    addhi+=f'      "add {8*K}(%[x]), %%{R[0]}\\n\\t"\n'+''.join(f'      "adc {8*K+8*k}(%[x]), %%{R[k]}\\n\\t"\n' for k in range(1,K))
    addhi+='      "mov $0, %%eax\\n\\t"\n      "adc $0, %%eax\\n\\t"\n'
    fin='      "mov %[r], %%rcx\\n\\t"\n      "mov %[m], %[x]\\n\\t"\n'
    fin+=''.join(f'      "mov %%{R[k]}, {8*k}(%%rcx)\\n\\t"\n' for k in range(K))
    fin+=f'      "sub 0(%[x]), %%{R[0]}\\n\\t"\n'+''.join(f'      "sbb {8*k}(%[x]), %%{R[k]}\\n\\t"\n' for k in range(1,K))
    fin+='      "sbb $0, %%rax\\n\\t"\n'
    fin+=''.join(f'      "cmovc {8*k}(%%rcx), %%{R[k]}\\n\\t"\n' for k in range(K))
    fin+=''.join(f'      "mov %%{R[k]}, {8*k}(%%rcx)\\n\\t"\n' for k in range(K))
    return f'''template <>
__attribute__((always_inline)) inline void ProductRegs<{K}>(limb* t, const limb* a, const limb* b) {{
  __asm__(
{zero}{prod}{store_hi}      :
      : [a] "r"(a), [b] "r"(b), [t] "r"(t)
      : {clob});
}}

template <>
__attribute__((always_inline)) inline void SquareRegs<{K}>(limb* t, const limb* a) {{
  __asm__(
{zero}{sq}{store_hi}      :
      : [a] "r"(a), [t] "r"(t)
      : {clob});
}}

template <>
__attribute__((always_inline)) inline void ReduceRegs<{K}>(limb* r, limb* t, const limb* m, limb minv,
                                                          limb minv1) {{
  // One register, x, serves as t, then m, then t, then m again, so that the kernel
  // needs no more registers than a debug build leaves free.
  const limb* x = t;
  // volatile: the result goes to memory only, so the asm must not be dropped.
  __asm__ volatile(
{load_lo}{red}{addhi}      // r = the sum, then the sum - m where that does not borrow
{fin}      : [x] "+r"(x)
      : [t] "m"(t), [m] "m"(m), [minv] "m"(minv), [minv1] "m"(minv1), [r] "m"(r)
      : "rcx", {clob});
}}

'''

HEADER = """// Generated by scripts/gen-mont-regs.py: do not edit by hand.
// ProductRegs, SquareRegs and ReduceRegs (see LbMontAdx.cpp) for 4 and 8 limbs.
"""

if __name__ == "__main__":
    out = pathlib.Path(__file__).resolve().parent.parent / "bigint" / "x86_64" / "LbMontRegs.inc"
    out.write_text(HEADER + "\n" + gen(4) + gen(8))
