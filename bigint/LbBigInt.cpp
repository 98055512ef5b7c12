// TLbBigInt: the value record, storing and reading bytes, comparison, and the
// arithmetic that does not divide (division: LbDivision.cpp, PowerAndMod:
// LbPowerAndMod.cpp, ModInv: LbModInv.cpp, primes: LbPrime.cpp).
#include "bigint/LbBigInt.h"

#include <algorithm>
#include <cstring>

#include "bigint/LbBigIntAccess.h"
#include "platform/Exception.h"
#include "platform/Hex.h"
#include "platform/Wipe.h"

using bigint::limb;
using bigint::TNat;

namespace {

// Copies of key bytes are wiped when dropped.
using Bytes = platform::TWipedBuffer;

// Zero becomes the empty number rather than one zero limb, because AddSigned and the sign rules of
// the callers recognise zero by empty().
TNat FromByte(uint8_t b) {
  return b ? TNat(1, b) : TNat();
}

// a + b for signed magnitudes (sign true = non-negative).
TNat AddSigned(bool as, const TNat& a, bool bs, const TNat& b, bool* sign) {
  // Equal signs add the magnitudes; opposite signs subtract the smaller from the larger, and the
  // larger one gives the sign. For 5 - 7 the call has as = true and bs = false, Cmp is negative,
  // and the result is 7 - 5 = 2 with *sign = false, that is -2.
  if (as == bs) {
    TNat r = bigint::Add(a, b);
    *sign = as || r.empty();  // a zero sum is non-negative
    return r;
  }
  int c = bigint::Cmp(a, b);
  if (c == 0) {
    *sign = true;
    return TNat();
  }
  if (c > 0) {
    *sign = as;
    return bigint::Sub(a, b);
  }
  *sign = bs;
  return bigint::Sub(b, a);
}

}  // namespace

using A = TLbBigIntAccess;

// ---- Construction and state ---------------------------------------------------------

TLbBigInt::TLbBigInt(int32_t ALen) {
  FI.bSign = true;
  FI.dwUsed = 0;
  // dwLen holds the requested capacity, not the rounded one: 10 here means 16 bytes allocated.
  // Release works out the size to wipe from dwLen, so the field must stay the length that was
  // passed to Allocate.
  FI.IntBuf.dwLen = ALen < 1 ? 64 : ALen;
  FI.IntBuf.pBuf = A::Allocate(FI.IntBuf.dwLen);
}

TLbBigInt::~TLbBigInt() {
  A::Release(FI.IntBuf.pBuf, FI.IntBuf.dwLen);
}

void TLbBigInt::ResetBuffer(int32_t ALen) {
  uint8_t* p = ALen > 0 ? A::Allocate(ALen) : nullptr;  // first: a failure changes nothing
  // The old dwLen is still needed here to size the wipe, so the fields are overwritten only
  // afterwards.
  A::Release(FI.IntBuf.pBuf, FI.IntBuf.dwLen);
  FI.IntBuf.pBuf = p;
  FI.IntBuf.dwLen = ALen > 0 ? ALen : 0;
  FI.dwUsed = 0;
  FI.bSign = true;
}

void TLbBigInt::Clear() {
  // Zeroes the whole allocation, including the bytes that rounding added past dwLen, since the
  // buffer is also read as whole limbs. The pointer is null after ResetBuffer(0).
  if (FI.IntBuf.pBuf != nullptr) std::memset(FI.IntBuf.pBuf, 0, A::AllocatedBytes(FI.IntBuf.dwLen));
  FI.dwUsed = 0;
  FI.bSign = true;
}

void TLbBigInt::Trim() {
  A::Check(*this);
}

bool TLbBigInt::Sign() {
  A::Check(*this);
  return FI.bSign;
}

void TLbBigInt::SetSign(bool Value) {
  A::Check(*this);
  FI.bSign = Value;
}

std::u16string TLbBigInt::IntStr() const {
  if (FI.IntBuf.pBuf == nullptr) return {};
  return platform::ToHex<std::u16string>(FI.IntBuf.pBuf, size_t(std::max(FI.dwUsed, 0)));
}

// ---- Storing bytes --------------------------------------------------------------------

namespace {

// The private copy lets the source lie inside the number's own buffer, which the callers may clear
// or release before they store the bytes. A null pointer or a length below 1 gives an empty copy.
Bytes Snapshot(const void* buf, int32_t len) {
  if (len <= 0 || buf == nullptr) return Bytes();
  const uint8_t* p = static_cast<const uint8_t*>(buf);
  return Bytes(p, size_t(len));
}

Bytes SnapshotOf(const TLbBigInt& I) {
  if (I.IntBuf() == nullptr) return Bytes();
  return Snapshot(I.IntBuf(), I.Size());
}

void NeedBuffer(const TLbBigInt& x) {
  if (x.IntBuf() == nullptr) throw Exception(TErrorKind::Argument, "Buffer not assigned");
}

}  // namespace

