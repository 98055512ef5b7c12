// The RSA cipher: keys, key pair generation, block encryption and the TLbRSA component.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "rsa/LbAsym.h"

class TLbBigInt;

// An RSA key: a modulus and an exponent (public or private).
class TLbRSAKey : public TLbAsymmetricKey {
 public:
  explicit TLbRSAKey(TLbAsymKeySize aKeySize);
  ~TLbRSAKey() override;

  int EncodeKey(uint8_t* Buf, int Capacity) override;
  bool DecodeKey(const uint8_t* Buf, int Count) override;
  // The key size and, from another TLbRSAKey, its modulus and exponent.
  void Assign(const TLbAsymmetricKey& aKey) override;
  // Both numbers become empty (no value).
  void Clear();

  // The numbers, changeable through a changeable key only.
  TLbBigInt& Modulus() { return *FModulus; }
  const TLbBigInt& Modulus() const { return *FModulus; }
  TLbBigInt& Exponent() { return *FExponent; }
  const TLbBigInt& Exponent() const { return *FExponent; }

  // The numbers as hexadecimal text, least significant byte first.
  std::u16string GetModulusAsString() const;
  void SetModulusAsString(std::u16string_view Value);
  std::u16string GetExponentAsString() const;
  void SetExponentAsString(std::u16string_view Value);
  std::u16string ModulusAsString() const { return GetModulusAsString(); }
  std::u16string ExponentAsString() const { return GetExponentAsString(); }

 private:
  void SetNumberFromHex(TLbBigInt& Number, std::u16string_view Value);

  std::unique_ptr<TLbBigInt> FModulus;
  std::unique_ptr<TLbBigInt> FExponent;
};

// Called after each prime of key pair generation; setting Abort stops it.
using TLbRSACallback = std::function<void(bool& Abort)>;

// Makes a key pair. The new keys are stored in PrivateKey and PublicKey before the
// first prime is drawn; after an abort they stay empty.
void MakeKeyPair(std::unique_ptr<TLbRSAKey>& PrivateKey, std::unique_ptr<TLbRSAKey>& PublicKey,
                 TLbAsymKeySize KeySize, uint8_t PrimeTestIterations,
                 const TLbRSACallback& Callback);

// Block routines. A cipher block has the key's cipher block size C, a plain block at
// most its plain block size P = C - 11 (C and P of each key size: cRSACipherBlockSize,
// cRSAPlainBlockSize; C is at most 128); blocks are least significant byte first.
// The routines keep no state: they may run on several threads at once, each with its
// own blocks and buffers, sharing keys that nobody changes meanwhile.
void PadBlock(TLbBigInt& Block);
void UnpadBlock(TLbBigInt& Block);
void ApplyKey(TLbBigInt& Block, const TLbRSAKey& Key, bool Pad);
// Encrypts the m bytes of InBuf into OutBuf; returns C.
// Preconditions: 0 <= m (checked always); InBuf holds m bytes; OutBuf has room for C
// bytes. More than P bytes raise "RSA encoding error: too much data for block".
int EncryptOneBlock(const TLbRSAKey& Key, const uint8_t* InBuf, uint8_t* OutBuf, int m);
// Decrypts the C bytes of InBuf into OutBuf; returns the message length (0 .. P).
// Preconditions: InBuf holds C bytes; OutBuf has room for P bytes (a longer message
// raises "OutBlock size too small" before anything is written).
int DecryptOneBlock(const TLbRSAKey& Key, const uint8_t* InBuf, uint8_t* OutBuf);

// Encrypts (Encrypt true) or decrypts the rest of InStream, appending to OutStream.
// Cipher input that is not a whole number of blocks, an empty one included, is
// refused with "RSA decoding error: Block too small" before anything is decrypted.
// Decrypting spreads the blocks over the cores (LbBlockThreads.h);
// results and errors are those of one block after the other. Partner, when given, is
// the other key of Key's pair: a longer cipher text is then decrypted modulo the two
// primes of the modulus (LbRSAPrimes.h), with the same result; it plays no part in
// encrypting.
void TransformStream(std::istream& InStream, std::ostream& OutStream, const TLbRSAKey& Key,
                     bool Encrypt, const TLbRSAKey* Partner = nullptr);
// The same on byte strings. Precondition: In holds Count bytes.
platform::TWipedBuffer TransformBytes(const uint8_t* In, size_t Count, const TLbRSAKey& Key,
                                      bool Encrypt, const TLbRSAKey* Partner = nullptr);
// A file into another; the output file is replaced as a whole (owner-only) once the
// transformation has succeeded, and left untouched when it fails.
void TransformFile(std::u16string_view InFile, std::u16string_view OutFile, const TLbRSAKey& Key,
                   bool Encrypt, const TLbRSAKey* Partner = nullptr);
// Bytes to Base64 armour of their cipher text (Encrypt), or armour back to bytes.
platform::TWipedBuffer TransformArmoured(std::span<const uint8_t> In, const TLbRSAKey& Key,
                                         bool Encrypt, const TLbRSAKey* Partner = nullptr);

// The RSA cipher component. Encryption uses PublicKey, decryption PrivateKey.
class TLbRSA : public TLbAsymmetricCipher {
 public:
  explicit TLbRSA(TLBBase* AOwner = nullptr);
  ~TLbRSA() override;

  void DecryptFile(std::u16string_view InFile, std::u16string_view OutFile) override;
  void DecryptStream(std::istream& InStream, std::ostream& OutStream) override;
  std::u16string DecryptString(const std::u16string& InString) override;
  void EncryptFile(std::u16string_view InFile, std::u16string_view OutFile) override;
  void EncryptStream(std::istream& InStream, std::ostream& OutStream) override;
  std::u16string EncryptString(const std::u16string& InString) override;
  uint32_t OutBufSizeNeeded(uint32_t InBufSize) override;
  void SetKeySize(TLbAsymKeySize Value) override;
  // Replaces both keys by a new pair; any failure inside raises "RSA key pair failure".
  void GenerateKeyPair() override;

  // The keys are replaced by GenerateKeyPair: fetch them anew after it. A key is
  // changeable (loaded, cleared) through a changeable component only.
  TLbRSAKey& PrivateKey() { return *FPrivateKey; }
  const TLbRSAKey& PrivateKey() const { return *FPrivateKey; }
  TLbRSAKey& PublicKey() { return *FPublicKey; }
  const TLbRSAKey& PublicKey() const { return *FPublicKey; }
  uint8_t PrimeTestIterations() const { return FPrimeTestIterations; }
  void SetPrimeTestIterations(uint8_t Value) { FPrimeTestIterations = Value; }

  void RSACallback(bool& Abort);

 private:
  std::unique_ptr<TLbRSAKey> FPrivateKey;
  std::unique_ptr<TLbRSAKey> FPublicKey;
  uint8_t FPrimeTestIterations;
};
