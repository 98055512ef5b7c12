// The book's files behind symbolic links: a vault kept elsewhere is read and saved
// through its link, and an export never follows a link at its own name.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <map>
#include <string>
#include <thread>

#include "core/CoreTestSupport.h"
#include "platform/Exception.h"

namespace {

using namespace coretest;

// A vault kept elsewhere behind a symbolic link (a synchronised folder): read through
// the link, saved by replacing the file it leads to, and the link stays.
TEST(OwnFiles, VaultBehindALink) {
  Folder f;
  TempDir synced;
  f.core->Entries().AddEntry(All(u"first"));
  f.core->SaveVault();
  fs::rename(f.Vault(), synced / "TOVEK.dic");
  fs::create_symlink(synced / "TOVEK.dic", f.Vault());
  auto book = f.Reopen();
  EXPECT_EQ(book->Entries().Entries(), f.core->Entries().Entries());
  book->Entries().AddEntry(All(u"second"));
  book->SaveVault();
  EXPECT_TRUE(fs::is_symlink(f.Vault()));
  EXPECT_EQ(fs::read_symlink(f.Vault()), synced / "TOVEK.dic");
  // No temporary file left beside it; the lock of that folder guarded the save.
  EXPECT_EQ(Snapshot(synced),
            (std::map<std::string, std::string>{{"TOVEK.dic", ReadFile(synced / "TOVEK.dic")},
                                                {"TOVEK.lock", ""}}));
  EXPECT_EQ(OwnerOnlyProblem(synced / "TOVEK.dic"), "");
  EXPECT_EQ(f.Reopen()->Entries().EntryCount(), 2);
  // Key files are read through links as well.
  fs::rename(f.dir / "TOVEK.Pri", synced / "TOVEK.Pri");
  fs::create_symlink(synced / "TOVEK.Pri", f.dir / "TOVEK.Pri");
  EXPECT_EQ(f.Reopen()->Entries().EntryCount(), 2);
}

// An export never follows the last component of its path: a link at the name (put in
// a shared folder by another user, say) is replaced by the CSV, and the file it led
// to stays as it was.
TEST(OwnFiles, ExportReplacesALinkAtTheNameNeverItsTarget) {
  Folder f;
  f.core->Entries().AddEntry(All(u"secret"));
  TempDir shared;
  WriteFile(shared / "notes.txt", "someone's notes");
  fs::create_symlink(shared / "notes.txt", shared / "out.csv");
  fs::create_symlink(shared / "gone.txt", shared / "dangling.csv");
  for (const char* name : {"out.csv", "dangling.csv"}) {
    SCOPED_TRACE(name);
    f.core->ExportCsv(U(shared / name));
    EXPECT_FALSE(fs::is_symlink(shared / name));
    EXPECT_EQ(ReadFile(shared / name), "\xEF\xBB\xBFsecret,secret,secret,secret,secret,secret\r\n");
    EXPECT_EQ(OwnerOnlyProblem(shared / name), "");
  }
  EXPECT_EQ(ReadFile(shared / "notes.txt"), "someone's notes");
  EXPECT_FALSE(fs::exists(shared / "gone.txt"));
}

// The name exported to is swapped, again and again, between a plain file and a link to
// the private key while exports run: the key file is never replaced, because the
// name is checked and written in one folder without being followed.
TEST(OwnFiles, ExportRacingALinkSwapNeverReplacesAKeyFile) {
  Folder f;
  f.core->Entries().AddEntry(All(u"secret"));
  f.core->SaveVault();
  const std::string pri = ReadFile(f.dir / "TOVEK.Pri");
  TempDir other;
  const fs::path target = other / "x.csv";
  std::atomic<bool> stop{false};
  std::thread swapper([&] {
    const std::string link = Utf8(other / "link.tmp");
    const std::string plain = Utf8(other / "plain.tmp");
    while (!stop) {
      ::unlink(link.c_str());
      if (::symlink((f.dir / "TOVEK.Pri").c_str(), link.c_str()) == 0) {
        ::rename(link.c_str(), target.c_str());
      }
      WriteFile(other / "plain.tmp", "plain");
      ::rename(plain.c_str(), target.c_str());
    }
  });
  int attempts = 0, written = 0;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  while (std::chrono::steady_clock::now() < end && attempts < 3000) {
    ++attempts;
    try {
      f.core->ExportCsv(U(target));
      ++written;
    } catch (const Exception&) {
      // refused while the name was a link to the key: fine
    }
    if (ReadFile(f.dir / "TOVEK.Pri") != pri) break;
  }
  stop = true;
  swapper.join();
  EXPECT_EQ(ReadFile(f.dir / "TOVEK.Pri"), pri) << "after " << attempts << " exports";
  EXPECT_GT(written, 0);
  EXPECT_EQ(f.Reopen()->Entries().EntryCount(), 1);
}

}  // namespace
