// Edge cases of TLbBigInt: capacity, untrimmed bytes, text form, errors, signs.
#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <string>
#include <vector>

#include "bigint/LbBigInt.h"
#include "platform/Exception.h"
#include "platform/Strings.h"
#include "support/HeapWatch.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Writes the stored bytes in memory order, two hex digits each, so 1234 (0x04D2) reads "D204".
// Leading zero bytes show and the sign does not, which is why signs are checked apart with Sign().
std::string Hex(const TLbBigInt& x) {
  return platform::ToUtf8(x.IntStr());
}

// A number holding exactly these bytes (least significant first).
void Set(TLbBigInt& x, const Bytes& b) {
  x.CopyBuffer(b.data(), int32_t(b.size()));
}

void SetInt(TLbBigInt& x, int64_t v) {
  uint64_t m = v < 0 ? uint64_t(-v) : uint64_t(v);
  Bytes b;
  // Runs at least once, so 0 is stored as one zero byte. An empty buffer would mean "no number"
  // instead.
  do {
    b.push_back(uint8_t(m));
    m >>= 8;
  } while (m != 0);
  Set(x, b);
  // The sign goes last because Set leaves the number non-negative. The Compare test leans on this
  // when a goes from -9 to 7.
  if (v < 0) x.SetSign(false);
}

// The error message of f, or "" when it does not throw.
std::string ErrorOf(const std::function<void()>& f) {
  // Only Exception is turned into text; anything else, such as std::bad_alloc, passes through and
  // fails the calling test.
  try {
    f();
  } catch (const Exception& e) {
    return e.what();
  }
  return "";
}

TEST(LbBigIntState, CreateCapacityAndEmptyNumber) {
  // A length of zero or below falls back to a capacity of 64 bytes.
  for (int32_t len : {0, -5}) {
    TLbBigInt x(len);
    EXPECT_EQ(x.Int().IntBuf.dwLen, 64);
  }
  TLbBigInt x(10);
  EXPECT_EQ(x.Int().IntBuf.dwLen, 10);
  // Capacity alone is not a value: size 0 means "no number", which is different from zero. IsZero
  // refuses it, while the text form and ToBuffer just yield nothing.
  EXPECT_EQ(x.Size(), 0);
  EXPECT_EQ(ErrorOf([&] { x.IsZero(); }), "No Number");
  EXPECT_EQ(Hex(x), "");
  // Filled with 9 so that a stray write by ToBuffer would show.
  uint8_t buf[4] = {9, 9, 9, 9};
  EXPECT_EQ(x.ToBuffer(buf, 4), 0);
  EXPECT_EQ(buf[0], 9);
}

TEST(LbBigIntState, CheckTrimsUntrimmedBytes) {
  TLbBigInt x(0);
  x.CopyWord(5);
  EXPECT_EQ(Hex(x), "0500");
  x.Trim();
  EXPECT_EQ(x.Size(), 1);

  // IsZero trims as a side effect, taking the size from 2 to 1. One zero byte must stay, since
  // size 0 would turn zero into "no number".
  x.CopyBuffer("\0\0", 2);
  EXPECT_EQ(x.Size(), 2);
  EXPECT_TRUE(x.IsZero());
  EXPECT_EQ(x.Size(), 1);

  Set(x, {0x02, 0x01, 0x00});
  EXPECT_EQ(Hex(x), "020100");  // 258, untrimmed, least significant byte first
  // Positions count from 1, so 2 is the middle byte, 0x01. The call also drops the zero byte on
  // top.
  EXPECT_EQ(x.GetByteValue(2), 1);
  EXPECT_EQ(Hex(x), "0201");
}

TEST(LbBigIntState, ClearKeepsCapacity) {
  TLbBigInt x(4);
  // Twenty bytes outgrow the capacity of 4. Clear then zeroes the contents and resets the sign but
  // holds on to the 20 bytes.
  Set(x, Bytes(20, 0xAB));
  x.SetSign(false);
  x.Clear();
  EXPECT_EQ(x.Size(), 0);
  EXPECT_EQ(x.Int().IntBuf.dwLen, 20);
  EXPECT_TRUE(x.Int().bSign);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(x.IntBuf()[i], 0);
}

