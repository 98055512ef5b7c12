// TLbBigInt: sign-magnitude big integers for the RSA cipher.
//
// The magnitude is a little-endian byte string: byte place 1 is the least
// significant byte, place Size() the top byte; bit k is bit (k mod 8) of place
// (k div 8) + 1. Every buffer byte beyond the used bytes is zero at all times.
//
// Methods work in place on the number and read other numbers (operands) only by
// magnitude: an operand's sign is never consulted and an operand is never changed.
// A result replaces the number's value only after it has been computed in full,
// so a failed operation leaves the value unchanged and the operand may be the
// number itself (x.Multiply(x) squares x).
//
// "Checks" below means: the number fails with "Buffer not assigned" when it has no
// buffer, with "No Number" when it holds no value (Size() == 0), and is then
// trimmed (top zero bytes dropped, zero kept as one byte), so Size() may drop.
// Operands of arithmetic and comparison are checked the same way on a private
// copy ("No Number" for an operand without value). All errors are Exception
// (platform/Exception.h) with a fixed English message.
//
// Buffers may hold key bytes: every buffer is zero-filled before it is released
// or replaced.
#pragma once

#include <cstdint>
#include <string>

// The magnitude buffer: dwLen bytes of capacity at pBuf (the allocation is rounded
// up to whole 64-bit words, the extra bytes are zero). pBuf is null only after
// RandomBytes(0).
struct LbIntBuf {
  int32_t dwLen;
  uint8_t* pBuf;
};

// The value record: sign (true = non-negative), bytes in use, buffer.
struct LbInteger {
  bool bSign;
  int32_t dwUsed;
  LbIntBuf IntBuf;
};

class TLbBigInt {
 public:
  // Capacity ALen bytes (64 when ALen < 1); no value; non-negative.
  explicit TLbBigInt(int32_t ALen);
  // Zero-fills and releases the buffer.
  virtual ~TLbBigInt();
  TLbBigInt(const TLbBigInt&) = delete;
  TLbBigInt& operator=(const TLbBigInt&) = delete;

  // ---- State -----------------------------------------------------------------
  // No value (Size() 0), non-negative, whole buffer zero-filled, capacity kept.
  void Clear();
  // Checks (and so trims); nothing else.
  void Trim();
  // Sign: true = non-negative. Both accessors check the number first.
  bool Sign();
  void SetSign(bool Value);
  // The whole value record (Int().IntBuf.dwLen is the capacity). No check. Its
  // pBuf is only the buffer's address: bytes are written through IntBuf() of a
  // changeable number, never through this record.
  const LbInteger& Int() const { return FI; }
  // The magnitude buffer (places 1.. at IntBuf()[0]..). No check. Writable through a
  // changeable number only; a write must keep the bytes past Size() zero.
  uint8_t* IntBuf() { return FI.IntBuf.pBuf; }
  const uint8_t* IntBuf() const { return FI.IntBuf.pBuf; }
  // Bytes in use, as they stand: no check, no trim.
  int32_t Size() const { return FI.dwUsed; }
  // Upper-case hex of places 1..Size() in that order (least significant byte
  // first), two digits a byte, no sign; empty without value. No check, no trim.
  std::u16string IntStr() const;

  // ---- Storing bytes (no check, no trim; words little-endian) ------------------
  // Clear, then exactly these bytes at places 1..n (Size() == n). Capacity raised to n.
  void CopyByte(uint8_t b);
  void CopyWord(uint16_t w);
  void CopyDWord(uint32_t d);
  void CopyBuffer(const void* Buf, int32_t BufLen);
  // The bytes at places 1..n, overwriting; higher places stay; Size() raised to n
  // if smaller. Capacity raised to n.
  void PrependByte(uint8_t b);
  void PrependWord(uint16_t w);
  void PrependDWord(uint32_t d);
  void PrependBuffer(const void* Buf, int32_t BufLen);
  // The operand's Size() bytes as they stand, at places 1 upward (as above).
  void Prepend(const TLbBigInt& I);
  // b at place Size()+1. Capacity raised to Size()+1.
  void AppendByte(uint8_t b);
  // n bytes at places Size()+1..Size()+n. Capacity raised to Size()+n+1 (one
  // spare byte) when that exceeds it.
  void AppendWord(uint16_t w);
  void AppendDWord(uint32_t d);
  void AppendBuffer(const void* Buf, int32_t BufLen);
  // The operand's Size() bytes as they stand at places Size()+1 upward.
  // Capacity raised to Size()+n.
  void Append(const TLbBigInt& I);
  // Clear, then Append(I2); non-negative.
  void Copy(const TLbBigInt& I2);
  // Clear, then the operand's lowest Len bytes (zeros beyond its size); Size() == Len.
  void CopyLen(const TLbBigInt& I2, int32_t Len);