void TLbBigInt::CopyByte(uint8_t b) {
  CopyBuffer(&b, 1);
}

void TLbBigInt::CopyWord(uint16_t w) {
  // Split by shifts, low byte first, so 0x1234 is stored as 34 12.
  uint8_t b[2] = {uint8_t(w), uint8_t(w >> 8)};
  CopyBuffer(b, 2);
}

void TLbBigInt::CopyDWord(uint32_t d) {
  uint8_t b[4] = {uint8_t(d), uint8_t(d >> 8), uint8_t(d >> 16), uint8_t(d >> 24)};
  CopyBuffer(b, 4);
}

// The stores below take their bytes and their room before they clear the number, so
// that a failed allocation leaves its value unchanged.
void TLbBigInt::CopyBuffer(const void* Buf, int32_t BufLen) {
  Bytes src = Snapshot(Buf, BufLen);
  int32_t n = int32_t(src.size());
  A::Reserve(*this, n);
  Clear();
  // With n == 0 the buffer may still be null, as Reserve allocates nothing for an empty request on
  // a number without one; the number then simply has no value.
  if (n > 0) std::memcpy(FI.IntBuf.pBuf, src.data(), src.size());
  FI.dwUsed = n;
}

void TLbBigInt::PrependByte(uint8_t b) {
  PrependBuffer(&b, 1);
}

void TLbBigInt::PrependWord(uint16_t w) {
  uint8_t b[2] = {uint8_t(w), uint8_t(w >> 8)};
  PrependBuffer(b, 2);
}

void TLbBigInt::PrependDWord(uint32_t d) {
  uint8_t b[4] = {uint8_t(d), uint8_t(d >> 8), uint8_t(d >> 16), uint8_t(d >> 24)};
  PrependBuffer(b, 4);
}

void TLbBigInt::PrependBuffer(const void* Buf, int32_t BufLen) {
  Bytes src = Snapshot(Buf, BufLen);
  int32_t n = int32_t(src.size());
  if (n == 0) return;
  A::Reserve(*this, n);
  std::memcpy(FI.IntBuf.pBuf, src.data(), src.size());
  // Bytes above n keep their places, so nothing is shifted up: 2 bytes put into a 5-byte number
  // leave its size at 5, while into a 1-byte number they make it 2. The sign is not touched.
  FI.dwUsed = std::max(FI.dwUsed, n);
}

void TLbBigInt::Prepend(const TLbBigInt& I) {
  // Tested here because PrependBuffer would give a number without a buffer a new one instead of
  // failing.
  NeedBuffer(*this);
  Bytes src = SnapshotOf(I);
  PrependBuffer(src.data(), int32_t(src.size()));
}

void TLbBigInt::AppendByte(uint8_t b) {
  A::Reserve(*this, FI.dwUsed + 1);
  FI.IntBuf.pBuf[FI.dwUsed++] = b;
}

void TLbBigInt::AppendWord(uint16_t w) {
  uint8_t b[2] = {uint8_t(w), uint8_t(w >> 8)};
  AppendBuffer(b, 2);
}

void TLbBigInt::AppendDWord(uint32_t d) {
  uint8_t b[4] = {uint8_t(d), uint8_t(d >> 8), uint8_t(d >> 16), uint8_t(d >> 24)};
  AppendBuffer(b, 4);
}

void TLbBigInt::AppendBuffer(const void* Buf, int32_t BufLen) {
  Bytes src = Snapshot(Buf, BufLen);
  int32_t n = int32_t(src.size());
  // Grows with one spare byte.
  if (FI.dwUsed + n + 1 > FI.IntBuf.dwLen || FI.IntBuf.pBuf == nullptr)
    A::Reserve(*this, FI.dwUsed + n + 1);
  // pBuf is read after Reserve, which may have moved the number to a new buffer and released the
  // old one.
  if (n > 0) std::memcpy(FI.IntBuf.pBuf + FI.dwUsed, src.data(), src.size());
  FI.dwUsed += n;
}

void TLbBigInt::Append(const TLbBigInt& I) {
  NeedBuffer(*this);
  Bytes src = SnapshotOf(I);
  int32_t n = int32_t(src.size());
  // Reserves the exact size, without AppendBuffer's spare byte. The snapshot makes x.Append(x)
  // work: 01 02 becomes 01 02 01 02.
  A::Reserve(*this, FI.dwUsed + n);
  if (n > 0) std::memcpy(FI.IntBuf.pBuf + FI.dwUsed, src.data(), src.size());
  FI.dwUsed += n;
}

