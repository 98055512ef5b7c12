#include "support/TestSystem.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

namespace testsystem {

std::filesystem::path MakeTempFolder(const std::string& prefix) {
  std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "XXXXXX")).string();
  if (!::mkdtemp(pattern.data())) std::abort();
  return pattern;
}

std::string OwnerOnlyProblem(const std::filesystem::path& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return "cannot stat " + path.string();
  const unsigned mode = st.st_mode & 0777;
  if (mode == 0600) return {};
  char text[64];
  std::snprintf(text, sizeof text, "mode %03o instead of 600", mode);
  return text;
}

std::filesystem::path UnreadableFile() {
  return "/proc/self/mem";
}

std::unique_ptr<TProgram> StartProgram(const std::filesystem::path& program,
                                       const std::vector<std::string>& args,
                                       const std::filesystem::path& out,
                                       const std::filesystem::path& err,
                                       const std::filesystem::path& in) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (!in.empty()) {
      const int i = ::open(in.c_str(), O_RDONLY);
      ::dup2(i, 0);
    }
    const int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(o, 1);
    ::dup2(e, 2);
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }
  return std::make_unique<TProgram>(pid);
}

TProgram::~TProgram() {
  if (FProcess != -1) Kill();
}

void TProgram::Kill() {
  if (FProcess == -1) return;
  ::kill(static_cast<pid_t>(FProcess), SIGKILL);
  Wait();
}

int TProgram::Wait() {
  if (FProcess == -1) return -1;
  int status = 0;
  ::waitpid(static_cast<pid_t>(FProcess), &status, 0);
  FProcess = -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int RunProgram(const std::filesystem::path& program, const std::vector<std::string>& args,
               const std::filesystem::path& out, const std::filesystem::path& err,
               const std::filesystem::path& in) {
  return StartProgram(program, args, out, err, in)->Wait();
}

std::string Utf8(const std::filesystem::path& path) {
  return path.string();
}

std::filesystem::path PathOf(const std::string& utf8) {
  return std::filesystem::path(utf8);
}

}  // namespace testsystem
