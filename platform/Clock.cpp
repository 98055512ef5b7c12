#include "platform/Clock.h"

#include <functional>
#include <utility>

#include "platform/Native.h"
#include "platform/TestSeams.h"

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

template <>
std::function<TimeOfDay()> TScopedClock::Exchange(std::function<TimeOfDay()> clock) {
  return std::exchange(TestClock(), std::move(clock));
}

}  // namespace platform
