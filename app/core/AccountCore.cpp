#include "app/core/AccountCore.h"

#include <sstream>

#include "app/core/Csv.h"
#include "app/core/Vault.h"
#include "bigint/LbBigInt.h"
#include "platform/Exception.h"
#include "platform/Files.h"
#include "platform/NewFile.h"
#include "platform/Paths.h"
#include "platform/ProgramFolder.h"
#include "platform/Strings.h"
#include "rsa/LbRSA.h"

namespace {

std::string KeyRecord(TLbRSAKey& key) {
  std::ostringstream out(std::ios::binary);
  key.StoreToStream(out);
  return std::move(out).str();
}

void CreateKeyFile(const std::u16string& path, const std::string& record) {
  if (const int err = platform::CreateNewFile(path, record.data(), record.size()); err != 0) {
    throw EFCreateError(path, err);
  }
}

}  // namespace

TAccountCore::TAccountCore(std::u16string programFolder)
    : apath(programFolder.empty() ? platform::ProgramFolder() : std::move(programFolder)),
      FCipher(std::make_unique<TLbRSA>()) {
  apath = platform::WithPathDelimiter(std::move(apath));
  FCipher->SetKeySize(aks512);
  FCipher->SetPrimeTestIterations(20);
}

TAccountCore::~TAccountCore() = default;

TLbRSA& TAccountCore::LbRSA1() {
  return *FCipher;
}

void TAccountCore::StartUp(const std::function<void()>& loadSettings, TKeyMode mode) {
  LoadKeys(mode);
  if (loadSettings) loadSettings();
  OpenBook();
}

void TAccountCore::LoadKeys(TKeyMode mode) {
  FKeysLoaded = false;
  const std::u16string pub = PublicKeyPath();
  const std::u16string pri = PrivateKeyPath();
  const bool hasPub = platform::FileExists(pub);
  const bool hasPri = platform::FileExists(pri);

  if (hasPub != hasPri) {
    const std::u16string& missing = hasPub ? pri : pub;
    const std::u16string& present = hasPub ? pub : pri;
    throw EKeyFileError(platform::Format(
        u"鍵ファイル \"%s\" が見つかりません。\"%s\" だけがあります。"
        u"保管ファイルを守るため、新しい鍵ペアは作成せず、どのファイルも書き換えません。"
        u"見つからない鍵ファイルを元の場所に戻してください。",
        {missing, present}));
  }

  if (hasPub) {
    LbRSA1().PublicKey().LoadFromFile(pub);
    LbRSA1().PrivateKey().LoadFromFile(pri);
    // Keys of two different pairs would write a vault that the private key cannot
    // read back, so such keys count as not loaded and the vault is left alone.
    if (LbRSA1().PublicKey().Modulus().Compare(LbRSA1().PrivateKey().Modulus()) != 0) {
      throw EKeyFileError(platform::Format(
          u"鍵ファイル \"%s\" と \"%s\" は対になっていません (別々の鍵ペアの鍵です)。"
          u"保管ファイルを守るため、帳簿の読み込み、保存、インポートは行いません。"
          u"同じ鍵ペアの鍵ファイルを元の場所に戻してください。",
          {pub, pri}));
    }
    FKeysLoaded = true;
    return;
  }

  if (mode == TKeyMode::LoadOnly) {
    throw EKeyFileError(
        platform::Format(u"鍵ファイル \"%s\" と \"%s\" がありません。", {pub, pri}));
  }

  LbRSA1().GenerateKeyPair();
  const std::string pubRecord = KeyRecord(LbRSA1().PublicKey());
  const std::string priRecord = KeyRecord(LbRSA1().PrivateKey());
  CreateKeyFile(pub, pubRecord);
  try {
    CreateKeyFile(pri, priRecord);
  } catch (...) {
    // The public key file was created just now: without its private key it is of no
    // use, and left alone it would block the next start.
    platform::RemoveFile(pub);
    throw;
  }
  FKeysLoaded = true;
}

void TAccountCore::OpenBook() {
  LoadVault();
  LoadEntries();
  FBookComplete = true;
  MarkSaved();
}

void TAccountCore::LoadVault() {
  try {
    ::LoadVault(LbRSA1(), VaultPath(), Smemo);
  } catch (...) {
    FBookComplete = false;
    throw;
  }
}

void TAccountCore::LoadEntries() {
  try {
    ::LoadEntries(Smemo, IDRec);
  } catch (...) {
    FBookComplete = false;
    throw;
  }
}

void TAccountCore::SaveVault() {
  if (!FKeysLoaded) {
    throw ESaveRefused(platform::Format(
        u"鍵ペアが読み込まれていないため、保管ファイル \"%s\" に保存できません。", {VaultPath()}));
  }
  if (!FBookComplete) {
    throw ESaveRefused(
        platform::Format(u"帳簿の読み込みが完了していないため、保存できません。"
                         u"いま保存すると、保管ファイル \"%s\" の読み込めなかった項目が失われます。"
                         u"CSV ファイルのインポートが成功すると、再び保存できるようになります。",
                         {VaultPath()}));
  }
  ::SaveVault(IDRec, LbRSA1(), VaultPath());
  MarkSaved();
}

void TAccountCore::ExportCsv(const std::u16string& fileName) {
  ::ExportCsv(IDRec, Smemo, fileName);
}

void TAccountCore::ImportCsv(const std::u16string& fileName) {
  if (!FKeysLoaded) {
    throw ESaveRefused(
        platform::Format(u"鍵ペアが読み込まれていないため、インポートできません (保管ファイル "
                         u"\"%s\" に保存できません)。",
                         {VaultPath()}));
  }
  Smemo.Clear();
  IDRec.ClearBook();
  FBookComplete = false;
  ReadCsvFile(fileName, Smemo);
  ::LoadEntries(Smemo, IDRec);
  FBookComplete = true;
  SaveVault();
}
