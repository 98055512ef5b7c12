// tovek-cli as real processes on one folder: imports at once, a writer that holds the
// lock, and kills at any moment of an import or an init.
#include <gtest/gtest.h>

#include <chrono>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "cli/CliSupport.h"
#include "platform/FileLock.h"

namespace {

using namespace clitest;
using namespace std::chrono_literals;

// tovek-cli check on a folder whose writer was just killed. A check that ends without a
// word (no output, an exit code not its own) did not run at all: under Wine a program
// started right after a kill has, once in many thousand starts, ended so. That says nothing
// about the folder, so it is started once more, and it is written to the log.
Result CheckAfterKill(const TempDir& dir) {
  Result r = Cli(dir, {"check"});
  if (r.rc != 0 && r.out.empty() && r.err.empty()) {
    std::cerr << "tovek-cli check ended without a word (exit code " << r.rc
              << "); started once more\n";
    r = Cli(dir, {"check"});
  }
  return r;
}

// A CSV text of `n` entries whose titles start with `tag`.
std::string Csv(const std::string& tag, int n) {
  std::string csv;
  for (int i = 0; i < n; ++i) {
    csv += tag + std::to_string(i) + ",user" + std::to_string(i) + ",password " +
           std::to_string(i * 7919) + ",https://example.com/" + std::to_string(i) + ",,\r\n";
  }
  return csv;
}

void WriteCsv(const fs::path& path, const std::string& tag, int n) {
  WriteFile(path, Csv(tag, n));
}

// A program folder with a key pair and a vault of one entry.
struct Book {
  Book() { InitAndImport(dir, "one.csv", Csv("one", 1)); }
  TempDir dir;
};

TEST(CliWriters, ImportsAtOnceTakeTurnsAndOneWholeBookRemains) {
  Book b;
  WriteCsv(b.dir / "a.csv", "a", 3000);
  WriteCsv(b.dir / "b.csv", "b", 2000);
  TempDir io;
  for (int round = 0; round < 4; ++round) {
    SCOPED_TRACE(round);
    const Process a = Start(io, b.dir, {"import", Utf8(b.dir / "a.csv")});
    const Process c = Start(io, b.dir, {"import", Utf8(b.dir / "b.csv")});
    const Result ra = Wait(a), rc = Wait(c);
    EXPECT_EQ(ra.rc, 0) << ra.err;
    EXPECT_EQ(rc.rc, 0) << rc.err;
    // The vault holds one of the two books whole.
    const Result check = Cli(b.dir, {"check"});
    ASSERT_EQ(check.rc, 0) << check.err;
    const bool isA = check.out.find("項目数: 3000") != std::string::npos;
    const bool isB = check.out.find("項目数: 2000") != std::string::npos;
    EXPECT_TRUE(isA || isB) << check.out;
    const Result first = Cli(b.dir, {"show", "0"});
    EXPECT_NE(first.out.find(isA ? "Title: a0" : "Title: b0"), std::string::npos) << first.out;
    EXPECT_TRUE(Strays(b.dir, ".csv").empty());
  }
}

TEST(CliWriters, AHeldLockStopsWritersNotReaders) {
  Book b;
  const std::string vault = ReadFile(b.dir / "TOVEK.dic");
  WriteCsv(b.dir / "two.csv", "two", 2);
  {
    platform::TFileLock held;
    ASSERT_EQ(held.TryLock(U(b.dir / "TOVEK.lock")), 0);
    const auto start = std::chrono::steady_clock::now();
    const Result r = Cli(b.dir, {"import", Utf8(b.dir / "two.csv")});
    EXPECT_GE(std::chrono::steady_clock::now() - start, 2s);  // it waited before giving up
    EXPECT_EQ(r.rc, 1);
    EXPECT_NE(r.err.find(Utf8(b.dir / "TOVEK.lock")), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("書き込み中"), std::string::npos) << r.err;
    EXPECT_EQ(ReadFile(b.dir / "TOVEK.dic"), vault);
    // Reading goes on meanwhile.
    const Result list = Cli(b.dir, {"list"});
    EXPECT_EQ(list.rc, 0) << list.err;
    EXPECT_EQ(list.out, "0\tone0\n");
  }
  // A holder that is killed takes its lock with it.
  TempDir io;
  auto holder = testsystem::StartProgram(TOVEK_LOCK_HOLDER_PATH, {Utf8(b.dir / "TOVEK.lock")},
                                         io / "holder.out", io / "holder.err");
  for (int i = 0; i < 400 && ReadFile(io / "holder.out").empty(); ++i) {
    std::this_thread::sleep_for(50ms);
  }
  ASSERT_EQ(ReadFile(io / "holder.out"), "locked\n");
  holder->Kill();
  const Result r = Cli(b.dir, {"import", Utf8(b.dir / "two.csv")});
  EXPECT_EQ(r.rc, 0) << r.err;
  EXPECT_EQ(Cli(b.dir, {"list"}).out, "0\ttwo0\n1\ttwo1\n");
}

// Kills (SIGKILL; TerminateProcess on Windows) at moments spread over an import: the vault is
// always the former or the new book, and the next command leaves no temporary file behind.
TEST(CliWriters, AnImportKilledAtAnyMomentLeavesOneWholeBook) {
  Book b;
  WriteCsv(b.dir / "big.csv", "big", 20000);
  TempDir io;
  for (const auto delay : {0ms, 5ms, 15ms, 30ms, 60ms, 100ms, 150ms, 250ms, 400ms, 700ms}) {
    SCOPED_TRACE(delay.count());
    const Process p = Start(io, b.dir, {"import", Utf8(b.dir / "big.csv")});
    std::this_thread::sleep_for(delay);
    p.program->Kill();
    const Result check = CheckAfterKill(b.dir);
    ASSERT_EQ(check.rc, 0) << check.err;
    EXPECT_TRUE(check.out.find("項目数: 1\n") != std::string::npos ||
                check.out.find("項目数: 20000\n") != std::string::npos)
        << check.out;
    EXPECT_TRUE(Strays(b.dir, ".csv").empty());
    // Back to the book of one entry for the next round.
    ASSERT_EQ(Cli(b.dir, {"import", Utf8(b.dir / "one.csv")}).rc, 0);
  }
}

// Kills (SIGKILL; TerminateProcess on Windows) at moments spread over an init: afterwards the
// folder has a whole pair, or no key file at all and init works again; never a lone key file.
TEST(CliWriters, AnInitKilledAtAnyMomentLeavesAWholePairOrNone) {
  TempDir io;
  // An init takes some tens of milliseconds here, several times that under Wine or on a
  // loaded machine: the kills are spread over twice the time one init takes now, so that
  // the last of them come after it.
  const auto started = std::chrono::steady_clock::now();
  {
    TempDir dir;
    ASSERT_EQ(Cli(dir, {"init"}).rc, 0);
  }
  const auto span = 2 * std::chrono::duration_cast<std::chrono::microseconds>(
                            std::chrono::steady_clock::now() - started);
  constexpr int kKills = 50;
  int whole = 0;
  for (int k = 0; k <= kKills; ++k) {
    const auto delay = span * k / kKills + 500us;
    SCOPED_TRACE(delay.count());
    TempDir dir;
    const Process p = Start(io, dir, {"init"});
    std::this_thread::sleep_for(delay);
    p.program->Kill();
    Result check = CheckAfterKill(dir);
    if (check.rc == 0) {
      ++whole;
    } else {
      EXPECT_NE(check.err.find("がありません"), std::string::npos)
          << "exit code " << check.rc << ": " << check.err;
      ASSERT_EQ(Cli(dir, {"init"}).rc, 0);
      check = Cli(dir, {"check"});
      EXPECT_EQ(check.rc, 0) << check.err;
    }
    EXPECT_TRUE(Strays(dir).empty());
  }
  EXPECT_GT(whole, 0);  // the later kills came after a finished init
}

#ifndef _WIN32  // symbolic links
// Two program folders (the ./run.sh build and the installed copy, say) whose vaults
// lead to one file take one lock, beside that file: while a program holds it, a writer
// from either folder waits and gives up, and neither folder's start removes the other
// writer's temporary file there.
TEST(CliWriters, TwoFoldersLinkedToOneVaultTakeOneLock) {
  Book a;
  TempDir b, shared, io;
  for (const char* key : {"TOVEK.Pub", "TOVEK.Pri"}) CopyOver(a.dir / key, b / key);
  fs::rename(a.dir / "TOVEK.dic", shared / "TOVEK.dic");
  fs::create_symlink(shared / "TOVEK.dic", a.dir / "TOVEK.dic");
  fs::create_symlink(shared / "TOVEK.dic", b / "TOVEK.dic");
  WriteCsv(a.dir / "two.csv", "two", 2);
  const std::string vault = ReadFile(shared / "TOVEK.dic");
  WriteFile(shared / "TOVEK.dic.0123456789ab.tmp", "being written by the other folder's writer");
  {
    auto holder = testsystem::StartProgram(TOVEK_LOCK_HOLDER_PATH, {Utf8(shared / "TOVEK.lock")},
                                           io / "holder.out", io / "holder.err");
    for (int i = 0; i < 400 && ReadFile(io / "holder.out").empty(); ++i) {
      std::this_thread::sleep_for(50ms);
    }
    ASSERT_EQ(ReadFile(io / "holder.out"), "locked\n");
    for (const TempDir* dir : {&a.dir, &b}) {
      const Result r = Cli(*dir, {"import", Utf8(a.dir / "two.csv")});
      EXPECT_EQ(r.rc, 1);
      EXPECT_NE(r.err.find(Utf8(shared / "TOVEK.lock")), std::string::npos) << r.err;
      EXPECT_EQ(Cli(*dir, {"list"}).rc, 0);
      EXPECT_TRUE(fs::exists(shared / "TOVEK.dic.0123456789ab.tmp"));
    }
    EXPECT_EQ(ReadFile(shared / "TOVEK.dic"), vault);
    holder->Kill();
  }
  const Result r = Cli(b, {"import", Utf8(a.dir / "two.csv")});
  EXPECT_EQ(r.rc, 0) << r.err;
  EXPECT_FALSE(fs::exists(shared / "TOVEK.dic.0123456789ab.tmp"));
  EXPECT_EQ(Cli(a.dir, {"list"}).out, "0\ttwo0\n1\ttwo1\n");
}
#endif
}  // namespace