void TLbBigInt::Copy(const TLbBigInt& I2) {
  NeedBuffer(*this);
  // Without this branch Clear would zero the bytes before they were copied.
  if (&I2 == this) {  // x.Copy(x) keeps x's bytes and makes it non-negative
    FI.bSign = true;
    return;
  }
  // Another number's bytes are copied straight from its buffer.
  int32_t n = I2.IntBuf() == nullptr ? 0 : std::max(I2.Size(), 0);
  A::Reserve(*this, n);
  Clear();
  if (n > 0) std::memcpy(FI.IntBuf.pBuf, I2.IntBuf(), size_t(n));
  FI.dwUsed = n;
}

void TLbBigInt::CopyLen(const TLbBigInt& I2, int32_t Len) {
  NeedBuffer(*this);
  if (Len < 0) Len = 0;
  Bytes src = SnapshotOf(I2);
  if (int32_t(src.size()) > Len) src.resize(size_t(Len));
  A::Reserve(*this, Len);
  Clear();
  if (!src.empty()) std::memcpy(FI.IntBuf.pBuf, src.data(), src.size());
  // Size is Len even when the source is shorter; the bytes in between are the zeros left by Clear.
  // From AA BB, Len 4 gives AA BB 00 00 and Len 1 gives AA.
  FI.dwUsed = Len;
}

// ---- Reading ------------------------------------------------------------------------

int32_t TLbBigInt::ToBuffer(void* Buf, int32_t BufLen) const {
  // A negative BufLen or a number without value gives 0, and Buf is then not touched.
  int32_t n = std::max(0, std::min(BufLen, FI.dwUsed));
  if (n > 0) std::memcpy(Buf, FI.IntBuf.pBuf, size_t(n));
  return n;
}

uint8_t TLbBigInt::GetByteValue(int32_t place) {
  A::Check(*this);
  if (place < 1 || place > FI.dwUsed) return 0;
  return FI.IntBuf.pBuf[place - 1];
}

bool TLbBigInt::GetBit(int32_t bit) {
  A::Check(*this);
  // The test for negative numbers is needed because division rounds toward zero: -1 / 8 is 0,
  // which would pass the range test and lead to a negative shift count. Bit 10 is read from
  // pBuf[1], shifted by 2.
  if (bit < 0 || bit / 8 >= FI.dwUsed) return false;
  return (FI.IntBuf.pBuf[bit / 8] >> (bit % 8)) & 1;
}

bool TLbBigInt::IsZero() {
  A::Check(*this);
  // Check has reduced a zero of any length to one byte, so looking at a single byte is enough.
  return FI.dwUsed == 1 && FI.IntBuf.pBuf[0] == 0;
}

bool TLbBigInt::IsOne() {
  A::Check(*this);
  return FI.dwUsed == 1 && FI.IntBuf.pBuf[0] == 1;
}

bool TLbBigInt::IsOdd() {
  A::Check(*this);
  // Check guarantees at least one used byte, so pBuf[0] exists.
  return (FI.IntBuf.pBuf[0] & 1) != 0;
}

bool TLbBigInt::IsEven() {
  return !IsOdd();
}

int8_t TLbBigInt::Compare(const TLbBigInt& I2) {
  A::Check(*this);
  // Fetched before the sign is looked at, so an operand without value fails for a negative number
  // too.
  TNat b = A::Operand(I2);
  if (!FI.bSign) return -1;
  return int8_t(bigint::Cmp(A::Value(*this), b));
}

int8_t TLbBigInt::Abs(const TLbBigInt& I2) {
  A::Check(*this);
  TNat b = A::Operand(I2);
  return int8_t(bigint::Cmp(A::Value(*this), b));
}

// ---- Arithmetic ---------------------------------------------------------------------

void TLbBigInt::Add(const TLbBigInt& I2) {
  A::Check(*this);
  TNat b = A::Operand(I2);
  bool sign;
  TNat r = AddSigned(FI.bSign, A::Value(*this), true, b, &sign);
  A::Take(*this, r, sign);
}

void TLbBigInt::Subtract(const TLbBigInt& I2) {
  A::Check(*this);
  TNat b = A::Operand(I2);
  bool sign;
  // Subtracting is adding the operand's magnitude with a negative sign: -5 - 3 has two negative
  // signs, so the magnitudes add to 8 and the result is -8.
  TNat r = AddSigned(FI.bSign, A::Value(*this), false, b, &sign);
  A::Take(*this, r, sign);
}

