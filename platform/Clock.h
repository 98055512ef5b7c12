// The local time of day, replaceable in tests.
#pragma once

#include <functional>

namespace platform {

struct TimeOfDay {
  int hour = 0;
  int minute = 0;
  int second = 0;
  int millisecond = 0;
};

TimeOfDay LocalTimeOfDay();

// Test seam: an empty function restores the system clock.
void SetClockForTests(std::function<TimeOfDay()> clock);

}  // namespace platform