  // ---- Reading -----------------------------------------------------------------
  // Copies places 1..n to Buf[0..n-1], n = min(BufLen, Size()); returns n. No check.
  int32_t ToBuffer(void* Buf, int32_t BufLen) const;
  // Checks. The byte at place (1-based); 0 outside 1..Size().
  uint8_t GetByteValue(int32_t place);
  // Checks. Bit number bit (from 0); false beyond the top byte.
  bool GetBit(int32_t bit);
  // Check. Magnitude 0 / 1 (sign not looked at); lowest bit set / clear.
  bool IsZero();
  bool IsOne();
  bool IsOdd();
  bool IsEven();
  // Checks. +1 / 0 / -1 as the number is greater than / equal to / less than the
  // operand's magnitude; a negative number is less than any operand.
  int8_t Compare(const TLbBigInt& I2);
  // Checks. The same three-way result between the two magnitudes.
  int8_t Abs(const TLbBigInt& I2);

  // ---- Arithmetic (check self and operand copy; results trimmed) ----------------
  void Add(const TLbBigInt& I2);       // self + |I2|
  void Subtract(const TLbBigInt& I2);  // self - |I2|
  void Multiply(const TLbBigInt& I2);  // self * |I2|, keeps the sign
  void AddByte(uint8_t b);
  void SubtractByte(uint8_t b);  // zero minus 1 is -1
  void MultiplyByte(uint8_t b);
  // Magnitude shifted by _shl / _shr bits (nothing for counts below 1); sign stays.
  void Shl_(int32_t _shl);
  void Shr_(int32_t _shr);
  // Bytewise OR / XOR of the trimmed magnitudes over max(sizes) bytes; non-negative;
  // leading zero bytes kept.
  void OR_(const TLbBigInt& I2);
  void XOR_(const TLbBigInt& I2);
  // Order of the used bytes / of all their bits reversed; sign stays; not trimmed.
  void ReverseBytes();
  void ReverseBits();

  // ---- Division and modular arithmetic ------------------------------------------
  // Errors: "Division by zero" for a zero divisor with a non-zero dividend
  // (0 / 0 gives 0).
  void Divide(const TLbBigInt& I2);   // |self| div |I2|, carrying self's sign
  void Modulus(const TLbBigInt& I2);  // |self| mod |I2|, non-negative
  void DivideByte(uint8_t b);         // |self| div b, carrying self's sign
  void ModByte(uint8_t b);            // |self| mod b: one byte, non-negative
  // |self|^|Exponent| mod |modulus|, non-negative. Exponent 0 gives 1 whatever the
  // modulus (also 0 or 1); otherwise a zero modulus fails with "Division by zero".
  // NOT CONSTANT-TIME: the time taken, and the memory touched, depend on the bits of
  // the exponent and on the values (sliding windows, conditional subtractions), so an
  // observer of the machine's timing or caches may learn a secret exponent.
  void PowerAndMod(const TLbBigInt& Exponent, const TLbBigInt& modulus);
  // The inverse of |self| modulo |Modulus|: true and the number becomes it. When
  // |self| > |Modulus| the two exchange roles (10 mod 3 gives 7, the inverse of 3
  // mod 10). No inverse: false, and the number is left without value (Size() 0).
  bool ModInv(const TLbBigInt& Modulus);

  // ---- Primes and random bytes (LbPrime.cpp) -------------------------------------
  // Checks. True when composite; false when prime with high probability
  // (trial division by the primes up to 2003, then Iterations Rabin-Miller rounds,
  // at least one).
  bool IsComposite(uint32_t Iterations);
  // A random probable prime of exactly L bytes (top bit set), L being the capacity
  // at the call; the capacity stays L.
  void RandomPrime(uint8_t Iterations);
  // A random table prime (11..17989) stored at places 1 and 2 as PrependWord does.
  void RandomSimplePrime();
  // Count random bytes, not trimmed; the capacity becomes exactly Count
  // (Count 0 leaves the number without buffer).
  void RandomBytes(uint32_t Count);

 private:
  // Internal operations (the arithmetic kernels) reach the record through this.
  friend struct TLbBigIntAccess;

  // Zero-fills and releases the buffer, then gives the number a zero-filled buffer
  // of capacity exactly ALen bytes (no buffer for ALen < 1); no value, non-negative.
  void ResetBuffer(int32_t ALen);

  LbInteger FI;
};
