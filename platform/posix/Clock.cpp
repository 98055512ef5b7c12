#include <sys/time.h>

#include <ctime>

#include "platform/Native.h"

namespace platform::native {

TTimeOfDay SystemTimeOfDay() {
  timeval tv{};
  ::gettimeofday(&tv, nullptr);
  std::tm local{};
  ::localtime_r(&tv.tv_sec, &local);
  return TTimeOfDay{local.tm_hour, local.tm_min, local.tm_sec, static_cast<int>(tv.tv_usec / 1000)};
}

}  // namespace platform::native
