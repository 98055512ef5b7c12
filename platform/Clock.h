// The local time of day (tests replace it with TScopedClock, platform/TestSeams.h).
#pragma once

namespace platform {

struct TTimeOfDay {
  int hour = 0;
  int minute = 0;
  int second = 0;
  int millisecond = 0;
};

TTimeOfDay LocalTimeOfDay();

}  // namespace platform
