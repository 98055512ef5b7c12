// Writers killed at every step of a save (kills from the file fault seam need a forked
// child; on Windows a killed writer is tested with real processes: tovek-cli,
// tests/cli/WritersTest.cpp), and one lock for program folders whose vaults lead to
// one file through symbolic links.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <set>
#include <string>

#include "core/CoreTestSupport.h"
#include "core/posix/KilledInChild.h"
#include "platform/Exception.h"
#include "platform/FileLock.h"
#include "platform/Files.h"
#include "platform/SysError.h"
#include "support/TestSeams.h"

namespace {

using namespace coretest;
using namespace std::chrono_literals;

// Runs `work` in a child process, which the file fault seam kills with SIGKILL at the
// `nth` step `step`; returns whether it died that way.
bool KilledAt(platform::TFileStep step, int nth, const std::function<void()>& work) {
  return KilledInChild([&](const std::function<void()>& die) {
    int seen = 0;
    const platform::TScopedFileFaultHook killer([&](platform::TFileStep s) {
      if (s == step && ++seen == nth) die();
      return 0;
    });
    work();
  });
}

TEST(Leftovers, ASaveKilledAtAnyStepLeavesTheFormerVaultAndNothingAfterTheNextStart) {
  for (const auto step : {platform::TFileStep::Open, platform::TFileStep::Write,
                          platform::TFileStep::Flush, platform::TFileStep::Rename}) {
    SCOPED_TRACE(static_cast<int>(step));
    Folder f;
    f.core->Entries().AddEntry(All(u"former"));
    f.core->SaveVault();
    const std::string former = ReadFile(f.Vault());
    EXPECT_TRUE(KilledAt(step, 1, [&] {
      f.core->Entries().AddEntry(All(u"lost"));
      f.core->SaveVault();
    }));
    EXPECT_EQ(ReadFile(f.Vault()), former);
    auto next = f.Reopen();
    EXPECT_EQ(next->Entries().EntryCount(), 1);
    EXPECT_EQ(Names(f.dir.path()),
              (std::set<std::string>{"TOVEK.dic", "TOVEK.Pub", "TOVEK.Pri", "TOVEK.lock"}));
  }
}

// ---- A key pair whole or not at all -----------------------------------------------------

TEST(KeyPair, KilledBetweenTheTwoKeyFilesTheNextStartFinishesIt) {
  TempDir dir;
  // The first placement done, the second not: the private key waits beside as a
  // complete temporary file.
  ASSERT_TRUE(KilledAt(platform::TFileStep::Rename, 2, [&] {
    TAccountCore core(dir.Folder());
    core.LoadKeys(TKeyMode::LoadOrGenerate);
  }));
  auto names = Names(dir.path());
  ASSERT_EQ(names.size(), 3u);
  EXPECT_TRUE(names.count("TOVEK.Pub"));
  EXPECT_TRUE(names.count("TOVEK.lock"));
  const std::string pub = ReadFile(dir / "TOVEK.Pub");

  TAccountCore next(dir.Folder());
  next.StartUp({}, TKeyMode::LoadOnly);
  EXPECT_TRUE(next.KeysLoaded());
  EXPECT_EQ(Names(dir.path()), (std::set<std::string>{"TOVEK.Pub", "TOVEK.Pri", "TOVEK.lock"}));
  EXPECT_EQ(ReadFile(dir / "TOVEK.Pub"), pub);
  EXPECT_EQ(OwnerOnlyProblem(dir / "TOVEK.Pri"), "");
  next.Entries().AddEntry(All(u"x"));
  next.SaveVault();
  TAccountCore third(dir.Folder());
  third.StartUp({}, TKeyMode::LoadOnly);
  EXPECT_EQ(third.Entries().EntryCount(), 1);

  // Killed before either was placed: nothing usable was made, the next start removes
  // the temporary files and makes a pair.
  TempDir early;
  ASSERT_TRUE(KilledAt(platform::TFileStep::Rename, 1, [&] {
    TAccountCore core(early.Folder());
    core.LoadKeys(TKeyMode::LoadOrGenerate);
  }));
  EXPECT_EQ(Names(early.path()).size(), 3u);  // two temporary files and the lock file
  TAccountCore fresh(early.Folder());
  fresh.StartUp();
  EXPECT_EQ(Names(early.path()), (std::set<std::string>{"TOVEK.Pub", "TOVEK.Pri", "TOVEK.lock"}));
}

// Two program folders whose vaults lead to one file take one lock, beside that file:
// while another writer holds it, neither saves, and neither start removes that
// writer's temporary file.
TEST(WriterLock, TheLockIsBesideTheFileReallyWritten) {
  TempDir shared;
  Folder a, b;
  a.core->Entries().AddEntry(All(u"first"));
  a.core->SaveVault();
  fs::rename(a.Vault(), shared / "TOVEK.dic");
  for (const Folder* f : {&a, &b}) {
    CopyKeys(f->dir);
    fs::create_symlink(shared / "TOVEK.dic", f->Vault());
  }
  EXPECT_EQ(a.core->VaultLockPath(), U(shared / "TOVEK.lock"));
  const std::string vault = ReadFile(shared / "TOVEK.dic");
  WriteFile(shared / "TOVEK.dic.0123456789ab.tmp", "being written");
  {
    platform::TFileLock held;  // a writer from one of the two folders at work
    ASSERT_EQ(held.TryLock(U(shared / "TOVEK.lock")), 0);
    for (const Folder* f : {&a, &b}) {
      auto book = f->Reopen();
      EXPECT_TRUE(fs::exists(shared / "TOVEK.dic.0123456789ab.tmp"));
      book->Entries().AddEntry(All(u"waiting"));
      book->SetLockWait(200ms);
      int waited = 0;
      book->SetLockWaitHook([&] { ++waited; });
      try {
        book->SaveVault();
        ADD_FAILURE() << "saved while the lock was held";
      } catch (const EVaultLocked& e) {
        EXPECT_NE(e.Message().find(U(shared / "TOVEK.lock")), std::u16string::npos) << e.what();
        EXPECT_NE(e.Message().find(u"保存できません"), std::u16string::npos) << e.what();
      }
      EXPECT_GT(waited, 0);
    }
  }
  EXPECT_EQ(ReadFile(shared / "TOVEK.dic"), vault);
  // Once free, the next start cleans that folder and saves.
  auto book = b.Reopen();
  EXPECT_FALSE(fs::exists(shared / "TOVEK.dic.0123456789ab.tmp"));
  book->Entries().AddEntry(All(u"second"));
  book->SaveVault();
  EXPECT_EQ(a.Reopen()->Entries().EntryCount(), 2);
}

}  // namespace
