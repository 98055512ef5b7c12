#include "core/AccountCore.h"

#include <algorithm>
#include <sstream>
#include <thread>

#include "bigint/LbBigInt.h"
#include "core/Csv.h"
#include "core/Vault.h"
#include "platform/CodePage.h"
#include "platform/Exception.h"
#include "platform/FileStatus.h"
#include "platform/Files.h"
#include "platform/Hex.h"
#include "platform/NewFile.h"
#include "platform/Paths.h"
#include "platform/ProgramFolder.h"
#include "platform/Strings.h"
#include "platform/SysError.h"
#include "rsa/LbRSA.h"

namespace {

using namespace std::chrono_literals;
using platform::TFileKind;

std::string KeyRecord(TLbRSAKey& key) {
  std::ostringstream out(std::ios::binary);
  key.StoreToStream(out);
  return std::move(out).str();
}

// Whether a key file is there; anything but a regular file (through links) or
// nothing is an error naming it.
bool KeyFilePresent(const std::u16string& path) {
  const platform::TFileStatus status = platform::FileStatus(path);
  if (status.Kind == TFileKind::Missing) {
    if (status.Error != 0) throw EFOpenError(path, status.Error);
    return false;
  }
  if (status.Kind != TFileKind::Regular) {
    throw EFOpenError(path, platform::RefusalError(status.Kind));
  }
  return true;
}

std::u16string FolderOf(const std::u16string& path) {
  return path.substr(0, platform::FileNameStart(path));
}

std::u16string NameOf(const std::u16string& path) {
  return path.substr(platform::FileNameStart(path));
}

// The name of a temporary file that TOVEK's own writes make beside `base`:
// base + "." + 12 lower-case hex digits + ".tmp" or ".new".
bool IsTempOf(std::u16string_view name, std::u16string_view base, std::u16string_view suffix) {
  if (name.size() != base.size() + 1 + 12 + suffix.size()) return false;
  if (!name.starts_with(base) || name[base.size()] != u'.' || !name.ends_with(suffix)) {
    return false;
  }
  for (const char16_t c : name.substr(base.size() + 1, 12)) {
    const int digit = platform::HexDigitValue(c);
    if (digit < 0 || c != platform::HexDigit(digit, platform::HexCase::Lower)) return false;
  }
  return true;
}

// The settings file of this program, named after its executable like the window's.
std::u16string ExecutableSettingsName() {
  const std::u16string exe = platform::ExecutablePath();
  std::u16string name = exe.substr(platform::FileNameStart(exe));
  const size_t dot = name.find_last_of(u'.');
  if (dot != std::u16string::npos) name.erase(dot);
  return name + u".ini";
}

// A settings file's temporary file younger than this may belong to a window that is
// writing it now: settings are written without the lock.
constexpr auto kSettingsTempAge = 60s;

}  // namespace

