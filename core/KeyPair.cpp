#include "core/KeyPair.h"

#include <algorithm>
#include <string>

#include "bigint/LbBigInt.h"
#include "platform/OsRandom.h"
#include "platform/Strings.h"
#include "platform/Wipe.h"
#include "rsa/LbRSA.h"

void LoadKeyFile(TLbRSAKey& key, std::u16string_view path) {
  try {
    key.LoadFromFile(path);
  } catch (Exception& e) {
    e.NameFile(path);
    throw;
  }
}

namespace {

// Whether two numbers with values have the same magnitude. Compare checks, and so may
// trim, its own number: it runs on a copy.
bool SameMagnitude(const TLbBigInt& a, const TLbBigInt& b) {
  if (a.Size() == 0 || b.Size() == 0) return false;
  TLbBigInt copy(a.Size());
  copy.Copy(a);
  return copy.Compare(b) == 0;
}

}  // namespace

bool IsKeyPair(const TLbRSAKey& pub, const TLbRSAKey& pri) try {
  if (pub.Exponent().Size() == 0 || pri.Exponent().Size() == 0 ||
      !SameMagnitude(pub.Modulus(), pri.Modulus())) {
    return false;
  }
  // One whole plain block of random bytes: through the public key and back.
  const auto size = static_cast<size_t>(cRSAPlainBlockSize[pub.KeySize()]);
  platform::TWipedBuffer probe(size);
  platform::OsRandomBytes(probe.data(), probe.size());
  const platform::TWipedBuffer cipher = TransformBytes(probe.data(), probe.size(), pub, true);
  return TransformBytes(cipher.data(), cipher.size(), pri, false) == probe;
} catch (const Exception&) {
  return false;  // a block that does not decrypt: no pair
}

void CheckKeyPair(const TLbRSAKey& pub, const TLbRSAKey& pri, std::u16string_view pubPath,
                  std::u16string_view priPath) {
  if (IsKeyPair(pub, pri)) return;
  const bool sameModulus = SameMagnitude(pub.Modulus(), pri.Modulus());
  throw EKeyFileError(platform::Format(
      sameModulus ? u"鍵ファイル \"%s\" と \"%s\" は対になっていません (公開鍵で暗号化した"
                    u"ブロックを秘密鍵で復号できません。どちらかの鍵が壊れています)。"
                    u"保管ファイルを守るため、帳簿の読み込み、保存、インポートは行いません。"
                    u"同じ鍵ペアの壊れていない鍵ファイルを元の場所に戻してください。"
                  : u"鍵ファイル \"%s\" と \"%s\" は対になっていません (別々の鍵ペアの鍵です)。"
                    u"保管ファイルを守るため、帳簿の読み込み、保存、インポートは行いません。"
                    u"同じ鍵ペアの鍵ファイルを元の場所に戻してください。",
      {std::u16string(pubPath), std::u16string(priPath)}));
}
