// The master password in the core: setting (a new pair, the vault re-encrypted),
// changing and removing it, opening sealed key files, what is refused with nothing
// written, a change interrupted at each of its moments and finished or discarded at the
// next start, and another program's change noticed before a save.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "CoreTestSupport.h"
#include "bigint/LbBigInt.h"
#include "core/FolderChange.h"
#include "core/TestSeams.h"
#include "platform/Strings.h"
#include "rsa/LbRSA.h"
#include "rsa/LbUtils.h"

namespace {

using namespace coretest;
using Files = std::map<std::string, std::string>;

TMasterPassword Password(std::u16string_view text) {
  return TMasterPassword::FromUtf16(text);
}

const std::vector<std::u16string> kTitles = {u"銀行", u"mail, \"home\"", u"社内"};

// The folder's files but the lock file.
Files Files_(const TempDir& dir) {
  Files files = Snapshot(dir);
  files.erase("TOVEK.lock");
  return files;
}

std::vector<std::u16string> Titles(const TAccountCore& core) {
  std::vector<std::u16string> titles;
  for (const TIDRec& e : core.Entries().Entries()) titles.push_back(e.Title);
  return titles;
}

// A program folder with pair 0 and a saved book of kTitles, opened by `core`; the
// derivation is the cheap stand-in.
struct Book {
  Book() {
    core->Entries().ClearBook();
    for (const std::u16string& t : kTitles)
      core->Entries().AddEntry({t, u"id", u"pw", u"", u"", u""});
    core->SaveVault();
  }
  // A new core on the folder, opened with `password` (none: without).
  std::unique_ptr<TAccountCore> Open(const char16_t* password = nullptr) const {
    auto next = std::make_unique<TAccountCore>(folder.dir.Folder());
    if (password) next->SetPassword(Password(password));
    next->LoadKeys(TKeyMode::LoadOnly);
    next->OpenBook();
    return next;
  }
  bool FilesSealed() const {
    return IsSealedKeyFile(U(folder.dir / "TOVEK.Pub")) &&
           IsSealedKeyFile(U(folder.dir / "TOVEK.Pri"));
  }

