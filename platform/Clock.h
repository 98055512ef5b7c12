// The local time of day (tests replace it with TScopedClock, platform/TestSeams.h).
#pragma once

namespace platform {

struct TimeOfDay {
  int hour = 0;
  int minute = 0;
  int second = 0;
  int millisecond = 0;
};

TimeOfDay LocalTimeOfDay();

}  // namespace platform