TEST(LbBigIntStore, PrependAppendCopy) {
  TLbBigInt x(0);
  Set(x, {1, 2, 3});
  // Prepending writes over the low bytes and shifts nothing: 01 02 03 becomes 07 02 03. The size
  // grows only when the new piece is longer than the number, as with the four bytes laid over one
  // below.
  x.PrependByte(7);
  EXPECT_EQ(Hex(x), "070203");
  Set(x, {1, 2, 3});
  x.AppendByte(7);
  EXPECT_EQ(Hex(x), "01020307");
  Set(x, {1});
  x.PrependDWord(0x0A0B0C0D);
  EXPECT_EQ(Hex(x), "0D0C0B0A");
  x.AppendWord(0x1234);
  EXPECT_EQ(Hex(x), "0D0C0B0A3412");
  x.CopyDWord(0x00000102);
  EXPECT_EQ(Hex(x), "02010000");
  x.CopyByte(0);
  EXPECT_EQ(Hex(x), "00");

  TLbBigInt y(0);
  Set(y, {5, 6, 0});
  y.SetSign(false);  // trims to 05 06; Copy makes the copy non-negative
  y.AppendByte(0);
  // Copy takes the bytes as stored, with the zero on top. CopyLen takes an exact count instead: 5
  // pads with zeros, 1 keeps only the lowest byte.
  x.Copy(y);
  EXPECT_EQ(Hex(x), "050600");
  EXPECT_TRUE(x.Sign());
  x.CopyLen(y, 5);
  EXPECT_EQ(Hex(x), "0506000000");
  x.CopyLen(y, 1);
  EXPECT_EQ(Hex(x), "05");
  // Source and target are the same object here, so the store must cope with its own buffer
  // changing.
  x.Append(x);
  EXPECT_EQ(Hex(x), "0505");
  x.Copy(x);
  EXPECT_EQ(Hex(x), "0505");
}

TEST(LbBigIntStore, CapacityGrowth) {
  TLbBigInt x(64), y(0);
  Set(x, Bytes(60, 1));
  x.AppendBuffer("\1\2\3\4", 4);  // one spare byte
  EXPECT_EQ(x.Int().IntBuf.dwLen, 65);

  TLbBigInt z(64);
  Set(z, Bytes(60, 1));
  Set(y, {1, 2, 3, 4});
  // Unlike AppendBuffer, this asks for no spare byte: 60 + 4 fits 64 exactly. AppendByte then
  // needs 65 and takes just that.
  z.Append(y);
  EXPECT_EQ(z.Int().IntBuf.dwLen, 64);
  z.AppendByte(9);
  EXPECT_EQ(z.Int().IntBuf.dwLen, 65);

  TLbBigInt w(2);
  w.CopyDWord(1);
  EXPECT_EQ(w.Int().IntBuf.dwLen, 4);
  // Six bytes laid over the four present give size 6, not 10.
  w.PrependBuffer("\1\2\3\4\5\6", 6);
  EXPECT_EQ(w.Int().IntBuf.dwLen, 6);
  EXPECT_EQ(w.Size(), 6);

  // An arithmetic result raises the capacity to its size, never lowers it.
  TLbBigInt m(1);
  m.CopyByte(255);
  m.Multiply(m);
  EXPECT_EQ(m.Int().IntBuf.dwLen, 2);
  m.ModByte(7);
  EXPECT_EQ(m.Int().IntBuf.dwLen, 2);
}

