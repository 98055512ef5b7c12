// Randomized comparison of TLbBigInt with GMP: sizes 1..300 bytes, both signs,
// operands with untrimmed leading zero bytes, runs of 00 and FF bytes for carries.
#include <gmp.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "bigint/LbBigInt.h"
#include "bigint/LbMontgomery.h"
#include "platform/Exception.h"
#include "support/TestSeams.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Owns one GMP integer for the length of a scope, so the early exits that ASSERT_* and continue
// make still release its limbs. Copying is deleted because two objects sharing the same limbs
// would both clear them.
class Mpz {
 public:
  Mpz() { mpz_init(v); }
  ~Mpz() { mpz_clear(v); }
  Mpz(const Mpz&) = delete;
  Mpz& operator=(const Mpz&) = delete;
  mpz_t v;
};

// The value of x as it stands (bytes and sign, no check).
void ToMpz(const TLbBigInt& x, mpz_t out) {
  // Order -1 with one-byte words reads the lowest byte first, so 34 12 becomes 0x1234. The import
  // yields only a magnitude, so the sign is applied afterwards.
  mpz_import(out, size_t(x.Size()), -1, 1, 0, 0, x.IntBuf());
  if (!x.Int().bSign) mpz_neg(out, out);
}

// Trimmed magnitude bytes of v (zero is one byte 00).
Bytes MagBytes(const mpz_t v) {
  // mpz_sizeinbase gives 1 for zero, so n is 1 there; mpz_export then writes nothing and the
  // prefilled 00 remains. 0x100 has 9 bits, hence two bytes, 00 01.
  size_t n = (mpz_sizeinbase(v, 2) + 7) / 8;
  Bytes b(n == 0 ? 1 : n, 0);
  size_t count = 0;
  mpz_export(b.data(), &count, -1, 1, 0, 0, v);
  return b;
}

std::string Describe(const TLbBigInt& x) {
  Mpz m;
  ToMpz(x, m.v);
  char* s = mpz_get_str(nullptr, 16, m.v);
  std::string r = s;
  // mpz_get_str allocated the string with GMP's own allocator, so it must go back through GMP's
  // matching free function, with its full size including the terminator.
  void (*freefunc)(void*, size_t);
  mp_get_memory_functions(nullptr, nullptr, &freefunc);
  freefunc(s, r.size() + 1);
  return r + " (size " + std::to_string(x.Size()) + ")";
}

class BigIntGmp : public ::testing::Test {
 protected:
  // The seed is fixed and gtest builds a new fixture for each test, so a failure repeats even when
  // its test runs alone. An added or removed draw shifts all later values of that test.
  std::mt19937_64 rng{20261215};

  uint32_t Below(uint32_t n) { return uint32_t(rng() % n); }

  // Byte sizes: often small, up to 300.
  int32_t RandomSize() { return Below(3) == 0 ? 1 + Below(16) : 1 + Below(300); }

  Bytes RandomBytes(int32_t n) {
    Bytes b(static_cast<size_t>(n));
    // Style 0, one buffer in four, makes about half its bytes FF and three eighths 00, which gives
    // long carry and borrow chains; the other styles are uniform.
    int style = Below(4);
    for (auto& c : b) {
      if (style == 0) {
        c = Below(2) ? 0xFF : (Below(4) ? 0x00 : uint8_t(rng()));
      } else {
        c = uint8_t(rng());
      }
    }
    if (Below(10) == 0) std::fill(b.begin(), b.end(), 0);  // zero, in n bytes
    return b;
  }

  // Fills x with random bytes, maybe negative, maybe with leading zero bytes
  // appended after the sign is set (so they stay untrimmed).
  void Random(TLbBigInt& x, int32_t size, bool allowNegative = true) {
    Bytes b = RandomBytes(size);
    x.CopyBuffer(b.data(), size);
    bool zero = std::all_of(b.begin(), b.end(), [](uint8_t c) { return c == 0; });
    // Zero is never made negative, since the expected values treat zero as non-negative.
    if (allowNegative && !zero && Below(2)) x.SetSign(false);
    // One call in four appends one to three zero bytes, so x.Size() can exceed size. Code that
    // needs the top drawn byte must index it by size, not by x.Size().
    for (uint32_t k = Below(4) == 0 ? 1 + Below(3) : 0; k > 0; --k) x.AppendByte(0);
  }
  void Random(TLbBigInt& x) { Random(x, RandomSize()); }

