// tovek-cli hardens itself first thing: its soft core file limit, read from /proc while
// the exited process is not yet reaped, is zero although it started with core files
// allowed; the hard limit stays for the programs it starts.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <fstream>
#include <sstream>
#include <string>

namespace {

// The "Max core file size" line of /proc/PID/limits.
std::string CoreLimitLine(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/limits");
  for (std::string line; std::getline(in, line);)
    if (line.rfind("Max core file size", 0) == 0) return line;
  return "";
}

TEST(CliHardening, NoCoreFile) {
  rlimit allowed{};
  ASSERT_EQ(::getrlimit(RLIMIT_CORE, &allowed), 0);
  if (allowed.rlim_max == 0) GTEST_SKIP() << "core files are off for this test already";
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    rlimit core{};
    ::getrlimit(RLIMIT_CORE, &core);
    core.rlim_cur = core.rlim_max;
    ::setrlimit(RLIMIT_CORE, &core);
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, 1);
    ::dup2(null, 2);
    char* argv[] = {const_cast<char*>(TOVEK_CLI_PATH), const_cast<char*>("--help"), nullptr};
    ::execv(TOVEK_CLI_PATH, argv);
    ::_exit(127);
  }
  siginfo_t info{};
  ASSERT_EQ(::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT), 0);
  const std::string after = CoreLimitLine(pid);
  int status = 0;
  ::waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  // "Max core file size        0                    0                    bytes"
  ASSERT_FALSE(after.empty());
  std::istringstream fields(after.substr(std::string("Max core file size").size()));
  std::string soft, hard;
  fields >> soft >> hard;
  EXPECT_EQ(soft, "0") << after;
  const std::string allowedText =
      allowed.rlim_max == RLIM_INFINITY ? "unlimited" : std::to_string(allowed.rlim_max);
  EXPECT_EQ(hard, allowedText) << after;
}

}  // namespace
