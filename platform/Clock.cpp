#include "platform/Clock.h"

#include <sys/time.h>

#include <ctime>
#include <utility>

namespace platform {

namespace {
std::function<TimeOfDay()>& TestClock() {
  static std::function<TimeOfDay()> clock;
  return clock;
}
}  // namespace

TimeOfDay LocalTimeOfDay() {
  if (TestClock()) return TestClock()();
  timeval tv{};
  ::gettimeofday(&tv, nullptr);
  std::tm local{};
  ::localtime_r(&tv.tv_sec, &local);
  return TimeOfDay{local.tm_hour, local.tm_min, local.tm_sec, static_cast<int>(tv.tv_usec / 1000)};
}

void SetClockForTests(std::function<TimeOfDay()> clock) {
  TestClock() = std::move(clock);
}

TScopedClock::TScopedClock(std::function<TimeOfDay()> clock)
    : FFormer(std::exchange(TestClock(), std::move(clock))) {}

TScopedClock::~TScopedClock() {
  TestClock() = std::move(FFormer);
}

}  // namespace platform
