#include "platform/Clock.h"

#include "platform/Native.h"

namespace platform {

namespace {
std::function<TimeOfDay()>& TestClock() {
  static std::function<TimeOfDay()> clock;
  return clock;
}
}  // namespace

TimeOfDay LocalTimeOfDay() {
  if (TestClock()) return TestClock()();
  return native::SystemTimeOfDay();
}

void SetClockForTests(std::function<TimeOfDay()> clock) {
  TestClock() = std::move(clock);
}

}  // namespace platform