  // x holds exactly the trimmed form of want (and its sign; zero non-negative).
  static ::testing::AssertionResult Holds(const TLbBigInt& x, const mpz_t want) {
    // Compares the raw bytes, not the value: a result of 05 00 fails against 5, whose trimmed form
    // is 05. Describe prints the size so that such a failure can be recognised.
    Bytes got(x.IntBuf(), x.IntBuf() + x.Size());
    bool sign = mpz_sgn(want) >= 0;
    if (got == MagBytes(want) && x.Int().bSign == sign) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got " << Describe(x);
  }

  // Returns "" when f finishes normally, so one comparison covers both the expected message and
  // the expected absence of an error.
  static std::string Error(const std::function<void()>& f) {
    try {
      f();
    } catch (const Exception& e) {
      return e.what();
    }
    return "";
  }
};

TEST_F(BigIntGmp, AddSubtractMultiply) {
  for (int i = 0; i < 600; ++i) {
    TLbBigInt a(0), b(0);
    Random(a);
    Random(b);
    Mpz va, vb, absb, want;
    ToMpz(a, va.v);
    ToMpz(b, vb.v);
    // The operand counts by magnitude only, while a keeps its sign. With a = -5 and b = -3, Add
    // must give -2, Subtract -8 and Multiply -15.
    mpz_abs(absb.v, vb.v);
    int op = i % 3;
    if (op == 0) {
      mpz_add(want.v, va.v, absb.v);
      a.Add(b);
    } else if (op == 1) {
      mpz_sub(want.v, va.v, absb.v);
      a.Subtract(b);
    } else {
      mpz_mul(want.v, va.v, absb.v);
      a.Multiply(b);
    }
    ASSERT_TRUE(Holds(a, want.v)) << "op " << op << " b " << Describe(b);
    Mpz after;
    ToMpz(b, after.v);
    // Compared by value, so dropping leading zero bytes of b would pass, but a changed magnitude
    // or sign would not.
    ASSERT_EQ(mpz_cmp(after.v, vb.v), 0);  // the operand is unchanged
  }
}

// The operand is the object being overwritten, so the expected value is computed before the call.
// For a = -5 the results are -25, 0, -10 and -1 in case order.
TEST_F(BigIntGmp, SelfOperand) {
  for (int i = 0; i < 100; ++i) {
    TLbBigInt a(0);
    Random(a);
    Mpz va, absa, want;
    ToMpz(a, va.v);
    mpz_abs(absa.v, va.v);
    switch (i % 4) {
      case 0:
        mpz_mul(want.v, va.v, absa.v);
        a.Multiply(a);
        break;
      case 1:
        mpz_add(want.v, va.v, absa.v);
        a.Add(a);
        break;
      case 2:
        mpz_sub(want.v, va.v, absa.v);
        a.Subtract(a);
        break;
      default:
        if (mpz_sgn(va.v) == 0) continue;
        mpz_tdiv_q(want.v, va.v, absa.v);
        a.Divide(a);
    }
    ASSERT_TRUE(Holds(a, want.v)) << i;
  }
}

TEST_F(BigIntGmp, ByteOperations) {
  for (int i = 0; i < 800; ++i) {
    TLbBigInt a(0);
    Random(a);
    // One draw in five is limited to 0..2, so the zero divisor and the trivial factors turn up
    // often.
    uint8_t b = Below(5) == 0 ? uint8_t(Below(3)) : uint8_t(rng());
    Mpz va, want;
    ToMpz(a, va.v);
    switch (i % 5) {
      case 0:
        mpz_add_ui(want.v, va.v, b);
        a.AddByte(b);
        break;
      case 1:
        mpz_sub_ui(want.v, va.v, b);
        a.SubtractByte(b);
        break;
      case 2:
        mpz_mul_ui(want.v, va.v, b);
        a.MultiplyByte(b);
        break;
      case 3:
        if (b == 0) {
          // Zero divided by zero is expected to pass without an error; only a non-zero dividend
          // raises one.
          ASSERT_EQ(Error([&] { a.DivideByte(0); }), mpz_sgn(va.v) ? "Division by zero" : "");
          continue;
        }
        mpz_tdiv_q_ui(want.v, va.v, b);
        a.DivideByte(b);
        break;
      default:
        if (b == 0) {
          ASSERT_EQ(Error([&] { a.ModByte(0); }), mpz_sgn(va.v) ? "Division by zero" : "");
          continue;
        }
        // The remainder is taken from the magnitude: -7 by 3 must give 1, whereas DivideByte
        // truncates toward zero and gives -2.
        mpz_abs(va.v, va.v);
        mpz_tdiv_r_ui(want.v, va.v, b);
        a.ModByte(b);
    }
    ASSERT_TRUE(Holds(a, want.v)) << "op " << i % 5 << " b " << int(b);
  }
}

