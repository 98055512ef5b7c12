// A change of the key files and the vault as one: the folder is in its old state or its
// new one after a kill or a failure at any moment and the next recovery, the vault
// behind a link is replaced beside its target, the locks of every folder written, and
// markers that cannot be trusted.
#include <gtest/gtest.h>
#ifndef _WIN32
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "CoreTestSupport.h"
#include "core/FolderChange.h"
#include "core/TestSeams.h"
#include "platform/FileLock.h"
#include "platform/SysError.h"
#include "support/TestSeams.h"

namespace {

using namespace coretest;
using Files = std::map<std::string, std::string>;

// The three files of a folder before and after a change (the sizes differ, as a
// sealed key file's does from a plain one's).
const Files kOld = {
    {"TOVEK.Pub", "old public"}, {"TOVEK.Pri", "old private key"}, {"TOVEK.dic", "old vault"}};
const Files kNew = {{"TOVEK.Pub", "new public, sealed"},
                    {"TOVEK.Pri", "new private"},
                    {"TOVEK.dic", "new vault, under the new key pair"}};

std::vector<TFolderChangeFile> Change(const Files& files) {
  std::vector<TFolderChangeFile> change;
  for (const auto& [name, bytes] : files) {
    const TFolderFile file = name == "TOVEK.Pub"   ? TFolderFile::PublicKey
                             : name == "TOVEK.Pri" ? TFolderFile::PrivateKey
                                                   : TFolderFile::Vault;
    change.push_back({file, bytes.data(), bytes.size()});
  }
  return change;
}

// The writer locks of every folder a change of `folder` writes in, held while it lives.
struct Locked {
  explicit Locked(const std::u16string& folder) {
    for (const std::u16string& f : ChangeFolders(folder)) {
      held.push_back(std::make_unique<platform::TFileLock>());
      EXPECT_EQ(held.back()->TryLock(f + u"TOVEK.lock"), 0);
      locks.Held(f, *held.back());
    }
  }
  std::vector<std::unique_ptr<platform::TFileLock>> held;
  TFolderLocks locks;
};

// Every regular file of `dir` but the lock file; a file that cannot be read (one being
// written, on Windows) counts as empty.
Files Snap(const fs::path& dir) {
  Files files;
  for (const auto& e : fs::directory_iterator(dir)) {
    const std::string name = Utf8(e.path().filename());
    if (name != "TOVEK.lock" && !fs::is_symlink(e.path()) && e.is_regular_file()) {
      files[name] = ReadFile(e.path());
    }
  }
  return files;
}

void Restore(const fs::path& dir, const Files& files) {
  for (const auto& [name, bytes] : Snap(dir)) fs::remove(dir / name);
  for (const auto& [name, bytes] : files) WriteFile(dir / name, bytes);
}

// Recovers the folder and expects the whole old or the whole new state, nothing else;
// the new one when the change was committed.
void ExpectOldOrNew(const TempDir& dir, bool committed, const std::string& what) {
  SCOPED_TRACE(what);
  {
    Locked locked(dir.Folder());
    RecoverFolderChange(dir.Folder(), locked.locks);
    EXPECT_EQ(RecoverFolderChange(dir.Folder(), locked.locks), TRecovery::Nothing);
  }
  EXPECT_FALSE(FolderChangePending(dir.Folder()));
  const Files now = Snap(dir.path());
  EXPECT_TRUE(now == kNew || (now == kOld && !committed)) << ::testing::PrintToString(now);
}

TEST(FolderChange, ReplacesTheFilesGivenOwnerOnlyAndLeavesNothingBehind) {
  TempDir dir;
  Restore(dir.path(), kOld);
  {
    Locked locked(dir.Folder());
    Files keys = kNew;
    keys.erase("TOVEK.dic");
    ChangeFolderFiles(dir.Folder(), Change(keys), locked.locks);
    EXPECT_EQ(Snap(dir.path()), (Files{{"TOVEK.Pub", kNew.at("TOVEK.Pub")},
                                       {"TOVEK.Pri", kNew.at("TOVEK.Pri")},
                                       {"TOVEK.dic", kOld.at("TOVEK.dic")}}));
    ChangeFolderFiles(dir.Folder(), Change(kNew), locked.locks);
  }
  EXPECT_EQ(Snap(dir.path()), kNew);
  for (const auto& [name, bytes] : kNew) EXPECT_EQ(OwnerOnlyProblem(dir / name), "") << name;
  EXPECT_FALSE(FolderChangePending(dir.Folder()));
}

// Every moment of a change, as a kill would leave the folder: the state at each step of
// the file layer (before each open, write, flush and move) and after each step of the
// change. The next recovery gives the old folder before the commit and the new one
// after it, also when the recovery itself stops at any of its own moments.
TEST(FolderChange, EveryMomentOfAChangeRecoversToTheOldOrTheNewFolder) {
  TempDir dir;
  Restore(dir.path(), kOld);
  std::vector<Files> moments;
  {
    Locked locked(dir.Folder());
    const platform::TScopedFileFaultHook files([&](platform::FileStep) {
      moments.push_back(Snap(dir.path()));
      return 0;
    });
    const TScopedFolderChangeStep steps(
        [&](TFolderChangeStep) { moments.push_back(Snap(dir.path())); });
    ChangeFolderFiles(dir.Folder(), Change(kNew), locked.locks);
  }
  ASSERT_GE(moments.size(), 20u);
  for (size_t i = 0; i < moments.size(); ++i) {
    const bool committed = moments[i].count("TOVEK.change") != 0;
    Restore(dir.path(), moments[i]);
    ExpectOldOrNew(dir, committed, "moment " + std::to_string(i));
    if (!committed) continue;
    // The recovery stopped at each of its own moments, then recovered again.
    std::vector<Files> during;
    Restore(dir.path(), moments[i]);
    {
      Locked locked(dir.Folder());
      const platform::TScopedFileFaultHook files([&](platform::FileStep) {
        during.push_back(Snap(dir.path()));
        return 0;
      });
      const TScopedFolderChangeStep steps(
          [&](TFolderChangeStep) { during.push_back(Snap(dir.path())); });
      EXPECT_EQ(RecoverFolderChange(dir.Folder(), locked.locks), TRecovery::Finished);
    }
    for (size_t j = 0; j < during.size(); ++j) {
      Restore(dir.path(), during[j]);
      ExpectOldOrNew(dir, true, "moment " + std::to_string(i) + ", recovery " + std::to_string(j));
    }
  }
}

// A failing write, flush or move at any step: before the commit the folder stays as it
// was, with nothing left behind; after it the error says so and the recovery finishes.
TEST(FolderChange, AFailureAtAnyStepLeavesTheOldFolderOrOneThatRecoversToTheNew) {
  for (const auto step : {platform::FileStep::Open, platform::FileStep::Write,
                          platform::FileStep::Flush, platform::FileStep::Rename}) {
    for (int nth = 1;; ++nth) {
      SCOPED_TRACE(std::to_string(static_cast<int>(step)) + " " + std::to_string(nth));
      ASSERT_LT(nth, 100) << "a change that never succeeds";
      TempDir dir;
      Restore(dir.path(), kOld);
      bool failed = false;
      bool committed = false;
      {
        Locked locked(dir.Folder());
        int seen = 0;
        const platform::TScopedFileFaultHook fault([&](platform::FileStep s) {
          return s == step && ++seen == nth ? platform::kErrorDiskFull : 0;
        });
        try {
          ChangeFolderFiles(dir.Folder(), Change(kNew), locked.locks);
        } catch (const EFolderChangeError& e) {
          failed = committed = true;
          EXPECT_NE(e.Message().find(u"次に TOVEK を起動したときに完了します"),
                    std::u16string::npos);
        } catch (const EFCreateError&) {
          failed = true;
          EXPECT_EQ(Snap(dir.path()), kOld);  // nothing left behind, nothing replaced
        }
      }
      if (!failed) break;
      ExpectOldOrNew(dir, committed, "after the failure");
    }
  }
}

#ifndef _WIN32
// Runs `work` in a child process, killed with SIGKILL at the `nth` moment of `kind`:
// a step of the file layer (0-3) or a step of the change (4). Returns whether it died so.
bool KilledAt(int kind, int nth, const std::function<void()>& work) {
  const pid_t child = ::fork();
  if (child == 0) {
    int seen = 0;
    auto kill = [&] {
      if (++seen == nth) ::kill(::getpid(), SIGKILL);
    };
    const platform::TScopedFileFaultHook files([&](platform::FileStep s) {
      if (static_cast<int>(s) == kind) kill();
      return 0;
    });
    const TScopedFolderChangeStep steps([&](TFolderChangeStep) {
      if (kind == 4) kill();
    });
    try {
      work();
    } catch (...) {
      ::_exit(2);
    }
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

// Real kills at every moment, with the vault behind a link into another folder: its
// new file goes beside the link's target, the link stays, and both folders end whole.
TEST(FolderChange, KilledAtAnyMomentTheNextRecoveryOpensTheOldOrTheNewFolder) {
  TempDir dir, synced;
  auto prepare = [&] {
    Files keys = kOld;
    keys.erase("TOVEK.dic");
    Restore(dir.path(), keys);
    Restore(synced.path(), {{"book.dic", kOld.at("TOVEK.dic")}});
    if (!fs::is_symlink(dir / "TOVEK.dic"))
      fs::create_symlink(synced / "book.dic", dir / "TOVEK.dic");
  };
  auto state = [&] {
    Files files = Snap(dir.path());
    for (const auto& [name, bytes] : Snap(synced.path())) files["synced/" + name] = bytes;
    return files;
  };
  auto expected = [](const Files& f) {
    return Files{{"TOVEK.Pub", f.at("TOVEK.Pub")},
                 {"TOVEK.Pri", f.at("TOVEK.Pri")},
                 {"synced/book.dic", f.at("TOVEK.dic")}};
  };
  prepare();
  std::vector<std::u16string> both = {dir.Folder(), synced.Folder()};
  std::sort(both.begin(), both.end());
  EXPECT_EQ(ChangeFolders(dir.Folder()), both);

  int kills = 0;
  for (int kind = 0; kind <= 4; ++kind) {
    for (int nth = 1;; ++nth) {
      SCOPED_TRACE(std::to_string(kind) + " " + std::to_string(nth));
      ASSERT_LT(nth, 100) << "a change that is never done";
      prepare();
      if (!KilledAt(kind, nth, [&] {
            Locked locked(dir.Folder());
            ChangeFolderFiles(dir.Folder(), Change(kNew), locked.locks);
          })) {
        break;
      }
      ++kills;
      const bool committed = fs::exists(dir / "TOVEK.change");
      if (committed && kind == 4) {
        // The recovery killed at each of its moments, then recovered again.
        auto recover = [&] {
          Locked locked(dir.Folder());
          RecoverFolderChange(dir.Folder(), locked.locks);
        };
        for (int again = 1; KilledAt(4, again, recover); ++again) {
          ASSERT_LT(again, 100) << "a recovery that is never done";
        }
      }
      {
        Locked locked(dir.Folder());
        RecoverFolderChange(dir.Folder(), locked.locks);
      }
      const Files now = state();
      EXPECT_TRUE(now == expected(kNew) || (now == expected(kOld) && !committed))
          << ::testing::PrintToString(now);
      EXPECT_TRUE(fs::is_symlink(dir / "TOVEK.dic"));
    }
  }
  EXPECT_GE(kills, 20);
  prepare();
  {
    Locked locked(dir.Folder());
    ChangeFolderFiles(dir.Folder(), Change(kNew), locked.locks);
  }
  EXPECT_EQ(state(), expected(kNew));
}
#endif

TEST(FolderChange, EveryFolderWrittenMustBeLocked) {
  TempDir dir;
  Restore(dir.path(), kOld);
  platform::TFileLock lock;
  TFolderLocks none, released;
  released.Held(dir.Folder(), lock);  // named, but not taken
  for (const TFolderLocks* locks : {&none, &released}) {
    EXPECT_THROW(ChangeFolderFiles(dir.Folder(), Change(kNew), *locks), Exception);
    EXPECT_THROW(RecoverFolderChange(dir.Folder(), *locks), Exception);
  }
  EXPECT_EQ(Snap(dir.path()), kOld);
}

TEST(FolderChange, AnotherProgramsUnfinishedChangeIsFinishedOrDiscardedFirst) {
  // Uncommitted: its new files are removed, and this change goes through.
  TempDir dir;
  Restore(dir.path(), kOld);
  WriteFile(dir / "TOVEK.Pri.0123456789ab.change", "someone's half");
  WriteFile(dir / "TOVEK.change.0123456789ab.change", "someone's marker");
  EXPECT_TRUE(FolderChangePending(dir.Folder()));
  {
    Locked locked(dir.Folder());
    ChangeFolderFiles(dir.Folder(), Change(kNew), locked.locks);
  }
  EXPECT_EQ(Snap(dir.path()), kNew);

  // Committed: it is finished, and this change, made from the files as they were, is
  // refused.
  TempDir other;
  Restore(other.path(), kOld);
  {
    Locked locked(other.Folder());
    const TScopedFolderChangeStep stop([](TFolderChangeStep s) {
      if (s == TFolderChangeStep::Committed) throw std::runtime_error("stopped");
    });
    EXPECT_THROW(ChangeFolderFiles(other.Folder(), Change(kNew), locked.locks), std::exception);
  }
  ASSERT_TRUE(fs::exists(other / "TOVEK.change"));
  {
    Locked locked(other.Folder());
    EXPECT_THROW(ChangeFolderFiles(other.Folder(), Change(kOld), locked.locks), EFolderChangeError);
  }
  EXPECT_EQ(Snap(other.path()), kNew);
}

// A marker that cannot be read, or a change whose new bytes are nowhere: an error
// naming the marker, and not a file touched.
TEST(FolderChange, AMarkerThatCannotBeTrustedTouchesNothing) {
  const std::string digest(64, '0');
  const std::vector<std::pair<const char*, std::string>> markers = {
      {"empty", ""},
      {"other first line", "TOVEK folder change 2\nTOVEK.Pub 0123456789ab 3 " + digest + "\n"},
      {"no files", "TOVEK folder change 1\n"},
      {"unknown file", "TOVEK folder change 1\nTOVEK.ini 0123456789ab 3 " + digest + "\n"},
      {"twice", "TOVEK folder change 1\nTOVEK.Pub 0123456789ab 3 " + digest +
                    "\nTOVEK.Pub 0123456789ab 3 " + digest + "\n"},
      {"upper-case id", "TOVEK folder change 1\nTOVEK.Pub 0123456789AB 3 " + digest + "\n"},
      {"leading zero", "TOVEK folder change 1\nTOVEK.Pub 0123456789ab 03 " + digest + "\n"},
      {"key file too large", "TOVEK folder change 1\nTOVEK.Pub 0123456789ab 5000 " + digest + "\n"},
      {"short digest", "TOVEK folder change 1\nTOVEK.Pub 0123456789ab 3 00\n"},
      {"no line end", "TOVEK folder change 1\nTOVEK.Pub 0123456789ab 3 " + digest},
      {"new bytes nowhere", "TOVEK folder change 1\nTOVEK.Pub 0123456789ab 3 " + digest + "\n"},
  };
  for (const auto& [what, text] : markers) {
    SCOPED_TRACE(what);
    TempDir dir;
    Files files = kOld;
    files["TOVEK.change"] = text;
    files["TOVEK.Pub.0123456789ab.change"] = "new";  // not what the digest says
    Restore(dir.path(), files);
    Locked locked(dir.Folder());
    try {
      RecoverFolderChange(dir.Folder(), locked.locks);
      ADD_FAILURE() << "recovered";
    } catch (const EFolderChangeError& e) {
      EXPECT_NE(e.Message().find(U(dir / "TOVEK.change")), std::u16string::npos) << e.what();
    }
    EXPECT_EQ(Snap(dir.path()), files);
  }
}

// At start, a change is dealt with before the clean-up of TOVEK's own temporary files,
// which never takes a change's files for its own: without a marker the change's new
// files are discarded (and the crashed save's temporary file removed); with a marker
// that cannot be read, the start is refused and every file stays.
TEST(FolderChange, TheStartRecoversAChangeBeforeTheCleanUpOfTemporaryFiles) {
  const std::vector<std::string> newFiles = {
      "TOVEK.change.0123456789ab.change", "TOVEK.Pub.0123456789ab.change",
      "TOVEK.Pri.abcdef012345.change", "TOVEK.dic.0123456789ab.change"};
  for (const bool marker : {false, true}) {
    SCOPED_TRACE(marker ? "a damaged marker" : "no marker");
    TempDir dir;
    CopyKeys(dir);
    for (const std::string& name : newFiles) WriteFile(dir / name, "pending");
    if (marker) WriteFile(dir / "TOVEK.change", "pending");
    WriteFile(dir / "TOVEK.dic.0123456789ab.tmp", "a crashed save");
    TAccountCore core(dir.Folder());
    if (marker) {
      const auto before = Snapshot(dir);
      EXPECT_THROW(core.LoadKeys(TKeyMode::LoadOnly), EFolderChangeError);
      EXPECT_FALSE(core.KeysLoaded());
      auto after = Snapshot(dir);
      after.erase("TOVEK.lock");
      EXPECT_EQ(after, before);
      continue;
    }
    core.LoadKeys(TKeyMode::LoadOnly);
    for (const std::string& name : newFiles) EXPECT_FALSE(fs::exists(dir / name)) << name;
    EXPECT_FALSE(fs::exists(dir / "TOVEK.dic.0123456789ab.tmp"));
  }
}

}  // namespace