  TScopedKeyDerivation cheap{CheapKeyDerivation};
  Folder folder;
  std::unique_ptr<TAccountCore>& core = folder.core;
};

TEST(MasterPassword, SetChangeAndRemoveRoundTrip) {
  Book book;
  const Files plain = Files_(book.folder.dir);

  book.core->SetMasterPassword(Password(u"erste"));
  EXPECT_TRUE(book.core->Sealed());
  EXPECT_TRUE(book.FilesSealed());
  EXPECT_TRUE(book.core->KeyFilesSealed());
  EXPECT_FALSE(book.core->VaultChangedOnDisk());
  EXPECT_FALSE(book.core->Modified());
  const Files set = Files_(book.folder.dir);
  for (const char* name : {"TOVEK.Pub", "TOVEK.Pri", "TOVEK.dic"}) {
    EXPECT_NE(set.at(name), plain.at(name)) << name;
  }
  EXPECT_EQ(Titles(*book.Open(u"erste")), kTitles);
  // The core goes on with the new keys: a save after the change opens with them.
  book.core->Entries().AddEntry({u"neu", u"", u"", u"", u"", u""});
  book.core->SaveVault();
  EXPECT_EQ(book.Open(u"erste")->Entries().EntryCount(), 4);

  const std::string setVault = ReadFile(book.folder.Vault());
  book.core->ChangeMasterPassword(Password(u"erste"), Password(u"zweite"));
  EXPECT_TRUE(book.FilesSealed());
  EXPECT_EQ(ReadFile(book.folder.Vault()), setVault);  // the same pair: the vault stays
  EXPECT_THROW(book.Open(u"erste"), EUnsealError);
  EXPECT_EQ(book.Open(u"zweite")->Entries().EntryCount(), 4);
  book.core->SaveVault();

  const std::string changedVault = ReadFile(book.folder.Vault());
  book.core->RemoveMasterPassword(Password(u"zweite"));
  EXPECT_FALSE(book.core->Sealed());
  EXPECT_FALSE(book.FilesSealed());
  EXPECT_EQ(ReadFile(book.folder.Vault()), changedVault);
  const auto reopened = book.Open();
  EXPECT_FALSE(reopened->Sealed());
  EXPECT_EQ(reopened->Entries().EntryCount(), 4);
  // Plain records again: the pair of the set password, written as any plain pair is.
  TLbRSAKey pub(aks512);
  pub.LoadFromFile(U(book.folder.dir / "TOVEK.Pub"));
  const platform::TWipedBuffer record = KeyRecordBytes(pub);
  EXPECT_EQ(ReadFile(book.folder.dir / "TOVEK.Pub"),
            std::string(reinterpret_cast<const char*>(record.data()), record.size()));
  EXPECT_NE(ReadFile(book.folder.dir / "TOVEK.Pub"), plain.at("TOVEK.Pub"));
}

// Refusals: each leaves every file as it was and the core as it was.
TEST(MasterPassword, RefusalsWriteNothing) {
  struct Case {
    const char* what;
    bool sealFirst;
    std::function<void(TAccountCore&)> act;
    TErrorKind kind;
  };
  const std::vector<Case> cases = {
      {"change, wrong current password", true,
       [](TAccountCore& c) { c.ChangeMasterPassword(Password(u"falsch"), Password(u"neu")); },
       TErrorKind::Crypto},
      {"remove, wrong current password", true,
       [](TAccountCore& c) { c.RemoveMasterPassword(Password(u"falsch")); }, TErrorKind::Crypto},
      {"set twice", true, [](TAccountCore& c) { c.SetMasterPassword(Password(u"neu")); },
       TErrorKind::Argument},
      {"change without one", false,
       [](TAccountCore& c) { c.ChangeMasterPassword(Password(u"a"), Password(u"b")); },
       TErrorKind::Argument},
      {"remove without one", false, [](TAccountCore& c) { c.RemoveMasterPassword(Password(u"a")); },
       TErrorKind::Argument},
      {"set with the book not whole", false,
       [](TAccountCore& c) {
         c.CloseBook();
         c.SetPassword(Password(u"x"));
         c.LoadKeys(TKeyMode::LoadOnly);
         c.SetMasterPassword(Password(u"neu"));
       },
       TErrorKind::SaveRefused},
      {"set without keys", false,
       [](TAccountCore& c) {
         c.CloseBook();
         c.SetMasterPassword(Password(u"neu"));
       },
       TErrorKind::SaveRefused},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Book book;
    if (c.sealFirst) book.core->SetMasterPassword(Password(u"richtig"));
    const Files before = Files_(book.folder.dir);
    try {
      c.act(*book.core);
      ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
      EXPECT_EQ(e.Kind(), c.kind) << e.what();
    }
    EXPECT_EQ(Files_(book.folder.dir), before);
  }
}

TEST(MasterPassword, SealedKeysOpenOnlyWithThePassword) {
  Book book;
  book.core->SetMasterPassword(Password(u"geheim"));
  const Files before = Files_(book.folder.dir);
  TAccountCore core(book.folder.dir.Folder());
  EXPECT_TRUE(core.KeyFilesSealed());
  EXPECT_THROW(core.LoadKeys(TKeyMode::LoadOnly), EPasswordNeeded);
  EXPECT_FALSE(core.KeysLoaded());
  core.SetPassword(Password(u"Geheim"));
  try {
    core.LoadKeys(TKeyMode::LoadOnly);
    ADD_FAILURE() << "opened with a wrong password";
  } catch (const EUnsealError& e) {
    EXPECT_NE(e.Message().find(u"TOVEK.Pub"), std::u16string::npos);
  }
  EXPECT_FALSE(core.KeysLoaded());
  // The password served one LoadKeys only.
  EXPECT_THROW(core.LoadKeys(TKeyMode::LoadOnly), EPasswordNeeded);
  EXPECT_EQ(Files_(book.folder.dir), before);
  core.SetPassword(Password(u"geheim"));
  core.LoadKeys(TKeyMode::LoadOnly);
  EXPECT_TRUE(core.Sealed());
  core.OpenBook();
  EXPECT_EQ(Titles(core), kTitles);

  // The lock of the window: everything decrypted is dropped, and it opens again.
  core.CloseBook();
  EXPECT_FALSE(core.KeysLoaded());
  EXPECT_FALSE(core.BookComplete());
  EXPECT_FALSE(core.Sealed());
  EXPECT_EQ(core.Entries().EntryCount(), 0);
  EXPECT_EQ(core.Cipher().PrivateKey().Modulus().Size(), 0);
  EXPECT_THROW(core.SaveVault(), ESaveRefused);
  core.SetPassword(Password(u"geheim"));
  core.LoadKeys(TKeyMode::LoadOnly);
  core.OpenBook();
  EXPECT_EQ(Titles(core), kTitles);
}

// One key file sealed and one plain are no pair, whichever is which.
TEST(MasterPassword, OneSealedAndOnePlainKeyFileAreRefusedByName) {
  Book book;
  const Files plain = Files_(book.folder.dir);
  book.core->SetMasterPassword(Password(u"pw"));
  const Files sealed = Files_(book.folder.dir);
  for (const char* plainOne : {"TOVEK.Pub", "TOVEK.Pri"}) {
    SCOPED_TRACE(plainOne);
    WriteFile(book.folder.dir / plainOne, plain.at(plainOne));
    TAccountCore core(book.folder.dir.Folder());
    core.SetPassword(Password(u"pw"));
    try {
      core.LoadKeys(TKeyMode::LoadOnly);
      ADD_FAILURE() << "loaded";
    } catch (const EKeyFileError& e) {
      EXPECT_NE(e.Message().find(u"TOVEK.Pub"), std::u16string::npos) << e.what();
      EXPECT_NE(e.Message().find(u"TOVEK.Pri"), std::u16string::npos) << e.what();
    }
    EXPECT_FALSE(core.KeysLoaded());
    WriteFile(book.folder.dir / plainOne, sealed.at(plainOne));
  }
}

// Old plain copies of the key files (a backup) beside the new vault open nothing.
TEST(MasterPassword, OldPlainKeysDoNotOpenTheVaultAfterSetting) {
  Book book;
  const Files plain = Files_(book.folder.dir);
  book.core->SetMasterPassword(Password(u"pw"));
  for (const char* name : {"TOVEK.Pub", "TOVEK.Pri"}) {
    WriteFile(book.folder.dir / name, plain.at(name));
  }
  TAccountCore core(book.folder.dir.Folder());
  core.LoadKeys(TKeyMode::LoadOnly);
  EXPECT_THROW(core.OpenBook(), Exception);
  EXPECT_FALSE(core.BookComplete());
}

TEST(MasterPassword, AFirstStartWithAPasswordMakesASealedPair) {
  const TScopedKeyDerivation cheap(CheapKeyDerivation);
  TempDir dir;
  TAccountCore core(dir.Folder());
  core.SetPassword(Password(u"anfang"));
  core.LoadKeys(TKeyMode::LoadOrGenerate);
  EXPECT_TRUE(core.Sealed());
  EXPECT_TRUE(IsSealedKeyFile(U(dir / "TOVEK.Pub")));
  EXPECT_TRUE(IsSealedKeyFile(U(dir / "TOVEK.Pri")));
  core.OpenBook();
  core.Entries().AddEntry({u"a", u"", u"", u"", u"", u""});
  core.SaveVault();
  TAccountCore next(dir.Folder());
  next.SetPassword(Password(u"anfang"));
  next.StartUp({}, TKeyMode::LoadOnly);
  EXPECT_EQ(next.Entries().EntryCount(), 1);
}

// Another program set, changed or removed the password after this core loaded the keys:
// a save would write the vault with keys the files no longer hold. Refused, nothing
// written, and the window's check sees it.
TEST(MasterPassword, AnotherProgramsChangeOfTheKeysRefusesTheSave) {
  struct Case {
    const char* what;
    const char16_t* before;  // password set before both load (none: plain)
    const char16_t* now;     // the password the key files hold afterwards (none: plain)
    std::function<void(TAccountCore&)> other;
  };
  const std::vector<Case> cases = {
      {"set", nullptr, u"b", [](TAccountCore& c) { c.SetMasterPassword(Password(u"b")); }},
      {"changed", u"a", u"b",
       [](TAccountCore& c) { c.ChangeMasterPassword(Password(u"a"), Password(u"b")); }},
      {"removed", u"a", nullptr, [](TAccountCore& c) { c.RemoveMasterPassword(Password(u"a")); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Book book;
    if (c.before) book.core->SetMasterPassword(Password(c.before));
    auto other = book.Open(c.before);
    EXPECT_FALSE(book.core->VaultChangedOnDisk());
    c.other(*other);
    EXPECT_TRUE(book.core->VaultChangedOnDisk());
    const Files before = Files_(book.folder.dir);
    book.core->Entries().AddEntry({u"mine", u"", u"", u"", u"", u""});
    for (const TSaveMode mode : {TSaveMode::CheckDisk, TSaveMode::Overwrite}) {
      EXPECT_THROW(book.core->SaveVault(mode), EKeysChanged);
    }
    // A change of the password here is refused too, even with the password that opens
    // the files now: it would seal or write keys the vault may no longer be under.
    if (c.before) {
      EXPECT_THROW(
          book.core->ChangeMasterPassword(Password(c.now ? c.now : c.before), Password(u"c")),
          EKeysChanged);
    } else {
      EXPECT_THROW(book.core->SetMasterPassword(Password(u"c")), EKeysChanged);
    }
    EXPECT_EQ(Files_(book.folder.dir), before);
    // The other program goes on saving.
    other->SaveVault();
  }
}

// A change stopped after each of its moments (as by a kill: the step hook throws and
// nothing is undone), then the next start: the folder opens in its old state before the
// commit and in its new one after it, with the whole book, and nothing is left over.
TEST(MasterPassword, AChangeStoppedAtAnyMomentOpensOldOrNewAtTheNextStart) {
  struct Op {
    const char* what;
    const char16_t* before;
    const char16_t* after;
    std::function<void(TAccountCore&)> act;
  };
  const std::vector<Op> ops = {
      {"set", nullptr, u"neu", [](TAccountCore& c) { c.SetMasterPassword(Password(u"neu")); }},
      {"change", u"alt", u"neu",
       [](TAccountCore& c) { c.ChangeMasterPassword(Password(u"alt"), Password(u"neu")); }},
      {"remove", u"alt", nullptr,
       [](TAccountCore& c) { c.RemoveMasterPassword(Password(u"alt")); }},
  };
  struct Stop {};
  for (const Op& op : ops) {
    for (int stopAt = 1;; ++stopAt) {
      SCOPED_TRACE(std::string(op.what) + ", stopped after step " + std::to_string(stopAt));
      Book book;
      if (op.before) book.core->SetMasterPassword(Password(op.before));
      bool committed = false, stopped = false, finished = false;
      {
        int steps = 0;
        const TScopedFolderChangeStep hook([&](TFolderChangeStep step) {
          committed = committed || step == TFolderChangeStep::Committed;
          finished = step == TFolderChangeStep::Finished;
          if (++steps == stopAt) {
            stopped = true;
            throw Stop{};
          }
        });
        try {
          op.act(*book.core);
        } catch (...) {
          // Stopped (after the commit, the change is the folder's now).
        }
      }
      if (!stopped) break;  // every moment done
      EXPECT_EQ(FolderChangePending(book.folder.dir.Folder()), !finished);
      const char16_t* expected = committed ? op.after : op.before;
      const auto next = book.Open(expected);
      EXPECT_EQ(next->Sealed(), expected != nullptr);
      EXPECT_EQ(Titles(*next), kTitles);
      EXPECT_FALSE(FolderChangePending(book.folder.dir.Folder()));
      for (const auto& [name, bytes] : Files_(book.folder.dir)) {
        EXPECT_TRUE(name == "TOVEK.Pub" || name == "TOVEK.Pri" || name == "TOVEK.dic") << name;
      }
    }
  }
}

// The forms in which a number or a key record could show in a file: raw bytes in either
// order, hex text in either case and order, Base64 of the plain key record; and each
// 16-byte piece of the raw bytes.
std::vector<std::string> Forms(const std::string& lsbFirst) {
  std::string msbFirst(lsbFirst.rbegin(), lsbFirst.rend());
  std::vector<std::string> forms = {lsbFirst, msbFirst};
  for (const std::string& raw : {lsbFirst, msbFirst}) {
    std::string upper, lower;
    for (const unsigned char c : raw) {
      static const char* digits[] = {"0123456789ABCDEF", "0123456789abcdef"};
      upper += {digits[0][c >> 4], digits[0][c & 15]};
      lower += {digits[1][c >> 4], digits[1][c & 15]};
    }
    forms.push_back(upper);
    forms.push_back(lower);
    for (size_t at = 0; at + 16 <= raw.size(); at += 8) forms.push_back(raw.substr(at, 16));
  }
  return forms;
}

std::string FromHex(const std::u16string& hex) {
  std::string bytes;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) {
    bytes += static_cast<char>(std::stoi(platform::ToUtf8(hex.substr(i, 2)), nullptr, 16));
  }
  return bytes;
}

std::string Base64(const platform::TWipedBuffer& record) {
  std::istringstream in(std::string(reinterpret_cast<const char*>(record.data()), record.size()));
  std::ostringstream out;
  EncodeBase64Stream(in, out);
  return out.str();
}

// A copied folder with a master password reveals nothing: neither the modulus nor the
// private exponent nor any entry text is in any of its files, the plain key reader
// cannot read its key files, and it opens only with the password.
TEST(MasterPassword, ACopiedSealedFolderRevealsNothing) {
  Book book;
  const std::vector<std::u16string> secrets = {u"Kennwort-7319-geheim", u"user@example.org",
                                               u"https://bank.example/login", u"秘密のメモ"};
  book.core->Entries().AddEntry(
      {u"Hausbank", secrets[1], secrets[0], secrets[2], secrets[3], u"PIN 4711-0815"});
  book.core->SaveVault();
  book.core->SetMasterPassword(Password(u"sehr geheim"));

  TLbRSAKey& pub = book.core->Cipher().PublicKey();
  TLbRSAKey& pri = book.core->Cipher().PrivateKey();
  std::vector<std::string> forbidden = Forms(FromHex(pub.GetModulusAsString()));
  for (const std::string& f : Forms(FromHex(pri.GetExponentAsString()))) forbidden.push_back(f);
  {
    // The forms are those a plain key file shows: its record holds the modulus
    // (least significant byte first).
    const platform::TWipedBuffer record = KeyRecordBytes(pub);
    const std::string plain(reinterpret_cast<const char*>(record.data()), record.size());
    EXPECT_NE(plain.find(forbidden[0]), std::string::npos);
  }
  for (TLbRSAKey* key : {&pub, &pri}) {
    const platform::TWipedBuffer record = KeyRecordBytes(*key);
    forbidden.push_back(std::string(reinterpret_cast<const char*>(record.data()), record.size()));
    forbidden.push_back(Base64(record));
  }
  for (const TIDRec& e : book.core->Entries().Entries()) {
    for (const std::u16string& field : {e.Title, e.ID, e.Pass, e.URL, e.note1, e.note2}) {
      if (field.size() < 4) continue;
      forbidden.push_back(platform::ToUtf8(field));
      forbidden.push_back(std::string(reinterpret_cast<const char*>(field.data()),
                                      field.size() * sizeof(char16_t)));
    }
  }
  // The copy, with a settings file beside it as the window keeps one.
  TempDir copy;
  for (const char* name : {"TOVEK.Pub", "TOVEK.Pri", "TOVEK.dic"}) {
    fs::copy_file(book.folder.dir / name, copy / name);
  }
  WriteFile(copy / "TOVEK.ini", "[Window]\r\nWidth=800\r\n");
  for (const auto& [name, bytes] : Snapshot(copy)) {
    for (size_t i = 0; i < forbidden.size(); ++i) {
      EXPECT_EQ(bytes.find(forbidden[i]), std::string::npos) << name << ", form " << i;
    }
  }
  for (const char* name : {"TOVEK.Pub", "TOVEK.Pri"}) {
    TLbRSAKey key(aks512);
    EXPECT_THROW(key.LoadFromFile(U(copy / name)), Exception) << name;
  }
  TAccountCore core(copy.Folder());
  EXPECT_THROW(core.LoadKeys(TKeyMode::LoadOnly), EPasswordNeeded);
  core.SetPassword(Password(u"sehr geheim "));
  EXPECT_THROW(core.LoadKeys(TKeyMode::LoadOnly), EUnsealError);
  core.SetPassword(Password(u"sehr geheim"));
  core.StartUp({}, TKeyMode::LoadOnly);
  ASSERT_EQ(core.Entries().EntryCount(), 4);
  EXPECT_EQ(core.Entries().GetEntry(3).Pass, secrets[0]);
}

}  // namespace