TEST_F(BigIntGmp, ShiftsAndBitwise) {
  for (int i = 0; i < 600; ++i) {
    TLbBigInt a(0), b(0);
    Random(a);
    Random(b);
    Mpz va, vb, want;
    ToMpz(a, va.v);
    ToMpz(b, vb.v);
    int op = i % 4;
    if (op < 2) {
      // Counts reach 2599 bits, more than the longest operand has (303 bytes, 2424 bits), so some
      // right shifts must leave plain zero.
      int32_t n = int32_t(Below(5) == 0 ? Below(3) : Below(2600));
      Mpz mag;
      // The magnitude is shifted and the sign put back afterwards, so -5 shifted right by 1 is -2,
      // not the -3 of a flooring shift.
      mpz_abs(mag.v, va.v);
      if (op == 0) {
        mpz_mul_2exp(want.v, mag.v, n);
        a.Shl_(n);
      } else {
        mpz_fdiv_q_2exp(want.v, mag.v, n);
        a.Shr_(n);
      }
      if (mpz_sgn(va.v) < 0) mpz_neg(want.v, want.v);
      ASSERT_TRUE(Holds(a, want.v)) << "shift " << op << " by " << n;
      continue;
    }
    mpz_abs(va.v, va.v);
    mpz_abs(vb.v, vb.v);
    // The result length is that of the longer trimmed operand. Holds cannot be used here because
    // it demands a trimmed result: 01 02 XOR 00 02 must stay two bytes, 01 00.
    size_t n = std::max(MagBytes(va.v).size(), MagBytes(vb.v).size());
    if (op == 2) {
      mpz_ior(want.v, va.v, vb.v);
      a.OR_(b);
    } else {
      mpz_xor(want.v, va.v, vb.v);
      a.XOR_(b);
    }
    Bytes expect = MagBytes(want.v);
    if (mpz_sgn(want.v) == 0) expect.clear();
    expect.resize(n, 0);  // exactly n bytes, leading zeros kept
    ASSERT_EQ(Bytes(a.IntBuf(), a.IntBuf() + a.Size()), expect) << "op " << op;
    ASSERT_TRUE(a.Int().bSign);
  }
}

TEST_F(BigIntGmp, CompareAndAbs) {
  for (int i = 0; i < 600; ++i) {
    TLbBigInt a(0), b(0);
    Random(a);
    if (i % 4 == 0) {
      b.Copy(a);  // equal magnitudes are common in practice
      if (Below(2)) b.AppendByte(0);
    } else {
      Random(b);
    }
    Mpz va, vb, ma, mb;
    ToMpz(a, va.v);
    ToMpz(b, vb.v);
    mpz_abs(ma.v, va.v);
    mpz_abs(mb.v, vb.v);
    int abs = mpz_cmp(ma.v, mb.v);
    // mpz_cmp promises only the sign of its result, so it is reduced to -1, 0 or 1 for the exact
    // comparisons below.
    abs = abs > 0 ? 1 : abs < 0 ? -1 : 0;
    // Compare is not a signed ordering: a negative a always gives -1, and otherwise the magnitudes
    // decide. So -2 against -7 gives -1, and 3 against -7 gives -1 too.
    int cmp = mpz_sgn(va.v) < 0 || !a.Int().bSign ? -1 : abs;
    EXPECT_EQ(a.Abs(b), abs);
    EXPECT_EQ(a.Compare(b), cmp);
  }
}

TEST_F(BigIntGmp, DivideAndModulus) {
  for (int i = 0; i < 800; ++i) {
    TLbBigInt a(0), b(0);
    int32_t bs = RandomSize();
    // A quarter of the dividends are drawn at the divisor's size, where quotients are short; about
    // half of the others get the divisor's size added, so they are longer than it.
    Random(a, Below(4) == 0 ? bs : RandomSize() + (Below(2) ? bs : 0));
    Random(b, bs);
    Mpz va, vb, ma, mb, want;
    ToMpz(a, va.v);
    ToMpz(b, vb.v);
    mpz_abs(ma.v, va.v);
    mpz_abs(mb.v, vb.v);
    bool divide = i % 2 == 0;
    if (mpz_sgn(mb.v) == 0) {
      std::string err = Error([&] { divide ? a.Divide(b) : a.Modulus(b); });
      ASSERT_EQ(err, mpz_sgn(ma.v) ? "Division by zero" : "");
      continue;
    }
    if (divide) {
      mpz_tdiv_q(want.v, va.v, mb.v);
      a.Divide(b);
    } else {
      // The quotient follows the sign of a, but the remainder is that of the magnitudes: -7 by 3
      // or by -3 gives -2 and 1.
      mpz_tdiv_r(want.v, ma.v, mb.v);
      a.Modulus(b);
    }
    ASSERT_TRUE(Holds(a, want.v)) << (divide ? "Divide" : "Modulus") << " by " << Describe(b);
  }
}

