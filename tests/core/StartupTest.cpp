// Start-up: key files loaded or generated, lone key files and keys of two pairs
// reported with nothing written, the program folder used whatever the current
// directory, and the order of the steps with an error stopping the rest.
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

#include "CoreTestSupport.h"
#include "platform/Exception.h"
#include "platform/Files.h"
#include "platform/SysError.h"
#include "rsa/LbRSA.h"
#include "support/TestSeams.h"

namespace {

using namespace coretest;

// Runs the start-up, which must stop at the key files with EKeyFileError before the
// settings, leaving the keys unloaded and saving refused; returns the message.
std::string KeyErrorAtStartUp(TAccountCore& core, TKeyMode mode) {
  std::string text;
  bool settingsLoaded = false;
  try {
    core.StartUp([&] { settingsLoaded = true; }, mode);
    ADD_FAILURE() << "started";
  } catch (const EKeyFileError& e) {
    text = e.what();
  }
  EXPECT_FALSE(settingsLoaded);  // an error stops the later steps
  EXPECT_FALSE(core.KeysLoaded());
  EXPECT_THROW(core.SaveVault(), ESaveRefused);
  return text;
}

TEST(StartUp, BothKeyFilesMissingGeneratesAPair) {
  TempDir dir;
  TAccountCore core(dir.Folder());
  core.StartUp();
  EXPECT_TRUE(core.KeysLoaded());
  EXPECT_TRUE(core.BookComplete());
  EXPECT_EQ(core.Entries().EntryCount(), 0);
  const auto files = Snapshot(dir);
  ASSERT_EQ(files.size(), 3u);  // the key files and the lock file; no vault yet
  EXPECT_EQ(files.at("TOVEK.lock"), "");
  EXPECT_EQ(OwnerOnlyProblem(dir / "TOVEK.Pub"), "");
  EXPECT_EQ(OwnerOnlyProblem(dir / "TOVEK.Pri"), "");
  // The stored pair is the one in use: a vault saved now opens at the next start.
  core.Entries().AddEntry(TIDRec{u"t", u"i", u"p", u"u", u"1", u"2"});
  core.SaveVault();
  TAccountCore next(dir.Folder());
  next.StartUp();
  EXPECT_EQ(next.Entries().Entries(), core.Entries().Entries());
  EXPECT_EQ(Snapshot(dir).at("TOVEK.Pri"), files.at("TOVEK.Pri"));  // not generated again
}

TEST(StartUp, LoneKeyFileIsReportedAndNothingWritten) {
  for (const char* present : {"TOVEK.Pri", "TOVEK.Pub"}) {
    SCOPED_TRACE(present);
    const std::string missing = std::string(present) == "TOVEK.Pri" ? "TOVEK.Pub" : "TOVEK.Pri";
    TempDir dir;
    CopyKeys(dir);
    fs::remove(dir / missing);
    WriteFile(dir / "TOVEK.dic", "vault under the former pair");
    // Decided under the lock (another start may be placing the missing file): the
    // empty lock file is all that is made.
    auto before = Snapshot(dir);
    before["TOVEK.lock"] = "";
    for (auto mode : {TKeyMode::LoadOrGenerate, TKeyMode::LoadOnly}) {
      TAccountCore core(dir.Folder());
      const std::string text = KeyErrorAtStartUp(core, mode);
      EXPECT_NE(text.find(Utf8(dir / missing)), std::string::npos) << text;
      EXPECT_NE(text.find("見つかりません"), std::string::npos) << text;
      EXPECT_EQ(Snapshot(dir), before);
    }
  }
}

TEST(StartUp, KeyFilesOfTwoPairsAreRefused) {
  // A vault written under pair 0 must survive a start with one key of pair 1.
  Folder f;
  f.core->Entries().AddEntry(TIDRec{u"t", u"i", u"p", u"u", u"1", u"2"});
  f.core->SaveVault();
  WriteFile(f.dir / "in.csv", "a,b,c,d,e,f\r\n");
  for (const char* foreign : {"TOVEK.Pub", "TOVEK.Pri"}) {
    SCOPED_TRACE(foreign);
    CopyKeys(f.dir);
    CopyOver(KeyPairFolder(1) / foreign, f.dir / foreign);
    const auto before = Snapshot(f.dir);
    for (auto mode : {TKeyMode::LoadOrGenerate, TKeyMode::LoadOnly}) {
      TAccountCore core(f.dir.Folder());
      const std::string text = KeyErrorAtStartUp(core, mode);
      EXPECT_NE(text.find(Utf8(f.dir / "TOVEK.Pub")), std::string::npos) << text;
      EXPECT_NE(text.find(Utf8(f.dir / "TOVEK.Pri")), std::string::npos) << text;
      EXPECT_NE(text.find("対になっていません"), std::string::npos) << text;
      EXPECT_EQ(core.Entries().EntryCount(), 0);  // the vault was not loaded
      EXPECT_THROW(core.ImportCsv(U(f.dir / "in.csv")), ESaveRefused);
      EXPECT_EQ(Snapshot(f.dir), before);
    }
  }
  // With the pair made whole again the book opens as saved.
  CopyKeys(f.dir);
  EXPECT_EQ(f.Reopen()->Entries().Entries(), f.core->Entries().Entries());
}

TEST(StartUp, LoadOnlyNeverGenerates) {
  TempDir dir;
  TAccountCore core(dir.Folder());
  EXPECT_THROW(core.LoadKeys(TKeyMode::LoadOnly), EKeyFileError);
  EXPECT_TRUE(Snapshot(dir).empty());
}

TEST(StartUp, KeyFileThatCannotBeCreated) {
  // Each step of writing the pair fails once: afterwards neither key file nor any
  // temporary file is left (only the lock file), and the next start makes a pair.
  const std::vector<std::pair<platform::TFileStep, int>> failures = {
      {platform::TFileStep::Open, 1},   {platform::TFileStep::Write, 2},
      {platform::TFileStep::Flush, 2},  {platform::TFileStep::Rename, 1},
      {platform::TFileStep::Rename, 2},
  };
  for (const auto& failure : failures) {
    const platform::TFileStep step = failure.first;
    const int nth = failure.second;
    SCOPED_TRACE(static_cast<int>(step) * 10 + nth);
    TempDir dir;
    TAccountCore core(dir.Folder());
    int seen = 0;
    {
      const platform::TScopedFileFaultHook fault([&](platform::TFileStep s) {
        return s == step && ++seen == nth ? platform::kErrorDiskFull : 0;
      });
      try {
        core.LoadKeys(TKeyMode::LoadOrGenerate);
        ADD_FAILURE() << "created";
      } catch (const EFCreateError& e) {
        EXPECT_TRUE(e.Message().find(core.Folder()) != std::u16string::npos);
      }
    }
    EXPECT_FALSE(core.KeysLoaded());
    const auto files = Snapshot(dir);
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files.begin()->first, "TOVEK.lock");
    TAccountCore next(dir.Folder());
    next.StartUp();
    EXPECT_TRUE(next.KeysLoaded());
  }
}

