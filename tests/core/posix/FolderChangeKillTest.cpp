// Kills at any moment of a change, in a child process (fork and SIGKILL): the next
// recovery opens the old or the new folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "core/FolderChangeFixture.h"
#include "core/TestSeams.h"
#include "core/posix/KilledInChild.h"
#include "support/TestSeams.h"

namespace {

using namespace coretest;
using namespace folderchangetest;

// Runs `work` in a child process, killed with SIGKILL at the `nth` moment of `kind`:
// a step of the file layer (0-3) or a step of the change (4). Returns whether it died so.
bool KilledAt(int kind, int nth, const std::function<void()>& work) {
  return KilledInChild([&](const std::function<void()>& die) {
    int seen = 0;
    auto kill = [&] {
      if (++seen == nth) die();
    };
    const platform::TScopedFileFaultHook files([&](platform::TFileStep s) {
      if (static_cast<int>(s) == kind) kill();
      return 0;
    });
    const TScopedFolderChangeStep steps([&](TFolderChangeStep) {
      if (kind == 4) kill();
    });
    work();
  });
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

}  // namespace