// A quotient limb whose estimate is one too large even after the two-limb test,
// so that the long division must add the divisor back.
TEST_F(BigIntGmp, DivisionAddBack) {
  // Limbs are listed lowest first. The top two limbs of u divided by the top limb of v give 2^64 -
  // 1 with remainder 0, and v's zero middle limb lets that estimate pass. Multiplied by v it
  // exceeds u by 2^64 - 1 because of v's lowest limb, so the true quotient is 2^64 - 2.
  const uint64_t u[4] = {0, 0, 0x8000000000000000u, 0x7fffffffffffffffu};
  const uint64_t v[3] = {1, 0, 0x8000000000000000u};
  for (bool divide : {true, false}) {
    TLbBigInt a(0), b(0);
    a.CopyBuffer(u, 32);
    b.CopyBuffer(v, 24);
    Mpz va, vb, want;
    ToMpz(a, va.v);
    ToMpz(b, vb.v);
    divide ? mpz_tdiv_q(want.v, va.v, vb.v) : mpz_tdiv_r(want.v, va.v, vb.v);
    divide ? a.Divide(b) : a.Modulus(b);
    EXPECT_TRUE(Holds(a, want.v));
  }
}

TEST_F(BigIntGmp, PowerAndMod) {
  for (int i = 0; i < 260; ++i) {
    TLbBigInt x(0), e(0), m(0);
    int32_t ms = RandomSize();
    Random(m, ms);
    bool odd = i % 2 == 0;
    m.Trim();
    // Forces odd and even moduli to alternate, as Montgomery reduction works only for odd ones. In
    // an even round a modulus of 1 becomes 0, which leads to the error case below.
    if (odd != m.IsOdd()) m.IntBuf()[0] ^= 1;
    Random(x, Below(3) == 0 ? ms + 1 + Below(ms + 1) : 1 + Below(ms));  // may exceed m
    int32_t es = ms > 64 ? 1 + Below(12) : 1 + Below(64);
    switch (Below(6)) {
      case 0:
        e.CopyByte(0);
        break;
      case 1:
        e.CopyByte(1);
        break;
      default:
        Random(e, es);
    }
    Mpz vx, ve, vm, want;
    ToMpz(x, vx.v);
    ToMpz(e, ve.v);
    ToMpz(m, vm.v);
    mpz_abs(vx.v, vx.v);
    mpz_abs(ve.v, ve.v);
    mpz_abs(vm.v, vm.v);
    // Tested before the zero modulus: exponent 0 must give 1 whatever the modulus, even for 0 and
    // for 1, where arithmetic would give 0.
    if (mpz_sgn(ve.v) == 0) {
      mpz_set_ui(want.v, 1);
    } else if (mpz_sgn(vm.v) == 0) {
      ASSERT_EQ(Error([&] { x.PowerAndMod(e, m); }), "Division by zero");
      continue;
    } else {
      mpz_powm(want.v, vx.v, ve.v, vm.v);
    }
    x.PowerAndMod(e, m);
    ASSERT_TRUE(Holds(x, want.v)) << "modulus " << Describe(m) << " exponent " << Describe(e);
  }
}

// Every modulus length up to 17 limbs, through the MULX/ADX kernels (where the
// processor has them) and the portable ones.
TEST_F(BigIntGmp, PowerAndModEveryLimbCount) {
  for (bool adx : {true, false}) {
    const bigint::TScopedAdxKernels kernels(adx);
    for (int32_t ms = 1; ms <= 136; ++ms) {
      TLbBigInt x(0), e(0), m(0);
      Random(m, ms, false);
      m.IntBuf()[0] |= 1;
      // Setting a bit in byte ms - 1 makes the modulus exactly ms bytes long, so the loop really
      // reaches each limb count; 136 bytes are 17 limbs of 8.
      m.IntBuf()[ms - 1] |= uint8_t(1 << Below(8));
      Random(x, 1 + Below(ms + 8));
      Random(e, 1 + Below(ms > 64 ? 8 : 40));
      e.IntBuf()[0] |= 1;
      Mpz vx, ve, vm, want;
      ToMpz(x, vx.v);
      ToMpz(e, ve.v);
      ToMpz(m, vm.v);
      mpz_abs(vx.v, vx.v);
      mpz_abs(ve.v, ve.v);
      mpz_powm(want.v, vx.v, ve.v, vm.v);
      x.PowerAndMod(e, m);
      EXPECT_TRUE(Holds(x, want.v)) << "adx " << adx << " modulus bytes " << ms;
    }
  }
}

