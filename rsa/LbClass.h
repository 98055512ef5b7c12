// Base classes of the cipher components.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "rsa/LbUtils.h"

// The root of the component classes: remembers its owner, owns nothing.
class TLBBase {
 public:
  explicit TLBBase(TLBBase* AOwner = nullptr) : FOwner(AOwner) {}
  virtual ~TLBBase() = default;
  TLBBase(const TLBBase&) = delete;
  TLBBase& operator=(const TLBBase&) = delete;

  TLBBase* Owner() const { return FOwner; }

 private:
  TLBBase* FOwner;
};

class TLBBaseComponent : public TLBBase {
 public:
  explicit TLBBaseComponent(TLBBase* AOwner = nullptr);

  // The text encoding of the string operations; the ANSI code page by default.
  const TEncoding& Encoding() const { return *FEncoding; }
  void SetEncoding(const TEncoding& Value) { FEncoding = &Value; }

  std::u16string Version() const { return GetVersion(); }
  void SetVersion(std::u16string_view Value) { SetVersionValue(Value); }

 protected:
  std::u16string GetVersion() const;
  void SetVersionValue(std::u16string_view Value);  // ignored

  platform::TWipedBuffer TextToBytes(std::u16string_view Text) const;
  std::u16string BytesToText(std::span<const uint8_t> Bytes) const;

 private:
  const TEncoding* FEncoding;
};

// A cipher: strings, streams, files and buffers in both directions.
class TLbCipher : public TLBBaseComponent {
 public:
  using TLBBaseComponent::TLBBaseComponent;

  virtual void DecryptFile(std::u16string_view InFile, std::u16string_view OutFile) = 0;
  virtual void DecryptStream(std::istream& InStream, std::ostream& OutStream) = 0;
  virtual std::u16string DecryptString(const std::u16string& InString) = 0;
  virtual void EncryptFile(std::u16string_view InFile, std::u16string_view OutFile) = 0;
  virtual void EncryptStream(std::istream& InStream, std::ostream& OutStream) = 0;
  virtual std::u16string EncryptString(const std::u16string& InString) = 0;
  virtual uint32_t OutBufSizeNeeded(uint32_t InBufSize) = 0;

  // Encrypt (decrypt) InBufSize bytes of InBuf into OutBuf, whose capacity is
  // OutBufSize bytes; returns the number of bytes written. When the result does not
  // fit, nothing is written and "Output buffer too small" is raised; a negative
  // InBufSize raises EArgumentOutOfRangeException.
  uint32_t EncryptBuffer(const void* InBuf, int32_t InBufSize, void* OutBuf, uint32_t OutBufSize);
  uint32_t DecryptBuffer(const void* InBuf, int32_t InBufSize, void* OutBuf, uint32_t OutBufSize);
};
