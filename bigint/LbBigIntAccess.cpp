// The bridge between TLbBigInt's value record and the natural numbers below it.
#include "bigint/LbBigIntAccess.h"

#include <algorithm>
#include <cstring>

#include "platform/Exception.h"
#include "platform/Wipe.h"

using bigint::limb;
using bigint::TNat;

namespace {

// Bytes of a trimmed natural number in trimmed form (zero is one byte).
int32_t TrimmedBytes(const limb* v, size_t n) {
  return int32_t(std::max<size_t>(bigint::ByteLength(v, n), 1));
}

}  // namespace

size_t TLbBigIntAccess::AllocatedBytes(int32_t len) {
  return len <= 8 ? 8 : ((size_t(len) + 7) / 8) * 8;
}

uint8_t* TLbBigIntAccess::Allocate(int32_t len) {
  size_t limbs = AllocatedBytes(len) / 8;
  // Stored as limbs so that the kernels may read them as such; bytes alias freely.
  return reinterpret_cast<uint8_t*>(new limb[limbs]());
}

void TLbBigIntAccess::Release(uint8_t* p, int32_t len) {
  if (p == nullptr) return;
  platform::Wipe(p, AllocatedBytes(len));
  delete[] reinterpret_cast<limb*>(p);
}

void TLbBigIntAccess::Reserve(TLbBigInt& x, int32_t len) {
  LbInteger& r = x.FI;
  if (r.IntBuf.pBuf != nullptr ? len <= r.IntBuf.dwLen : len <= 0) return;
  int32_t cap = std::max(len, r.IntBuf.dwLen);
  uint8_t* p = Allocate(cap);
  if (r.IntBuf.pBuf != nullptr) {
    std::memcpy(p, r.IntBuf.pBuf, size_t(r.dwUsed));
    Release(r.IntBuf.pBuf, r.IntBuf.dwLen);
  }
  r.IntBuf.pBuf = p;
  r.IntBuf.dwLen = cap;
}

void TLbBigIntAccess::Check(TLbBigInt& x) {
  LbInteger& r = x.FI;
  if (r.IntBuf.pBuf == nullptr) throw Exception(TErrorKind::Argument, "Buffer not assigned");
  if (r.dwUsed <= 0) throw Exception(TErrorKind::Argument, "No Number");
  while (r.dwUsed > 1 && r.IntBuf.pBuf[r.dwUsed - 1] == 0) --r.dwUsed;
}

TNat TLbBigIntAccess::Value(const TLbBigInt& x) {
  const LbInteger& r = x.FI;
  if (r.IntBuf.pBuf == nullptr || r.dwUsed <= 0) return TNat();
  TNat v((size_t(r.dwUsed) + 7) / 8);
  std::memcpy(v.data(), r.IntBuf.pBuf, size_t(r.dwUsed));
  bigint::Norm(v);
  return v;
}

TNat TLbBigIntAccess::Operand(const TLbBigInt& x) {
  if (x.FI.IntBuf.pBuf == nullptr || x.FI.dwUsed <= 0)
    throw Exception(TErrorKind::Argument, "No Number");
  return Value(x);
}

const limb* TLbBigIntAccess::Limbs(const TLbBigInt& x, size_t* n) {
  const LbInteger& r = x.FI;
  if (r.IntBuf.pBuf == nullptr || r.dwUsed <= 0) {
    *n = 0;
    return nullptr;
  }
  // The buffer was allocated as limbs (Allocate) and is zero past the used bytes.
  const limb* p = reinterpret_cast<const limb*>(r.IntBuf.pBuf);
  *n = bigint::NormLen(p, (size_t(r.dwUsed) + 7) / 8);
  return p;
}

const limb* TLbBigIntAccess::OperandLimbs(const TLbBigInt& x, size_t* n) {
  if (x.FI.IntBuf.pBuf == nullptr || x.FI.dwUsed <= 0)
    throw Exception(TErrorKind::Argument, "No Number");
  return Limbs(x, n);
}

// The value is replaced only once the room for it exists: a failed reservation
// leaves it as it was.
void TLbBigIntAccess::Take(TLbBigInt& x, const TNat& v, bool sign) {
  int32_t len = TrimmedBytes(v.data(), v.size());
  LbInteger& r = x.FI;
  Reserve(x, len);
  std::memset(r.IntBuf.pBuf, 0, AllocatedBytes(r.IntBuf.dwLen));
  if (!v.empty()) std::memcpy(r.IntBuf.pBuf, v.data(), size_t(len));
  r.dwUsed = len;
  r.bSign = sign;
}

void TLbBigIntAccess::TakeBytes(TLbBigInt& x, const uint8_t* p, int32_t len, bool sign) {
  LbInteger& r = x.FI;
  Reserve(x, len);
  std::memset(r.IntBuf.pBuf, 0, AllocatedBytes(r.IntBuf.dwLen));
  std::memcpy(r.IntBuf.pBuf, p, size_t(len));
  r.dwUsed = len;
  r.bSign = sign;
}

void TLbBigIntAccess::TakeLimbs(TLbBigInt& x, const limb* v, size_t n, bool sign) {
  n = bigint::NormLen(v, n);
  if (n == 0) {
    const uint8_t zero = 0;
    TakeBytes(x, &zero, 1, sign);
    return;
  }
  TakeBytes(x, reinterpret_cast<const uint8_t*>(v), TrimmedBytes(v, n), sign);
}
