// tovek-cli run as a program by the tests: started on a folder, with or without a
// standard input of its own, waited for or killed, and what it printed.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/CoreTestSupport.h"

namespace clitest {

using namespace coretest;

struct Result {
  int rc = -1;
  std::string out, err;
};

inline bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// A tovek-cli that runs until it ends or is killed, and the files it prints to.
struct Process {
  std::unique_ptr<testsystem::TProgram> program;
  fs::path out, err;
};

// Starts tovek-cli ARGS... without waiting for it, printing to new files in `io`, its
// standard input read from the file `in` when one is given (else this process's own).
inline Process StartCli(const TempDir& io, const std::vector<std::string>& args,
                        const fs::path& in = {}) {
  static int serial = 0;
  Process p;
  p.out = io / ("out" + std::to_string(++serial));
  p.err = io / ("err" + std::to_string(serial));
  p.program = testsystem::StartProgram(testsystem::PathOf(TOVEK_CLI_PATH), args, p.out, p.err, in);
  return p;
}

// The arguments --dir DIR ARGS...
inline std::vector<std::string> OnDir(const TempDir& dir, std::vector<std::string> args) {
  args.insert(args.begin(), {"--dir", Utf8(dir.path())});
  return args;
}

// StartCli with --dir DIR.
inline Process Start(const TempDir& io, const TempDir& dir, const std::vector<std::string>& args,
                     const fs::path& in = {}) {
  return StartCli(io, OnDir(dir, args), in);
}

inline Result Wait(const Process& p) {
  Result r;
  r.rc = p.program->Wait();
  r.out = ReadFile(p.out);
  r.err = ReadFile(p.err);
  return r;
}

// Runs tovek-cli ARGS... to its end. Given `input`, its standard input is a file of
// those bytes (never a terminal); else it is this process's own.
inline Result RunCli(const std::vector<std::string>& args,
                     const std::optional<std::string>& input = std::nullopt) {
  TempDir io;
  fs::path in;
  if (input) {
    in = io / "in";
    WriteFile(in, *input);
  }
  return Wait(StartCli(io, args, in));
}

// RunCli with --dir DIR.
inline Result Cli(const TempDir& dir, const std::vector<std::string>& args,
                  const std::optional<std::string>& input = std::nullopt) {
  return RunCli(OnDir(dir, args), input);
}

// init on `dir`, then the CSV text `csv` written to the file `name` there and imported
// into the new vault.
inline void InitAndImport(const TempDir& dir, const std::string& name, const std::string& csv) {
  EXPECT_EQ(Cli(dir, {"init"}).rc, 0);
  WriteFile(dir / name, csv);
  const Result r = Cli(dir, {"import", Utf8(dir / name)});
  EXPECT_EQ(r.rc, 0) << r.err;
}

// The names in `dir` other than the folder's own four files and, when `inputs` is given,
// the test's own input files, whose names end with it.
inline std::vector<std::string> Strays(const TempDir& dir, std::string_view inputs = {}) {
  std::vector<std::string> strays;
  for (const auto& [name, content] : Snapshot(dir)) {
    const bool own =
        name == "TOVEK.dic" || name == "TOVEK.Pub" || name == "TOVEK.Pri" || name == "TOVEK.lock";
    if (!own && (inputs.empty() || !name.ends_with(inputs))) strays.push_back(name);
  }
  return strays;
}

}  // namespace clitest
