// A second process for the lock tests: takes the lock file named by its argument,
// says "locked" (or "refused") on its standard output and holds the lock until it is
// killed, a minute at most.
#include <chrono>
#include <cstdio>
#include <thread>

#include "platform/Console.h"
#include "platform/FileLock.h"
#include "platform/Strings.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args = platform::Utf8Arguments(argc, argv);
  platform::PrepareUtf8Output();  // binary: "\n" stays one byte on Windows
  if (args.size() != 2) return 2;
  platform::TFileLock lock;
  const bool locked = lock.TryLock(platform::FromUtf8(args[1])) == 0;
  std::fputs(locked ? "locked\n" : "refused\n", stdout);
  std::fflush(stdout);
  if (!locked) return 1;
  std::this_thread::sleep_for(std::chrono::minutes(1));
  return 0;
}