TEST(StartUp, OtherCurrentDirectory) {
  Folder f;
  f.core->Entries().AddEntry(TIDRec{u"t", u"", u"", u"", u"", u""});
  f.core->SaveVault();
  const auto before = Snapshot(f.dir);
  TempDir elsewhere;
  CopyKeys(elsewhere, 1);  // a foreign pair in the current directory must not be used
  const auto cwd = fs::current_path();
  fs::current_path(elsewhere.path());
  TAccountCore core(f.dir.Folder());
  std::vector<std::string> steps;
  core.StartUp([&] { steps.push_back("settings"); });
  fs::current_path(cwd);
  EXPECT_EQ(steps.size(), 1u);
  EXPECT_EQ(core.Entries().Entries(), f.core->Entries().Entries());
  EXPECT_EQ(Snapshot(f.dir), before);
  EXPECT_EQ(Snapshot(elsewhere).size(), 2u);
}

TEST(StartUp, DefaultFolderIsTheProgramFolder) {
  TAccountCore core;
  ASSERT_FALSE(core.Folder().empty());
  EXPECT_EQ(core.Folder().back(), platform::PathDelimiter());
  EXPECT_EQ(core.VaultPath(), core.Folder() + u"TOVEK.dic");
}

TEST(StartUp, ModifiedFollowsLoadAndSave) {
  Folder f;
  EXPECT_FALSE(f.core->Modified());
  f.core->Entries().AddEntry(TIDRec{});
  EXPECT_TRUE(f.core->Modified());
  f.core->SaveVault();
  EXPECT_FALSE(f.core->Modified());
  f.core->Entries().MoveEntry(0, 0);  // no change
  EXPECT_FALSE(f.core->Modified());
  EXPECT_FALSE(f.Reopen()->Modified());
}

}  // namespace