TEST(LbBigIntRead, BytesBitsAndBuffer) {
  TLbBigInt x(0);
  Set(x, {0x01, 0x80});
  // Byte positions start at 1, so 0 and 3 both lie outside this two-byte number and read as 0. Bit
  // positions start at 0: bit 15 is the top bit of 0x80, and 16 and -1 read as false.
  EXPECT_EQ(x.GetByteValue(0), 0);
  EXPECT_EQ(x.GetByteValue(3), 0);
  EXPECT_EQ(x.GetByteValue(2), 0x80);
  EXPECT_TRUE(x.GetBit(0));
  EXPECT_FALSE(x.GetBit(1));
  EXPECT_TRUE(x.GetBit(15));
  EXPECT_FALSE(x.GetBit(16));
  EXPECT_FALSE(x.GetBit(-1));
  uint8_t buf[8] = {};
  EXPECT_EQ(x.ToBuffer(buf, 8), 2);
  EXPECT_EQ(buf[1], 0x80);
  // Copies no more than the buffer holds and returns the count copied, here 1 of 2.
  EXPECT_EQ(x.ToBuffer(buf, 1), 1);
  SetInt(x, -1);
  EXPECT_TRUE(x.IsOne());
  EXPECT_TRUE(x.IsOdd());
  EXPECT_FALSE(x.IsEven());
}

TEST(LbBigIntRead, CompareReadsOperandByMagnitude) {
  TLbBigInt a(0), b(0);
  SetInt(a, 5);
  SetInt(b, -7);
  // Compare honours the number's own sign but takes the operand as a magnitude: 5 against 7 here,
  // and later -9 against 7, both -1. Abs drops both signs, so 9 against 7 gives 1.
  EXPECT_EQ(a.Compare(b), -1);
  EXPECT_EQ(a.Abs(b), -1);
  SetInt(a, -9);
  EXPECT_EQ(a.Compare(b), -1);
  EXPECT_EQ(a.Abs(b), 1);
  SetInt(a, 7);
  EXPECT_EQ(a.Compare(b), 0);
  EXPECT_FALSE(b.Sign());  // the operand is not changed
}

TEST(LbBigIntArith, SignsAndZero) {
  TLbBigInt a(0), b(0);
  SetInt(a, -5);
  SetInt(b, 5);
  // A sum of zero comes out non-negative; there is no negative zero. Subtracting 1 from it then
  // crosses to -1.
  a.Add(b);
  EXPECT_TRUE(a.IsZero());
  EXPECT_TRUE(a.Sign());
  a.SubtractByte(1);
  EXPECT_EQ(Hex(a), "01");
  EXPECT_FALSE(a.Sign());
  SetInt(a, -3);
  a.Multiply(b);
  EXPECT_EQ(Hex(a), "0F");
  EXPECT_FALSE(a.Sign());
  SetInt(a, 200);
  // The operand is the number itself: 200 + 200 = 400 = 0x0190, and a carry adds a second byte.
  a.Add(a);
  EXPECT_EQ(Hex(a), "9001");
  SetInt(a, 400);
  a.Multiply(a);
  SetInt(b, 160000);
  EXPECT_EQ(a.Compare(b), 0);
}

TEST(LbBigIntArith, Shifts) {
  TLbBigInt x(0);
  SetInt(x, 1);
  x.Shl_(8);
  EXPECT_EQ(Hex(x), "0001");
  x.Shr_(9);
  EXPECT_EQ(Hex(x), "00");
  SetInt(x, -256);
  // Shifts by zero or a negative count change nothing. The sign outlives a real shift too: -256 by
  // 4 gives -16.
  x.Shr_(0);
  EXPECT_EQ(Hex(x), "0001");
  x.Shl_(-3);
  EXPECT_EQ(Hex(x), "0001");
  x.Shr_(4);
  EXPECT_EQ(Hex(x), "10");
  EXPECT_FALSE(x.Sign());
  x.Shr_(100);
  EXPECT_TRUE(x.IsZero());
}

