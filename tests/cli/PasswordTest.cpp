// tovek-cli on folders with a master password: init --master-password, passwd (set,
// change, remove), the password typed on no terminal or read from standard input, and
// the exit codes of a wrong or a missing password. Each run derives with the real
// Argon2id (about a second), so the runs are few.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/CoreTestSupport.h"

namespace {

using namespace coretest;

struct Result {
  int rc = -1;
  std::string out, err;
};

bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// tovek-cli --dir DIR ARGS... with `input` as its standard input (a file, never a
// terminal).
Result Cli(const TempDir& dir, std::vector<std::string> args, const std::string& input = "") {
  TempDir io;
  WriteFile(io / "in", input);
  args.insert(args.begin(), {"--dir", Utf8(dir.path())});
  Result r;
  r.rc = testsystem::RunProgram(testsystem::PathOf(TOVEK_CLI_PATH), args, io / "out", io / "err",
                                io / "in");
  r.out = ReadFile(io / "out");
  r.err = ReadFile(io / "err");
  return r;
}

Result Stdin(const TempDir& dir, std::vector<std::string> args, const std::string& lines) {
  args.insert(args.begin(), "--password-stdin");
  return Cli(dir, args, lines);
}

const char kList[] = "0\ta\n1\tx,y\n";

// A folder made by init, with a vault of two entries.
struct Book {
  Book() {
    EXPECT_EQ(Cli(dir, {"init"}).rc, 0);
    WriteFile(dir / "in.csv", "a,ida,pwa,ua,1,2\r\n\"x,y\",idx,\"\"\"p\",ux,,\r\n");
    const Result r = Cli(dir, {"import", Utf8(dir / "in.csv")});
    EXPECT_EQ(r.rc, 0) << r.err;
    fs::remove(dir / "in.csv");
  }
  bool Sealed() const {
    return IsSealedKeyFile(U(dir / "TOVEK.Pub")) && IsSealedKeyFile(U(dir / "TOVEK.Pri"));
  }
  TempDir dir;
};

TEST(CliPassword, SetChangeAndRemove) {
  Book book;
  Result r = Stdin(book.dir, {"passwd"}, "eins\n");
  ASSERT_EQ(r.rc, 0) << r.err;
  EXPECT_TRUE(Has(r.out, "設定しました")) << r.out;
  EXPECT_TRUE(book.Sealed());
  r = Stdin(book.dir, {"check"}, "eins\n");
  EXPECT_EQ(r.rc, 0) << r.err;
  EXPECT_TRUE(Has(r.out, "マスターパスワード: あり")) << r.out;
  EXPECT_TRUE(Has(r.out, "項目数: 2")) << r.out;

  // Changed: the current one, then the new one, one line each (CR LF taken as well).
  r = Stdin(book.dir, {"passwd"}, "eins\r\nzwei\r\n");
  ASSERT_EQ(r.rc, 0) << r.err;
  EXPECT_TRUE(book.Sealed());
  r = Stdin(book.dir, {"list"}, "eins\n");
  EXPECT_EQ(r.rc, 3);
  EXPECT_TRUE(Has(r.err, "パスワードが違うか")) << r.err;
  EXPECT_EQ(r.out, "");
  r = Stdin(book.dir, {"list"}, "zwei\n");
  EXPECT_EQ(r.rc, 0) << r.err;
  EXPECT_EQ(r.out, kList);

  r = Stdin(book.dir, {"passwd", "--remove"}, "zwei\n");
  ASSERT_EQ(r.rc, 0) << r.err;
  EXPECT_FALSE(book.Sealed());
  r = Cli(book.dir, {"check"});
  EXPECT_EQ(r.rc, 0) << r.err;
  EXPECT_TRUE(Has(r.out, "マスターパスワード: なし")) << r.out;
  EXPECT_EQ(Cli(book.dir, {"list"}).out, kList);
}

// Every refusal exits with its code and leaves every file as it was.
TEST(CliPassword, RefusalsChangeNothing) {
  Book book;
  ASSERT_EQ(Stdin(book.dir, {"passwd"}, "richtig\n").rc, 0);
  struct Case {
    std::vector<std::string> args;
    bool fromStdin;
    std::string input;
    int rc;
    std::string said;
  };
  const std::vector<Case> cases = {
      {{"list"}, false, "", 4, "--password-stdin"},    // no terminal
      {{"list"}, true, "", 4, "標準入力"},             // no line
      {{"passwd"}, true, "richtig\n", 4, "標準入力"},  // the new one missing
      {{"passwd"}, true, "falsch\nneu\n", 3, "パスワードが違うか"},
      {{"passwd", "--remove"}, true, "falsch\n", 3, "TOVEK.Pub"},
      {{"passwd"}, true, "richtig\n\n", 1, "空のパスワード"},
      {{"show", "0"}, true, "richtig", 0, "Title: a"},  // a last line without its end
      {{"passwd", "--bogus"}, true, "", 2, "--bogus"},
      {{"list", "--remove"}, true, "", 2, "--remove"},
      {{"list", "--master-password"}, true, "", 2, "--master-password"},
  };
  auto files = [&] {
    auto f = Snapshot(book.dir);
    f.erase("TOVEK.lock");
    return f;
  };
  const auto before = files();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.input);
    const Result r =
        c.fromStdin ? Stdin(book.dir, c.args, c.input) : Cli(book.dir, c.args, c.input);
    EXPECT_EQ(r.rc, c.rc) << r.err;
    EXPECT_TRUE(Has(r.err + r.out, c.said)) << r.err << r.out;
    EXPECT_EQ(files(), before);
  }
  // On a folder without a master password there is nothing to remove.
  Book plain;
  const Result r = Stdin(plain.dir, {"passwd", "--remove"}, "x\n");
  EXPECT_EQ(r.rc, 1);
  EXPECT_TRUE(Has(r.err, "設定されていません")) << r.err;
  EXPECT_FALSE(plain.Sealed());
}

TEST(CliPassword, InitWithAMasterPasswordMakesASealedPair) {
  TempDir dir;
  Result r = Stdin(dir, {"init", "--master-password"}, "anfang\n");
  ASSERT_EQ(r.rc, 0) << r.err;
  EXPECT_TRUE(IsSealedKeyFile(U(dir / "TOVEK.Pub")));
  EXPECT_TRUE(IsSealedKeyFile(U(dir / "TOVEK.Pri")));
  for (const char* name : {"TOVEK.Pub", "TOVEK.Pri"}) {
    EXPECT_EQ(OwnerOnlyProblem(dir / name), "") << name;
  }
  WriteFile(dir / "in.csv", "a,ida,pwa,ua,1,2\r\n");
  r = Stdin(dir, {"import", Utf8(dir / "in.csv")}, "anfang\n");
  EXPECT_EQ(r.rc, 0) << r.err;
  r = Stdin(dir, {"list"}, "anfang\n");
  EXPECT_EQ(r.out, "0\ta\n") << r.err;
  // No password, no pair.
  TempDir none;
  r = Cli(none, {"init", "--master-password"});
  EXPECT_EQ(r.rc, 4);
  EXPECT_TRUE(Snapshot(none).empty());
}

}  // namespace