TAccountCore::TAccountCore(std::u16string programFolder)
    : Fapath(platform::WithPathDelimiter(programFolder.empty() ? platform::ProgramFolder()
                                                               : std::move(programFolder))),
      FCipher(std::make_unique<TLbRSA>()) {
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

void TAccountCore::LoadKeys(TKeyMode mode) try {
  FKeysLoaded = false;
  RemoveLeftovers(false);
  const std::u16string pub = PublicKeyPath();
  const std::u16string pri = PrivateKeyPath();
  for (;;) {
    bool hasPub = KeyFilePresent(pub);
    const bool hasPri = KeyFilePresent(pri);
    if (hasPub != hasPri) {
      FinishKeyPair(hasPub);
      hasPub = true;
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
    if (CreateKeyFiles()) {
      FKeysLoaded = true;
      return;
    }
    // Another program placed key files meanwhile: load those.
  }
} catch (...) {
  RethrowAsException(PublicKeyPath());
}

bool TAccountCore::CreateKeyFiles() {
  // The pair is made before the lock is taken: the lock covers the writes only.
  LbRSA1().GenerateKeyPair();
  const std::string pubRecord = KeyRecord(LbRSA1().PublicKey());
  const std::string priRecord = KeyRecord(LbRSA1().PrivateKey());
  const std::u16string pub = PublicKeyPath();
  const std::u16string pri = PrivateKeyPath();
  platform::TFileLock lock;
  LockForWriting(lock);
  if (KeyFilePresent(pub) || KeyFilePresent(pri)) return false;
  // Both files are written in full before the first is placed, so that a crash
  // between the two placements leaves the second complete beside the first, where
  // the next start finishes the pair.
  std::u16string pubTemp, priTemp;
  if (const int err = platform::WriteNewFileTemp(pub, pubRecord.data(), pubRecord.size(), pubTemp);
      err != 0) {
    throw EFCreateError(pub, err);
  }
  if (const int err = platform::WriteNewFileTemp(pri, priRecord.data(), priRecord.size(), priTemp);
      err != 0) {
    platform::RemoveFile(pubTemp);
    throw EFCreateError(pri, err);
  }
  if (const int err = platform::PlaceNewFile(pubTemp, pub); err != 0) {
    platform::RemoveFile(pubTemp);
    platform::RemoveFile(priTemp);
    throw EFCreateError(pub, err);
  }
  if (const int err = platform::PlaceNewFile(priTemp, pri); err != 0) {
    // The public key file was placed just now: without its private key it is of no
    // use, and left alone it would block the next start.
    platform::RemoveFile(pub);
    platform::RemoveFile(priTemp);
    throw EFCreateError(pri, err);
  }
  return true;
}

void TAccountCore::FinishKeyPair(bool hasPub) {
  const std::u16string present = hasPub ? PublicKeyPath() : PrivateKeyPath();
  const std::u16string missing = hasPub ? PrivateKeyPath() : PublicKeyPath();
  auto leftovers = [&] {
    std::vector<std::u16string> found;
    for (const std::u16string& name : platform::FolderEntries(Fapath)) {
      if (IsTempOf(name, NameOf(missing), u".new")) found.push_back(Fapath + name);
    }
    std::sort(found.begin(), found.end());
    return found;
  };
  std::vector<std::u16string> found = leftovers();
  if (found.empty()) {
    throw EKeyFileError(platform::Format(
        u"鍵ファイル \"%s\" が見つかりません。\"%s\" だけがあります。"
        u"保管ファイルを守るため、新しい鍵ペアは作成せず、どのファイルも書き換えません。"
        u"見つからない鍵ファイルを元の場所に戻してください。",
        {missing, present}));
  }
  platform::TFileLock lock;
  LockForWriting(lock);
  if (KeyFilePresent(missing)) return;  // placed by another program meanwhile
  TLbRSAKey presentKey(aks512);
  presentKey.LoadFromFile(present);
  found = leftovers();
  for (const std::u16string& leftover : found) {
    TLbRSAKey key(aks512);
    try {
      key.LoadFromFile(leftover);
    } catch (const Exception&) {
      continue;  // incomplete or damaged
    }
    if (key.Exponent().Size() == 0 || key.Modulus().Compare(presentKey.Modulus()) != 0) continue;
    if (const int err = platform::PlaceNewFile(leftover, missing); err != 0) {
      throw EFCreateError(missing, err);
    }
    RemoveLeftovers(true);
    return;
  }
  std::u16string names;
  for (const std::u16string& leftover : found) {
    names += (names.empty() ? u"\"" : u", \"") + leftover + u"\"";
  }
  throw EKeyFileError(platform::Format(
      u"鍵ファイル \"%s\" が見つかりません。\"%s\" だけがあります。"
      u"中断された鍵ペアの作成の一時ファイル %s が残っていますが、\"%s\" と対になる完全な鍵では"
      u"ありません。保管ファイルを守るため、新しい鍵ペアは作成せず、どのファイルも書き換えません。"
      u"見つからない鍵ファイルを元の場所に戻してください。",
      {missing, present, names, present}));
}

void TAccountCore::RemoveLeftovers(bool locked) {
  struct Pattern {
    std::u16string path;  // the file whose temporary files are looked for
    std::u16string suffix;
    bool aged;  // only when older than kSettingsTempAge
  };
  auto finalOf = [](const std::u16string& path) {
    std::u16string final;
    return platform::FinalPath(path, final) == 0 ? final : path;
  };
  // The temporary files of a key file that is missing beside its partner are kept:
  // they may finish the pair, and the refusal names them.
  const bool hasPub = platform::FileStatus(PublicKeyPath()).Kind == TFileKind::Regular;
  const bool hasPri = platform::FileStatus(PrivateKeyPath()).Kind == TFileKind::Regular;
  std::vector<Pattern> patterns = {{PublicKeyPath(), u".tmp", false},
                                   {PrivateKeyPath(), u".tmp", false}};
  // The vault and the settings files, beside themselves and, behind a link, beside
  // the file the link leads to.
  for (const std::u16string& path : {VaultPath(), finalOf(VaultPath())}) {
    patterns.push_back({path, u".tmp", false});
  }
  for (const std::u16string& name : {std::u16string(kSettingsFileName), ExecutableSettingsName()}) {
    patterns.push_back({Fapath + name, u".tmp", true});
    patterns.push_back({finalOf(Fapath + name), u".tmp", true});
  }
  if (hasPub || !hasPri) patterns.push_back({PublicKeyPath(), u".new", false});
  if (hasPri || !hasPub) patterns.push_back({PrivateKeyPath(), u".new", false});

  auto find = [&] {
    std::vector<std::u16string> found;
    std::vector<std::pair<std::u16string, std::vector<std::u16string>>> listed;
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    for (const Pattern& p : patterns) {
      const std::u16string folder = FolderOf(p.path);
      auto it = std::find_if(listed.begin(), listed.end(),
                             [&](const auto& l) { return l.first == folder; });
      if (it == listed.end()) {
        listed.emplace_back(folder, platform::FolderEntries(folder));
        it = listed.end() - 1;
      }
      for (const std::u16string& name : it->second) {
        if (!IsTempOf(name, NameOf(p.path), p.suffix)) continue;
        const platform::TFileStatus status = platform::FileStatus(folder + name);
        if (status.Kind != TFileKind::Regular) continue;
        if (p.aged &&
            now - std::chrono::nanoseconds(status.Identity.ModifiedNs) < kSettingsTempAge) {
          continue;
        }
        if (std::find(found.begin(), found.end(), folder + name) == found.end()) {
          found.push_back(folder + name);
        }
      }
    }
    return found;
  };
  if (find().empty()) return;
  platform::TFileLock lock;
  if (!locked && lock.TryLock(LockPath()) != 0) return;  // a writer is at work: later
  for (const std::u16string& path : find()) platform::RemoveFile(path);
}

void TAccountCore::LockForWriting(platform::TFileLock& lock) const {
  const auto deadline = std::chrono::steady_clock::now() + FLockWait;
  for (;;) {
    const int err = lock.TryLock(LockPath());
    if (err == 0) return;
    if (err != platform::kErrorLocked) throw EFOpenError(LockPath(), err);
    if (std::chrono::steady_clock::now() >= deadline) {
      const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(FLockWait).count();
      throw EVaultLocked(platform::Format(
          u"別のプログラム (TOVEK のウィンドウか tovek-cli) が書き込み中のため、保存できません。"
          u"ロック ファイル \"%s\" が %d 秒待っても解放されませんでした。"
          u"しばらくしてから、もう一度試してください。",
          {LockPath(), platform::IntToText(seconds)}));
    }
    std::this_thread::sleep_for(50ms);
  }
}

void TAccountCore::OpenBook() {
  LoadVault();
  LoadEntries();
  FBookComplete = true;
  MarkSaved();
}

void TAccountCore::ReloadBook() {
  FSmemo.Clear();
  FIDRec.ClearBook();
  FBookComplete = false;
  OpenBook();
}

void TAccountCore::LoadVault() try {
  std::optional<TVaultSeen> seen;
  try {
    ::LoadVault(LbRSA1(), VaultPath(), FSmemo, &seen);
    FVaultSeen = seen;
  } catch (...) {
    FBookComplete = false;
    // A file that was read but would not decrypt is still the one on disk.
    FVaultSeen = seen;
    throw;
  }
} catch (...) {
  RethrowAsException(VaultPath());
}

void TAccountCore::LoadEntries() try {
  try {
    ::LoadEntries(FSmemo, FIDRec);
  } catch (...) {
    FBookComplete = false;
    throw;
  }
} catch (...) {
  RethrowAsException(VaultPath());
}

bool TAccountCore::VaultChangedOnDisk() const try {
  if (!FVaultSeen) return false;
  const std::u16string path = VaultPath();
  const platform::TFileStatus now = platform::FileStatus(path);
  if (now.Kind == TFileKind::Missing) {
    if (now.Error != 0) throw EFOpenError(path, now.Error);
    return FVaultSeen->Exists;
  }
  if (!FVaultSeen->Exists) return true;
  if (now.Kind == TFileKind::Regular && now.Identity == FVaultSeen->Identity) return false;
  // Another file, or the same one rewritten: changed unless it holds the same bytes.
  std::string bytes;
  TVaultSeen read;
  ReadVaultFile(path, bytes, read);
  return read.Digest != FVaultSeen->Digest;
} catch (...) {
  RethrowAsException(VaultPath());
}

void TAccountCore::SaveVault(TSaveMode mode) try {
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
  // A vault above the readers' limit could never be opened again: refused before the
  // work of encrypting it.
  const std::u16string text = AnsiVaultText(FIDRec);
  const uint64_t size = VaultFileSize(platform::UnicodeToAnsi(text).size(), LbRSA1());
  if (size > kVaultSizeLimit) {
    throw ESaveRefused(
        platform::Format(u"帳簿が大きすぎるため、保管ファイル \"%s\" に保存できません "
                         u"(%d バイトになります。読み込める保管ファイルは %d バイトまでです)。",
                         {VaultPath(), platform::IntToText(static_cast<long long>(size)),
                          platform::IntToText(static_cast<long long>(kVaultSizeLimit))}));
  }
  const std::string bytes = VaultBytes(text, LbRSA1());
  platform::TFileLock lock;
  LockForWriting(lock);
  if (mode == TSaveMode::CheckDisk && VaultChangedOnDisk()) {
    throw EVaultChanged(platform::Format(
        u"保管ファイル \"%s\" は、帳簿を読み込んだ後か最後に保存した後に、"
        u"別のプログラムによって変更されています。上書きすると、その変更は失われます。",
        {VaultPath()}));
  }
  TVaultSeen seen;
  WriteVaultFile(VaultPath(), bytes, &seen);
  FVaultSeen = seen;
  MarkSaved();
} catch (...) {
  RethrowAsException(VaultPath());
}

std::vector<std::u16string> TAccountCore::OwnFiles() const {
  return {VaultPath(),
          PublicKeyPath(),
          PrivateKeyPath(),
          LockPath(),
          Fapath + kSettingsFileName,
          Fapath + ExecutableSettingsName()};
}

void TAccountCore::ExportCsv(const std::u16string& fileName) try {
  for (const std::u16string& own : OwnFiles()) {
    if (platform::SameTarget(fileName, own)) {
      throw EExportRefused(platform::Format(
          u"書き出し先 \"%s\" は TOVEK のファイル \"%s\" です。"
          u"鍵ファイル、保管ファイル、設定ファイル、ロック ファイルには書き出せません。"
          u"別のファイルを指定してください。",
          {fileName, own}));
    }
  }
  ::ExportCsv(FIDRec, FSmemo, fileName);
} catch (...) {
  RethrowAsException(fileName);
}

void TAccountCore::ImportCsv(const std::u16string& fileName, TSaveMode mode) try {
  RefuseImportWithoutKeys();
  ImportCsv(ReadCsvImport(fileName), mode);
} catch (...) {
  RethrowAsException(fileName);
}

void TAccountCore::ImportCsv(const TCsvImport& read, TSaveMode mode) try {
  RefuseImportWithoutKeys();
  FSmemo = read.Lines;
  FIDRec.ClearBook();
  FBookComplete = false;
  for (const TIDRec& e : read.Entries) FIDRec.AddEntry(e);
  FBookComplete = true;
  SaveVault(mode);
} catch (...) {
  RethrowAsException(VaultPath());
}

void TAccountCore::RefuseImportWithoutKeys() const {
  if (!FKeysLoaded) {
    throw ESaveRefused(
        platform::Format(u"鍵ペアが読み込まれていないため、インポートできません (保管ファイル "
                         u"\"%s\" に保存できません)。",
                         {VaultPath()}));
  }
}
