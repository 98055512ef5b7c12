#include "rsa/LbClass.h"

#include <cstring>
#include <sstream>
#include <string>

#include "platform/Exception.h"
#include "platform/Wipe.h"

TLBBaseComponent::TLBBaseComponent(TLBBase* AOwner)
    : TLBBase(AOwner), FEncoding(&TEncoding::ANSI()) {}

std::u16string TLBBaseComponent::GetVersion() const {
  return u"2.08";
}

void TLBBaseComponent::SetVersionValue(std::u16string_view) {}

platform::TWipedBuffer TLBBaseComponent::TextToBytes(std::u16string_view Text) const {
  return FEncoding->GetBytes(Text);
}

std::u16string TLBBaseComponent::BytesToText(std::span<const uint8_t> Bytes) const {
  return FEncoding->GetString(Bytes);
}

namespace {

// Memory streams whose blocks are wiped when released: one side is plain text.
using TWipedString =
    std::basic_string<char, std::char_traits<char>, platform::TWipeAllocator<char>>;
using TWipedInStream =
    std::basic_istringstream<char, std::char_traits<char>, platform::TWipeAllocator<char>>;
using TWipedOutStream =
    std::basic_ostringstream<char, std::char_traits<char>, platform::TWipeAllocator<char>>;

// Runs one of the stream operations over memory and copies the result into the
// caller's area when it fits.
template <typename Op>
uint32_t TransformBuffer(Op op, const void* InBuf, int32_t InBufSize, void* OutBuf,
                         uint32_t OutBufSize) {
  if (InBufSize < 0) throw EArgumentOutOfRangeException();
  TWipedString in(static_cast<size_t>(InBufSize), '\0');
  if (InBufSize > 0) std::memcpy(in.data(), InBuf, static_cast<size_t>(InBufSize));
  TWipedInStream inStream(std::move(in));
  TWipedOutStream outStream;
  op(inStream, outStream);
  const TWipedString out = std::move(outStream).str();
  if (out.size() > OutBufSize) throw Exception(TErrorKind::Argument, "Output buffer too small");
  if (!out.empty()) std::memcpy(OutBuf, out.data(), out.size());
  return static_cast<uint32_t>(out.size());
}

}  // namespace

uint32_t TLbCipher::EncryptBuffer(const void* InBuf, int32_t InBufSize, void* OutBuf,
                                  uint32_t OutBufSize) {
  return TransformBuffer([this](std::istream& in, std::ostream& out) { EncryptStream(in, out); },
                         InBuf, InBufSize, OutBuf, OutBufSize);
}

uint32_t TLbCipher::DecryptBuffer(const void* InBuf, int32_t InBufSize, void* OutBuf,
                                  uint32_t OutBufSize) {
  return TransformBuffer([this](std::istream& in, std::ostream& out) { DecryptStream(in, out); },
                         InBuf, InBufSize, OutBuf, OutBufSize);
}