TEST(LbBigIntArith, BitwiseAndReversal) {
  TLbBigInt x(0), y(0);
  Set(x, {1, 2, 3});
  // The result keeps its three zero bytes, as bitwise operations do not trim it; IsZero does that
  // afterwards.
  x.XOR_(x);
  EXPECT_EQ(Hex(x), "000000");
  EXPECT_TRUE(x.IsZero());
  Set(x, {0xF0, 0x01});
  Set(y, {0x0F, 0, 0, 0});  // trimmed to one byte by the operand check
  x.OR_(y);
  EXPECT_EQ(Hex(x), "FF01");
  Set(y, {0x01, 0x01, 0x01});
  y.SetSign(false);
  // The shorter number counts as zero-extended: FF 01 00 with 01 01 01 gives FE 00 01. The
  // operand's minus sign has no effect.
  x.XOR_(y);
  EXPECT_EQ(Hex(x), "FE0001");
  EXPECT_TRUE(x.Sign());

  SetInt(x, 256);
  // The stored bytes 00 01 swap to 01 00, which is the value 1 with its zero byte kept.
  x.ReverseBytes();
  EXPECT_EQ(Hex(x), "0100");
  Set(x, {0x01, 0x80, 0x03});
  x.SetSign(false);
  // The reversal runs over the whole number: the bytes become 03 80 01, and each has its bits
  // mirrored to C0 01 80.
  x.ReverseBits();
  EXPECT_EQ(Hex(x), "C00180");
  EXPECT_FALSE(x.Sign());
}

TEST(LbBigIntErrors, MessagesAndValueKept) {
  TLbBigInt x(0), none(0), zero(0);
  SetInt(x, 1234);
  SetInt(zero, 0);
  struct Case {
    const char* name;
    std::function<void()> op;
    const char* message;
  } cases[] = {
      {"Add", [&] { x.Add(none); }, "No Number"},
      {"Subtract", [&] { x.Subtract(none); }, "No Number"},
      {"Multiply", [&] { x.Multiply(none); }, "No Number"},
      {"Compare", [&] { x.Compare(none); }, "No Number"},
      {"OR_", [&] { x.OR_(none); }, "No Number"},
      {"Divide", [&] { x.Divide(zero); }, "Division by zero"},
      {"Modulus", [&] { x.Modulus(zero); }, "Division by zero"},
      {"DivideByte", [&] { x.DivideByte(0); }, "Division by zero"},
      {"ModByte", [&] { x.ModByte(0); }, "Division by zero"},
      {"PowerAndMod", [&] { x.PowerAndMod(x, zero); }, "Division by zero"},
      {"PowerAndMod none", [&] { x.PowerAndMod(none, x); }, "No Number"},
      {"ModInv", [&] { x.ModInv(none); }, "No Number"},
  };
  // The cases share one x, so a failing operation that changed it would also spoil the cases after
  // it.
  for (const Case& c : cases) {
    EXPECT_EQ(ErrorOf(c.op), c.message) << c.name;
    EXPECT_EQ(Hex(x), "D204") << c.name;
  }
  EXPECT_EQ(ErrorOf([&] { none.Sign(); }), "No Number");
  EXPECT_EQ(ErrorOf([&] { none.Add(x); }), "No Number");

  // Without buffer (after RandomBytes(0)): checks and the operand-reading stores
  // fail, an operand copy holds no value, plain stores give it a buffer again.
  TLbBigInt nobuf(0);
  nobuf.RandomBytes(0);
  EXPECT_EQ(ErrorOf([&] { nobuf.IsZero(); }), "Buffer not assigned");
  EXPECT_EQ(ErrorOf([&] { nobuf.Append(x); }), "Buffer not assigned");
  EXPECT_EQ(ErrorOf([&] { nobuf.Copy(x); }), "Buffer not assigned");
  EXPECT_EQ(ErrorOf([&] { x.Add(nobuf); }), "No Number");
  EXPECT_EQ(Hex(x), "D204");
  nobuf.CopyWord(0x0102);
  EXPECT_EQ(Hex(nobuf), "0201");
  EXPECT_EQ(nobuf.Int().IntBuf.dwLen, 2);
}

