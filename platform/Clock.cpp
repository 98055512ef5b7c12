#include "platform/Clock.h"

#include <utility>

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

TScopedClock::TScopedClock(std::function<TimeOfDay()> clock)
    : FFormer(std::exchange(TestClock(), std::move(clock))) {}

TScopedClock::~TScopedClock() {
  TestClock() = std::move(FFormer);
}

}  // namespace platform
