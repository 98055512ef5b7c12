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

// Test seam: an empty function restores the system clock. Tests use the guard below.
void SetClockForTests(std::function<TimeOfDay()> clock);

// While it lives, LocalTimeOfDay() answers `clock`; the former clock comes back when
// it ends, also when a test throws.
class TScopedClock {
 public:
  explicit TScopedClock(std::function<TimeOfDay()> clock);
  ~TScopedClock();
  TScopedClock(const TScopedClock&) = delete;
  TScopedClock& operator=(const TScopedClock&) = delete;

 private:
  std::function<TimeOfDay()> FFormer;
};

}  // namespace platform
