#include "platform/Native.h"
#include "platform/win32/Windows.h"

namespace platform::native {

TimeOfDay SystemTimeOfDay() {
  SYSTEMTIME t{};
  ::GetLocalTime(&t);
  return TimeOfDay{t.wHour, t.wMinute, t.wSecond, t.wMilliseconds};
}

}  // namespace platform::native
