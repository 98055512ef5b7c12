#include "rsa/LbClass.h"

#include <cstring>
#include <sstream>
#include <string>

#include "platform/Exception.h"
#include "rsa/LbProc.h"

TLBBaseComponent::TLBBaseComponent(TLBBase* AOwner)
    : TLBBase(AOwner), FEncoding(&TEncoding::ANSI()) {}

std::u16string TLBBaseComponent::GetVersion() const {
  return u"2.08";
}

void TLBBaseComponent::SetVersionValue(std::u16string_view) {}

std::vector<uint8_t> TLBBaseComponent::TextToBytes(std::u16string_view Text) const {
  return FEncoding->GetBytes(Text);
}

std::u16string TLBBaseComponent::BytesToText(const std::vector<uint8_t>& Bytes) const {
  return FEncoding->GetString(Bytes);
}

namespace {

// Runs one of the stream operations over memory and copies the result into the
// caller's area when it fits.
template <typename Op>
uint32_t TransformBuffer(Op op, const void* InBuf, int32_t InBufSize, void* OutBuf,
                         uint32_t OutBufSize) {
  if (InBufSize < 0) throw EArgumentOutOfRangeException();
  std::string in(static_cast<size_t>(InBufSize), '\0');
  if (InBufSize > 0) std::memcpy(in.data(), InBuf, static_cast<size_t>(InBufSize));
  std::istringstream in_stream(std::move(in));
  std::ostringstream out_stream;
  std::string out;
  try {
    op(in_stream, out_stream);
    out = std::move(out_stream).str();
  } catch (...) {
    std::string rest = std::move(out_stream).str();
    SecureZero(rest.data(), rest.size());
    throw;
  }
  struct Wipe {
    std::string& s;
    ~Wipe() { SecureZero(s.data(), s.size()); }
  } wipe{out};
  if (out.size() > OutBufSize) throw Exception("Output buffer too small");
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