TEST(LbBigIntDivision, ZeroAndByteCases) {
  TLbBigInt x(0), y(0);
  std::function<void()> zeroOps[] = {[&] { x.Divide(y); }, [&] { x.Modulus(y); },
                                     [&] { x.DivideByte(0); }, [&] { x.ModByte(0); }};
  // A zero dividend gives 0 even when the divisor is zero. The "Division by zero" error comes only
  // with a non-zero dividend, as with 1234 above.
  for (auto& op : zeroOps) {
    SetInt(x, 0);
    SetInt(y, 0);
    op();
    EXPECT_EQ(Hex(x), "00");
  }
  SetInt(x, 1234);
  x.DivideByte(10);
  EXPECT_EQ(Hex(x), "7B");
  SetInt(x, 1234);
  x.ModByte(10);
  EXPECT_EQ(Hex(x), "04");
  SetInt(x, 1234);
  x.ModByte(3);
  EXPECT_EQ(Hex(x), "01");
  SetInt(x, -1234);
  x.DivideByte(10);
  EXPECT_EQ(Hex(x), "7B");
  EXPECT_FALSE(x.Sign());
}

TEST(LbBigIntDivision, Signs) {
  TLbBigInt x(0), y(0);
  SetInt(x, -7);
  SetInt(y, 2);
  // The quotient is cut toward zero, -3 and not -4, while the remainder of the same numbers comes
  // out as +1.
  x.Divide(y);
  EXPECT_EQ(Hex(x), "03");
  EXPECT_FALSE(x.Sign());
  SetInt(x, -7);
  x.Modulus(y);
  EXPECT_EQ(Hex(x), "01");
  EXPECT_TRUE(x.Sign());
  SetInt(x, -7);
  SetInt(y, -1);
  // The divisor's sign is ignored: -7 by -1 stays -7, as the quotient takes the dividend's sign.
  x.Divide(y);
  EXPECT_EQ(Hex(x), "07");
  EXPECT_FALSE(x.Sign());
  SetInt(x, 65536);
  SetInt(y, 257);
  TLbBigInt q(0);
  // Both operations overwrite the number they are called on, so the quotient needs its own copy.
  // 65536 = 255 * 257 + 1.
  q.Copy(x);
  q.Divide(y);
  x.Modulus(y);
  EXPECT_EQ(Hex(q), "FF");
  EXPECT_EQ(Hex(x), "01");
}

TEST(LbBigIntModular, PowerAndModEdges) {
  struct Case {
    int64_t x, e, m;
    const char* hex;
  } cases[] = {
      {5, 0, 7, "01"},        {5, 0, 1, "01"},    {5, 0, 0, "01"},      {5, 3, 1, "00"},
      {0, 3, 7, "00"},        {0, 0, 7, "01"},    {4, 13, 497, "BD01"}, {-4, 13, 497, "BD01"},
      {4, -13, -497, "BD01"}, {1000, 1, 7, "06"}, {1000, 1, 8, "00"},   {3, 5, 16, "03"},
  };
  // Exponent 0 gives 1 whatever the modulus, even 1 or 0. Signs of all three inputs are dropped,
  // so -4 gives the same 445 (0x01BD) as 4.
  for (const Case& c : cases) {
    TLbBigInt x(0), e(0), m(0);
    SetInt(x, c.x);
    SetInt(e, c.e);
    SetInt(m, c.m);
    x.PowerAndMod(e, m);
    EXPECT_EQ(Hex(x), c.hex) << c.x << "^" << c.e << " mod " << c.m;
    EXPECT_TRUE(x.Sign());
  }
  // Exponent and modulus may be the number itself: 3^3 mod 3 = 0.
  TLbBigInt x(0);
  SetInt(x, 3);
  x.PowerAndMod(x, x);
  EXPECT_EQ(Hex(x), "00");
}

