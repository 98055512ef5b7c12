// What the tests need from the system beyond the program's own platform layer:
// temporary folders, the owner-only check of a file, and running a program.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace testsystem {

// A new empty folder under the system's temporary folder, its name starting with
// `prefix`.
std::filesystem::path MakeTempFolder(const std::string& prefix);

// Empty when only the file's owner may read or write the file at `path` (mode 0600;
// on Windows a DACL whose entries allow access to the owner alone, and to SYSTEM,
// which Wine adds to every file); otherwise what is wrong.
std::string OwnerOnlyProblem(const std::filesystem::path& path);

// A regular file that cannot be opened for reading, whoever runs the test:
// /proc/self/mem; on Windows a temporary file that this process holds open without
// sharing until it ends.
std::filesystem::path UnreadableFile();

// Runs `program` with `args` (UTF-8), standard output and standard error going to
// the files `out` and `err`, standard input read from the file `in` when one is given
// (else this process's own); returns its exit code, or -1 when it did not exit.
int RunProgram(const std::filesystem::path& program, const std::vector<std::string>& args,
               const std::filesystem::path& out, const std::filesystem::path& err,
               const std::filesystem::path& in = {});

// A program started by StartProgram, running until it ends or is killed.
class TProgram {
 public:
  explicit TProgram(intptr_t process) : FProcess(process) {}
  ~TProgram();  // kills it when it still runs
  TProgram(const TProgram&) = delete;
  TProgram& operator=(const TProgram&) = delete;
  // Ends it at once, as a kill from outside does (SIGKILL; TerminateProcess on
  // Windows), and waits for it.
  void Kill();
  // Waits for its end; its exit code, or -1 when it did not exit by itself.
  int Wait();

 private:
  intptr_t FProcess;  // a pid, or a process HANDLE on Windows; -1 when waited for
};

// RunProgram without waiting.
std::unique_ptr<TProgram> StartProgram(const std::filesystem::path& program,
                                       const std::vector<std::string>& args,
                                       const std::filesystem::path& out,
                                       const std::filesystem::path& err,
                                       const std::filesystem::path& in = {});

#ifdef _WIN32
// A named pipe "\\.\pipe\<name>" served by this process while it lives, waiting
// for one client without blocking anyone.
class TPipeServer {
 public:
  explicit TPipeServer(const std::string& name);
  ~TPipeServer();
  TPipeServer(const TPipeServer&) = delete;
  TPipeServer& operator=(const TPipeServer&) = delete;
  std::string Path() const { return FPath; }
  bool Serving() const { return FPipe != -1; }
  // Whether a client has opened the pipe (and perhaps closed it again) so far.
  bool ClientCame() const;

 private:
  std::string FPath;
  intptr_t FPipe;  // the server's HANDLE, -1 when it could not be made
};

// Whether this process shows no crash dialog and leaves no error report (its error
// mode has SEM_FAILCRITICALERRORS and SEM_NOGPFAULTERRORBOX).
bool CrashDialogsOff();
#endif

// A path as UTF-8 text, and back.
std::string Utf8(const std::filesystem::path& path);
std::filesystem::path PathOf(const std::string& utf8);

}  // namespace testsystem
