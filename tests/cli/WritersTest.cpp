// tovek-cli as real processes on one folder: imports at once, a writer that holds the
// lock, and kills at any moment of an import or an init.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "app/core/CoreTestSupport.h"
#include "platform/FileLock.h"

namespace {

using namespace coretest;
using namespace std::chrono_literals;

struct Process {
  pid_t pid = -1;
  fs::path out, err;
};

struct Result {
  int rc = -1;
  std::string out, err;
};

// Starts tovek-cli --dir DIR ARGS... without waiting for it.
Process Start(const TempDir& io, const TempDir& dir, const std::vector<std::string>& args) {
  static int serial = 0;
  Process p;
  p.out = io / ("out" + std::to_string(++serial));
  p.err = io / ("err" + std::to_string(serial));
  p.pid = ::fork();
  if (p.pid == 0) {
    const int out = ::open(p.out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err = ::open(p.err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(out, 1);
    ::dup2(err, 2);
    std::vector<std::string> all = {TOVEK_CLI_PATH, "--dir", dir.path().string()};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    ::execv(TOVEK_CLI_PATH, argv.data());
    ::_exit(127);
  }
  return p;
}

Result Wait(const Process& p) {
  int status = 0;
  ::waitpid(p.pid, &status, 0);
  Result r;
  r.rc = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.out = ReadFile(p.out);
  r.err = ReadFile(p.err);
  return r;
}

Result RunCli(const TempDir& dir, const std::vector<std::string>& args) {
  TempDir io;
  return Wait(Start(io, dir, args));
}

// A CSV file of `n` entries whose titles start with `tag`.
void WriteCsv(const fs::path& path, const std::string& tag, int n) {
  std::string csv;
  for (int i = 0; i < n; ++i) {
    csv += tag + std::to_string(i) + ",user" + std::to_string(i) + ",password " +
           std::to_string(i * 7919) + ",https://example.com/" + std::to_string(i) + ",,\r\n";
  }
  WriteFile(path, csv);
}

// The temporary files and anything else but the folder's own four files.
std::vector<std::string> Strays(const TempDir& dir) {
  std::vector<std::string> strays;
  for (const auto& [name, content] : Snapshot(dir)) {
    if (name != "TOVEK.dic" && name != "TOVEK.Pub" && name != "TOVEK.Pri" && name != "TOVEK.lock" &&
        !name.ends_with(".csv")) {
      strays.push_back(name);
    }
  }
  return strays;
}

// A program folder with a key pair and a vault of one entry.
struct Book {
  Book() {
    EXPECT_EQ(RunCli(dir, {"init"}).rc, 0);
    WriteCsv(dir / "one.csv", "one", 1);
    EXPECT_EQ(RunCli(dir, {"import", (dir / "one.csv").string()}).rc, 0);
  }
  TempDir dir;
};

TEST(CliWriters, ImportsAtOnceTakeTurnsAndOneWholeBookRemains) {
  Book b;
  WriteCsv(b.dir / "a.csv", "a", 3000);
  WriteCsv(b.dir / "b.csv", "b", 2000);
  TempDir io;
  for (int round = 0; round < 4; ++round) {
    SCOPED_TRACE(round);
    const Process a = Start(io, b.dir, {"import", (b.dir / "a.csv").string()});
    const Process c = Start(io, b.dir, {"import", (b.dir / "b.csv").string()});
    const Result ra = Wait(a), rc = Wait(c);
    EXPECT_EQ(ra.rc, 0) << ra.err;
    EXPECT_EQ(rc.rc, 0) << rc.err;
    // The vault holds one of the two books whole.
    const Result check = RunCli(b.dir, {"check"});
    ASSERT_EQ(check.rc, 0) << check.err;
    const bool isA = check.out.find("項目数: 3000") != std::string::npos;
    const bool isB = check.out.find("項目数: 2000") != std::string::npos;
    EXPECT_TRUE(isA || isB) << check.out;
    const Result first = RunCli(b.dir, {"show", "0"});
    EXPECT_NE(first.out.find(isA ? "Title: a0" : "Title: b0"), std::string::npos) << first.out;
    EXPECT_TRUE(Strays(b.dir).empty());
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
    const Result r = RunCli(b.dir, {"import", (b.dir / "two.csv").string()});
    EXPECT_GE(std::chrono::steady_clock::now() - start, 2s);  // it waited before giving up
    EXPECT_EQ(r.rc, 1);
    EXPECT_NE(r.err.find((b.dir / "TOVEK.lock").string()), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("書き込み中"), std::string::npos) << r.err;
    EXPECT_EQ(ReadFile(b.dir / "TOVEK.dic"), vault);
    // Reading goes on meanwhile.
    const Result list = RunCli(b.dir, {"list"});
    EXPECT_EQ(list.rc, 0) << list.err;
    EXPECT_EQ(list.out, "0\tone0\n");
  }
  // A holder that is killed takes its lock with it.
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t holder = ::fork();
  if (holder == 0) {
    platform::TFileLock held;
    const char c = held.TryLock(U(b.dir / "TOVEK.lock")) == 0 ? 'y' : 'n';
    (void)!::write(ready[1], &c, 1);
    for (;;) ::pause();
  }
  char c = 0;
  ASSERT_EQ(::read(ready[0], &c, 1), 1);
  ASSERT_EQ(c, 'y');
  ::kill(holder, SIGKILL);
  ::waitpid(holder, nullptr, 0);
  ::close(ready[0]);
  ::close(ready[1]);
  const Result r = RunCli(b.dir, {"import", (b.dir / "two.csv").string()});
  EXPECT_EQ(r.rc, 0) << r.err;
  EXPECT_EQ(RunCli(b.dir, {"list"}).out, "0\ttwo0\n1\ttwo1\n");
}

// SIGKILL at moments spread over an import: the vault is always the former or the new
// book, and the next command leaves no temporary file behind.
TEST(CliWriters, AnImportKilledAtAnyMomentLeavesOneWholeBook) {
  Book b;
  WriteCsv(b.dir / "big.csv", "big", 20000);
  TempDir io;
  for (const auto delay : {0ms, 5ms, 15ms, 30ms, 60ms, 100ms, 150ms, 250ms, 400ms, 700ms}) {
    SCOPED_TRACE(delay.count());
    const Process p = Start(io, b.dir, {"import", (b.dir / "big.csv").string()});
    std::this_thread::sleep_for(delay);
    ::kill(p.pid, SIGKILL);
    Wait(p);
    const Result check = RunCli(b.dir, {"check"});
    ASSERT_EQ(check.rc, 0) << check.err;
    EXPECT_TRUE(check.out.find("項目数: 1\n") != std::string::npos ||
                check.out.find("項目数: 20000\n") != std::string::npos)
        << check.out;
    EXPECT_TRUE(Strays(b.dir).empty());
    // Back to the book of one entry for the next round.
    ASSERT_EQ(RunCli(b.dir, {"import", (b.dir / "one.csv").string()}).rc, 0);
  }
}

// SIGKILL at moments spread over an init: afterwards the folder has a whole pair, or no
// key file at all and init works again; never a lone key file.
TEST(CliWriters, AnInitKilledAtAnyMomentLeavesAWholePairOrNone) {
  TempDir io;
  int whole = 0;
  // An init takes some tens of milliseconds; the last kills come after it.
  for (int delay = 0; delay <= 150; delay += 3) {
    SCOPED_TRACE(delay);
    TempDir dir;
    const Process p = Start(io, dir, {"init"});
    std::this_thread::sleep_for(std::chrono::microseconds(delay * 1000 + 500));
    ::kill(p.pid, SIGKILL);
    Wait(p);
    Result check = RunCli(dir, {"check"});
    if (check.rc == 0) {
      ++whole;
    } else {
      EXPECT_NE(check.err.find("がありません"), std::string::npos) << check.err;
      ASSERT_EQ(RunCli(dir, {"init"}).rc, 0);
      check = RunCli(dir, {"check"});
      EXPECT_EQ(check.rc, 0) << check.err;
    }
    EXPECT_TRUE(Strays(dir).empty());
  }
  EXPECT_GT(whole, 0);  // the later kills came after a finished init
}

}  // namespace