TEST(LbBigIntModular, ModInvEdges) {
  struct Case {
    int64_t x, m;
    bool ok;
    const char* hex;
  } cases[] = {
      {3, 7, true, "05"},  {6, 7, true, "06"},  {1, 7, true, "01"},  {3, 6, false, ""},
      {4, 6, false, "04"}, {10, 3, true, "07"}, {-3, 7, true, "05"}, {0, 7, false, ""},
      {0, 1, true, "01"},  {7, 1, true, "01"},
  };
  // An inverse need not be the smallest one: 10 mod 3 gives 7, since 70 = 23 * 3 + 1. Modulus 1
  // gives 1, and -3 is treated as 3. On failure the number is usually lost (empty text), but 4 mod
  // 6, both even, keeps its value.
  for (const Case& c : cases) {
    TLbBigInt x(0), m(0);
    SetInt(x, c.x);
    SetInt(m, c.m);
    EXPECT_EQ(x.ModInv(m), c.ok) << c.x << " mod " << c.m;
    EXPECT_EQ(Hex(x), c.hex) << c.x << " mod " << c.m;
  }
  TLbBigInt x(0), m(0);
  SetInt(x, 3);
  SetInt(m, 6);
  x.ModInv(m);
  EXPECT_EQ(ErrorOf([&] { x.IsZero(); }), "No Number");
}

}  // namespace

// Out of memory: a store or an operation whose allocation fails, wherever it fails,
// raises std::bad_alloc and leaves the number's value, sign and capacity as they were.
TEST(LbBigIntErrors, FailedAllocationLeavesTheValue) {
  // Ten times the capacity of x, so that storing it forces an allocation.
  const Bytes big(20, 0xA5);
  struct Case {
    const char* name;
    std::function<void(TLbBigInt& x, TLbBigInt& y)> op;
  } cases[] = {
      {"CopyBuffer", [&](TLbBigInt& x, TLbBigInt&) { Set(x, big); }},
      {"Copy", [](TLbBigInt& x, TLbBigInt& y) { x.Copy(y); }},
      {"CopyLen", [](TLbBigInt& x, TLbBigInt& y) { x.CopyLen(y, 24); }},
      {"AppendBuffer", [&](TLbBigInt& x, TLbBigInt&) { x.AppendBuffer(big.data(), 20); }},
      {"Append", [](TLbBigInt& x, TLbBigInt& y) { x.Append(y); }},
      {"PrependBuffer", [&](TLbBigInt& x, TLbBigInt&) { x.PrependBuffer(big.data(), 20); }},
      {"Add", [](TLbBigInt& x, TLbBigInt& y) { x.Add(y); }},
      {"Subtract", [](TLbBigInt& x, TLbBigInt& y) { x.Subtract(y); }},
      {"Multiply", [](TLbBigInt& x, TLbBigInt& y) { x.Multiply(y); }},
      {"Shl_", [](TLbBigInt& x, TLbBigInt&) { x.Shl_(200); }},
      {"XOR_", [](TLbBigInt& x, TLbBigInt& y) { x.XOR_(y); }},
      {"ReverseBits", [](TLbBigInt& x, TLbBigInt&) { x.ReverseBits(); }},
      {"PowerAndMod", [](TLbBigInt& x, TLbBigInt& y) { x.PowerAndMod(x, y); }},
      {"ModInv", [](TLbBigInt& x, TLbBigInt& y) { x.ModInv(y); }},
      {"RandomBytes", [](TLbBigInt& x, TLbBigInt&) { x.RandomBytes(32); }},
  };
  for (const Case& c : cases) {
    // Fails the first allocation, then the second and so on, with fresh numbers each round, until
    // the operation finishes before reaching the nth one.
    for (long nth = 1;; ++nth) {
      TLbBigInt x(2), y(0);
      SetInt(x, -1234);
      Set(y, big);
      bool threw = false;
      {
        // Kept to the inner block so that the checks below, which build strings, run outside it.
        heapwatch::TFailAllocation fail(nth);
        try {
          c.op(x, y);
        } catch (const std::bad_alloc&) {
          threw = true;
        }
        // Nothing failed this time, so every allocation of this operation has been tried and the
        // next case can start.
        if (!fail.Fired()) break;
      }
      ASSERT_TRUE(threw) << c.name << " swallowed failure " << nth;
      // Still -1234 in two bytes: the text shows only the magnitude, so sign and capacity are
      // checked on their own.
      EXPECT_EQ(Hex(x), "D204") << c.name << " failure " << nth;
      EXPECT_FALSE(x.Sign()) << c.name << " failure " << nth;
      EXPECT_EQ(x.Int().IntBuf.dwLen, 2) << c.name << " failure " << nth;
    }
  }
}
