// Asymmetric keys with their key record, and the asymmetric cipher base class.
#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "rsa/LbClass.h"
#include "rsa/LbUtils.h"

class TLbBigInt;

enum TLbAsymKeySize : uint8_t { aks128, aks256, aks512, aks768, aks1024 };

// Key bytes (the modulus length), cipher block size and plain block size per key size.
inline constexpr int cLbAsymKeyBytes[] = {16, 32, 64, 96, 128};
inline constexpr int cRSACipherBlockSize[] = {16, 32, 64, 96, 128};
inline constexpr int cRSAPlainBlockSize[] = {5, 21, 53, 85, 117};

// Size of the working buffer of the key record, and the longest element written.
inline constexpr int cLbKeyRecordBufSize = 4097;
inline constexpr int cLbMaxElementLength = 4096;

// Progress of key pair generation; setting Abort stops it.
using TLbProgressEvent = std::function<void(TLBBase* Sender, bool& Abort)>;

class TLbAsymmetricKey {
 public:
  explicit TLbAsymmetricKey(TLbAsymKeySize aKeySize);
  virtual ~TLbAsymmetricKey();
  TLbAsymmetricKey(const TLbAsymmetricKey&) = delete;
  TLbAsymmetricKey& operator=(const TLbAsymmetricKey&) = delete;

  // Writes the key record at the start of Buf (Capacity bytes); returns its length.
  virtual int EncodeKey(uint8_t* Buf, int Capacity) = 0;
  // Reads a key record from the Count bytes of Buf; true when it used them all.
  virtual bool DecodeKey(const uint8_t* Buf, int Count) = 0;
  virtual void SetKeySize(TLbAsymKeySize Value);
  // Copies the key size.
  virtual void Assign(const TLbAsymmetricKey& aKey);
  // The whole stream, from position 0 to its end, as one key record.
  virtual void LoadFromStream(std::istream& aStream);
  // The key record, written at the stream's position.
  virtual void StoreToStream(std::ostream& aStream);
  virtual void LoadFromFile(std::u16string_view aFileName);
  // Replaces the file as a whole (owner-only permissions); nothing is created when
  // the key cannot be encoded.
  virtual void StoreToFile(std::u16string_view aFileName);

  TLbAsymKeySize KeySize() const { return FKeySize; }
  const TEncoding& Encoding() const { return *FEncoding; }
  void SetEncoding(const TEncoding& Value) { FEncoding = &Value; }
  // Key records enciphered under a passphrase are not supported: storing or loading
  // with a non-empty passphrase raises ECipherException.
  const std::u16string& Passphrase() const { return FPassphrase; }
  void SetPassphrase(std::u16string Value) { FPassphrase = std::move(Value); }

 protected:
  // A position in the record buffer and the bytes left after it.
  struct TReadCursor {
    const uint8_t* Pos;
    int64_t Remaining;
  };
  struct TWriteCursor {
    uint8_t* Pos;
    int64_t Remaining;
  };

  static void SkipByte(TReadCursor& C);
  static void SkipBytes(TReadCursor& C, int64_t Count);
  static uint32_t ReadTag(TReadCursor& C);
  static uint32_t ReadLength(TReadCursor& C);
  static void ReadIntegerElement(TReadCursor& C, TLbBigInt& Number);
  // Puts tag and length in front of the ContentLength bytes at Content; returns the
  // element length.
  static int WriteHeader(uint8_t Tag, uint8_t* Content, int ContentLength);
  static void WriteIntegerElement(TWriteCursor& C, TLbBigInt& Number);
  platform::TWipedBuffer PassphraseBytes() const;

 private:
  void LoadFromBytes(const uint8_t* Bytes, size_t Count);
  void CheckNoPassphrase() const;

  const TEncoding* FEncoding;
  std::u16string FPassphrase;
  TLbAsymKeySize FKeySize;
};

class TLbAsymmetricCipher : public TLbCipher {
 public:
  explicit TLbAsymmetricCipher(TLBBase* AOwner = nullptr);

  virtual void SetKeySize(TLbAsymKeySize Value);
  virtual void GenerateKeyPair() = 0;

  TLbAsymKeySize KeySize() const { return FKeySize; }
  const TLbProgressEvent& OnProgress() const { return FOnProgress; }
  void SetOnProgress(TLbProgressEvent Value) { FOnProgress = std::move(Value); }

 protected:
  TLbProgressEvent FOnProgress;
  TLbAsymKeySize FKeySize;
};