// Products and quotients of every length up to 17 limbs on both kernel sets: the
// MULX/ADX rows (equal lengths up to 16 limbs, the long division's inner row) where
// the processor has them, and the portable loops.
TEST_F(BigIntGmp, MultiplyAndDivideEveryLimbCount) {
  for (bool adx : {true, false}) {
    const bigint::TScopedAdxKernels kernels(adx);
    for (int32_t bytes = 1; bytes <= 136; ++bytes) {
      TLbBigInt a(0), b(0), n(0), q(0), r(0);
      Random(a, bytes, false);
      Random(b, Below(2) ? bytes : 1 + Below(136), false);
      a.IntBuf()[bytes - 1] |= 0x80;  // full length, so that both lengths in limbs agree
      Mpz va, vb, prod, vq, vr;
      ToMpz(a, va.v);
      ToMpz(b, vb.v);
      mpz_mul(prod.v, va.v, vb.v);
      TLbBigInt p(0);
      p.Copy(a);
      p.Multiply(b);
      EXPECT_TRUE(Holds(p, prod.v)) << "adx " << adx << " bytes " << bytes;
      // (a * b + a - 1) / a and its remainder: a quotient of b's length or more
      if (mpz_sgn(va.v) == 0) continue;
      Mpz vn;
      // n = a * b + (a - 1) has quotient b and the largest possible remainder, a - 1. With a = 200
      // and b = 3, n is 799, giving 3 and 199.
      mpz_add(vn.v, prod.v, va.v);
      mpz_sub_ui(vn.v, vn.v, 1);
      Bytes nb = MagBytes(vn.v);
      n.CopyBuffer(nb.data(), int32_t(nb.size()));
      q.Copy(n);
      q.Divide(a);
      r.Copy(n);
      r.Modulus(a);
      mpz_tdiv_qr(vq.v, vr.v, vn.v, va.v);
      EXPECT_TRUE(Holds(q, vq.v)) << "adx " << adx << " bytes " << bytes;
      EXPECT_TRUE(Holds(r, vr.v)) << "adx " << adx << " bytes " << bytes;
    }
  }
}

TEST_F(BigIntGmp, ModInv) {
  for (int i = 0; i < 300; ++i) {
    TLbBigInt x(0), m(0);
    Random(x, i % 3 == 0 ? 1 + Below(8) : RandomSize());  // small exponents too
    Random(m, RandomSize());
    if (i % 5 == 0) {  // both even
      x.Trim();
      m.Trim();
      x.IntBuf()[0] &= 0xFE;
      m.IntBuf()[0] &= 0xFE;
    }
    Mpz u, v, g, want, before;
    ToMpz(x, before.v);
    ToMpz(x, u.v);
    ToMpz(m, v.v);
    mpz_abs(u.v, u.v);
    mpz_abs(v.v, v.v);
    // Which operand is x does not matter: 3 with 7 and 7 with 3 must both leave 5 in x, since 3 *
    // 5 = 15 = 1 mod 7.
    if (mpz_cmp(u.v, v.v) < 0) mpz_swap(u.v, v.v);  // the smaller is inverted mod the larger
    if (mpz_cmp_ui(u.v, 1) <= 0) continue;          // covered by the table
    mpz_gcd(g.v, u.v, v.v);
    bool bothEven = mpz_even_p(u.v) && mpz_even_p(v.v);
    bool ok = x.ModInv(m);
    ASSERT_EQ(ok, mpz_cmp_ui(g.v, 1) == 0);
    if (ok) {
      ASSERT_NE(mpz_invert(want.v, v.v, u.v), 0);
      ASSERT_TRUE(Holds(x, want.v));
    } else if (bothEven) {
      // The saved value includes the sign, so a refusal must keep that as well; only leading zero
      // bytes may disappear.
      ASSERT_TRUE(Holds(x, before.v));  // refused at once: the value stays
    } else {
      // Common factors found later, such as 3 for 9 and 15, cost x its value: it ends with size 0,
      // so a caller cannot reuse it after this failure.
      ASSERT_EQ(x.Size(), 0);
    }
  }
}

}  // namespace