void TLbBigInt::Multiply(const TLbBigInt& I2) {
  A::Check(*this);
  size_t an, bn;
  // Check(*this) has to come first: it trims the number, and both pointers are valid only until a
  // number changes.
  const limb* b = A::OperandLimbs(I2, &bn);
  const limb* a = A::Limbs(*this, &an);
  // Handled apart so that a zero product is non-negative whatever the number's sign was.
  if (an == 0 || bn == 0) {
    A::TakeLimbs(*this, nullptr, 0, true);
    return;
  }
  // Both operands are read in place; the product goes to working limbs first, as
  // the operand may be the number itself.
  bigint::TScratchLimbs r(an + bn);
  bigint::MulInto(r.data(), a, an, b, bn);
  // The top limb of the product may be zero; TakeLimbs drops it and copies the rest into the
  // number's buffer.
  A::TakeLimbs(*this, r.data(), an + bn, FI.bSign);
}

void TLbBigInt::AddByte(uint8_t b) {
  A::Check(*this);
  bool sign;
  TNat r = AddSigned(FI.bSign, A::Value(*this), true, FromByte(b), &sign);
  A::Take(*this, r, sign);
}

void TLbBigInt::SubtractByte(uint8_t b) {
  A::Check(*this);
  bool sign;
  TNat r = AddSigned(FI.bSign, A::Value(*this), false, FromByte(b), &sign);
  A::Take(*this, r, sign);
}

void TLbBigInt::MultiplyByte(uint8_t b) {
  A::Check(*this);
  TNat r = bigint::Mul(A::Value(*this), FromByte(b));
  A::Take(*this, r, r.empty() || FI.bSign);
}

void TLbBigInt::Shl_(int32_t _shl) {
  A::Check(*this);
  // Comes after Check, so a count below 1 still trims the number and still fails when there is no
  // value.
  if (_shl < 1) return;
  TNat a = A::Value(*this);
  TNat r = bigint::Shl(a.data(), a.size(), uint64_t(_shl));
  A::Take(*this, r, r.empty() || FI.bSign);
}

void TLbBigInt::Shr_(int32_t _shr) {
  A::Check(*this);
  if (_shr < 1) return;
  TNat a = A::Value(*this);
  TNat r = bigint::Shr(a.data(), a.size(), uint64_t(_shr));
  // The shift works on the magnitude and so rounds toward zero: -5 shifted by 1 gives -2, and -1
  // shifted by 1 gives a non-negative 0.
  A::Take(*this, r, r.empty() || FI.bSign);
}

namespace {

template <class Op>
void Bitwise(TLbBigInt& x, const TLbBigInt& I2, Op op) {
  A::Check(x);
  TNat b = A::Operand(I2);
  int32_t n =
      std::max(x.Size(), int32_t(std::max<size_t>(bigint::ByteLength(b.data(), b.size()), 1)));
  Bytes r{size_t(n)};
  const uint8_t* bb = reinterpret_cast<const uint8_t*>(b.data());
  // Counts whole limbs, so it can exceed the operand's byte length; the extra bytes of the top
  // limb are zero and do not affect the result.
  size_t bl = b.size() * 8;
  for (int32_t i = 0; i < n; ++i) {
    // The shorter side reads as zero: 34 12 XOR FF gives CB 12.
    uint8_t u = i < x.Size() ? x.IntBuf()[i] : 0;
    uint8_t v = size_t(i) < bl ? bb[i] : 0;
    r[size_t(i)] = op(u, v);
  }
  // TakeBytes does not trim, so a two-byte number XORed with itself becomes 00 00 with Size() 2
  // until the next check.
  A::TakeBytes(x, r.data(), n, true);
}

}  // namespace

void TLbBigInt::OR_(const TLbBigInt& I2) {
  Bitwise(*this, I2, [](uint8_t u, uint8_t v) { return uint8_t(u | v); });
}

void TLbBigInt::XOR_(const TLbBigInt& I2) {
  Bitwise(*this, I2, [](uint8_t u, uint8_t v) { return uint8_t(u ^ v); });
}

void TLbBigInt::ReverseBytes() {
  // Trimming comes first and decides which bytes change places: 01 02 00 is cut to 01 02 and
  // becomes 02 01, not 00 02 01.
  A::Check(*this);
  Bytes r(FI.IntBuf.pBuf, size_t(FI.dwUsed));
  std::reverse(r.begin(), r.end());
  A::TakeBytes(*this, r.data(), FI.dwUsed, FI.bSign);
}

void TLbBigInt::ReverseBits() {
  A::Check(*this);
  Bytes r(FI.IntBuf.pBuf, size_t(FI.dwUsed));
  std::reverse(r.begin(), r.end());
  for (uint8_t& c : r) {
    uint8_t v = 0;
    // Bit k moves to bit 7 - k. Together with the reversed byte order this mirrors the whole bit
    // string: 01 02 becomes 02 01 and then 40 80.
    for (int k = 0; k < 8; ++k) v = uint8_t(v | (((c >> k) & 1) << (7 - k)));
    c = v;
  }
  A::TakeBytes(*this, r.data(), FI.dwUsed, FI.bSign);
}
