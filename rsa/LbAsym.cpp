#include "rsa/LbAsym.h"

#include <array>
#include <cstring>
#include <istream>
#include <ostream>

#include "bigint/LbBigInt.h"
#include "platform/Exception.h"
#include "platform/Files.h"
#include "platform/Wipe.h"
#include "rsa/LbProc.h"

namespace {

[[noreturn]] void InvalidAsymmetricKey() {
  throw Exception(TErrorKind::KeyFile, "Invalid Asymmetric Key");
}

constexpr uint8_t kIntegerTag = 0x02;

// The record's working buffer, zero-filled when made and wiped when left.
struct TRecordBuffer {
  platform::TWipedBuffer Bytes{cLbKeyRecordBufSize};
};

}  // namespace

// ---- TLbAsymmetricKey ------------------------------------------------------------

TLbAsymmetricKey::TLbAsymmetricKey(TLbAsymKeySize aKeySize)
    : FEncoding(&TEncoding::ANSI()), FKeySize(aKeySize) {}

TLbAsymmetricKey::~TLbAsymmetricKey() = default;

void TLbAsymmetricKey::SetKeySize(TLbAsymKeySize Value) {
  FKeySize = Value;
}

void TLbAsymmetricKey::Assign(const TLbAsymmetricKey& aKey) {
  FKeySize = aKey.FKeySize;
}

void TLbAsymmetricKey::CheckNoPassphrase() const {
  if (!FPassphrase.empty())
    throw ECipherException("Key records protected by a passphrase are not supported");
}

platform::TWipedBuffer TLbAsymmetricKey::PassphraseBytes() const {
  return FEncoding->GetBytes(FPassphrase);
}

void TLbAsymmetricKey::StoreToStream(std::ostream& aStream) {
  CheckNoPassphrase();
  TRecordBuffer buf;
  const int length = EncodeKey(buf.Bytes.data(), cLbKeyRecordBufSize);
  WriteStream(aStream, buf.Bytes.data(), static_cast<size_t>(length));
}

void TLbAsymmetricKey::LoadFromBytes(const uint8_t* Bytes, size_t Count) {
  // The result is not acted on: bytes after the exponent are ignored.
  (void)DecodeKey(Bytes, static_cast<int>(Count));
}

void TLbAsymmetricKey::LoadFromStream(std::istream& aStream) {
  CheckNoPassphrase();
  TRecordBuffer buf;
  const uint64_t size = StreamSizeFromStart(aStream);
  if (size > cLbKeyRecordBufSize) InvalidAsymmetricKey();
  const size_t got = ReadStream(aStream, buf.Bytes.data(), static_cast<size_t>(size));
  LoadFromBytes(buf.Bytes.data(), got);
}

void TLbAsymmetricKey::StoreToFile(std::u16string_view aFileName) {
  CheckNoPassphrase();
  TRecordBuffer buf;
  const int length = EncodeKey(buf.Bytes.data(), cLbKeyRecordBufSize);
  const int err = platform::ReplaceFile(aFileName, buf.Bytes.data(), static_cast<size_t>(length));
  if (err != 0) throw EFCreateError(aFileName, err);
}

void TLbAsymmetricKey::LoadFromFile(std::u16string_view aFileName) {
  CheckNoPassphrase();
  TRecordBuffer buf;
  size_t count = 0;
  if (!ReadFileUpTo(aFileName, buf.Bytes.data(), cLbKeyRecordBufSize, count))
    InvalidAsymmetricKey();
  LoadFromBytes(buf.Bytes.data(), count);
}

// ---- Record elements -------------------------------------------------------------

void TLbAsymmetricKey::SkipByte(TReadCursor& C) {
  if (C.Remaining < 1) InvalidAsymmetricKey();
  ++C.Pos;
  --C.Remaining;
}

void TLbAsymmetricKey::SkipBytes(TReadCursor& C, int64_t Count) {
  if (Count < 0 || C.Remaining < Count) InvalidAsymmetricKey();
  C.Pos += Count;
  C.Remaining -= Count;
}

