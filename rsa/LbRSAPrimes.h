// Decrypting modulo the two primes of an RSA modulus (the Chinese remainder theorem):
// two exponentiations of half the size with exponents of half the length, about a
// fourth of the work of one exponentiation modulo the modulus, with exactly its result.
// The key record holds no primes; they are found from the pair's two exponents.
#pragma once

#include <memory>

#include "bigint/LbBigInt.h"

class TLbRSAKey;

class TLbRSAPrimes {
 public:
  // The primes of Private's modulus n, found from Private's exponent d and Public's
  // exponent e. Null when they cannot serve: a key without numbers, Public with another
  // modulus, d * e - 1 that does not reveal the primes (not one pair), or n not the
  // product of two distinct odd primes. Throws nothing but std::bad_alloc.
  static std::unique_ptr<TLbRSAPrimes> Find(const TLbRSAKey& Private, const TLbRSAKey& Public);

  // Block becomes |Block|^d mod n, exactly as Block.PowerAndMod(d, n) makes it. Changes
  // nothing else, so several threads may use one object at once.
  void PowerAndMod(TLbBigInt& Block) const;

 private:
  TLbRSAPrimes(int32_t Bytes);

  // The primes p > q, the exponents d mod (p - 1) and d mod (q - 1), and q^-1 mod p.
  // Each number zero-fills its buffer when released.
  TLbBigInt FP, FQ, FDP, FDQ, FQInv;
};
