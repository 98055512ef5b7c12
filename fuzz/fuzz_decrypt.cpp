// Cipher text from outside bytes, decrypted with a fixed test key (made for this
// target only; the program makes its own keys). The first byte chooses the road:
// even - the bytes as an armour string (DecryptString); odd - the bytes as raw
// cipher blocks (TransformStream). Only the cipher's own exceptions (class Exception)
// may leave it; anything else, or a crash, is a finding.
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "bigint/LbBigInt.h"
#include "platform/CodePage.h"
#include "platform/Exception.h"
#include "rsa/LbRSA.h"

namespace {

// 512-bit test modulus and private exponent, least significant byte first.
constexpr char16_t kModulus[] =
    u"974693C88D25E74DFEE105CA18DE7A0D3D31E65A7DD7F9426B62F37E2F8DA8F8"
    u"023DD97C6DEBAFFF77809C0CEB8D8C19458D555026A4928F1C4828CB63CE63D0";
constexpr char16_t kPrivateExponent[] =
    u"75FAE519AD9C00346B9334E3469E4178FA9478DCE8AFF88BCA5F41015B940AC7"
    u"D254420EA8BF98C88189126D167B1A70C7CF262DAD5DBEC6B4DA92CAF1830EB3";

TLbRSA& Cipher() {
  static TLbRSA* rsa = [] {
    auto* r = new TLbRSA;
    r->PrivateKey().SetModulusAsString(kModulus);
    r->PrivateKey().SetExponentAsString(kPrivateExponent);
    r->PublicKey().SetModulusAsString(kModulus);
    r->PublicKey().SetExponentAsString(u"B50F");  // 4021
    return r;
  }();
  return *rsa;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  TLbRSA& rsa = Cipher();
  const bool raw = data[0] & 1;
  ++data;
  --size;
  try {
    if (raw) {
      std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
      std::ostringstream out;
      rsa.DecryptStream(in, out);
      if (out.str().size() > size) std::abort();
    } else {
      std::u16string armour(data, data + size);
      const std::u16string text = rsa.DecryptString(armour);
      // What decrypted encrypts and decrypts back (as far as the code page holds it).
      const std::u16string again = rsa.DecryptString(rsa.EncryptString(text));
      if (again != platform::AnsiToUnicode(platform::UnicodeToAnsi(text))) std::abort();
    }
  } catch (const Exception&) {
  }
  return 0;
}
