#include "platform/Native.h"
#include "platform/win32/Windows.h"

namespace platform::native {

TTimeOfDay SystemTimeOfDay() {
  SYSTEMTIME t{};
  ::GetLocalTime(&t);
  return TTimeOfDay{t.wHour, t.wMinute, t.wSecond, t.wMilliseconds};
}

}  // namespace platform::native
