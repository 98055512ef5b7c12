// The master password in the core: setting (a new pair, the vault re-encrypted),
// changing and removing it, opening sealed key files, what is refused with nothing
// written, a change interrupted at each of its moments and finished or discarded at the
// next start, and another program's change noticed before a save.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "CoreTestSupport.h"
#include "bigint/LbBigInt.h"
#include "core/FolderChange.h"
#include "core/TestSeams.h"
#include "platform/Strings.h"
#include "rsa/LbRSA.h"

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
  for (const TIDRec& e : core.IDRec().Entries()) titles.push_back(e.Title);
  return titles;
}

// A program folder with pair 0 and a saved book of kTitles, opened by `core`; the
// derivation is the cheap stand-in.
struct Book {
  Book() {
    core->IDRec().ClearBook();
    for (const std::u16string& t : kTitles)
      core->IDRec().AddEntry({t, u"id", u"pw", u"", u"", u""});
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

  TScopedKeyDerivation cheap{CheapDerivation};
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
  book.core->IDRec().AddEntry({u"neu", u"", u"", u"", u"", u""});
  book.core->SaveVault();
  EXPECT_EQ(book.Open(u"erste")->IDRec().EntryCount(), 4);

  const std::string setVault = ReadFile(book.folder.Vault());
  book.core->ChangeMasterPassword(Password(u"erste"), Password(u"zweite"));
  EXPECT_TRUE(book.FilesSealed());
  EXPECT_EQ(ReadFile(book.folder.Vault()), setVault);  // the same pair: the vault stays
  EXPECT_THROW(book.Open(u"erste"), EUnsealError);
  EXPECT_EQ(book.Open(u"zweite")->IDRec().EntryCount(), 4);
  book.core->SaveVault();

  const std::string changedVault = ReadFile(book.folder.Vault());
  book.core->RemoveMasterPassword(Password(u"zweite"));
  EXPECT_FALSE(book.core->Sealed());
  EXPECT_FALSE(book.FilesSealed());
  EXPECT_EQ(ReadFile(book.folder.Vault()), changedVault);
  const auto reopened = book.Open();
  EXPECT_FALSE(reopened->Sealed());
  EXPECT_EQ(reopened->IDRec().EntryCount(), 4);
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
  EXPECT_EQ(core.IDRec().EntryCount(), 0);
  EXPECT_EQ(core.LbRSA1().PrivateKey().Modulus().Size(), 0);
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
  const TScopedKeyDerivation cheap(CheapDerivation);
  TempDir dir;
  TAccountCore core(dir.Folder());
  core.SetPassword(Password(u"anfang"));
  core.LoadKeys(TKeyMode::LoadOrGenerate);
  EXPECT_TRUE(core.Sealed());
  EXPECT_TRUE(IsSealedKeyFile(U(dir / "TOVEK.Pub")));
  EXPECT_TRUE(IsSealedKeyFile(U(dir / "TOVEK.Pri")));
  core.OpenBook();
  core.IDRec().AddEntry({u"a", u"", u"", u"", u"", u""});
  core.SaveVault();
  TAccountCore next(dir.Folder());
  next.SetPassword(Password(u"anfang"));
  next.StartUp({}, TKeyMode::LoadOnly);
  EXPECT_EQ(next.IDRec().EntryCount(), 1);
}

// Another program set, changed or removed the password after this core loaded the keys:
// a save would write the vault with keys the files no longer hold. Refused, nothing
// written, and the window's check sees it.
TEST(MasterPassword, AnotherProgramsChangeOfTheKeysRefusesTheSave) {
  struct Case {
    const char* what;
    const char16_t* before;  // password set before both load (none: plain)
    std::function<void(TAccountCore&)> other;
  };
  const std::vector<Case> cases = {
      {"set", nullptr, [](TAccountCore& c) { c.SetMasterPassword(Password(u"b")); }},
      {"changed", u"a",
       [](TAccountCore& c) { c.ChangeMasterPassword(Password(u"a"), Password(u"b")); }},
      {"removed", u"a", [](TAccountCore& c) { c.RemoveMasterPassword(Password(u"a")); }},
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
    book.core->IDRec().AddEntry({u"mine", u"", u"", u"", u"", u""});
    for (const TSaveMode mode : {TSaveMode::CheckDisk, TSaveMode::Overwrite}) {
      EXPECT_THROW(book.core->SaveVault(mode), EKeysChanged);
    }
    EXPECT_THROW(book.core->SetMasterPassword(Password(u"c")), Exception);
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

}  // namespace