uint32_t TLbAsymmetricKey::ReadTag(TReadCursor& C) {
  const uint8_t* first = C.Pos;
  SkipByte(C);
  uint32_t tag = *first & 0x1F;
  if (tag != 0x1F) return tag;
  // High tag number form: seven bits a byte, the high bit set on all but the last.
  tag = 0;
  for (;;) {
    const uint8_t* b = C.Pos;
    SkipByte(C);
    tag = (tag << 7) | (*b & 0x7F);
    if ((*b & 0x80) == 0) return tag;
  }
}

uint32_t TLbAsymmetricKey::ReadLength(TReadCursor& C) {
  const uint8_t* first = C.Pos;
  SkipByte(C);
  if ((*first & 0x80) == 0) return *first;
  const int n = *first & 0x7F;
  // Four bytes hold every length a record can have; more would overflow the count.
  if (n > 4) InvalidAsymmetricKey();
  uint32_t length = 0;
  for (int i = 0; i < n; ++i) {
    const uint8_t* b = C.Pos;
    SkipByte(C);
    length = (length << 8) | *b;
  }
  return length;
}

void TLbAsymmetricKey::ReadIntegerElement(TReadCursor& C, TLbBigInt& Number) {
  const uint32_t tag = ReadTag(C);
  int64_t length = ReadLength(C);
  if (length > C.Remaining) InvalidAsymmetricKey();
  if (tag != 2) InvalidAsymmetricKey();
  if (length >= 2 && C.Pos[0] == 0x00 && C.Pos[1] > 0x80) {
    SkipByte(C);
    --length;
  }
  Number.CopyBuffer(C.Pos, static_cast<int32_t>(length));
  SkipBytes(C, length);
}

int TLbAsymmetricKey::WriteHeader(uint8_t Tag, uint8_t* Content, int ContentLength) {
  if (ContentLength > cLbMaxElementLength) InvalidAsymmetricKey();
  uint8_t header[4];
  int headerLength = 0;
  header[headerLength++] = Tag;
  if (ContentLength < 0x80) {
    header[headerLength++] = static_cast<uint8_t>(ContentLength);
  } else if (ContentLength < 0x100) {
    header[headerLength++] = 0x81;
    header[headerLength++] = static_cast<uint8_t>(ContentLength);
  } else {
    header[headerLength++] = 0x82;
    header[headerLength++] = static_cast<uint8_t>(ContentLength >> 8);
    header[headerLength++] = static_cast<uint8_t>(ContentLength);
  }
  if (headerLength + ContentLength > cLbMaxElementLength) InvalidAsymmetricKey();
  std::memmove(Content + headerLength, Content, static_cast<size_t>(ContentLength));
  std::memcpy(Content, header, static_cast<size_t>(headerLength));
  return headerLength + ContentLength;
}

// The header of an element of ContentLength bytes.
static int HeaderLength(int ContentLength) {
  return ContentLength < 0x80 ? 2 : ContentLength < 0x100 ? 3 : 4;
}

void TLbAsymmetricKey::WriteIntegerElement(TWriteCursor& C, TLbBigInt& Number) {
  // The bytes as they stand (no trim), so a Size above the significant length is kept.
  if (Number.IntBuf() == nullptr) throw Exception(TErrorKind::Argument, "Buffer not assigned");
  const int s = Number.Size();
  if (s == 0) throw Exception(TErrorKind::Argument, "No Number");
  const bool leadZero = Number.IntBuf()[0] > 0x80;
  const int contentLength = s + (leadZero ? 1 : 0);
  if (C.Remaining < contentLength) InvalidAsymmetricKey();
  // The header goes in front of the content: the whole element must fit.
  if (contentLength <= cLbMaxElementLength &&
      C.Remaining < HeaderLength(contentLength) + contentLength)
    InvalidAsymmetricKey();
  std::memset(C.Pos, 0, static_cast<size_t>(contentLength));
  Number.ToBuffer(C.Pos + (leadZero ? 1 : 0), s);
  const int elementLength = WriteHeader(kIntegerTag, C.Pos, contentLength);
  C.Pos += elementLength;
  C.Remaining -= elementLength;
}

// ---- TLbAsymmetricCipher -----------------------------------------------------------

TLbAsymmetricCipher::TLbAsymmetricCipher(TLBBase* AOwner) : TLbCipher(AOwner), FKeySize(aks512) {}

void TLbAsymmetricCipher::SetKeySize(TLbAsymKeySize Value) {
  FKeySize = Value;
}
