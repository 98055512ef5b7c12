#include "platform/Clock.h"

#include <functional>
#include <utility>

#include "platform/Native.h"
#include "platform/TestSeams.h"

namespace platform {

namespace {
std::function<TTimeOfDay()>& TestClock() {
  static std::function<TTimeOfDay()> clock;
  return clock;
}
}  // namespace

TTimeOfDay LocalTimeOfDay() {
  if (TestClock()) return TestClock()();
  return native::SystemTimeOfDay();
}

template <>
std::function<TTimeOfDay()> TScopedClock::Exchange(std::function<TTimeOfDay()> clock) {
  return std::exchange(TestClock(), std::move(clock));
}

}  // namespace platform
