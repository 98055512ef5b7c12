// Kills from inside a test seam need a process to kill: `work` runs in a forked child
// and gets the function that ends the child with SIGKILL, to call from a seam's hook.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

namespace coretest {

// Whether the child running `work` died of SIGKILL (not by ending or by an exception).
inline bool KilledInChild(const std::function<void(const std::function<void()>& die)>& work) {
  const pid_t child = ::fork();
  if (child == 0) {
    try {
      work([] { ::kill(::getpid(), SIGKILL); });
    } catch (...) {
      ::_exit(2);
    }
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

}  // namespace coretest
